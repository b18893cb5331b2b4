// Touches through the UI's hit test: the topmost interactable control under the finger is pressed and
// clicked on a release inside it; what hits no UI is left for the 3D scene; sliders follow the
// finger, toggles flip, input fields take typed text.
#include "engine/input/Gestures.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "tests/ui/UiFixture.h"

using namespace uitest;

namespace {

// Go, Off and Cover all count on the one probe of the canvas. Over is a child of Cover, drawn over
// its left half, and its button has no onClick: a tap there is taken without a count, which tells
// it apart from one that falls through to Cover.
const char* kScreen =
    R"({"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "UiProbe"}], "children": [
    {"name": "Go", "components": [{"type": "Image"}, {"type": "Button", "onClick": [{"target": "Canvas", "component": "UiProbe", "op": "Count"}]}],
     "children": [{"name": "Label", "components": [{"type": "Text", "text": "Go", "fontSize": 28}]}]},
    {"name": "Off", "components": [{"type": "Image"}, {"type": "Button", "interactable": false,
                                    "onClick": [{"target": "Canvas", "component": "UiProbe", "op": "Count"}]}]},
    {"name": "Volume", "components": [{"type": "Slider", "minValue": 0, "maxValue": 10}]},
    {"name": "Sound", "components": [{"type": "Toggle"}],
     "children": [{"name": "Label", "components": [{"type": "Text", "text": "Sound", "fontSize": 28}]}]},
    {"name": "Name", "components": [{"type": "InputField", "placeholder": "Your name", "characterLimit": 8,
                                     "onEndEdit": [{"target": "Canvas", "component": "UiProbe", "op": "TakeText"}]}]},
    {"name": "Cover", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0], "sizeDelta": [0, 100]},
                                     {"type": "Button", "onClick": [{"target": "Canvas", "component": "UiProbe", "op": "Count"}]}],
     "children": [{"name": "Over", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0.5, 1], "sizeDelta": [0, 0]},
                                                  {"type": "Image"}, {"type": "Button"}]}]}
]})";

}  // namespace

class Touches : public UiTest {
  protected:
    // The order matters: the screen is built, then painted, and only then are the rects read.
    // `probe` belongs to the scene's Canvas object and is only borrowed here.
    void SetUp() override {
        Build(kScreen);
        Paint();
        rects = Rects();
        probe = e.Find("Canvas")->GetComponent<UiProbe>();
    }
    // Reads the places taken in SetUp, not the current ones, so a test can still aim at a control
    // it has hidden since. An unknown path throws.
    Vec2 At(const char* path) { return Centre(rects.at(path)); }
    std::map<std::string, UiRect> rects;
    UiProbe* probe = nullptr;
};

TEST_F(Touches, ATapClicksTheTopmostInteractableControlUnderTheFinger) {
    struct Case {
        const char* what;
        std::function<void()> act;
        int clicks;
    };
    // The lambdas only describe the touches; they run in the loop below, one after another on the
    // same screen.
    const std::vector<Case> cases = {
        {"tap on the button", [&] { Tap(At("Canvas/Go")); }, 1},
        {"tap on its label", [&] { Tap(At("Canvas/Go/Label")); }, 1},
        {"release outside",
         [&] {
             // The press lands on the button and the release on empty canvas, so the press must be
             // dropped without a click.
             Touch(At("Canvas/Go"), TouchPhase::Began);
             Touch(At("Canvas/Go"), TouchPhase::Moved);
             Touch({5, 5}, TouchPhase::Ended);
         },
         0},
        {"cancelled",
         [&] {
             Touch(At("Canvas/Go"), TouchPhase::Began);
             Touch(At("Canvas/Go"), TouchPhase::Canceled);
         },
         0},
        {"not interactable", [&] { Tap(At("Canvas/Off")); }, 0},
        {"covered by a control drawn over it", [&] { Tap(At("Canvas/Cover/Over")); }, 0},
        {"its uncovered part",
         [&] {
             // Over ends at half the width, so three quarters is the middle of the part of Cover
             // left free.
             Tap({rects.at("Canvas/Cover").x + rects.at("Canvas/Cover").width * 0.75f, At("Canvas/Cover").y});
         },
         1},
        {"the mouse",
         [&] {
             // A frame runs between press and release, so the button sees them as two steps.
             e.input().QueuePointer(At("Canvas/Go"), true);
             e.Frame();
             e.input().QueuePointer(At("Canvas/Go"), false);
             e.Frame();
         },
         1},
    };
    for (const auto& c : cases) {
        // The count starts from 0 for each case, and the check on pressed() shows that no case
        // leaves a control held for the next one.
        probe->clicks = 0;
        c.act();
        EXPECT_EQ(probe->clicks, c.clicks) << c.what;
        EXPECT_EQ(ui.pressed(), nullptr) << c.what;
    }
}

