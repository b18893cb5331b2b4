// The text screen drawn from a scene's UI model.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/core/Engine.h"
#include "engine/reflect/Registry.h"
#include "tools/quorrel/ScreenText.h"

namespace {

// A question panel that the game turned into one big button, with a sound button inside it.
constexpr const char* kPanelScene = R"({
  "name": "Panel",
  "objects": [
    {"name": "Canvas", "children": [
      {"name": "Question", "components": [{"type": "Button", "interactable": true}], "children": [
        {"name": "Label", "components": [{"type": "Text", "text": "Which animal is this?"}]},
        {"name": "Frame", "children": [
          {"name": "ButtonPlaySound", "components": [{"type": "Button", "interactable": true}], "children": [
            {"name": "Label", "components": [{"type": "Text", "text": "Play the sound"}]}]}]}]}]}
  ]
})";

// The sound button sits under a Frame that has no component of its own, so the drawing must search
// a button's whole subtree and not just its direct children.
TEST(ScreenText, ControlsInsideAButtonAreDrawnBelowIt) {
    // Comes before the load, because the scene names its Button and Text components by type.
    engine::RegisterEngineComponents();
    engine::Engine e;
    e.scenes().AddProvider([](const std::string& name) -> std::optional<std::string> {
        if (name == "Panel") return std::string(kPanelScene);
        return std::nullopt;
    });
    ASSERT_TRUE(e.scenes().LoadSceneNow("Panel"));
    e.Frame();
    quorrel::ScreenText screen;
    std::string text = quorrel::ScreenText::Join(screen.Render(e));
    auto question = text.find("[b1] Which animal is this?");
    auto sound = text.find("[b2] Play the sound");
    // These two must stop the test: npos is the largest value, so a missing sound button would
    // still pass the order check below.
    ASSERT_NE(question, std::string::npos) << text;
    ASSERT_NE(sound, std::string::npos) << text;
    EXPECT_LT(question, sound);
    // Asks the same ScreenText that drew the screen, since the handle comes from its Render.
    EXPECT_NE(screen.Lookup("b2"), nullptr);
}

}  // namespace
