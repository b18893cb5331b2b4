/*
 * Puts the tracker on a camera-fed vision backend and lets scripts drive it. A source from the
 * `camera` command or from the settings goes through MakeVisionBackend, which resolves its paths
 * and reads the camera settings, and the tracker then takes ownership of the backend. The verbs
 * that wait for frames or print a report work on whatever backend the tracker holds at that
 * moment, so they first check that it is a vision one. Commands answer with an empty text on
 * success and a message otherwise.
 */
#include "tools/quorrel/CameraCommands.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <limits>

#include "engine/config/Settings.h"
#include "engine/core/Engine.h"
#include "engine/storage/Paths.h"
#include "platform/tracking/TrackingController.h"
#include "platform/tracking/vision/VisionBackend.h"
#include "tools/quorrel/Player.h"
#include "tools/quorrel/Session.h"

namespace quorrel {
namespace {

namespace fs = std::filesystem;
using platform::vision::VisionBackend;

// A path that is absolute or exists from the working directory is used as it stands; only then is
// the assets folder tried. If neither has it, the path comes back as typed, so a later error names
// what the user wrote. The error code overload keeps `exists` from throwing.
std::string ResolvePath(const std::string& raw) {
    std::string path = Trim(raw);
    std::error_code ec;
    if (path.empty() || fs::path(path).is_absolute() || fs::exists(path, ec)) return path;
    fs::path inAssets = fs::path(engine::Paths::AssetsPath()) / path;
    return fs::exists(inAssets, ec) ? inAssets.string() : path;
}

// The pointer belongs to the tracker and is good only until the backend is changed.
VisionBackend* Vision(Player& p, std::string& error) {
    auto* vision = dynamic_cast<VisionBackend*>(&platform::TrackingController::Of(p.engine()).backend());
    if (!vision) error = "the tracker does not run on the camera (camera <source> starts it)";
    return vision;
}

// Game time enough for `frames` camera frames, with room for a slow start.
double TimeFor(const VisionBackend& vision, int frames) {
    double fps = vision.framesPerSecond();
    // The negated test catches zero, negative and NaN rates, which would spoil the division below.
    if (!(fps > 0)) fps = 30;
    // For 30 frames at 30 per second this gives 2 * 30 / 30 + 5 = 7 seconds.
    return 2.0 * frames / fps + 5.0;
}

std::string Camera(Player& p, const std::string& rest) {
    std::string r = rest;
    const std::string verb = TakeWord(r);
    const char* usage =
        "usage: camera <source> | camera off | camera frames <n> | camera end | camera report";
    if (verb.empty()) return usage;
    auto& tracker = platform::TrackingController::Of(p.engine());
    if (verb == "off") {
        tracker.SetBackend(nullptr);
        p.RunFrames(1);
        return "";
    }
    if (verb == "frames" || verb == "end") {
        std::string error;
        VisionBackend* vision = Vision(p, error);
        if (!vision) return error;
        if (!vision->hasSource()) return "the camera has no source";
        if (verb == "end" && vision->isLive())
            return "a camera device has no end (camera frames <n> runs some)";
        int wanted = 0;
        if (verb == "frames") {
            char* end = nullptr;
            std::string n = Trim(r);
            long v = std::strtol(n.c_str(), &end, 10);
            // Refuses an empty text, trailing characters as in "10x", and 0. A number too large
            // for strtol comes back as its limit and fails the upper bound, so the cast to int
            // always fits.
            if (n.empty() || *end || v < 1 || v > 1000000)
                return fmt::format("'{}' is not a number of frames", n);
            wanted = int(v);
        }
        // The backend's count may already be above zero, so progress is measured from here.
        const int start = vision->framesDelivered();
        // For `end` the budget is out of reach, which leaves the end of the source as the normal
        // way to stop.
        const int budget = verb == "frames" ? wanted : std::numeric_limits<int>::max();
        // A source that does not know its length is given time for 18000 frames: at 30 per second,
        // 2 * 18000 / 30 + 5 = 1205 seconds of game time.
        const double seconds = TimeFor(
            *vision, verb == "frames" ? wanted : (vision->frameCount() > 0 ? vision->frameCount() : 18000));
        bool replaced = false;
        bool ok = p.Poll(
            [&] {
                // App code may put the tracker on another backend meanwhile.
                replaced = &tracker.backend() != vision;
                // `replaced` has to come first: the tracker owned the old backend, so once another
                // is in place `vision` may point to a destroyed object. For the same reason it is
                // checked before anything else after the poll.
                return replaced || vision->finished() || vision->framesDelivered() - start >= budget;
            },
            seconds);
        if (replaced) return "the tracker was put on another backend meanwhile";
        if (!ok)
            return fmt::format("the camera delivered {} frames in {} s of game time",
                               vision->framesDelivered() - start, seconds);
        // The poll also succeeds when the source finishes early. Asking for 50 frames of a source
        // with 20 left ends here, with 20 in the message.
        if (verb == "frames" && vision->framesDelivered() - start < wanted)
            return fmt::format("the camera ran out of frames after {}", vision->framesDelivered() - start);
        p.RunFrames(1);  // the routines the last report started
        return "";
    }
    if (verb == "report") {
        std::string error;
        VisionBackend* vision = Vision(p, error);
        if (!vision) return error;
        fmt::print("  cards found in {} camera frames:\n", vision->framesDelivered());
        for (const auto& line : vision->SpanLines()) fmt::print("  {}\n", line);
        return "";
    }
    // Anything else is a source: the rest of the line belongs to it (paths may hold spaces).
    std::string source = Trim(rest);
    if (source.size() >= 2 && source.front() == '"' && source.back() == '"')
        source = source.substr(1, source.size() - 2);
    auto backend = MakeVisionBackend(p.engine(), source);
    // The backend is tried before it is handed over, so a source that cannot be opened leaves the
    // tracker on the one it had.
    if (!backend->hasSource())
        return fmt::format("the camera source '{}' cannot be opened (see the log)", source);
    tracker.SetBackend(std::move(backend));
    return "";
}

}  // namespace

// A device name passes through untouched, a single path is resolved, and a list separated by
// commas has each entry resolved and trimmed on its own, so entries may come from different
// folders.
std::string ResolveCameraSource(const std::string& text) {
    std::string t = Trim(text);
    if (t.rfind("device:", 0) == 0) return t;
    if (t.find(',') == std::string::npos) return ResolvePath(t);
    std::string out;
    std::size_t start = 0;
    while (start <= t.size()) {
        // The last entry has no comma after it, so the end of the text is used instead. For "a,b"
        // the pieces end at 1 and 3, and the next start of 4 is past the end and stops the loop.
        std::size_t comma = std::min(t.find(',', start), t.size());
        out += (out.empty() ? "" : ",") + ResolvePath(t.substr(start, comma - start));
        start = comma + 1;
    }
    return out;
}

std::unique_ptr<VisionBackend> MakeVisionBackend(engine::Engine& engine, const std::string& source) {
    const auto& settings = engine::Settings::Instance();
    platform::vision::VisionBackendOptions options;
    options.source = ResolveCameraSource(source);
    options.calibrationFile = settings.GetString("camera.calibrationFile");
    options.fieldOfView = settings.GetDouble("camera.fieldOfView");
    options.imagesPerSecond = settings.GetDouble("camera.framesPerSecond");
    // This is the same prefix test on trimmed text as in ResolveCameraSource, so both agree on
    // what counts as a device.
    options.worker = Trim(source).rfind("device:", 0) == 0;
    options.loadInBackground = true;  // a dataset being activated never stalls the frame
    options.detectOnWorker = settings.GetBool("camera.detectOnWorker");
    return std::make_unique<VisionBackend>(engine, options);
}

void StartCameraFromSettings(Session& session) {
    std::string source = engine::Settings::Instance().GetString("camera.source");
    // A blank setting means no camera is wanted, and the tracker keeps the backend it has.
    if (Trim(source).empty()) return;
    platform::TrackingController::Of(session.engine())
        .SetBackend(MakeVisionBackend(session.engine(), source));
}

void AddCameraCommands() {
    // Registered on the first call only; later calls find the static already initialised.
    static bool added = [] {
        Player::AddCommand("camera", "camera <source> | off | frames <n> | end | report", Camera);
        return true;
    }();
    (void)added;
}

}  // namespace quorrel
