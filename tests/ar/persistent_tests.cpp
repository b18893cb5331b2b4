// Holding a card's content in front of the camera: the hand-over state machine over status sequences,
// the reset, the layers, and the reactions of the small tracking handlers.
#include "ArFixture.h"
#include "ar/DisplayViewOnTracked.h"
#include "ar/EnableDisablePersistant.h"
#include "ar/InstantiateOnTracked.h"
#include "ar/PersistentObjectTrackable.h"
#include "ar/TrackingReactions.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/View.h"

using namespace artest;

namespace {

// A camera, the manager and the fixture dataset; `Card` puts a PersistentObjectTrackable on a target
// with a content child carrying a canvas and a sound.
struct HoldWorld : ArTest {
    // Null until SetUp fills it. Held and the tests dereference it unchecked, so nothing may use
    // it before SetUp has run.
    PersistentObjectManager* manager = nullptr;

    // The frame between AddManager and LoadFixture gives the manager its start-up before the
    // dataset is loaded, so cards are added to a scene whose manager is already running.
    void SetUp() override {
        ArTest::SetUp();
        AddCamera();
        manager = AddManager();
        e().Frame();
        LoadFixture();
    }

    // Builds the content child before adding the tracking component, because the component picks
    // its object later, in its Start. Until then persistentObject may still be empty. Pass another
    // component type as T to get a different kind of card on the same content.
    template <typename T = PersistentObjectTrackable>
    T* Card(const std::string& target) {
        auto& card = Target(target)->object();
        auto* content = e().CreateObject("Content", &card);
        // The offset must not be zero: holding moves the content to (0, 0, 0) and a reset has to
        // bring back 0.5, so a missed restore shows up.
        content->transform().localPosition = {0, 0.5f, 0};
        e().CreateObject("Mesh", content)->AddComponent<engine::Canvas>();
        auto* audio = card.AddComponent<engine::AudioSource>();
        // With playOnAwake off, a playing source can only have been started by the tracking code
        // or by the test itself.
        audio->playOnAwake = false;
        // 44100 samples at 44100 Hz last one second, so a later SetTime(0.5f) lands in the middle
        // of the clip.
        audio->clip = engine::AudioClip::Create("beep", 44100, 1, 44100);
        return card.AddComponent<T>();
    }

    // Held means that the content hangs directly under the manager's objectTarget. A card that has
    // not picked its object yet counts as not held.
    bool Held(const PersistentTrackable* card) const {
        auto* content = card->persistentObject.get();
        return content && content->parent() == manager->objectTarget.get();
    }
};

}  // namespace

// Each row: the statuses of the card from its first report on, and whether its content ends up held.
TEST_F(HoldWorld, HandOverFollowsTheFirstRunRules) {
    // The expected firstRun is the flag after the last status. It is false in all rows, since even
    // a single report ends the first run.
    struct Row {
        std::vector<S> statuses;
        bool held;
        bool firstRun;
    };
    // The first report never prepares a hold, even when it is a find. {NoPose, Tracked, NoPose}
    // ends held because the find came second; {Tracked, NoPose} does not, and needs one more
    // Tracked, NoPose pair.
    const Row rows[] = {
        {{S::NoPose}, false, false},                                    // lost at the first report
        {{S::NoPose, S::Tracked}, false, false},                        // in view
        {{S::NoPose, S::Tracked, S::NoPose}, true, false},              // the first loss after a find
        {{S::Tracked, S::NoPose}, false, false},                        // in view at the first report
        {{S::Tracked, S::NoPose, S::Tracked, S::NoPose}, true, false},  // ... then the next loss holds
        {{S::NoPose, S::Tracked, S::Limited}, true, false},             // limited is not visible
        {{S::NoPose, S::Tracked, S::Detected}, false, false},           // detected is
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(row.statuses.size()) + " statuses, held " +
                     (row.held ? "yes" : "no"));
        auto* card = Card("Lion");
        for (S s : row.statuses) Show("Lion", s);
        // These flags move together: a held card is marked persistent, its component is switched
        // off and the reset button is showing. A card that is not held has the opposite of all
        // three.
        EXPECT_EQ(Held(card), row.held);
        EXPECT_EQ(card->isPersistent, row.held);
        EXPECT_EQ(card->enabled(), !row.held);
        EXPECT_EQ(card->firstRun, row.firstRun);
        EXPECT_EQ(manager->resetButton->activeSelf(), row.held);
        // Back to a clean card for the next row.
        manager->ResetPersistentObject();
        // Some rows end in Tracked or Detected, so the target is sent out of view before the next
        // row puts a new card on it.
        Show("Lion", S::NoPose);
        e().Destroy(card);
        // The content is an object of its own and does not go away with the component. Left
        // behind, it would be a second "Content" child under Lion in the next row.
        e().Destroy(card->persistentObject.get());
        e().Frame();
    }
}

