#pragma once
// `mic FILE|none`: what the session's microphone hears from now on (docs/play.md, "Sound").
namespace quorrel {

void AddMicCommand();

}  // namespace quorrel
