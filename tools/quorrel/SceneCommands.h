#pragma once
// The front end's commands for the learning scenes (docs/play.md): seed and expect state.
namespace quorrel {

// Once per process.
void AddSceneCommands();

}  // namespace quorrel