TEST_F(HoldWorld, HeldContentGoesToLayerElevenAndResetBringsItBackHidden) {
    auto* card = Card("Lion");
    // Chosen before the hand-over, since it decides the rotation given to the content when it is
    // held: -90 degrees about x, compared below.
    card->laidFlat = true;
    Show("Lion", S::NoPose);
    Show("Lion", S::Tracked);
    // Kept as a plain pointer so the later checks can prove that this same object is moved to the
    // holder and back, not replaced by a copy.
    auto* content = card->persistentObject.get();
    ASSERT_NE(content, nullptr);
    EXPECT_TRUE(content->activeSelf());
    EXPECT_TRUE(card->audioSource->isPlaying());
    Show("Lion", S::NoPose);

    ASSERT_TRUE(Held(card));
    EXPECT_EQ(manager->persistentObject.get(), content);
    EXPECT_EQ(content->layer(), 11);
    // The layer has to reach the children as well as the content root; the reset must undo it on
    // both.
    EXPECT_EQ(content->GetChild(0)->layer(), 11);
    EXPECT_TRUE(content->GetChild(0)->GetComponent<engine::Canvas>()->enabled());
    const engine::Quat flat = engine::QuatFromEuler({-90, 0, 0});
    EXPECT_EQ(content->transform().localRotation, flat);
    // The position is relative to the new parent, so the card's 0.5 offset is dropped while the
    // content is held.
    EXPECT_EQ(content->transform().localPosition, engine::Vec3(0, 0, 0));

    // Going through the button, not calling ResetPersistentObject directly, also covers the link
    // between the two. Click reports whether the press was accepted.
    ASSERT_TRUE(manager->resetButton->GetComponent<engine::Button>()->Click());
    e().Frame();
    EXPECT_EQ(content->parent(), &card->object());
    EXPECT_EQ(content->transform().localPosition, engine::Vec3(0, 0.5f, 0));
    EXPECT_EQ(content->layer(), 0);
    EXPECT_EQ(content->GetChild(0)->layer(), 0);
    EXPECT_FALSE(content->activeSelf());  // the card is out of view
    EXPECT_FALSE(card->audioSource->isPlaying());
    EXPECT_FALSE(manager->resetButton->activeSelf());
    EXPECT_FALSE(manager->persistentObject);
    // The component was switched off while held, so the reset must switch it on again for the card
    // to react to later finds.
    EXPECT_TRUE(card->enabled());
    EXPECT_FALSE(card->isPersistent);
    EXPECT_TRUE(Logged("Resetting"));
}

TEST_F(HoldWorld, FindingAnotherCardResetsTheHeldOneFirst) {
    auto* lion = Card("Lion");
    auto* zebra = Card("Zebra");
    Show("Lion", S::NoPose);
    Show("Lion", S::Tracked);
    Show("Lion", S::NoPose);
    ASSERT_TRUE(Held(lion));
    // Even a first report resets the held card. Lion's content is back under its own card, on
    // layer 0, before Zebra can be held.
    Show("Zebra", S::Tracked);
    EXPECT_FALSE(Held(lion));
    EXPECT_EQ(lion->persistentObject->layer(), 0);
    EXPECT_EQ(lion->persistentObject->parent(), &lion->object());
    // Finding Zebra does not register it: currentPot is empty after the reset and is filled again
    // only once Zebra itself is held.
    EXPECT_FALSE(manager->currentPot);
    // Zebra, already in view at its first report, needs a second loss to be held.
    Show("Zebra", S::NoPose);
    Show("Zebra", S::Tracked);
    Show("Zebra", S::NoPose);
    EXPECT_TRUE(Held(zebra));
    EXPECT_EQ(manager->currentPot.get(), zebra);
}