TEST_F(Touches, TouchesOnNoUiAreLeftForTheScene) {
    Vec2 empty{5, 5};
    EXPECT_FALSE(ui.HitTest(empty));
    EXPECT_TRUE(ui.HitTest(At("Canvas/Go")));
    EXPECT_TRUE(ui.HitTest(At("Canvas/Off"))) << "a disabled control still takes the touch";

    // Two finger ids, because the answer is kept for each finger: 3 began on empty canvas, 4 on
    // the button.
    Touch(empty, TouchPhase::Began, 3);
    EXPECT_FALSE(ui.TouchOverUi(3));
    Touch(At("Canvas/Go"), TouchPhase::Began, 4);
    EXPECT_TRUE(ui.TouchOverUi(4));
    EXPECT_NE(ui.pressed(), nullptr);
    Touch(At("Canvas/Go"), TouchPhase::Ended, 4);
    EXPECT_TRUE(ui.TouchOverUi(4)) << "the frame it ends in, the finger is still the UI's";
    e.Frame();
    // One frame after its end the finger is forgotten.
    EXPECT_FALSE(ui.TouchOverUi(4));

    // The scene's gestures see only the fingers that began beside the UI.
    auto* drag = e.CreateObject("Model")->AddComponent<FingerUpdate>();
    std::vector<Vec2> deltas;
    drag->onDelta.AddListener([&](Vec2 d) { deltas.push_back(d); });
    // The same drag of 30 is made twice, first from the button and then from the empty corner.
    // Only the sum tells them apart: 30 if the UI's finger is held back, 60 if both reach the
    // model.
    for (Vec2 from : {At("Canvas/Go"), empty}) {
        Touch(from, TouchPhase::Began);
        e.input().QueueTouches(DragTouches(from, {30, 0}));
        e.Frame();
        // Lifted where the drag ended, so the release itself adds no movement.
        e.input().QueueTouches(LiftedTouches(DragTouches(from + Vec2{30, 0}, {0, 0})));
        e.Frame();
    }
    ASSERT_FALSE(deltas.empty());
    for (Vec2 d : deltas) EXPECT_TRUE(d.x == 0 || d.x == 30);
    float moved = 0;
    for (Vec2 d : deltas) moved += d.x;
    EXPECT_EQ(moved, 30) << "only the drag that began beside the button turns the model";
    // A hidden screen takes no touches.
    e.Find("Canvas/Go")->SetActive(false);
    // Nothing is painted after the button is hidden, so the hit test has to notice that by itself.
    EXPECT_FALSE(ui.HitTest(At("Canvas/Go")));
}

