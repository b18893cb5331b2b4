// The cross-section viewer: cut kinds and their buttons, stepping through the sections, the narration
// never doubled, the sliding panel, several solids in turn and the orthographic/six-views switch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/reflect/Registry.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "scenes/CrossSectionInfo.h"
#include "scenes/Register.h"

using namespace engine;

namespace {

// Assembles a cross-section viewer from plain objects, drives it through its buttons and methods,
// and reads the result from titles, active shapes, button states, animators and the audio source.
// A viewer test must call Build first, since info, source and panel are null until then. Build
// takes its sections from Cut, which also records the shapes in creation order for the tests to
// index. The last two tests make their own components and use only the engine and the registration
// from SetUp.
struct Viewer : ::testing::Test {
    Engine engine;
    CrossSectionInfo* info = nullptr;
    AudioSource* source = nullptr;
    SceneObject* panel = nullptr;
    RectTransform* panelRect = nullptr;
    std::vector<SceneObject*> shapes;

    void SetUp() override {
        RegisterEngineComponents();
        RegisterSceneComponents();
    }
    Button* MakeButton(const std::string& name) { return engine.CreateObject(name)->AddComponent<Button>(); }
    // Makes one section whose names all derive from `name`. The shape starts hidden, so a visible
    // one was shown by the viewer. The animator's second state matches animationName, and "Idle"
    // gives a test a state to tell "not played" from "played".
    CutInfo Cut(const std::string& name) {
        SceneObject* shape = engine.CreateObject(name);
        shape->SetActive(false);
        auto* animator = shape->AddComponent<Animator>();
        animator->states = {"Idle", name + "Cut"};
        shapes.push_back(shape);
        CutInfo c;
        c.shapeName = name;
        c.shape.Reset(shape);
        c.description = "About " + name;
        c.animationName = name + "Cut";
        c.narrationClip = AudioClip::Create(name, 22050, 1, 22050);  // one second
        return c;
    }
    // Horizontal: `horizontal` sections; vertical: one; diagonal: none.
    void Build(int horizontal) {
        SceneObject* o = engine.CreateObject("Solid");
        // The object stays inactive while it is wired, so the viewer first wakes with its buttons,
        // panel and section lists in place. Activating it earlier would let it judge the buttons
        // on empty lists.
        o->SetActive(false);
        source = o->AddComponent<AudioSource>();
        // With play on awake off, a playing source can only mean that a narration was started.
        source->playOnAwake = false;
        info = o->AddComponent<CrossSectionInfo>();
        info->defaultShape.Reset(engine.CreateObject("Uncut"));
        info->horizontalButton.Reset(MakeButton("Horizontal"));
        info->verticalButton.Reset(MakeButton("Vertical"));
        info->diagonalButton.Reset(MakeButton("Diagonal"));
        info->previousDescButton.Reset(MakeButton("Previous"));
        info->nextDescButton.Reset(MakeButton("Next"));
        info->narrationButton.Reset(MakeButton("Narration"));
        info->openPanelButton.Reset(MakeButton("OpenPanel"));
        info->closePanelButton.Reset(MakeButton("ClosePanel"));
        panel = engine.CreateObject("Panel");
        panelRect = panel->AddComponent<RectTransform>();
        info->descriptionPanel.Reset(panel);
        info->crossSectionName.Reset(engine.CreateObject("Title")->AddComponent<Text>());
        // Horizontal sections come first: Build(3) puts H0 to H2 at shapes[0] to shapes[2] and V0
        // at shapes[3]. The diagonal list is left empty on purpose, as the kind without sections.
        for (int i = 0; i < horizontal; ++i)
            info->horizontalCutInfoList.push_back(Cut("H" + std::to_string(i)));
        info->verticalCutInfoList.push_back(Cut("V0"));
        o->SetActive(true);
        engine.Frame();
    }
    bool Can(Ref<Button>& b) { return b->interactable; }
    std::string Title() { return info->crossSectionName->text; }
};

TEST_F(Viewer, CutButtonsNeedSectionsAndAOneSectionListCannotStep) {
    Build(3);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_TRUE(Can(info->horizontalButton));
    EXPECT_FALSE(Can(info->diagonalButton)) << "an empty kind";
    // The empty kind is tried both ways, through its disabled button and by a direct call. Neither
    // may index the empty list, and the vertical cut must still work afterwards.
    info->diagonalButton->Click();
    info->ShowDiagonalCut();  // called anyway: nothing to index
    info->verticalButton->Click();
    EXPECT_EQ(Title(), "V0");
    EXPECT_FALSE(Can(info->nextDescButton));
    EXPECT_FALSE(Can(info->previousDescButton));
}

TEST_F(Viewer, SteppingStopsOnTheLastSectionWithoutRedrawing) {
    Build(3);
    info->horizontalButton->Click();
    EXPECT_EQ(Title(), "H0");
    EXPECT_TRUE(shapes[0]->activeSelf());
    // Two steps take the index from 0 to 2, the last of three sections.
    info->InfoNext();
    info->InfoNext();
    EXPECT_EQ(Title(), "H2");
    EXPECT_TRUE(Can(info->nextDescButton)) << "still enabled on the last";
    // "Idle" serves as a marker: redrawing the section would play H2Cut and overwrite it.
    shapes[2]->GetComponent<Animator>()->Play("Idle");
    // The end is noticed only by the press that tries to pass it. That press leaves the index at 2
    // and disables the button.
    info->InfoNext();
    EXPECT_FALSE(Can(info->nextDescButton));
    EXPECT_EQ(info->currentIndex, 2);
    EXPECT_EQ(shapes[2]->GetComponent<Animator>()->currentState(), "Idle") << "nothing replayed";
    info->InfoBack();
    EXPECT_EQ(Title(), "H1");
    EXPECT_FALSE(shapes[2]->activeSelf());
    // Going back differs from going forward: the previous button is disabled as soon as index 0 is
    // reached, without a further press.
    info->InfoBack();
    EXPECT_FALSE(Can(info->previousDescButton));
}

TEST_F(Viewer, ANarrationIsNeverCutOffOrDoubled) {
    Build(2);
    info->horizontalButton->Click();
    engine.Frame(0.1f);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_FALSE(Can(info->narrationButton));
    // Only 0.1 s of the one-second clip has played. The step changes the shape and animation at
    // once but leaves H0 sounding.
    info->InfoNext();
    EXPECT_EQ(shapes[1]->GetComponent<Animator>()->currentState(), "H1Cut") << "the new animation plays";
    EXPECT_EQ(source->clip->name, "H0") << "but not the new clip";
    // Together with the first frame this makes 1.1 s, past the end of the clip, so the narration
    // button is free again.
    engine.RunFor(1.0, 0.1f);
    EXPECT_TRUE(Can(info->narrationButton));
}

TEST_F(Viewer, ThePanelSlidesFromWhereverItIs) {
    Build(1);
    // Put at the lower end by hand, so the slide has its full distance to travel.
    panelRect->anchoredPosition.y = CrossSectionInfo::kPanelDown;
    info->OpenPanel();
    EXPECT_FALSE(info->openPanelButton->object().activeSelf());
    EXPECT_TRUE(info->closePanelButton->object().activeSelf());
    // The slide must be over within 1.2 s and end exactly on the upper position, hence the
    // comparison without a tolerance.
    engine.RunFor(1.2, 0.05f);
    EXPECT_EQ(panelRect->anchoredPosition.y, CrossSectionInfo::kPanelUp);
    info->ClosePanel();
    engine.RunFor(0.5, 0.05f);
    float midway = panelRect->anchoredPosition.y;
    EXPECT_EQ(midway, std::round(midway)) << "whole units";
    EXPECT_GT(midway, -100) << "an ease-in starts slowly";
    info->OpenPanel();
    // Two short frames after the reversal the panel may be at most 2 units from where it was
    // caught. A slide that began again from the lower end would show up here as a jump.
    engine.Frame(0.05f);
    engine.Frame(0.05f);
    EXPECT_NEAR(panelRect->anchoredPosition.y, midway, 2) << "back up from where it was";
    engine.RunFor(1.1, 0.05f);
    EXPECT_EQ(panelRect->anchoredPosition.y, CrossSectionInfo::kPanelUp);
}

TEST_F(Viewer, SeveralSolidsWrapBothWays) {
    SceneObject* o = engine.CreateObject("Selector");
    o->SetActive(false);
    auto* selector = o->AddComponent<CrossectionObjectSelector>();
    selector->objectNameText.Reset(engine.CreateObject("Name")->AddComponent<Text>());
    for (const char* n : {"Cube", "Cone", "Cylinder"})
        selector->crossectionItems.push_back({n, Ref<SceneObject>(engine.CreateObject(n))});
    o->SetActive(true);
    EXPECT_EQ(selector->objectNameText->text, "Cube");
    // From index 0 this wraps to 2, the last item, and hides the first; the Next below wraps from
    // 2 to 0.
    selector->Previous();
    EXPECT_EQ(selector->objectNameText->text, "Cylinder");
    EXPECT_FALSE(selector->crossectionItems[0].objectGameObject->activeSelf());
    selector->Next();
    EXPECT_EQ(selector->currentIndex, 0);
}

TEST_F(Viewer, TheOrthographicButtonOffersTheOtherDisplay) {
    SceneObject* o = engine.CreateObject("Ortho");
    auto* ortho = o->AddComponent<OrthographicInfo>();
    auto* director = o->AddComponent<PlayableDirector>();
    ortho->playableDirector.Reset(director);
    ortho->buttonText.Reset(engine.CreateObject("Label")->AddComponent<Text>());
    ortho->orthographicObject.Reset(engine.CreateObject("Projection"));
    ortho->sixViewObject.Reset(engine.CreateObject("SixViews"));
    engine.Frame();
    // The button names the display it would switch to, not the one on view: with the six views
    // open it reads "Orthographic".
    ortho->OpenCloseOrthoSixView();
    EXPECT_EQ(ortho->buttonText->text, "Orthographic");
    EXPECT_TRUE(ortho->sixViewObject->activeSelf());
    // Half a second of play moves the director off time 0, so the reset has something to rewind.
    director->Play();
    engine.RunFor(0.5, 0.1f);
    ortho->ResetShape();
    EXPECT_EQ(ortho->buttonText->text, "6 Views");
    EXPECT_TRUE(ortho->isOrtho);
    EXPECT_FALSE(ortho->sixViewObject->activeSelf());
    EXPECT_EQ(director->time, 0);
    EXPECT_FALSE(director->isPlaying()) << "rewound and stopped on its first frame";
}

}  // namespace
