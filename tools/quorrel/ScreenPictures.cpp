/*
 * Draws the engine's frames in a headless window and turns them into PNG files, either one for
 * each printed screen or one on request. RenderInto chooses the folder and creates the writer, and
 * from then on ScreenPrinted reads the last frame and hands it to that writer. An engine must be
 * attached before a frame runs, or there is no image to read. The touch command shares this code's
 * registration but only queues input and runs frames.
 */
#include "tools/quorrel/ScreenPictures.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>

#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/render/Renderer.h"
#include "platform/window/Window.h"
#include "tools/quorrel/Player.h"

namespace quorrel {

namespace fs = std::filesystem;

ScreenPictures& ScreenPictures::Instance() {
    // The object lives until the process exits, when its destructor writes out waiting pictures
    // and closes the window.
    static ScreenPictures pictures;
    return pictures;
}

ScreenPictures::~ScreenPictures() {
    Close();
}

bool ScreenPictures::Attach(engine::Engine& engine, std::string& error) {
    // An engine that went away may leave its address to the next one: ask the engine itself.
    if (engine::Renderer::Of(engine).backend()) return true;
    // The window is kept when a further engine is attached, so several sessions in turn draw
    // through the same one.
    if (!window_) {
        platform::WindowOptions options;
        options.headless = true;
        window_ = platform::Window::Open(options, error);
        if (!window_) return false;
    }
    if (!window_->Attach(engine)) {
        error = "the screen cannot be drawn (see the log)";
        return false;
    }
    return true;
}

bool ScreenPictures::RenderInto(const fs::path& folder, std::string& error) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder)) {
        error = fmt::format("cannot make the picture folder {}: {}", folder.string(), ec.message());
        return false;
    }
    // Pictures of an earlier run would read as this run's.
    for (auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        // Only names of four digits and .png are removed: 0012.png goes, while shot.png, also
        // eight characters long, stays.
        if (name.size() == 8 && name.ends_with(".png") &&
            std::all_of(name.begin(), name.begin() + 4, [](char c) { return c >= '0' && c <= '9'; }))
            fs::remove(entry.path(), ec);
    }
    // The folder and the writer are set together and only after success, so a folder that is not
    // empty implies a writer for ScreenPrinted.
    folder_ = folder;
    if (!writer_) writer_ = std::make_unique<engine::PngWriter>();
    return true;
}

void ScreenPictures::ScreenPrinted(engine::Engine& engine) {
    if (folder_.empty()) return;
    std::string error;
    if (!Attach(engine, error)) {
        engine::Log::Errorf("No picture of the screen: {}", error);
        // Clearing the folder turns rendering off, so the failure is logged once and not again for
        // each later screen.
        folder_.clear();
        return;
    }
    engine::ImageRGBA image;
    if (!engine::Renderer::Of(engine).ReadScreen(image)) return;  // attached after the last frame
    // The count rises only after an image was read, so a skipped screen leaves no gap in the
    // numbers.
    writer_->Write(folder_ / fmt::format("{:04}.png", ++count_), std::move(image));
    writer_->ReportErrors();
}

bool ScreenPictures::Finish() {
    return !writer_ || writer_->Flush();
}

void ScreenPictures::Close() {
    // Waiting pictures are finished before the window goes. The writer and the folder stay as they
    // are.
    Finish();
    window_.reset();
}

namespace {

bool ReadNumber(const std::string& word, float& value) {
    char* end = nullptr;
    value = std::strtof(word.c_str(), &end);
    return !word.empty() && end && *end == 0;
}

std::string Touch(Player& p, const std::string& rest) {
    std::string r = rest;
    // The two words are taken in the order of their declarators, so x comes before y.
    std::string xs = TakeWord(r), ys = TakeWord(r);
    float x = 0, y = 0;
    if (!ReadNumber(xs, x) || !ReadNumber(ys, y) || !Trim(r).empty()) return "usage: touch <x> <y>";
    const engine::Screen& screen = p.engine().screen();
    // The upper limits are excluded: on a screen 800 wide, x may be 799.5 but not 800.
    if (x < 0 || y < 0 || x >= float(screen.width) || y >= float(screen.height))
        return fmt::format("({}, {}) is off the {}x{} screen", xs, ys, screen.width, screen.height);
    engine::Input& input = p.engine().input();
    engine::Touch t;
    t.position = {x, y};
    t.phase = engine::TouchPhase::Began;
    input.QueueTouches({t});
    input.QueuePointer(t.position, true);
    // The press needs a frame of its own; queued together with the release, it would not be seen
    // as held during a frame.
    p.RunFrames(1);
    t.phase = engine::TouchPhase::Ended;
    input.QueueTouches({t});
    input.QueuePointer(t.position, false);
    p.RunFrames(2);
    return "";
}

std::string Shot(Player& p, const std::string& rest) {
    std::string file = Trim(rest);
    if (file.size() >= 2 && file.front() == '"' && file.back() == '"') file = file.substr(1, file.size() - 2);
    if (file.empty()) return "usage: shot FILE";
    std::string error;
    auto& pictures = ScreenPictures::Instance();
    if (!pictures.Attach(p.engine(), error)) return error;
    // The frame now, drawn as the user would see it.
    p.RunFrames(1);
    engine::ImageRGBA image;
    if (!engine::Renderer::Of(p.engine()).ReadScreen(image)) return "nothing was drawn";
    if (!engine::WritePng(file, image)) return fmt::format("cannot write {} (see the log)", file);
    fmt::print("  (screen {}x{} written to {})\n", image.width, image.height, file);
    return "";
}

}  // namespace

void AddScreenCommands() {
    static bool added = [] {
        Player::AddCommand("touch", "touch <x> <y>", Touch);
        Player::AddCommand("shot", "shot FILE", Shot);
        return true;
    }();
    (void)added;
}

}  // namespace quorrel
