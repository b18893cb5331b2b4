#pragma once
// Every file the app writes goes through WriteFileAtomic: a reader (or the next run, after a crash or a
// full disk) sees either the old contents or the new ones, never a half-written file.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Writes "<name>.tmp-<pid>-<n>" beside `file`, syncs it and renames it over `file`. On failure the old
// file is untouched, the temporary file is removed, an error naming the file is logged and false returned.
bool WriteFileAtomic(const std::filesystem::path& file, std::span<const std::byte> data);
bool WriteFileAtomic(const std::filesystem::path& file, std::string_view data);

// How hard Commit works to keep a file across a power failure. Synced flushes the data and the folder
// entry to the disk before returning. Relaxed skips both: for downloads whose checksum is verified and
// whose readers check them again (a zip's CRCs), which can be fetched again if a crash tears them, and
// where a flush of every file would cost most of the download's speed.
enum class Durability { Synced, Relaxed };

// The same for a file written in pieces (a download streamed to disk): the data goes to a temporary file
// that takes the final name only in Commit; destroying the writer before that removes it. Errors come
// back as texts naming the file and the step, for the caller to report.
class AtomicFileWriter {
  public:
    AtomicFileWriter() = default;
    ~AtomicFileWriter() { Discard(); }
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // The temporary file is "<name>.<tag>-<pid>-<n>" in `tempFolder`, or beside `file` when that is empty;
    // the two must exist and be on one file system for the final rename.
    bool Open(const std::filesystem::path& file, std::string& error, const std::filesystem::path& tempFolder = {},
              std::string_view tag = "tmp");
    bool Write(const void* data, std::size_t size, std::string& error);
    // Syncs (unless Relaxed), renames into place and syncs the folder; on failure the temporary file is
    // removed.
    bool Commit(std::string& error, Durability durability = Durability::Synced);
    void Discard();

    bool isOpen() const { return fd_ >= 0; }
    const std::filesystem::path& tempPath() const { return temp_; }
    const std::filesystem::path& finalPath() const { return file_; }

  private:
    std::filesystem::path file_, temp_;
    int fd_ = -1;
};

// Removes what writers of processes that are gone left under `folder` and its subfolders: regular files
// named "<name>.tmp-<pid>-<n>" whose pid runs no process (a crash or a kill between writing and
// renaming). A temporary of this process or of any live one is kept, whatever its age; symbolic links
// are not followed. Returns how many were removed; each is logged.
int SweepStaleTemporaries(const std::filesystem::path& folder);

// nullopt when the file cannot be read. A file that does not exist is not logged (callers probe for
// optional files); every other failure is.
std::optional<std::string> ReadFile(const std::filesystem::path& file);
std::optional<std::vector<std::byte>> ReadBytes(const std::filesystem::path& file);

// A path relative to a root folder that cannot leave it: not empty, not absolute, no ".." component.
bool IsContainedRelativePath(std::string_view path);

// The built-in (streaming) assets: files shipped with the app under Paths::StreamingAssetsPath().
class StreamingAssets {
  public:
    // Names (not paths) of the regular files directly in `folder` (relative to the streaming assets,
    // "" for the top) whose extension is `extension` (".xml" or "xml"; "" for all), sorted by name.
    static std::vector<std::string> ListFiles(std::string_view folder, std::string_view extension = "");
    // The full path of a built-in file; nullopt (logged) for a path that leaves the folder.
    static std::optional<std::filesystem::path> PathOf(std::string_view relative);
    static std::optional<std::string> Read(std::string_view relative);
};

}  // namespace engine
