#pragma once
// Renders the UI model of the running scenes as text, the way the terminal front end shows it: the
// visible views, texts, buttons with short handles ("b1"), sliders ("s1", drawn as a bar with its
// percentage), toggles ("t1") and input fields ("i1"). The handles of the last render are what the
// commands accept besides names, paths and visible texts. In the AR scene the screen ends with the AR
// camera's state and one line per card: its status and the content placed under it, and what is held
// in front of the camera.
#include <map>
#include <string>
#include <vector>

#include "engine/core/Engine.h"

namespace quorrel {

struct ScreenLine {
    int depth = 0;
    std::string text;
};

class ScreenText {
public:
    // Renders the current frame and remembers the handles.
    std::vector<ScreenLine> Render(engine::Engine& e);
    static std::string Join(const std::vector<ScreenLine>& lines);

    // The component behind a handle of the last render, if it still exists.
    engine::Component* Lookup(const std::string& handle) const;

    // Every visible text, button labels included (for `expect text`).
    static std::vector<std::string> VisibleTexts(engine::Engine& e);

    static std::string Bar(float fraction, int width = 20);

private:
    std::map<std::string, engine::Ref<engine::Component>> handles_;
};

}  // namespace quorrel
