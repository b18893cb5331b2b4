#pragma once
#include <string>

namespace engine {
class Engine;
}

// Registers the components, runs the load-time steps that precede every scene (once per process) and
// loads the start scene at once. False, with the reason logged, when the scene cannot be loaded.
bool StartApp(engine::Engine& engine, const std::string& startScene = "StartScene");
