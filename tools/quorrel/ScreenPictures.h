#pragma once
// The front end's pictures of the screen: one headless window per process that draws the sessions'
// frames (opened on first need, kept across the demo's chapters, closed after them), the numbered PNGs
// of `--render DIR`, and the commands `touch <x> <y>` and `shot FILE`.
#include <filesystem>
#include <memory>
#include <string>

#include "engine/render/Png.h"

namespace engine {
class Engine;
}
namespace platform {
class Window;
}

namespace quorrel {

class ScreenPictures {
  public:
    static ScreenPictures& Instance();
    ~ScreenPictures();

    // Draws this engine's frames headless from now on (the window opens the first time); false with
    // `error` when no GL context can be had.
    bool Attach(engine::Engine& engine, std::string& error);

    // Every printed screen is written as DIR/0001.png, DIR/0002.png, ... The folder is made if needed.
    bool RenderInto(const std::filesystem::path& folder, std::string& error);
    bool rendering() const { return !folder_.empty(); }
    // Called when a screen was printed: writes its picture, off the main thread.
    void ScreenPrinted(engine::Engine& engine);
    // Waits for the pictures still being written; false when any failed (logged).
    bool Finish();
    int picturesWritten() const { return count_; }
    const std::filesystem::path& folder() const { return folder_; }

    // Closes the window; every engine attached to it must be gone.
    void Close();

  private:
    std::unique_ptr<platform::Window> window_;
    std::filesystem::path folder_;
    int count_ = 0;
    std::unique_ptr<engine::PngWriter> writer_;
};

// `touch` and `shot`, once per process.
void AddScreenCommands();

}  // namespace quorrel
