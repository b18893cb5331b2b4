#pragma once
// The screen lines of the block path, the selection and the information panels.
#include <vector>

#include "tools/quorrel/ScreenText.h"

namespace engine {
class Engine;
}

namespace quorrel {
void AddPanelLines(engine::Engine& e, std::vector<ScreenLine>& lines);
}
