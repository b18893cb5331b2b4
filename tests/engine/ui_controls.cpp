// UI controls on a real engine: who may be clicked, slider and toggle rules, input filtering, and the
// same controls read from scene text with bindings that call operations by name.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/reflect/Registry.h"
#include "engine/scene/SceneFile.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/Ui.h"

using namespace engine;

namespace {

// What scene bindings call.
struct UiProbe : Component {
    // Each operation leaves a trace here, so a test can tell which bindings ran, how often and
    // with what argument.
    int clicks = 0;
    std::vector<float> values;
    std::vector<std::string> texts;
    void Count() { ++clicks; }
    void TakeValue(float v) { values.push_back(v); }
    void TakeText(std::string s) { texts.push_back(std::move(s)); }
    // These strings are the names that the "op" entries in the scene text refer to.
    static void Describe(Schema<UiProbe>& s) {
        s.op("Count", &UiProbe::Count)
            .op("TakeValue", &UiProbe::TakeValue)
            .op("TakeText", &UiProbe::TakeText);
    }
};

// The constructor of this global object registers the component types before the tests run, as
// reading a scene looks them up by name.
struct Registered {
    Registered() {
        RegisterUiComponents();
        Registry::Instance().Add<UiProbe>("UiProbe");
    }
} registered;

// Each case changes one thing on a fresh Canvas/Panel/Button tree whose CanvasGroup sits on the
// canvas, two levels above the button. The group cases thus also show that a group acts on deeper
// descendants.
TEST(UiButton, ClickOnlyWhenInteractable) {
    struct Case {
        const char* what;
        std::function<void(SceneObject& canvas, SceneObject& obj, Button& b, CanvasGroup& g)> arrange;
        bool clicks;
    };
    // Alpha does not matter for clicks: a group faded to 0 still lets them through. A disabled
    // group has no say even when it is marked not interactable.
    const std::vector<Case> cases = {
        {"plain", [](auto&, auto&, auto&, auto&) {}, true},
        {"not interactable", [](auto&, auto&, Button& b, auto&) { b.interactable = false; }, false},
        {"object inactive", [](auto&, SceneObject& o, auto&, auto&) { o.SetActive(false); }, false},
        {"parent inactive", [](SceneObject& c, auto&, auto&, auto&) { c.SetActive(false); }, false},
        {"component disabled", [](auto&, auto&, Button& b, auto&) { b.SetEnabled(false); }, false},
        {"group not interactable", [](auto&, auto&, auto&, CanvasGroup& g) { g.interactable = false; },
         false},
        {"group faded out", [](auto&, auto&, auto&, CanvasGroup& g) { g.alpha = 0; }, true},
        {"disabled group is ignored",
         [](auto&, auto&, auto&, CanvasGroup& g) {
             g.interactable = false;
             g.SetEnabled(false);
         },
         true},
        {"group on the button itself",
         [](auto&, SceneObject& o, auto&, auto&) { o.AddComponent<CanvasGroup>()->interactable = false; },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new engine per case keeps one case's changes from reaching the next.
        Engine e;
        SceneObject* canvas = e.CreateObject("Canvas");
        auto* group = canvas->AddComponent<CanvasGroup>();
        SceneObject* obj = e.CreateObject("Button", e.CreateObject("Panel", canvas));
        auto* button = obj->AddComponent<Button>();
        int clicks = 0;
        button->onClick.AddListener([&] { ++clicks; });
        c.arrange(*canvas, *obj, *button, *group);
        // The query, the result of Click and the listener must agree: a refused click returns
        // false and also runs no listener.
        EXPECT_EQ(Interactable(*button), c.clicks);
        EXPECT_EQ(button->Click(), c.clicks);
        EXPECT_EQ(clicks, c.clicks ? 1 : 0);
    }
}

TEST(UiButton, LabelIsTheFirstTextOnItOrBelowEvenWhenHidden) {
    Engine e;
    SceneObject* obj = e.CreateObject("Button");
    auto* button = obj->AddComponent<Button>();
    EXPECT_EQ(button->Label(), nullptr);
    // The label sits two levels down, so looking only at direct children would miss it.
    SceneObject* holder = e.CreateObject("Holder", obj);
    auto* label = e.CreateObject("Label", holder)->AddComponent<Text>();
    holder->SetActive(false);
    EXPECT_EQ(button->Label(), label);
    // Added last, yet it wins, because the search starts at the button's own object before going
    // below.
    auto* own = obj->AddComponent<Text>();
    EXPECT_EQ(button->Label(), own);
}

TEST(UiSlider, ClampsRoundsAndNotifiesOnlyOnChange) {
    Engine e;
    auto* s = e.CreateObject("Slider")->AddComponent<Slider>();
    s->minValue = 0;
    s->maxValue = 10;
    std::vector<float> seen;
    s->onValueChanged.AddListener([&](float v) { seen.push_back(v); });

    // Five calls give three events: 4.5 is news once, 25 clamps to 10, 11 clamps to the same 10,
    // and -3 clamps to 0.
    s->SetValue(4.5f);
    s->SetValue(4.5f);
    s->SetValue(25);
    s->SetValue(11);  // clamps to the same 10: no news
    s->SetValue(-3);
    EXPECT_EQ(seen, (std::vector<float>{4.5f, 10, 0}));

    // The value is 0 at this point. 2.4 rounds to 2, 2.2 rounds to the 2 already held and stays
    // silent, and 7.6 rounds to 8, which is 0.8 of the range 0 to 10.
    s->wholeNumbers = true;
    seen.clear();
    s->SetValue(2.4f);
    s->SetValue(2.2f);
    s->SetValue(7.6f);
    EXPECT_EQ(seen, (std::vector<float>{2, 8}));
    EXPECT_FLOAT_EQ(s->normalizedValue(), 0.8f);

    // Skips the listeners but not the clamping: 99 still becomes 10, and `seen` keeps its two
    // entries.
    s->SetValueWithoutNotify(99);
    EXPECT_FLOAT_EQ(s->value, 10);
    // NaN compares false with everything, so it can slip through a plain range check; here the old
    // value has to stay.
    s->SetValue(std::nanf(""));
    EXPECT_FLOAT_EQ(s->value, 10);
    EXPECT_EQ(seen.size(), 2u);

    // Rounding must be off first, or a quarter of the range, 2.5, could not be held.
    s->wholeNumbers = false;
    s->SetNormalizedValue(0.25f);
    EXPECT_FLOAT_EQ(s->value, 2.5f);
    s->minValue = s->maxValue = 3;
    EXPECT_FLOAT_EQ(s->normalizedValue(), 0) << "an empty range reads as 0, not a division by zero";
}

// Gives each test three toggles A, B and C in one group and a log of their change events, such as
// "A-" for A going off. No frame has run yet, so a test can still alter the group before its
// Start.
struct Toggles : ::testing::Test {
    void SetUp() override {
        group = e.CreateObject("Group")->AddComponent<ToggleGroup>();
        for (const char* name : {"A", "B", "C"}) {
            auto* t = e.CreateObject(name, &group->object())->AddComponent<Toggle>();
            t->SetGroup(group);
            // Capturing `name` by value is enough: it points to a string literal, which outlives
            // the loop.
            t->onValueChanged.AddListener(
                [this, name](bool on) { events.push_back(std::string(name) + (on ? "+" : "-")); });
            toggles.push_back(t);
        }
    }
    // In the order A, B, C, the order in which SetUp created them.
    std::vector<bool> States() const {
        std::vector<bool> out;
        for (auto* t : toggles) out.push_back(t->isOn);
        return out;
    }
    Engine e;
    ToggleGroup* group = nullptr;
    std::vector<Toggle*> toggles;
    std::vector<std::string> events;
};

TEST_F(Toggles, GroupKeepsOneOnAndRefusesSwitchingTheLastOff) {
    e.Frame();  // the group's Start turns its first toggle on
    EXPECT_EQ(States(), (std::vector<bool>{true, false, false}));
    // Drops what Start may have reported, so the next check sees only the switch from A to B.
    events.clear();
    toggles[1]->SetIsOn(true);
    EXPECT_EQ(States(), (std::vector<bool>{false, true, false}));
    // The order matters: the toggle that gives way reports off before the new one reports on.
    EXPECT_EQ(events, (std::vector<std::string>{"A-", "B+"}));

    events.clear();
    // A request from code to switch off the last toggle is refused just like a tap, and no
    // listener hears of it.
    toggles[1]->SetIsOn(false);
    EXPECT_FALSE(toggles[1]->Flip()) << "tapping the only toggle on changes nothing";
    EXPECT_EQ(States(), (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(events.empty());

    EXPECT_TRUE(toggles[2]->Flip());
    EXPECT_EQ(States(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(group->ActiveToggles(), (std::vector<Toggle*>{toggles[2]}));
}

TEST_F(Toggles, SwitchOffAllowedAndMembershipFollowsActivation) {
    // Set before the first frame, because Start would otherwise turn A on.
    group->allowSwitchOff = true;
    e.Frame();
    EXPECT_FALSE(group->AnyTogglesOn()) << "a group that may be all off stays so";
    toggles[0]->SetIsOn(true);
    toggles[0]->SetIsOn(false);
    EXPECT_FALSE(group->AnyTogglesOn());

    // An inactive toggle is out of the group; coming back on, it wins.
    toggles[1]->SetIsOn(true);
    // C leaves the group while inactive, so setting it on does not push B off and two toggles are
    // on for a while.
    toggles[2]->object().SetActive(false);
    toggles[2]->SetIsOnWithoutNotify(true);
    EXPECT_EQ(States(), (std::vector<bool>{false, true, true}));
    // Rejoining settles the conflict in favour of the toggle that comes back: C stays on and B
    // goes off.
    toggles[2]->object().SetActive(true);
    EXPECT_EQ(States(), (std::vector<bool>{false, false, true}));

    // Blocks Flip, which stands for a user's tap, but not SetIsOn.
    toggles[0]->interactable = false;
    EXPECT_FALSE(toggles[0]->Flip());
    EXPECT_FALSE(toggles[0]->isOn);
    toggles[0]->SetIsOn(true);
    EXPECT_TRUE(toggles[0]->isOn) << "code may still set a toggle that the user may not tap";

    group->SetAllTogglesOff();
    EXPECT_EQ(States(), (std::vector<bool>{false, false, false}));
}

// A limit of 0 means no limit.
TEST(UiInputField, FiltersByContentTypeAndLimit) {
    using CT = InputField::ContentType;
    struct Case {
        CT type;
        int limit;
        std::string input, expected;
    };
    // A minus sign is kept only at the start and a decimal point only once: "-12-3a4" gives
    // "-1234" and "-1.2.3x" gives "-1.23". The limit counts characters that survive the filter, so
    // the Pin case drops the dash and still gets four digits. Alphanumeric keeps ASCII only, so
    // the accented letter goes.
    const std::vector<Case> cases = {
        {CT::Standard, 0, "Hello, world!", "Hello, world!"},
        {CT::Standard, 5, "Hello, world!", "Hello"},
        {CT::Standard, 3, "h\xC3\xA9llo", "h\xC3\xA9l"},  // a limit counts characters, not bytes
        {CT::Standard, 0, "a\xFF\xC3z", "az"},            // broken UTF-8 bytes are dropped
        {CT::IntegerNumber, 0, "-12-3a4", "-1234"},
        {CT::IntegerNumber, 0, "4-2", "42"},
        {CT::DecimalNumber, 0, "-1.2.3x", "-1.23"},
        {CT::Alphanumeric, 0, "a b_c9!\xC3\xA9", "abc9"},
        {CT::Pin, 4, "12-3456", "1234"},
        {CT::Password, 4, "s3cr3t!", "s3cr"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        Engine e;
        auto* f = e.CreateObject("Field")->AddComponent<InputField>();
        // Type and limit must be in place before SetText, which is where the filtering happens.
        f->contentType = c.type;
        f->characterLimit = c.limit;
        f->SetText(c.input);
        EXPECT_EQ(f->text, c.expected);
    }
}

TEST(UiInputField, NotifiesOnChangeSubmitsAndMasksSecrets) {
    Engine e;
    auto* f = e.CreateObject("Field")->AddComponent<InputField>();
    f->placeholder = "Enter PIN";
    f->contentType = InputField::ContentType::Pin;
    std::vector<std::string> changes, ends;
    f->onValueChanged.AddListener([&](std::string s) { changes.push_back(s); });
    f->onEndEdit.AddListener([&](std::string s) { ends.push_back(s); });

    // An empty field shows its placeholder in plain text, even when the content type masks what is
    // typed.
    EXPECT_EQ(f->DisplayText(), "Enter PIN");
    // Filtered to "12" before the comparison with the old text, so the next call with "12" is no
    // change and sends no event.
    f->SetText("12a");
    f->SetText("12");  // filters to the same text
    f->SetText("1234");
    EXPECT_EQ(changes, (std::vector<std::string>{"12", "1234"}));
    EXPECT_EQ(f->DisplayText(), "****");
    // onEndEdit fires on Submit and not on the edits before it, so `ends` has one entry after
    // three SetText calls.
    f->Submit();
    EXPECT_EQ(ends, (std::vector<std::string>{"1234"}));

    f->contentType = InputField::ContentType::Password;
    // Five bytes but four characters, as the accented letter takes two bytes in UTF-8. Masking by
    // bytes would show five stars.
    f->SetText("p\xC3\xA4ss");
    EXPECT_EQ(f->DisplayText(), "****") << "one star per character";
    // Masking affects the display only; the text itself is kept, so a change of content type
    // reveals it.
    f->contentType = InputField::ContentType::Standard;
    EXPECT_EQ(f->DisplayText(), "p\xC3\xA4ss");
}

TEST(UiMisc, ImageKeywordsAndLayoutOrder) {
    Engine e;
    auto* image = e.CreateObject("Image")->AddComponent<Image>();
    image->EnableKeyword("GRAYSCALE");
    // Enabling a keyword twice stores it once, so the list holds a single entry below.
    image->EnableKeyword("GRAYSCALE");
    image->EnableKeyword("GLOW");
    image->DisableKeyword("GLOW");
    EXPECT_EQ(image->materialKeywords, (std::vector<std::string>{"GRAYSCALE"}));
    EXPECT_TRUE(image->IsKeywordEnabled("GRAYSCALE"));
    EXPECT_FALSE(image->IsKeywordEnabled("GLOW"));
    // Fill amounts above 1 are clamped to 1.
    image->SetFillAmount(1.5f);
    EXPECT_FLOAT_EQ(image->fillAmount, 1);

    SceneObject* gridObj = e.CreateObject("Grid");
    auto* grid = gridObj->AddComponent<GridLayoutGroup>();
    grid->constraintCount = 2;
    for (const char* n : {"a", "b", "hidden", "c"}) e.CreateObject(n, gridObj);
    // Inactive children take no cell, so "c" moves up from position 3 to position 2.
    gridObj->Find("hidden")->SetActive(false);
    auto arranged = grid->ArrangedChildren();
    ASSERT_EQ(arranged.size(), 3u);
    EXPECT_EQ(arranged[2]->name(), "c");
    // With two per row, index 2 lands in row 2 / 2 = 1 and column 2 % 2 = 0. Had the hidden child
    // counted, "c" would be in column 1.
    auto cell = grid->CellOf(2);
    EXPECT_EQ(cell.row, 1);
    EXPECT_EQ(cell.column, 0);
}

// Several values break the rules on purpose, to show that loading applies them: the slider holds 5
// with a maximum of 1, the pin text has letters and too many digits, and both toggles of one group
// are on. Binding targets are paths from the scene root, such as "Canvas/Volume".
const char* kForm = R"({
  "objects": [
    { "name": "Canvas", "components": [ { "type": "Canvas", "sortingOrder": 3 }, { "type": "UiProbe" } ],
      "children": [
        { "name": "Locked", "components": [ { "type": "CanvasGroup", "interactable": false, "alpha": 0.5 } ],
          "children": [ { "name": "Buy", "components": [ { "type": "Button",
              "onClick": [ { "target": "Canvas", "component": "UiProbe", "op": "Count" } ] } ] } ] },
        { "name": "Play", "components": [
            { "type": "Button", "onClick": [ { "target": "Canvas", "component": "UiProbe", "op": "Count" },
                                             { "target": "Canvas/Volume", "component": "Slider", "op": "SetValue", "arg": 0.5 } ] },
            { "type": "Text", "text": "Play", "color": "#FF000080" } ] },
        { "name": "Volume", "components": [ { "type": "Slider", "maxValue": 1, "value": 5,
            "onValueChanged": [ { "target": "Canvas", "component": "UiProbe", "op": "TakeValue" } ] } ] },
        { "name": "Pin", "components": [ { "type": "InputField", "contentType": "Pin", "characterLimit": 4,
            "text": "12ab345", "onEndEdit": [ { "target": "Canvas", "component": "UiProbe", "op": "TakeText" } ] } ] },
        { "name": "Sound", "components": [ { "type": "ToggleGroup", "allowSwitchOff": true } ], "children": [
            { "name": "On", "components": [ { "type": "Toggle", "isOn": true, "group": "Canvas/Sound" } ] },
            { "name": "Off", "components": [ { "type": "Toggle", "isOn": true, "group": "Canvas/Sound" } ] } ] },
        { "name": "Row", "components": [ { "type": "HorizontalLayoutGroup", "spacing": 8 },
                                         { "type": "Image", "materialKeywords": ["GRAYSCALE"], "raycastTarget": false } ] }
      ] }
  ]
})";

TEST(UiSceneText, FieldsAreReadAndBindingsCallOperationsByName) {
    Engine e;
    std::string error;
    // Parsing gives only a document; objects and components come into being in Instantiate, so the
    // two steps are checked separately.
    auto doc = ParseSceneDocument(kForm, "form.template.json", error);
    ASSERT_TRUE(doc) << error;
    SceneObject* canvas = Instantiate(e, *doc);
    ASSERT_TRUE(canvas);
    auto* probe = canvas->GetComponent<UiProbe>();
    EXPECT_EQ(canvas->GetComponent<Canvas>()->sortingOrder, 3);

    // Find takes a path relative to the object it is called on, so "Canvas" is left out here,
    // unlike in the binding targets.
    auto* text = canvas->Find("Play")->GetComponent<Text>();
    EXPECT_EQ(text->text, "Play");
    // The scene text gives no font size, so this is the component's default.
    EXPECT_EQ(text->fontSize, 14);
    EXPECT_FLOAT_EQ(text->color.r, 1);
    // The last two hex digits are alpha: 80 is 128 of 255, about 0.502.
    EXPECT_NEAR(text->color.a, 128 / 255.0f, 1e-3);
    auto* volume = canvas->Find("Volume")->GetComponent<Slider>();
    EXPECT_FLOAT_EQ(volume->value, 1) << "a value from the file is clamped too";
    auto* pin = canvas->Find("Pin")->GetComponent<InputField>();
    EXPECT_EQ(pin->text, "1234") << "and a text is filtered";
    auto* on = canvas->Find("Sound/On")->GetComponent<Toggle>();
    auto* off = canvas->Find("Sound/Off")->GetComponent<Toggle>();
    EXPECT_EQ(on->group.get(), canvas->Find("Sound")->GetComponent<ToggleGroup>());
    EXPECT_FALSE(on->isOn) << "two toggles on in one group: the later one wins";
    EXPECT_TRUE(off->isOn);
    EXPECT_FLOAT_EQ(canvas->Find("Row")->GetComponent<HorizontalLayoutGroup>()->spacing, 8);
    EXPECT_FALSE(canvas->Find("Row")->GetComponent<Image>()->raycastTarget);

    // The group on the parent "Locked" blocks the click, so the binding to Count must not run.
    EXPECT_FALSE(canvas->Find("Locked/Buy")->GetComponent<Button>()->Click());
    EXPECT_EQ(probe->clicks, 0);
    // Play has two bindings and both run: one counts the click, the other moves the slider from 1
    // to 0.5, which in turn fires the slider's own binding.
    EXPECT_TRUE(canvas->Find("Play")->GetComponent<Button>()->Click());
    EXPECT_EQ(probe->clicks, 1);
    EXPECT_FLOAT_EQ(volume->value, 0.5f);
    // The single entry also shows that clamping the value from 5 to 1 while loading did not reach
    // the probe.
    EXPECT_EQ(probe->values, (std::vector<float>{0.5f}))
        << "the slider passes its value to a binding without arg";
    // Submit passes on the filtered text "1234", not the "12ab345" of the scene file.
    pin->Submit();
    EXPECT_EQ(probe->texts, (std::vector<std::string>{"1234"}));

    // The same operations by name, as scripts and animation events call them.
    Json flip = true;
    // A call by name follows the same group rules as a direct one: switching On on turns Off off.
    EXPECT_TRUE(Registry::Instance().Call(*on, "SetIsOn", &flip));
    EXPECT_TRUE(on->isOn);
    EXPECT_FALSE(off->isOn);
}

// The unknown word passes the parser, which does not check field values against the component, and
// fails only in Instantiate. That returns null and logs both the file name and the field, so the
// mistake can be found in the scene text.
TEST(UiSceneText, BadContentTypeIsAClearError) {
    Engine e;
    std::string error;
    auto doc = ParseSceneDocument(
        R"({"objects": [{"name": "F", "components": [{"type": "InputField", "contentType": "Secret"}]}]})",
        "f.template.json", error);
    ASSERT_TRUE(doc) << error;
    // Taken after parsing, so both messages must come from Instantiate.
    auto before = Log::NextSequence();
    EXPECT_EQ(Instantiate(e, *doc), nullptr);
    EXPECT_TRUE(Log::Contains("f.template.json", before));
    EXPECT_TRUE(Log::Contains("field 'contentType': expected a content type", before));
}

}  // namespace
