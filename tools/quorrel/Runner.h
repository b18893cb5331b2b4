#pragma once
// Drives a Session: from a script (one command per line) or from a person at a terminal.
#include <istream>
#include <string>

#include "tools/quorrel/Session.h"

namespace quorrel {

enum class ScriptStyle {
    Play,  // echoes each command, prints the screen when it changes and the log as it is written
    Demo,  // a narrated walk-through: "# " comments are the steps, screens follow, the log stays quiet
};

// Returns 0 when every command succeeded, 1 at the first failure (after naming its line).
int RunScript(Session& session, std::istream& in, const std::string& scriptName, ScriptStyle style);

// The interactive front end: the screen is redrawn as it changes, commands are read as typed, and the
// app runs at 60 frames per second in between.
int RunTerminal(Session& session);

}  // namespace quorrel