TEST_F(Touches, SlidersFollowTheFingerAndTogglesFlip) {
    auto* slider = e.Find("Canvas/Volume")->GetComponent<Slider>();
    const UiRect& r = rects.at("Canvas/Volume");
    float y = At("Canvas/Volume").y;
    Touch({r.x + r.width / 2, y}, TouchPhase::Began);
    // Halfway along a range of 0 to 10 is 5.
    EXPECT_NEAR(slider->value, 5, 0.2f);
    Touch({r.x + r.width, y}, TouchPhase::Moved);
    EXPECT_NEAR(slider->value, 10, 1e-4f);
    // The release is 50 left of the slider, where following the finger would give the minimum of
    // 0.
    Touch({r.x - 50, y}, TouchPhase::Ended);
    EXPECT_NEAR(slider->value, 10, 1e-4f) << "the release keeps the last dragged value";

    auto* toggle = e.Find("Canvas/Sound")->GetComponent<Toggle>();
    // The label has no control of its own, so the tap goes to the toggle above it. That one starts
    // off: the first tap turns it on, the second off.
    Tap(At("Canvas/Sound/Label"));
    EXPECT_TRUE(toggle->isOn);
    Tap(At("Canvas/Sound"));
    EXPECT_FALSE(toggle->isOn);
}

TEST_F(Touches, ATappedInputFieldTakesTypingUntilReturn) {
    auto* field = e.Find("Canvas/Name")->GetComponent<InputField>();
    // Text typed without a focus is dropped, not kept: it must not turn up in the field once that
    // is tapped.
    e.input().QueueText("ignored");
    e.Frame();
    EXPECT_EQ(field->text, "") << "no field has the focus yet";
    Tap(At("Canvas/Name"));
    ASSERT_EQ(ui.focused(), field);
    e.input().QueueText("ゆうき");
    e.Frame();
    e.input().QueueText("ab");
    e.Frame();
    e.input().QueueKeyDown(Key::Backspace);
    e.Frame();
    EXPECT_EQ(field->text, "ゆうきa") << "Backspace takes one whole character";
    // Four characters are in the field, so only four of the nine digits fit the limit of 8.
    // Characters are counted, not bytes: the three kana alone take 9 bytes in UTF-8.
    e.input().QueueText("123456789");
    e.Frame();
    EXPECT_EQ(field->text, "ゆうきa1234") << "the character limit holds";
    // A text longer than the field scrolls: its end stays in view, and what is drawn is cut at the
    // field's edges.
    field->characterLimit = 0;
    // A limit of 0 means none, so the whole text goes in.
    e.input().QueueText(" and a name far too long to fit into the field");
    e.Frame();
    // The draw list still holds the earlier picture until the screen is painted again.
    Paint();
    const UiRect& box = rects.at("Canvas/Name");
    const UiDrawCommand* clipped = nullptr;
    // A clip width of 0 marks a command that isn't cut. The last clipped one is kept, and the
    // pointer into the list holds only until the next paint.
    for (auto& c : list.commands)
        if (c.clip.width > 0) clipped = &c;
    ASSERT_NE(clipped, nullptr);
    EXPECT_TRUE(Within(clipped->clip, box));
    // Indices come in threes, so the fourth from the end is the last corner of the last triangle
    // but one.
    const UiVertex& lastGlyphCorner =
        list.vertices[list.indices[clipped->firstIndex + clipped->indexCount - 4]];
    EXPECT_LE(lastGlyphCorner.position.x, box.x + box.width) << "the end of the text is in the box";
    // With the upper bound above, this puts the end of the text in the right half of the field:
    // neither running out on the right nor scrolled away to the left.
    EXPECT_GE(lastGlyphCorner.position.x, box.x + box.width / 2);
    // The text is brought back to exactly 8 characters before the limit of 8 returns.
    field->SetText("ゆうきa1234");
    field->characterLimit = 8;
    e.input().QueueKeyDown(Key::Return);
    e.Frame();
    EXPECT_EQ(ui.focused(), nullptr);
    // A single entry shows that onEndEdit fired on Return and not while typing.
    EXPECT_EQ(probe->texts, std::vector<std::string>{"ゆうきa1234"});
    // Focus ends on a tap elsewhere too.
    Tap(At("Canvas/Name"));
    Tap({5, 5});
    EXPECT_EQ(ui.focused(), nullptr);
}
