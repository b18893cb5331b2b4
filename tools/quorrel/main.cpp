// quorrel: the command-line front end.
//   quorrel play [--scene NAME] [--script FILE] [--data DIR] [--settings FILE] [--camera SOURCE]
//                [--calibration FILE] [--audio]
//   quorrel demo [--settings FILE]
//
//   play and demo take --render DIR too: every printed screen drawn and written as a numbered PNG.
//   quorrel app [--camera SOURCE] [--data DIR] [--settings FILE] [--scene NAME] [--size WxH]
//               [--frames N] [--shot FILE]
#include <CLI/CLI.hpp>
#include <fmt/format.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>

#include "engine/log/Log.h"
#include "engine/storage/Paths.h"
#include "platform/launcher/Launcher.h"
#include "tools/quorrel/AppWindow.h"
#include "tools/quorrel/DatasetCommand.h"
#include "tools/quorrel/FramesCommand.h"
#include "tools/quorrel/StoreCommand.h"
#include "tools/quorrel/Runner.h"
#include "tools/quorrel/ScreenPictures.h"
#include "tools/quorrel/Session.h"

namespace fs = std::filesystem;
using namespace quorrel;

namespace {

// In the terminal front end web addresses are shown, not opened.
void ShowAddressesInsteadOfOpening() {
    // The launcher is one shared object, so both hooks hold for the whole process until something
    // sets them again. Play and Demo call this once the session is open and before any command
    // runs.
    auto& launcher = platform::Launcher::Instance();
    launcher.on_open = [](const std::string& url) { fmt::print("  (opens {} in the web browser)\n", url); };
    launcher.on_launch_app = [](const std::string& app) { fmt::print("  (starts the installed app {})\n", app); };
}

// Errors written while the app starts reach the terminal before any screen does.
// On failure, `error` is left empty when the log already showed it.
std::unique_ptr<Session> OpenSession(const SessionOptions& options, std::string& error) {
    std::string shown;
    // The sink holds a reference to the local `shown`, so it must be removed before this function
    // returns. `shown` keeps only the last error; earlier ones are printed and then overwritten.
    int sink = engine::Log::AddSink([&shown](const engine::LogEntry& e) {
        if (e.level != engine::LogLevel::Error) return;
        shown = engine::StripColourTags(e.message);
        fmt::print(stderr, "error: {}\n", shown);
    });
    auto session = Session::Open(options, error);
    engine::Log::RemoveSink(sink);
    // With a last logged error of "settings: cannot read a.json" and `error` set to "cannot read
    // a.json", find returns 10 and `error` is cleared, so the same failure is not printed twice.
    // When nothing was logged, `error` is kept for ReportOpenFailure.
    if (!session && !shown.empty() && shown.find(error) != std::string::npos) error.clear();
    return session;
}

void ReportOpenFailure(const std::string& error) {
    if (!error.empty()) fmt::print(stderr, "quorrel: {}\n", error);
}

// With --render, every printed screen is drawn headless and written as a numbered PNG.
bool StartPictures(const std::string& folder) {
    // Without --render nothing is set up; DrawSession and FinishPictures check rendering() on
    // their own, so their callers need not test the option.
    if (folder.empty()) return true;
    std::string error;
    if (!ScreenPictures::Instance().RenderInto(folder, error)) {
        fmt::print(stderr, "quorrel: {}\n", error);
        return false;
    }
    return true;
}

// Attaches the pictures to one session's engine. Demo opens a new session for each chapter, so
// this has to run again after each OpenSession and before the script prints its first screen.
bool DrawSession(Session& session) {
    if (!ScreenPictures::Instance().rendering()) return true;
    std::string error;
    if (ScreenPictures::Instance().Attach(session.engine(), error)) return true;
    fmt::print(stderr, "quorrel: the screen cannot be drawn: {}\n", error);
    return false;
}

int FinishPictures(int status) {
    auto& pictures = ScreenPictures::Instance();
    if (!pictures.rendering()) return status;
    // A failed Finish only turns a status of 0 into 1; an earlier failure keeps its own status, so
    // 2 stays 2.
    if (!pictures.Finish() && status == 0) status = 1;
    fmt::print("The screens' pictures: {} in {}\n", pictures.picturesWritten(), pictures.folder().string());
    return status;
}

// Commands come from one of three places, tried in this order: the --script file, standard input
// when it is not a terminal, and the interactive terminal. A session or script that cannot be
// opened gives 2; otherwise the status is that of RunScript or RunTerminal.
int Play(const SessionOptions& options, const std::string& script) {
    std::string error;
    auto session = OpenSession(options, error);
    if (!session) {
        ReportOpenFailure(error);
        return 2;
    }
    if (!DrawSession(*session)) return 2;
    ShowAddressesInsteadOfOpening();
    if (!script.empty()) {
        std::ifstream in(script);
        if (!in) {
            fmt::print(stderr, "quorrel: cannot read the script {}\n", script);
            return 2;
        }
        return RunScript(*session, in, script, ScriptStyle::Play);
    }
    if (!::isatty(STDIN_FILENO)) return RunScript(*session, std::cin, "stdin", ScriptStyle::Play);
    return RunTerminal(*session);
}

// The demo's chapters, each a script in assets/demo run by a new start of the app over one data folder:
// what the first chapter downloads is on the device for the next.
struct DemoChapter {
    const char* script;
    const char* title;
};
// Demo runs the rows from top to bottom and stops at the first one that is missing or fails, so a
// later chapter can count on the earlier ones having succeeded.
constexpr DemoChapter kDemoChapters[] = {
    {"startup.play", "the start-up road of a new device"},
    {"second-run.play", "the next start of the same device"},
    {"camera.play", "cards recognised in camera frames"},
    {"quiz.play", "the quiz games"},
};

int Demo(SessionOptions options) {
    // A fresh data folder, so the demo starts as on a new device.
    fs::path folder = fs::temp_directory_path() / fmt::format("quorrel-demo-{}", ::getpid());
    // The process id keeps demos that run at the same time in separate folders. Ids are reused, so
    // a folder left by an earlier process may already be here and has to go first.
    fs::remove_all(folder);
    options.dataFolder = folder.string();
    int status = 0;
    for (const DemoChapter& chapter : kDemoChapters) {
        std::string scriptPath = engine::Paths::AssetsPath() + "/demo/" + chapter.script;
        std::ifstream in(scriptPath);
        if (!in) {
            fmt::print(stderr, "quorrel: the demo script {} is missing\n", scriptPath);
            status = 2;
            break;
        }
        std::string error;
        // The session lives for one pass of the loop: it is destroyed, on a break too, before the
        // next chapter opens the same data folder and before that folder is removed at the end.
        auto session = OpenSession(options, error);
        if (!session) {
            ReportOpenFailure(error);
            status = 2;
            break;
        }
        if (!DrawSession(*session)) {
            status = 2;
            break;
        }
        ShowAddressesInsteadOfOpening();
        // `chapter` is a reference into the array, so its address equals the array's start for the
        // first row only; a copy would break this test for the leading blank line.
        fmt::print("{}Quorrel demo: {}\n", &chapter == kDemoChapters ? "" : "\n", chapter.title);
        status = RunScript(*session, in, scriptPath, ScriptStyle::Demo);
        if (status != 0) break;
    }
    std::error_code ec;
    // The error_code form does not throw, so a folder that cannot be removed does not replace the
    // demo's own status.
    fs::remove_all(folder, ec);
    fmt::print("{}", status == 0 ? "\nThe demo finished.\n" : "\nThe demo stopped at a failed step.\n");
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Quorrel: picture cards that come alive"};
    // Exactly one subcommand must be given, which is why play and demo can share `renderFolder`
    // below.
    app.require_subcommand(1);

    SessionOptions options;
    std::string script;
    auto* play = app.add_subcommand("play", "Run the app in the terminal, or from a script");
    play->add_option("--scene", options.startScene, "Scene to start in")->default_val("StartScene");
    play->add_option("--script", script, "Read commands from this file and exit at the first failure");
    play->add_option("--data", options.dataFolder, "Data folder (default: the user's Quorrel data folder)");
    play->add_option("--settings", options.settingsFile, "Settings file");
    play->add_option("--camera", options.cameraSource,
                     "Recognise cards in these camera frames: an image folder, images a.png,b.png, a video "
                     "file or device:N");
    play->add_option("--calibration", options.calibrationFile, "The camera's OpenCV calibration file");
    play->add_flag("--audio", options.audio,
                   "Play sound through the audio device (the audio.device setting) and hear the microphone");


    // Kept apart from play's options, so that play's defaults do not reach the demo. Demo fills in
    // the data folder itself.
    SessionOptions demoOptions;
    auto* demo = app.add_subcommand("demo", "Walk through the start-up road of a new device");
    demo->add_option("--settings", demoOptions.settingsFile, "Settings file");

    std::string renderFolder;
    for (CLI::App* drawn : {play, demo})
        drawn->add_option("--render", renderFolder, "Draw every printed screen and write it as a numbered PNG here");

    AppWindowOptions appOptions;
    std::string size = "540x960";
    auto* window = app.add_subcommand("app", "Run the app in a window");
    window->add_option("--camera", appOptions.session.cameraSource,
                       "Recognise cards in this camera: device:N, an image folder or a video file");
    window->add_option("--calibration", appOptions.session.calibrationFile, "The camera's OpenCV calibration file");
    window->add_option("--data", appOptions.session.dataFolder, "Data folder (default: the user's Quorrel data folder)");
    window->add_option("--settings", appOptions.session.settingsFile, "Settings file");
    window->add_option("--scene", appOptions.session.startScene, "Scene to start in")->default_val("StartScene");
    window->add_option("--size", size, "Window size in pixels, WxH")->capture_default_str();
    window->add_option("--frames", appOptions.maxFrames, "Close the window after this many frames (0: when the user does)");
    window->add_option("--shot", appOptions.shotFile, "Write the window's last frame to this PNG on closing");

    AddDatasetCommand(app);
    AddFramesCommand(app);
    AddStoreCommand(app);

    // The macro returns from main on --help or a bad command line, so the code below sees only a
    // completed parse.
    CLI11_PARSE(app, argc, argv);
    // A negative status means that the subcommand was not chosen and the next one is asked; 0 or
    // more ends the program here, before any picture set-up.
    if (int status = RunFramesCommand(); status >= 0) return status;
    if (int status = RunDatasetCommand(); status >= 0) return status;
    if (int status = RunStoreCommand(); status >= 0) return status;
    if (*window) {
        if (!ParseSize(size, appOptions.width, appOptions.height)) {
            fmt::print(stderr, "quorrel app: '{}' is not a size like 540x960\n", size);
            return 2;
        }
        return RunAppWindow(appOptions);
    }
    // Must come before Play and Demo, because DrawSession attaches a session only when rendering
    // is already on. FinishPictures then runs whatever status they return.
    if (!StartPictures(renderFolder)) return 2;
    int status = 0;
    if (*play) status = Play(options, script);
    if (*demo) status = Demo(demoOptions);
    status = FinishPictures(status);
    ScreenPictures::Instance().Close();
    return status;
}
