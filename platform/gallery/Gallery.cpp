/*
 * Saves pictures into album folders and asks the user for media files, answering both through
 * callbacks. Gallery::Of ties one instance to an engine and hooks Pump into its input phase, where
 * a running chooser process is polled and finished saves are reported. A save reserves a file
 * name, writes the PNG over it and queues its completion. A pick stores a single callback, which
 * AnswerPick consumes whether the answer comes from the chooser or from a direct call. Separate
 * static helpers classify a file and load a PNG scaled to a size.
 */
#include "platform/gallery/Gallery.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>

#include "engine/config/Settings.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/render/Png.h"
#include "engine/storage/Paths.h"
#include "platform/permissions/Permissions.h"

extern char** environ;

namespace platform {
namespace fs = std::filesystem;

namespace {

// The entries are weak so that this map does not keep a gallery alive; the strong reference sits
// in the phase hook made by Of. A lock that fails also tells a new engine from a destroyed one
// that had the same address.
std::map<engine::Engine*, std::weak_ptr<Gallery>>& Services() {
    static std::map<engine::Engine*, std::weak_ptr<Gallery>> services;
    return services;
}

// A folder or file name of the user's album: one plain name, never a path.
bool IsPlainName(const std::string& name) {
    // The test for ".." matches anywhere, so "a..b.png" is refused too. A NUL is refused because
    // the name later goes through c_str(), which would end there and open a shorter name.
    return !name.empty() && name.find('/') == std::string::npos && name.find("..") == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// `xdg-user-dir PICTURES`, run directly (no shell); "" when it is missing or says nothing useful.
std::string XdgPicturesFolder() {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    char program[] = "xdg-user-dir";
    char argument[] = "PICTURES";
    char* argv[] = {program, argument, nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, program, &actions, nullptr, argv, environ);
    // Once the child has started, the parent has to close its own write end: while that stays
    // open, read never reports end of file and the loop below would not finish.
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    std::string out;
    if (spawned == 0) {
        char buf[512];
        ssize_t n;
        while ((n = ::read(fds[0], buf, sizeof buf)) > 0 && out.size() < 4096)
            out.append(buf, std::size_t(n));
        int status = 0;
        ::waitpid(pid, &status, 0);
        // Output from a program that failed or was killed is dropped, so the caller moves on to
        // $HOME.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) out.clear();
    }
    ::close(fds[0]);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    // xdg-user-dir answers $HOME when no pictures folder is configured; that is not an album root.
    const char* home = std::getenv("HOME");
    if (out.empty() || out.front() != '/' || (home && out == home)) return {};
    return out;
}

}  // namespace

const char* PermissionName(GalleryPermission p) {
    switch (p) {
        case GalleryPermission::Denied:
            return "Denied";
        case GalleryPermission::Granted:
            return "Granted";
        case GalleryPermission::ShouldAsk:
            return "ShouldAsk";
    }
    // A value outside the enumerators reads as a refusal.
    return "Denied";
}

Gallery& Gallery::Of(engine::Engine& engine) {
    auto& services = Services();
    if (auto it = services.find(&engine); it != services.end())
        if (auto service = it->second.lock()) return *service;
    // This drops the entries of all expired galleries, so the map does not grow as engines come
    // and go.
    std::erase_if(services, [](auto& entry) { return entry.second.expired(); });
    auto service = std::make_shared<Gallery>();
    // The captured shared_ptr is what owns the gallery: it lives as long as the hook does, and
    // callers of Of get a plain reference that must not outlive it.
    engine.AddPhaseHook(engine::Phase::Input, [service](engine::Engine&) { service->Pump(); });
    services[&engine] = service;
    return *service;
}

fs::path Gallery::PicturesFolder() {
    const std::string configured = engine::Settings::Instance().GetString("gallery.folder");
    if (!configured.empty()) return configured;
    const std::string xdg = XdgPicturesFolder();
    if (!xdg.empty()) return xdg;
    const char* home = std::getenv("HOME");
    return fs::path(home ? home : ".") / "Pictures";
}

Gallery::~Gallery() {
    // The wait after the signal reaps the child, which would otherwise remain as a zombie. A pick
    // still waiting at this point gets no answer.
    if (chooserPid_ > 0) {
        ::kill(chooserPid_, SIGTERM);
        ::waitpid(chooserPid_, nullptr, 0);
    }
    if (chooserOut_ >= 0) ::close(chooserOut_);
}

// Returns false both when no chooser is configured and when it cannot be started; PickMedia then
// leaves the pick waiting for an outside answer.
bool Gallery::StartChooser(const std::string& title, const std::string& mime) {
    const std::string chooser = engine::Settings::Instance().GetString("gallery.chooser");
    if (chooser.empty()) return false;
    // The read end is made non-blocking because PollChooser reads it inside the frame, and
    // close-on-exec so that the chooser does not inherit it.
    int fds[2];
    if (::pipe(fds) != 0) return false;
    ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
    ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    // The chooser's arguments: zenity's and qarma's way of asking for one file.
    std::vector<std::string> args = {chooser, "--file-selection",
                                     "--title=" + (title.empty() ? "Select" : title)};
    if (mime == "image/*") args.push_back("--file-filter=*.png *.jpg *.jpeg *.gif *.bmp *.webp");
    if (mime == "video/*") args.push_back("--file-filter=*.mp4 *.m4v *.mov *.webm *.mkv *.avi");
    std::vector<char*> argv;
    // These pointers refer into the strings of args, so args must be complete before this loop and
    // stay unchanged until the spawn returns.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, chooser.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    // posix_spawnp returns the error number instead of setting errno, hence strerror(spawned).
    if (spawned != 0) {
        ::close(fds[0]);
        engine::Log::Errorf("Cannot start the file chooser {}: {}", chooser, std::strerror(spawned));
        return false;
    }
    chooserPid_ = pid;
    chooserOut_ = fds[0];
    chosen_.clear();
    return true;
}

void Gallery::PollChooser() {
    char buf[1024];
    ssize_t n;
    // Reading on each call keeps the pipe from filling up and stalling the chooser. With nothing
    // to read yet, the non-blocking read returns -1 and ends the loop.
    while ((n = ::read(chooserOut_, buf, sizeof buf)) > 0 && chosen_.size() < 65536)
        chosen_.append(buf, std::size_t(n));
    int status = 0;
    // With WNOHANG the result is 0 while the chooser still runs, and the pick is looked at again
    // in the next Pump.
    if (::waitpid(chooserPid_, &status, WNOHANG) != chooserPid_) return;
    // The chooser may have written its path after the first loop and before it exited, so the pipe
    // is drained once more now that it has ended.
    while ((n = ::read(chooserOut_, buf, sizeof buf)) > 0 && chosen_.size() < 65536)
        chosen_.append(buf, std::size_t(n));
    ::close(chooserOut_);
    // Both fields are reset before AnswerPick, because the callback may call PickMedia at once,
    // and that starts a new chooser only when chooserPid_ is not positive.
    chooserOut_ = -1;
    chooserPid_ = -1;
    while (!chosen_.empty() && (chosen_.back() == '\n' || chosen_.back() == '\r')) chosen_.pop_back();
    // A non-zero exit, a death by signal and an empty answer all count as a cancelled pick.
    const bool picked = WIFEXITED(status) && WEXITSTATUS(status) == 0 && !chosen_.empty();
    AnswerPick(picked ? std::optional<std::string>(chosen_) : std::nullopt);
}

void Gallery::Pump() {
    if (chooserPid_ > 0) PollChooser();
    // What was saved during the last frame is told now, a frame later, as the device's plugin does.
    std::vector<Completion> now;
    // A completion passes through two calls: one Pump moves it from pending_ to ready_, the next
    // one runs it. Walking the local list lets a callback save again, since that adds to pending_
    // and not to the list being walked.
    now.swap(ready_);
    ready_.swap(pending_);
    for (auto& c : now)
        if (c.done) c.done(c.success, c.path);
}

std::optional<fs::path> Gallery::Reserve(const fs::path& folder, const std::string& pattern) {
    const auto mark = pattern.find("{0}");
    // With "Shot{0}.png" and Shot1.png and Shot2.png present, the first two passes fail with
    // EEXIST and the third creates Shot3.png. Only the first "{0}" in a pattern is replaced.
    for (int n = 1; n < 100000; ++n) {
        std::string name = pattern;
        if (mark != std::string::npos) name.replace(mark, 3, std::to_string(n));
        const fs::path path = folder / name;
        // O_EXCL makes the check and the creation one step, so another process cannot take the
        // name in between. The empty file left behind holds the name until the picture is written.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        // Only a numbered name that is taken leads to another try. Without a "{0}" each pass would
        // give the same name, so the first pass decides, and other errors, such as a folder
        // without write permission, end the search.
        if (errno != EEXIST || mark == std::string::npos) {
            if (errno == EEXIST) return path;  // a fixed name is replaced
            engine::Log::Errorf("Cannot create {}: {}", path.string(), std::strerror(errno));
            return std::nullopt;
        }
    }
    engine::Log::Errorf("The album {} has no free name for {}", folder.string(), pattern);
    return std::nullopt;
}

GalleryPermission Gallery::SaveImageToGallery(const engine::ImageRGBA& image, const std::string& album,
                                              const std::string& pattern, SaveDone done) {
    // A denial is the return value alone: nothing is queued and done is not called. In the other
    // cases the result is Granted, even for a failed save, and the outcome comes through done.
    if (Permissions::Instance().State(kPermission) == PermissionAnswer::Denied)
        return GalleryPermission::Denied;
    // The helper moves done into the queue, so it may run once per save and each use has to return
    // straight away.
    auto fail = [&](std::string why) {
        engine::Log::Error(why);
        pending_.push_back({std::move(done), false, {}});
        return GalleryPermission::Granted;
    };
    if (!IsPlainName(album) || !IsPlainName(pattern))
        return fail("A gallery album or file name may not be a path");
    if (image.width <= 0 || image.height <= 0) return fail("There is no picture to save to the gallery");
    const fs::path folder = PicturesFolder() / album;
    if (!engine::Paths::EnsureFolder(folder)) return fail("Cannot make the album " + folder.string());
    auto path = Reserve(folder, pattern);
    if (!path) return fail("Cannot save to the album " + folder.string());
    if (!engine::WritePng(*path, image)) {
        std::error_code ec;
        fs::remove(*path, ec);  // the placeholder of the name
        return fail("Cannot save " + path->string());
    }
    // lastSaved_ changes immediately, before the completion is delivered.
    lastSaved_ = path->string();
    pending_.push_back({std::move(done), true, path->string()});
    return GalleryPermission::Granted;
}

GalleryPermission Gallery::PickMedia(Picked picked, const std::string& title, const std::string& mime) {
    if (Permissions::Instance().State(kPermission) == PermissionAnswer::Denied)
        return GalleryPermission::Denied;
    // The earlier caller is told nullopt, as for a cancelled pick, so each accepted pick with a
    // callback gets an answer when it is replaced.
    if (picking_) picking_(std::nullopt);  // a newer pick replaces a waiting one
    picking_ = std::move(picked);
    pickTitle_ = title;
    // While a chooser is open no second one is started, and its answer goes to the callback stored
    // just above.
    if (chooserPid_ > 0 || StartChooser(title, mime)) return GalleryPermission::Granted;
    engine::Log::Infof("Gallery: pick {} ({}) (answer with: pick PATH / pick cancel)",
                       mime.empty() ? "an image or a video" : mime, title);
    return GalleryPermission::Granted;
}

bool Gallery::AnswerPick(std::optional<std::string> path) {
    if (!picking_) return false;
    // The callback is taken out before it runs, so it can start another pick without having that
    // one overwritten afterwards. The explicit nullptr is needed because a moved-from
    // std::function has an unspecified state, and IsPickWaiting tests it.
    Picked picked = std::move(picking_);
    picking_ = nullptr;
    picked(path);
    return true;
}

MediaType Gallery::GetMediaTypeOfFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char head[16] = {};
    in.read(reinterpret_cast<char*>(head), sizeof head);
    const std::size_t got = std::size_t(in.gcount());
    auto starts = [&](std::initializer_list<unsigned char> magic, std::size_t at = 0) {
        // A file shorter than the compared range cannot match, which keeps the zero filling of
        // head from being taken for content.
        if (got < at + magic.size()) return false;
        return std::equal(magic.begin(), magic.end(), head + at);
    };
    // RIFF is a shared container: bytes 4 to 7 hold a size, and the form name at offset 8
    // separates WEBP here from AVI below.
    if (starts({0x89, 'P', 'N', 'G'}) || starts({0xff, 0xd8, 0xff}) || starts({'G', 'I', 'F', '8'}) ||
        starts({'B', 'M'}) || (starts({'R', 'I', 'F', 'F'}) && starts({'W', 'E', 'B', 'P'}, 8)))
        return MediaType::Image;
    if (starts({'f', 't', 'y', 'p'}, 4) || starts({0x1a, 0x45, 0xdf, 0xa3}) ||
        (starts({'R', 'I', 'F', 'F'}) && starts({'A', 'V', 'I', ' '}, 8)) || starts({0x00, 0x00, 0x01, 0xba}))
        return MediaType::Video;
    // Content outranks the name: a text file called a.png is Other. Only an empty or unreadable
    // file gets as far as the extension.
    if (got > 0) return MediaType::Other;
    // No content to look at: the extension decides.
    std::string ext = fs::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    for (const char* e : {".png", ".jpg", ".jpeg", ".gif", ".bmp", ".webp"})
        if (ext == e) return MediaType::Image;
    for (const char* e : {".mp4", ".m4v", ".mov", ".webm", ".mkv", ".avi"})
        if (ext == e) return MediaType::Video;
    return MediaType::Other;
}

std::optional<engine::ImageRGBA> Gallery::LoadImageAtPath(const std::string& path, int maxSize) {
    constexpr std::uint32_t kLargestSide = 8192;
    std::ifstream in(path, std::ios::binary);
    unsigned char header[24] = {};
    // A PNG has 8 signature bytes and then the 8 bytes of length and type of its first chunk,
    // which puts the width at offset 16 and the height at 20, so 24 bytes are enough.
    in.read(reinterpret_cast<char*>(header), sizeof header);
    if (in.gcount() != sizeof header || header[0] != 0x89 || header[1] != 'P') {
        engine::Log::Errorf("{} is not a PNG picture", path);
        return std::nullopt;
    }
    // PNG stores numbers with the high byte first: 00 00 04 00 gives 1024. Each byte is widened to
    // unsigned before the shift so that a high top byte does not run into the sign of an int.
    auto be32 = [&](int at) {
        return std::uint32_t(header[at]) << 24 | std::uint32_t(header[at + 1]) << 16 |
               std::uint32_t(header[at + 2]) << 8 | std::uint32_t(header[at + 3]);
    };
    // The size is checked from the header alone, before ReadPng has to decode a picture of that
    // size.
    if (be32(16) == 0 || be32(20) == 0 || be32(16) > kLargestSide || be32(20) > kLargestSide) {
        engine::Log::Errorf("{} is {}x{}, beyond the {} pixels a picture may have on a side", path, be32(16),
                            be32(20), kLargestSide);
        return std::nullopt;
    }
    auto image = engine::ReadPng(path);
    if (!image) return std::nullopt;
    const int largest = std::max(image->width, image->height);
    if (maxSize <= 0 || largest <= maxSize) return image;
    // Nearest-pixel scaling keeps it simple; the picture is only shown briefly.
    const double scale = double(maxSize) / largest;
    engine::ImageRGBA small;
    // For 4000x3000 and a maxSize of 1000 the scale is 0.25 and the result 1000x750. The lower
    // bound of 1 matters for thin pictures: 5000x2 would come to 1000x0.
    small.width = std::max(1, int(image->width * scale));
    small.height = std::max(1, int(image->height * scale));
    small.pixels.resize(std::size_t(small.width) * std::size_t(small.height) * 4);
    for (int y = 0; y < small.height; ++y)
        for (int x = 0; x < small.width; ++x) {
            // Each target pixel maps back to a source pixel: at a scale of 0.25, x = 999 reads
            // column 3996. The min keeps rounding in the division from stepping past the last
            // column or row.
            const int sx = std::min(image->width - 1, int(x / scale));
            const int sy = std::min(image->height - 1, int(y / scale));
            std::copy_n(&image->pixels[(std::size_t(sy) * std::size_t(image->width) + std::size_t(sx)) * 4],
                        4, &small.pixels[(std::size_t(y) * std::size_t(small.width) + std::size_t(x)) * 4]);
        }
    return small;
}

}  // namespace platform
