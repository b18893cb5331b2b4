#pragma once
// What the front end adds for content delivery: the embedded content store (started in-process when no
// store address is set) and the commands that answer the device's permission prompt.
namespace engine {
class Engine;
}

namespace quorrel {

// Once per process: adds `allow <permission>` and `deny <permission>` to the command language, and
// starts the embedded store unless the settings name one. The store keeps running for the process;
// it listens on 127.0.0.1:8642 when that port is free (so what was cached from it keeps its addresses
// from one start to the next), else on any free port.
// For `engine`: real time is held to at least a quarter of game time. Scripts run frames as fast as they
// can, and an expectation's 5 seconds of game time would otherwise pass in a few milliseconds, before a
// server on the other end (or a file sync) has had time to finish.
void StartContentServices(engine::Engine& engine);

}  // namespace quorrel
