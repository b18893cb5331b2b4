/*
 * Reads whole files, replaces files by way of a temporary and a rename, clears away temporaries of
 * dead processes, and finds files among the built-in assets. A writer goes through Open, any
 * number of Writes and one Commit; a failed Write or Commit ends in Discard. Its state is two
 * members: fd_ is non-negative while there is a descriptor to close, and temp_ is non-empty while
 * there is a file to delete. SweepStaleTemporaries recognises the names that Open forms with its
 * default tag, so the two must change together.
 */
#include "engine/storage/Files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <system_error>
#include <utility>

#include "engine/log/Log.h"
#include "engine/storage/Paths.h"

namespace engine {
namespace fs = std::filesystem;
namespace {

std::string ErrnoText(int error) {
    return std::system_category().message(error);
}

// Retries interrupted and short writes; false with errno set on a real failure.
bool WriteAll(int fd, const std::byte* data, std::size_t size) {
    // If 60 of 100 bytes are taken, the next round offers the remaining 40 from data + 60. A size
    // of 0 succeeds without a call.
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Without this the rename itself may be lost on power failure, bringing back the old file.
void SyncFolder(const fs::path& folder) {
    // A bare file name has an empty parent path, which stands for the current folder. Failures are
    // ignored: the rename has already happened by now.
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Buffer needs elements of one byte, since the byte count from read() is used as an element count.
template <typename Buffer>
std::optional<Buffer> ReadWhole(const fs::path& file) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT)
            Log::Errorf("Could not open {} for reading: {}", file.string(), ErrnoText(errno));
        return std::nullopt;
    }
    Buffer out;
    struct stat st {};
    // The size is only a hint for reserving memory. The loop reads until the end, so a file that
    // grows or reports size 0 is still read whole.
    if (::fstat(fd, &st) == 0 && st.st_size > 0) out.reserve(static_cast<std::size_t>(st.st_size));
    char chunk[65536];
    for (;;) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            Log::Errorf("Could not read {}: {}", file.string(), ErrnoText(errno));
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        auto* bytes = reinterpret_cast<const typename Buffer::value_type*>(chunk);
        out.insert(out.end(), bytes, bytes + n);
    }
    ::close(fd);
    return out;
}

}  // namespace

namespace {

// The pid in "<name>.tmp-<pid>-<n>", or 0 when the name is not one of a writer's temporaries.
int TemporaryOwner(std::string_view name) {
    // For "save.json.tmp-4321-7" `at` is 9, `rest` is "4321-7", `dash` is 4 and the result is
    // 4321. The last ".tmp-" counts, and there must be a name in front of it.
    auto at = name.rfind(".tmp-");
    if (at == std::string_view::npos || at == 0) return 0;
    std::string_view rest = name.substr(at + 5);
    auto dash = rest.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash + 1 == rest.size()) return 0;
    auto digits = [](std::string_view s) {
        return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    // At most nine digits are accepted, so stoi stays within a 32-bit int.
    if (!digits(rest.substr(0, dash)) || !digits(rest.substr(dash + 1)) || dash > 9) return 0;
    return std::stoi(std::string(rest.substr(0, dash)));
}

bool ProcessIsGone(int pid) {
    // Signal 0 delivers nothing and only tests whether the process exists. Other errors, such as
    // lacking permission to signal it, do not prove it gone, so only ESRCH counts. The pid must be
    // positive, as 0 and negative values address groups of processes.
    return pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH;
}

}  // namespace

int SweepStaleTemporaries(const fs::path& folder) {
    int removed = 0;
    std::error_code ec;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
    // An error while walking, including a missing folder, ends the sweep quietly with the count so
    // far.
    for (; !ec && it != end; it.increment(ec)) {
        std::error_code statusError;
        // is_regular_file looks through a symbolic link at its target, so links need their own
        // test.
        if (!it->is_regular_file(statusError) || it->is_symlink(statusError)) continue;
        int pid = TemporaryOwner(it->path().filename().string());
        if (pid <= 0 || !ProcessIsGone(pid)) continue;
        std::error_code removeError;
        if (fs::remove(it->path(), removeError)) {
            ++removed;
            Log::Infof("Files: removed {}, left over by a writer that ended before finishing it",
                       it->path().string());
        }
    }
    return removed;
}

bool AtomicFileWriter::Open(const fs::path& file, std::string& error, const fs::path& tempFolder, std::string_view tag) {
    // Drops any unfinished file first, so one writer can be used for several files in turn.
    Discard();
    if (file.filename().empty()) {
        error = fmt::format("Could not write \"{}\": not a file name", file.string());
        return false;
    }
    // Shared by all writers in the process, so two threads writing the same file get different
    // temporaries; the pid does the same between processes.
    static std::atomic<unsigned> counter{0};
    fs::path folder = tempFolder.empty() ? file.parent_path() : tempFolder;
    file_ = file;
    temp_ = folder / file.filename();
    temp_ += fmt::format(".{}-{}-{}", tag, ::getpid(), counter++);
    // O_EXCL makes an existing file of that name an error instead of overwriting it. The mode
    // applies to the final file too, as the rename puts this new file in place of the old one.
    fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        error = fmt::format("Could not write {} (creating a temporary file): {}", file.string(), ErrnoText(errno));
        // Nothing was created, so Discard must not find a name to delete.
        temp_.clear();
        return false;
    }
    return true;
}

