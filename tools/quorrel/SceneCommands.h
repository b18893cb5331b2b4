#pragma once
// The front end's commands for the learning scenes (docs/play.md): key, seed, and expect field.
namespace quorrel {

// Once per process.
void AddSceneCommands();

}  // namespace quorrel
