#pragma once
// The front end's AR commands (docs/play.md): card show|lose|status|pose, pinch, drag, pause, resume,
// and the expect forms active, inactive and layer.
namespace quorrel {

// Once per process.
void AddArCommands();

}  // namespace quorrel