bool AtomicFileWriter::Write(const void* data, std::size_t size, std::string& error) {
    if (fd_ < 0) {
        error = fmt::format("Could not write {}: the file is not open", file_.string());
        return false;
    }
    if (!WriteAll(fd_, static_cast<const std::byte*>(data), size)) {
        error = fmt::format("Could not write {} (writing): {}", file_.string(), ErrnoText(errno));
        // The partial file is gone after this, so later calls report that the file is not open.
        Discard();
        return false;
    }
    return true;
}

// The order matters: data is flushed before the rename, so after a power failure the final name
// cannot point at contents that never reached the disk. Errno is passed to `fail` as a value,
// before formatting and clean-up can change it.
bool AtomicFileWriter::Commit(std::string& error, Durability durability) {
    if (fd_ < 0) {
        error = fmt::format("Could not write {}: the file is not open", file_.string());
        return false;
    }
    auto fail = [&](std::string_view step, int code) {
        error = fmt::format("Could not write {} ({}): {}", file_.string(), step, ErrnoText(code));
        Discard();
        return false;
    };
    bool synced = durability == Durability::Synced;
    if (synced && ::fsync(fd_) != 0) return fail("syncing", errno);
    // fd_ is cleared before closing, so Discard does not close the same descriptor again if
    // close() reports an error.
    int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0) return fail("closing", errno);
    if (::rename(temp_.c_str(), file_.c_str()) != 0) return fail("renaming into place", errno);
    // The temporary name no longer exists; clearing it tells Discard that there is nothing to
    // remove.
    temp_.clear();
    if (synced) SyncFolder(file_.parent_path());
    return true;
}

// Can be called repeatedly and in any state. file_ is kept, so later error texts can still name
// the file.
void AtomicFileWriter::Discard() {
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
}

bool WriteFileAtomic(const fs::path& file, std::span<const std::byte> data) {
    AtomicFileWriter writer;
    std::string error;
    // The chain stops at the first failing step, which has filled `error`; the writer's destructor
    // removes whatever is left.
    if (writer.Open(file, error) && writer.Write(data.data(), data.size(), error) && writer.Commit(error)) return true;
    Log::Error(error);
    return false;
}

bool WriteFileAtomic(const fs::path& file, std::string_view data) {
    return WriteFileAtomic(file, std::as_bytes(std::span(data.data(), data.size())));
}

std::optional<std::string> ReadFile(const fs::path& file) {
    return ReadWhole<std::string>(file);
}

std::optional<std::vector<std::byte>> ReadBytes(const fs::path& file) {
    return ReadWhole<std::vector<std::byte>>(file);
}

// Judges the text alone, without touching the disk. Whole components are compared, so "a..b"
// passes, while "a/../b" is refused even though it would stay inside. A zero byte is refused
// because system calls would end the path there.
bool IsContainedRelativePath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.find('\0') != std::string_view::npos) return false;
    for (const auto& part : fs::path(path))
        if (part == "..") return false;
    return true;
}

std::vector<std::string> StreamingAssets::ListFiles(std::string_view folder, std::string_view extension) {
    std::vector<std::string> names;
    if (!folder.empty() && !IsContainedRelativePath(folder)) {
        Log::Errorf("Built-in assets: refusing folder \"{}\" outside the assets", folder);
        return names;
    }
    fs::path dir = fs::path(Paths::StreamingAssetsPath()) / folder;
    std::string wanted;
    // "xml" and ".xml" both become ".xml". The comparison below sees only the last extension, so
    // "a.scene.json" is found by "json" and not by "scene.json".
    if (!extension.empty())
        wanted = extension.front() == '.' ? std::string(extension) : "." + std::string(extension);

    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec) {
        Log::Errorf("Built-in assets: cannot list {}: {}", dir.string(), ec.message());
        return names;
    }
    for (const auto& entry : it) {
        std::error_code typeError;
        if (!entry.is_regular_file(typeError)) continue;
        if (!wanted.empty() && entry.path().extension() != wanted) continue;
        names.push_back(entry.path().filename().string());
    }
    // Directories are listed in no fixed order, so sorting gives callers the same result each
    // time.
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<fs::path> StreamingAssets::PathOf(std::string_view relative) {
    if (!IsContainedRelativePath(relative)) {
        Log::Errorf("Built-in assets: refusing path \"{}\" outside the assets", relative);
        return std::nullopt;
    }
    return fs::path(Paths::StreamingAssetsPath()) / relative;
}

std::optional<std::string> StreamingAssets::Read(std::string_view relative) {
    auto path = PathOf(relative);
    if (!path) return std::nullopt;
    auto text = ReadFile(*path);
    // ReadFile is silent about a missing file, but a built-in one is expected to exist, so that
    // case is logged here; other failures have been logged already.
    if (!text && !fs::exists(*path)) Log::Errorf("Built-in assets: {} does not exist", path->string());
    return text;
}

}  // namespace engine
