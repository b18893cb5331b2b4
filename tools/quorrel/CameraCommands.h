#pragma once
// The front end's camera: the vision backend started from the settings (`quorrel play --camera`), and
// the commands that switch a running session to it and play its frames (docs/play.md, "Camera").
#include <memory>
#include <string>

namespace engine {
class Engine;
}
namespace platform::vision {
class VisionBackend;
}

namespace quorrel {

class Session;

// A source text with relative paths that are not found from the current folder looked up in the
// assets folder, so that "demo/frames" names the bundled frames from anywhere.
std::string ResolveCameraSource(const std::string& text);
// A vision backend for `source`, configured by the camera.* settings. Devices are read on a worker
// thread; recorded frames are recognised inside the frame, so scripts are exact on the game clock.
std::unique_ptr<platform::vision::VisionBackend> MakeVisionBackend(engine::Engine& engine,
                                                                   const std::string& source);
// When camera.source is set, the session's tracker runs on the vision backend from the start.
void StartCameraFromSettings(Session& session);

void AddCameraCommands();

}  // namespace quorrel
