#include "engine/storage/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <system_error>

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
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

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

bool WriteFileAtomic(const fs::path& file, std::span<const std::byte> data) {
    if (file.filename().empty()) {
        Log::Errorf("Could not write \"{}\": not a file name", file.string());
        return false;
    }
    static std::atomic<unsigned> counter{0};
    fs::path temp = file;
    temp += fmt::format(".tmp-{}-{}", ::getpid(), counter++);

    auto fail = [&](std::string_view step, int error, bool removeTemp) {
        if (removeTemp) ::unlink(temp.c_str());
        Log::Errorf("Could not write {} ({}): {}", file.string(), step, ErrnoText(error));
        return false;
    };

    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return fail("creating a temporary file", errno, false);
    if (!WriteAll(fd, data.data(), data.size())) {
        int error = errno;
        ::close(fd);
        return fail("writing", error, true);
    }
    if (::fsync(fd) != 0) {
        int error = errno;
        ::close(fd);
        return fail("syncing", error, true);
    }
    if (::close(fd) != 0) return fail("closing", errno, true);
    if (::rename(temp.c_str(), file.c_str()) != 0) return fail("renaming into place", errno, true);
    SyncFolder(file.parent_path());
    return true;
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
    if (!text && !fs::exists(*path)) Log::Errorf("Built-in assets: {} does not exist", path->string());
    return text;
}

}  // namespace engine
