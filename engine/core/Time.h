#pragma once
// Frame time. The engine's clock is manual: every frame is driven by Engine::Frame(dt), so tests and
// scripts are deterministic; the front end feeds it real elapsed time.

#include <cstdint>

namespace engine {

struct Time {
    float timeScale = 1.0f;
    float deltaTime = 0;          // scaled, this frame
    float unscaledDeltaTime = 0;  // this frame
    double time = 0;              // scaled seconds since start
    double unscaledTime = 0;
    double realtimeSinceStartup = 0;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;
    std::uint64_t frameCount = 0;
};

}  // namespace engine
