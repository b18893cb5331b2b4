// The organ-system controllers and their helpers: lists switched one at a time, the label narration's
// clip swap, transforms put back to stored values, and each controller's open/close pair.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/reflect/Registry.h"
#include "scenes/AnatomyControllers.h"
#include "scenes/Register.h"

using namespace engine;

namespace {

struct Anatomy : ::testing::Test {
    Engine engine;
    void SetUp() override {
        // SetUp runs before each test, so both registrations are repeated within one process and
        // have to bear that.
        RegisterEngineComponents();
        RegisterSceneComponents();
    }
    SceneObject* Make(const std::string& name, SceneObject* parent = nullptr) {
        return engine.CreateObject(name, parent);
    }
    // Reads each object's own flag, so a hidden parent does not make its children count as hidden.
    std::vector<bool> Actives(const std::vector<SceneObject*>& list) {
        std::vector<bool> out;
        for (auto* o : list) out.push_back(o->activeSelf());
        return out;
    }
};

// Each row builds a fresh list, runs one operation on it once and compares the index and the
// visible entries. The lists of one and of no entries are there for the wrap-around and for the
// missing element.
TEST_F(Anatomy, ListsSwitchOneEntryAtATime) {
    using Op = void (EnableDisableGameobjects::*)();
    struct Case {
        int size;
        Op op;
        int index;
        std::vector<bool> shown;
    };
    // Every list starts at index 0. In three entries, next gives 1 and previous wraps round to 2;
    // with a single entry both come back to 0. The enabling operations show the current entry
    // alone, while the disabling ones hide it and show all the others.
    const Case cases[] = {
        {3, &EnableDisableGameobjects::EnableNextInArray, 1, {false, true, false}},  // moves before switching
        {3, &EnableDisableGameobjects::EnablePreviousInArray, 2, {false, false, true}},
        {3, &EnableDisableGameobjects::DisableNextInArray, 1, {true, false, true}},
        {3, &EnableDisableGameobjects::DisablePreviousInArray, 2, {true, true, false}},
        {1, &EnableDisableGameobjects::EnableNextInArray, 0, {true}},
        {1, &EnableDisableGameobjects::EnablePreviousInArray, 0, {true}},
        {1, &EnableDisableGameobjects::RandomEnable, 0, {true}},
        {0, &EnableDisableGameobjects::EnableNextInArray, 0, {}},  // nothing to index
        {0, &EnableDisableGameobjects::RandomDisable, 0, {}},
    };
    for (const Case& c : cases) {
        SceneObject* holder = Make("List");
        holder->SetActive(false);  // awakes once its list is set, as a loaded scene does
        std::vector<SceneObject*> entries;
        auto* list = holder->AddComponent<EnableDisableGameobjects>();
        for (int i = 0; i < c.size; ++i) {
            // The entries are not children of the holder, so switching the holder on and off
            // leaves their own flags alone.
            entries.push_back(Make("E" + std::to_string(i)));
            list->targetObject.emplace_back(entries.back());
        }
        holder->SetActive(true);
        engine.Frame();
        EXPECT_EQ(Actives(entries), std::vector<bool>(c.size, false)) << "entries start hidden";
        (list->*c.op)();
        EXPECT_EQ(list->currentIndex, c.index);
        EXPECT_EQ(Actives(entries), c.shown);
        // Holder and entries both go, since the entries would outlive a destroyed holder, and a
        // frame passes before the next row reuses the same names.
        engine.Destroy(holder);
        for (auto* e : entries) engine.Destroy(e);
        engine.Frame();
    }
}

TEST_F(Anatomy, AutoplayRunsItsOperationEverySecondFromASecondAfterStart) {
    Random::Seed(5);
    SceneObject* holder = Make("List");
    holder->SetActive(false);
    auto* list = holder->AddComponent<EnableDisableGameobjects>();
    std::vector<SceneObject*> entries;
    for (int i = 0; i < 3; ++i) {
        entries.push_back(Make("E" + std::to_string(i)));
        list->targetObject.emplace_back(entries.back());
    }
    // Leaves the entries visible at the start, so the first check can tell that no operation has
    // run yet: enabling one entry would have hidden the other two.
    list->activeOnAwake = true;
    list->autoplay = true;
    list->autoplaySequence = EnablePrevious;
    holder->SetActive(true);
    // The checks fall at 0.9, 1.1 and 2.1 seconds, a tenth away from the ticks at 1 and 2, so
    // rounding in the summed steps cannot decide the outcome.
    engine.RunFor(0.9, 0.1f);
    EXPECT_EQ(Actives(entries), (std::vector<bool>{true, true, true})) << "activeOnAwake keeps them";
    engine.RunFor(0.2, 0.1f);
    EXPECT_EQ(list->sequenceName, "EnablePreviousInArray");
    // The first tick goes back from 0 and wraps to 2; the second, a second later, goes from 2 to
    // 1.
    EXPECT_EQ(list->currentIndex, 2);
    engine.RunFor(1.0, 0.1f);
    EXPECT_EQ(list->currentIndex, 1);
    EXPECT_EQ(Actives(entries), (std::vector<bool>{false, true, false}));
}

// Swapping in the default clip must change only what the source holds, not the sound already
// running. The clip and the playing state are therefore checked separately.
TEST_F(Anatomy, TheDefaultClipLeavesThePlayingNarrationAlone) {
    SceneObject* o = Make("Labels");
    auto* source = o->AddComponent<AudioSource>();
    auto* labels = o->AddComponent<InterchangeAudioClipLabels>();
    labels->labelAudioSource.Reset(source);
    // 22050 samples on one channel at 22050 per second last exactly one second.
    auto narration = AudioClip::Create("Stomach", 22050, 1, 22050);  // one second
    labels->defaultAudioClip = AudioClip::Create("Intro", 22050, 1, 22050);
    engine.Frame();
    labels->ChangeAudioClipAndPlay(narration);
    engine.RunFor(0.5, 0.05f);
    labels->ChangeToDefaultAudioClip();
    EXPECT_EQ(source->clip, labels->defaultAudioClip);
    EXPECT_TRUE(source->isPlaying()) << "the narration goes on";
    // Now 1.1 seconds after the narration began, past its end. Had the default clip started at the
    // swap, at 0.5, it would play until 1.5 and this check would fail.
    engine.RunFor(0.6, 0.05f);
    EXPECT_FALSE(source->isPlaying()) << "and ends where it would have ended";
}

// The parent is moved and scaled so that world and local positions differ; otherwise a reset that
// confused the two would still pass.
TEST_F(Anatomy, ResetModelObjectPutsBackOnlyWhatItIsSetTo) {
    SceneObject* parent = Make("Card");
    parent->transform().localPosition = {1, 0, 0};
    parent->transform().localScale = {2, 2, 2};
    SceneObject* model = Make("Model", parent);
    model->transform().localPosition = {5, 5, 5};
    model->transform().localScale = {3, 3, 3};
    auto* reset = model->AddComponent<ResetModelObject>();
    reset->objectEffector.Reset(model);
    // A world position of (1,2,3) under a parent at x = 1 with scale 2 means a local one of (0, 1,
    // 1.5).
    reset->global = true;
    reset->resetPosition = true;
    reset->position = {1, 2, 3};
    // The scale is stored but its flag is not set yet, so the first reset must leave the model at
    // 3.
    reset->scale = {1, 1, 1};
    reset->ResetTransformOrigin();
    EXPECT_NEAR(glm::length(model->transform().position() - Vec3{1, 2, 3}), 0, 1e-5);
    EXPECT_EQ(model->transform().localScale, (Vec3{3, 3, 3}));

    // The same stored numbers are now taken as local, which puts the model at (3, 4, 6) in the
    // world.
    reset->global = false;
    reset->local = true;
    reset->resetScale = true;
    reset->ResetTransformOrigin();
    // Local values are written as they are, so they compare exactly; the world position above
    // passes through the parent and needs a tolerance.
    EXPECT_EQ(model->transform().localPosition, (Vec3{1, 2, 3}));
    EXPECT_EQ(model->transform().localScale, (Vec3{1, 1, 1}));
}

// Every operation of every controller ends with exactly one of its open/close pair shown.
TEST_F(Anatomy, EachControllerEndsEveryOperationWithOneOfItsPairShown) {
    SceneObject* root = Make("Organs");
    SceneObject* open = Make("Open", root);
    SceneObject* close = Make("Close", root);
    // Takes the fields as member pointers because the controllers name them differently. All
    // controllers share one open and one close object, so each operation starts from whatever the
    // one before it left, even when that was another controller's.
    auto pair = [&](auto* c, auto openField, auto closeField) {
        (c->*openField).Reset(open);
        (c->*closeField).Reset(close);
    };
    SceneObject* heartObject = Make("Heart", root);
    auto* heartAnimator = heartObject->AddComponent<Animator>();
    // States are found by name, so the spelling has to match letter for letter what the controller
    // plays; "Hearbeat" is read back at the end.
    heartAnimator->states = {"Hearbeat", "HeartLabel1Open", "HeartLabel1Close", "HeartLabel2Open",
                             "HeartLabel2Close"};
    auto* heart = root->AddComponent<HeartController>();
    pair(heart, &HeartController::_openAnimationButton, &HeartController::_closenAnimationButton);
    heart->_heartAnimator.Reset(heartAnimator);
    SceneObject* zoomIn = Make("ZoomIn", root);
    SceneObject* zoomOut = Make("ZoomOut", root);
    heart->_zoomInButton.Reset(zoomIn);
    heart->_zoomOutButton.Reset(zoomOut);
    // From here on each controller gets its pair and nothing more, so its operations have to cope
    // with their other references left empty.
    auto* digestive = root->AddComponent<DigestiveController>();
    pair(digestive, &DigestiveController::_openAnimationButton, &DigestiveController::_closenAnimationButton);
    auto* lungs = root->AddComponent<LungController>();
    pair(lungs, &LungController::_openAnimationButton, &LungController::_closenAnimationButton);
    auto* urinary = root->AddComponent<UrinarySystemController>();
    pair(urinary, &UrinarySystemController::_openUrinaryAnimationButton,
         &UrinarySystemController::_closeUrinaryAnimationButton);
    auto* skeleton = root->AddComponent<SkeletonController>();
    pair(skeleton, &SkeletonController::_openAnimationButton, &SkeletonController::_closenAnimationButton);
    // Gives the components a frame to start before the first operation is called.
    engine.Frame();

    // The operations run in this order without a reset in between, and each is named so that a
    // failure tells which one broke the pair.
    const std::vector<std::pair<std::string, std::function<void()>>> ops = {
        {"heart open", [&] { heart->PlayHeartAnim(); }},
        {"heart close", [&] { heart->StopHeartAnim(); }},
        {"heart zoom in", [&] { heart->ZoomInAnim(); }},
        {"heart zoom out", [&] { heart->ZoomOutAnim(); }},
        {"heart reset", [&] { heart->ResetAll(); }},
        {"digestive play", [&] { digestive->PlayAnimation(); }},
        {"digestive stop", [&] { digestive->StopAnimation(); }},
        {"digestive process", [&] { digestive->ShowProcess(); }},
        {"digestive reset", [&] { digestive->ResetAll(); }},
        {"lungs play", [&] { lungs->PlayLungAnimation(); }},
        {"lungs stop", [&] { lungs->StopLungAnimation(); }},
        {"lungs video", [&] { lungs->PlayVideo(); }},
        {"lungs reset", [&] { lungs->ResetAll(); }},
        {"urinary open", [&] { urinary->OpenUrinarySystem(); }},
        {"urinary close", [&] { urinary->CloseUrinarySystem(); }},
        {"kidney in", [&] { urinary->ZoomInKidney(); }},
        {"kidney out", [&] { urinary->ZoomOutKidney(); }},
        {"urinary reset", [&] { urinary->ResetAll(); }},
        {"skeleton open", [&] { skeleton->OpenLabels(); }},
        {"skeleton close", [&] { skeleton->CloseLabels(); }},
        {"skeleton reset", [&] { skeleton->ResetAll(); }},
    };
    for (auto& [name, run] : ops) {
        run();
        // Unequal flags mean that exactly one is shown; both or neither would fail. Which of the
        // two it is stays open.
        EXPECT_NE(open->activeSelf(), close->activeSelf()) << name;
    }
    // Zooms in first so that the reset has something to undo: afterwards the heartbeat state plays
    // again and the zoom-in button is back in place of the zoom-out one.
    heart->ZoomInAnim();
    heart->ResetAll();
    EXPECT_EQ(heartAnimator->currentState(), "Hearbeat");
    EXPECT_TRUE(zoomIn->activeSelf());
    EXPECT_FALSE(zoomOut->activeSelf());
}

}  // namespace