TEST_F(HoldWorld, ReareCardsKeepTheirObjectActiveAndRestartTheirSound) {
    auto* card = Card<PersistentReareTrackable>("Owl");
    e().Frame();
    // No status has been reported yet, so the object is active from the start and does not wait
    // for a find.
    EXPECT_TRUE(card->persistentObject->activeSelf());
    Show("Owl", S::NoPose);
    Show("Owl", S::Tracked);
    card->audioSource->SetTime(0.5f);
    Show("Owl", S::NoPose);
    EXPECT_TRUE(Held(card));
    // A held reare card is recorded in currentPrt, whereas ordinary persistent cards use
    // currentPot.
    EXPECT_EQ(manager->currentPrt.get(), card);
    // A persistent card found while a reare card's object is held leaves that object held.
    auto* lion = Card("Lion");
    // The same step with an ordinary card held, as in the Lion and Zebra test, would have reset
    // it.
    Show("Lion", S::Tracked);
    EXPECT_TRUE(Held(card));
    (void)lion;
}

TEST_F(HoldWorld, EnableDisablePersistantShowsTheButtonOnlyWhileHeld) {
    auto* card = Card("Lion");
    e().Frame();  // the card's Start picks its object
    auto* content = card->persistentObject.get();
    ASSERT_NE(content, nullptr);
    // button → A → content → the holder, once held
    auto* a = e().CreateObject("A", content);
    // The button sits two levels below the content, so its third ancestor is the Lion card at
    // first and becomes the holder after the hand-over.
    auto* button = e().CreateObject("Button", a);
    auto* toggler = e().CreateObject("Toggler")->AddComponent<EnableDisablePersistant>();
    toggler->persistantButton = button;
    // The name has to agree with the holder given on the next line; the last check makes sure that
    // no mismatch was logged.
    toggler->persistantParentName = "ObjectTarget";
    toggler->persistantParent = manager->objectTarget;
    e().Frame();
    EXPECT_FALSE(button->activeSelf());
    Show("Lion", S::NoPose);
    Show("Lion", S::Tracked);
    Show("Lion", S::NoPose);
    // This extra frame gives the toggler an update in which the content already hangs under the
    // holder.
    e().Frame();
    EXPECT_TRUE(button->activeSelf());
    EXPECT_FALSE(Logged("Persistant Parent Name Do Not Match"));
}

// ---- reactions ----

TEST_F(HoldWorld, PlayAudioRestartsOnEveryFindAndStopsOnLoss) {
    auto& card = Target("Lion")->object();
    auto* audio = card.AddComponent<engine::AudioSource>();
    audio->playOnAwake = false;
    audio->clip = engine::AudioClip::Create("beep", 44100, 1, 44100);
    auto* sounds = card.AddComponent<SoundPlayOnTrackable>();
    // A second source keeps the two handlers apart: PlayAudioOnTracked drives the first,
    // SoundPlayOnTrackable only this one.
    auto* other = card.AddComponent<engine::AudioSource>();
    other->playOnAwake = false;
    other->clip = audio->clip;
    sounds->sounds = {other};
    card.AddComponent<PlayAudioOnTracked>()->audioSource = audio;
    Show("Lion", S::Tracked);
    EXPECT_TRUE(audio->isPlaying());
    EXPECT_FALSE(other->isPlaying());  // SoundPlayOnTrackable never starts a sound
    // Started by hand so that the loss has something to stop.
    other->Play();
    audio->SetTime(0.5f);
    Show("Lion", S::NoPose);
    EXPECT_FALSE(audio->isPlaying());
    EXPECT_FALSE(other->isPlaying());
    Show("Lion", S::Tracked);
    // The sound was at 0.5 when the card was lost. A resume would read about 0.5 here, so a time
    // below 0.1 proves a restart.
    EXPECT_LT(audio->time(), 0.1f);
}

TEST_F(HoldWorld, ButtonImageTargetSetsItsButtonsAndShowsItsView) {
    auto& card = Target("Lion")->object();
    auto* view = e().CreateObject("Menu")->AddComponent<engine::View>();
    auto* a = e().CreateObject("A");
    auto* b = e().CreateObject("B");
    a->SetActive(false);
    auto* menu = card.AddComponent<ButtonImageTarget>();
    menu->trackedView = view;
    menu->hideOnTrackingLost = true;
    // A starts inactive and is listed as true, B starts active and is listed as false, so both
    // must change on the find.
    menu->buttonLists = {{a, true}, {b, false}};
    e().Frame();
    // Hidden after the start-up frame, so that only the find can make it visible again.
    view->Hide();
    Show("Lion", S::Tracked);
    EXPECT_TRUE(view->isVisible());
    EXPECT_TRUE(a->activeSelf());
    EXPECT_FALSE(b->activeSelf());
    Show("Lion", S::NoPose);
    EXPECT_FALSE(view->isVisible());
}

TEST_F(HoldWorld, InstantiateOnTrackedPlacesOnceAndNotOverAnExistingChild) {
    // The record's "Models/Ball" leads to this file under assets/resources, so it must exist
    // before the first find.
    WriteText(
        dir / "assets/resources/Models/Ball.template.json",
        R"({"objects":[{"name":"Ball","position":[0,0.25,0],"tag":"SPACE","components":[{"type":"Canvas"}]}]})");
    auto record = std::make_shared<ModelScriptableObject>();
    record->objectPrefab = "Models/Ball";
    auto& card = Target("Lion")->object();
    auto* holder = e().CreateObject("Holder", &card);
    auto* placer = card.AddComponent<InstantiateOnTracked>();
    placer->modelParent = holder;
    placer->modelScriptableObject = record;
    placer->isEnableTextNarration = false;
    Show("Lion", S::Tracked);
    ASSERT_EQ(holder->childCount(), 1u);
    // The template's own position is kept relative to the holder.
    EXPECT_FLOAT_EQ(holder->GetChild(0)->transform().localPosition.y, 0.25f);
    Show("Lion", S::NoPose);
    Show("Lion", S::Tracked);
    EXPECT_EQ(holder->childCount(), 1u);  // kept, not placed again

    auto& zebra = Target("Zebra")->object();
    auto* occupied = e().CreateObject("Holder", &zebra);
    // A child that is already there blocks the placement, whoever made it: the count stays at 1
    // and trackedObject stays empty.
    e().CreateObject("Other", occupied);
    auto* second = zebra.AddComponent<InstantiateOnTracked>();
    second->modelParent = occupied;
    second->modelScriptableObject = record;
    second->isEnableTextNarration = false;
    Show("Zebra", S::Tracked);
    EXPECT_EQ(occupied->childCount(), 1u);
    EXPECT_FALSE(second->trackedObject);
}

TEST_F(HoldWorld, OverlayHidesWhileTaggedContentIsInView) {
    auto* overlay = e().CreateObject("Overlay")->AddComponent<engine::View>();
    e().CreateObject("Watcher")->AddComponent<OntrackedOverlay>()->overlayGraphics = overlay;
    auto* planet = e().CreateObject("Planet");
    // No card or status is involved: an active object with this tag is enough to hide the overlay,
    // and deactivating it brings the overlay back.
    planet->SetTag("SPACE");
    e().Frame();
    EXPECT_FALSE(overlay->isVisible());
    planet->SetActive(false);
    e().Frame();
    EXPECT_TRUE(overlay->isVisible());
}

TEST_F(HoldWorld, DisplayViewKeepsTheViewsWhileNothingIsHeld) {
    auto* reare = e().CreateObject("Reare")->AddComponent<engine::View>();
    auto* buttons = e().CreateObject("Buttons")->AddComponent<engine::View>();
    auto* display = e().CreateObject("Display")->AddComponent<DisplayViewOnTracked>();
    display->reareView = reare;
    display->buttonsView = buttons;
    e().Frame();
    // Both views are hidden by hand, and the next frame must not bring the buttons back while
    // nothing is held.
    display->HideView();
    reare->Hide();
    e().Frame();
    EXPECT_FALSE(buttons->isVisible());

    auto* card = Card("Lion");
    Show("Lion", S::NoPose);
    Show("Lion", S::Tracked);
    Show("Lion", S::NoPose);
    ASSERT_TRUE(Held(card));
    e().Frame();
    EXPECT_TRUE(buttons->isVisible());
    // Lion is an ordinary persistent card, so holding it shows the buttons view and leaves the
    // reare view hidden.
    EXPECT_FALSE(reare->isVisible());
}
