// Card content that switches clips, sounds, pictures and copies: the named clips of one animation,
// the narration that mutes the card, the seasons' particles, a picture chosen by name, the removal of
// a placed copy, and UI put on a model's screen point.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/reflect/Registry.h"
#include "engine/render/Camera.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "platform/tracking/TrackingEventHandler.h"
#include "scenes/AnimationSwitches.h"
#include "scenes/AudioSwaps.h"
#include "scenes/ContentSwitches.h"
#include "scenes/FollowObject.h"
#include "scenes/Register.h"

using namespace engine;

namespace {

// Builds small scenes in code, calls the scene components' public methods and reads back clips,
// mute flags, sprites, keywords and positions. The fixture holds the engine that a test works on,
// and SetUp registers the engine's and the scenes' component types before an object is made. Time
// moves only when a test calls Frame or RunFor, so durations are counted in simulated steps.
// References are wired by hand after AddComponent, which is why many tests run one frame before
// their first check. ThreeClips supplies the animation for the two tests about named clips.
struct ContentSwitches : ::testing::Test {
    Engine engine;
    void SetUp() override {
        RegisterEngineComponents();
        RegisterSceneComponents();
    }
    // The starting clip is held in clipName and clipLength rather than in the clips list, so it
    // can be found again only if the animation remembers it when another clip takes over.
    // Automatic play is off, so that whatever plays was started by a call from the test or the
    // component under test.
    Animation* ThreeClips(SceneObject* o) {
        auto* a = o->AddComponent<Animation>();
        a->playAutomatically = false;
        a->clipName = "idle";
        a->clipLength = 1;
        a->clips = {{"expand", 2.0f}, {"join", 3.0f}};
        return a;
    }
};

TEST_F(ContentSwitches, AnAnimationPlaysEachOfItsNamedClipsFromTheStart) {
    auto* a = ThreeClips(engine.CreateObject("Kidney"));
    a->Play("expand");
    EXPECT_EQ(a->clipName, "expand");
    EXPECT_FLOAT_EQ(a->clipLength, 2.0f);
    // Ten steps of 0.1 s reach 1.0 s of the 2 s clip: halfway, so it must still be playing.
    engine.RunFor(1.0, 0.1f);
    EXPECT_TRUE(a->isPlaying());
    EXPECT_NEAR(a->time(), 1.0f, 1e-3);
    a->Play("idle");  // the clip it started with is still one of its clips
    EXPECT_FLOAT_EQ(a->clipLength, 1.0f);
    EXPECT_NEAR(a->time(), 0.0f, 1e-6);
    a->Play("wave");  // unknown: nothing changes
    EXPECT_EQ(a->clipName, "idle");
    EXPECT_TRUE(a->isPlaying());
    a->Play("expand");
    EXPECT_FLOAT_EQ(a->clipLength, 2.0f) << "a clip left keeps its length";
}

TEST_F(ContentSwitches, TheKidneyAndTheModelButtonsPlayTheirClips) {
    SceneObject* kidney = engine.CreateObject("Kidney");
    auto* fix = kidney->AddComponent<AnimatorFix>();
    fix->anim.Reset(ThreeClips(kidney));
    fix->animClip = {"idle", "expand", "join"};
    SceneObject* lungs = engine.CreateObject("Lungs");
    auto* act = lungs->AddComponent<actions>();
    act->anim.Reset(ThreeClips(lungs));
    // The first frame comes after the references and the clip list are set, because the starting
    // clip is played from them.
    engine.Frame();
    EXPECT_EQ(fix->anim->clipName, "idle");
    EXPECT_TRUE(fix->anim->isPlaying()) << "played when first active";
    EXPECT_EQ(act->anim->clipName, "idle");
    // Each row ties a press to the animation it must change. The kidney and the lungs own separate
    // Animation components with the same clip names, so the rows have to look at the right one.
    struct Case {
        std::function<void()> press;
        Animation* anim;
        const char* clip;
    } cases[] = {{[&] { fix->ExpandKidney(); }, fix->anim.get(), "expand"},
                 {[&] { fix->JoinKidney(); }, fix->anim.get(), "join"},
                 {[&] { act->BButt_expand(); }, act->anim.get(), "expand"},
                 {[&] { act->BButt_join(); }, act->anim.get(), "join"}};
    for (auto& c : cases) {
        c.press();
        EXPECT_EQ(c.anim->clipName, c.clip);
    }
    // Only "idle" is left in the list, so the join press finds no entry and the clip stays the one
    // set by the table's second press.
    fix->animClip.resize(1);  // a short list is logged, not read past its end
    fix->JoinKidney();
    EXPECT_EQ(fix->anim->clipName, "join");
}

TEST_F(ContentSwitches, TheNarrationMutesTheCardForExactlyItsClipsLength) {
    // The nesting is card, holder, content. The narration sits on the innermost object, while the
    // sound it has to mute sits on the outermost one beside the tracking handler.
    SceneObject* card = engine.CreateObject("Card");
    card->AddComponent<platform::TrackingEventHandler>();
    auto* cardSound = card->AddComponent<AudioSource>();
    // Ten seconds of samples, looped, so the card's sound cannot end by itself while the narration
    // is being timed.
    cardSound->clip = AudioClip::Create("card", 44100 * 10, 1, 44100);
    cardSound->loop = true;
    cardSound->Play();
    SceneObject* holder = engine.CreateObject("Holder", card);
    SceneObject* content = engine.CreateObject("Rocket", holder);
    auto* narration = content->AddComponent<AudioSource>();
    narration->clip = AudioClip::Create("story", 44100 / 2, 1, 44100);  // half a second
    auto* swap = content->AddComponent<InterchangeAudioClip>();
    swap->narrationAudioSource.Reset(narration);
    engine.Frame(0.1f);

    swap->PlayAudioNarration();
    EXPECT_TRUE(cardSound->mute);
    // The press mutes at once. The timer then stands at 0.1, 0.2, 0.3 and 0.4 after the first four
    // frames, still below 0.5, and the fifth frame lifts the mute, so four of the ten frames
    // count.
    int mutedFrames = 0;
    for (int i = 0; i < 10; ++i) {
        engine.Frame(0.1f);
        if (cardSound->mute) ++mutedFrames;
    }
    EXPECT_EQ(mutedFrames, 4) << "muted while the timer is below the clip's 0.5 s, in frames of 0.1 s";
    EXPECT_FALSE(narration->isPlaying());
    EXPECT_FALSE(swap->startCount);
    EXPECT_FLOAT_EQ(swap->timer, 0);

    // The second press works because the first run left startCount false and the timer at 0. One
    // frame puts it at 0.1 of 0.5 s, well inside the narration.
    swap->PlayAudioNarration();
    engine.Frame(0.1f);
    // No frame runs between hiding the content and the checks, so the mute has to be lifted by the
    // deactivation itself; a hidden object could not count its timer down later.
    content->SetActive(false);  // the content goes away mid-narration
    EXPECT_FALSE(swap->narrationIsPlaying);
    EXPECT_FALSE(cardSound->mute) << "the card's own sound is not left muted";
}

TEST_F(ContentSwitches, TheSeasonsShowTheFrontParticlesOnlyWhenHeldBeforeTheCamera) {
    struct Case {
        // Name of the content's grandparent, which decides between the two particle objects.
        // "Object" alone must not count, so a partial match of "Object Target" is not enough.
        const char* holderParent;
        bool front;
    } cases[] = {{"Object Target", true}, {"Card", false}, {"Object", false}};
    for (auto& c : cases) {
        SceneObject* top = engine.CreateObject(c.holderParent);
        SceneObject* content = engine.CreateObject("Seasons", engine.CreateObject("Holder", top));
        auto* seasons = content->AddComponent<ChangeSeasonsPosition>();
        seasons->particleFront.Reset(engine.CreateObject("Front", content));
        seasons->particleDown.Reset(engine.CreateObject("Down", content));
        // The choice is checked after a frame because both particle references are assigned only
        // after the component was added.
        engine.Frame();
        EXPECT_EQ(seasons->particleFront->activeSelf(), c.front) << c.holderParent;
        EXPECT_EQ(seasons->particleDown->activeSelf(), !c.front) << c.holderParent;
        engine.Destroy(top);
    }
}

TEST_F(ContentSwitches, APictureIsChosenByNameAndAnUnknownNameLeavesIt) {
    // Sprites get only a path. They are later picked by its last part, so "Images/leaf" and
    // "Other/leaf" both answer to "leaf".
    auto sprite = [](const char* path) {
        auto s = std::make_shared<Sprite>();
        s->path = path;
        return s;
    };
    SceneObject* frame = engine.CreateObject("Frame");
    frame->transform().localPosition = {4, 5, 6};
    SceneObject* picture = engine.CreateObject("Picture", frame);
    auto* placeholder = picture->AddComponent<Image>();
    auto* select = picture->AddComponent<ImageSelectionOnClick>();
    select->imageInfoPlaceholder.Reset(placeholder);
    auto firstLeaf = sprite("Images/leaf"), lastLeaf = sprite("Other/leaf"), apple = sprite("Images/apple");
    // The null entry stands before the last leaf, so a search for "leaf" has to pass over it to
    // reach the final match.
    select->imageInfoSprite = {firstLeaf, apple, nullptr, lastLeaf};
    select->ChangeImagePlaceHolder("apple");
    EXPECT_EQ(placeholder->sprite, apple);
    select->ChangeImagePlaceHolder("leaf");
    EXPECT_EQ(placeholder->sprite, lastLeaf) << "the last of several with the name";
    select->ChangeImagePlaceHolder("pear");
    EXPECT_EQ(placeholder->sprite, lastLeaf) << "no such picture: unchanged";

    select->originTrandsformScale = {2, 2, 2};
    picture->transform().localScale = {5, 5, 5};
    // The reset touches two objects: the picture gets its stored scale back, while its parent
    // frame, not the picture, is moved to the local origin.
    select->ResetImageTransform();
    EXPECT_EQ(picture->transform().localScale, (Vec3{2, 2, 2}));
    EXPECT_EQ(frame->transform().localPosition, (Vec3{0, 0, 0}));
}

TEST_F(ContentSwitches, TheShaderEffectSwitchesBothKeywords) {
    SceneObject* o = engine.CreateObject("Picture");
    auto* image = o->AddComponent<Image>();
    auto* effect = o->AddComponent<ChangeShaderEffect>();
    engine.Frame();
    // The keywords run opposite to the method names: switching the effect off enables both, and
    // switching it on leaves the image with none.
    effect->SetEffectOff();
    EXPECT_TRUE(image->IsKeywordEnabled("GREYSCALE_ON"));
    EXPECT_TRUE(image->IsKeywordEnabled("WAVEUV_ON"));
    effect->SetEffectOn();
    EXPECT_TRUE(image->materialKeywords.empty());
}

// Removal hits the third object down, chain[2]. At depth 4 chain[3] goes too, being its child,
// while chain[0] and chain[1] survive at each depth. With fewer than three levels nothing is
// removed.
TEST_F(ContentSwitches, DestroyPrefabRemovesOnlyACopyThreeFirstChildrenDown) {
    struct Case {
        int depth;  // levels of first children below the remover
        bool removed;
    } cases[] = {{0, false}, {1, false}, {2, false}, {3, true}, {4, true}};
    for (auto& c : cases) {
        SceneObject* root = engine.CreateObject("Remover");
        auto* remover = root->AddComponent<DestroyPrefab>();
        EXPECT_EQ(DestroyPrefab::instance.get(), remover);
        // A Ref reads as null once its object is destroyed, so the chain can be examined after the
        // removal, when raw pointers would dangle.
        std::vector<Ref<SceneObject>> chain;
        SceneObject* level = root;
        for (int i = 0; i < c.depth; ++i) chain.emplace_back(level = engine.CreateObject("L", level));
        remover->DestroyPrefabObject();
        engine.Frame();
        for (int i = 0; i < c.depth; ++i)
            EXPECT_EQ(chain[i].get() == nullptr, c.removed && i >= 2)
                << "depth " << c.depth << " level " << i;
        // The remover goes before the next case creates its own, so instance can name the new one,
        // and after the last case it must be null.
        engine.Destroy(root);
        engine.Frame();
    }
    EXPECT_EQ(DestroyPrefab::instance.get(), nullptr);
}

TEST_F(ContentSwitches, TheRocketStartsOverWhenItsContentIsHidden) {
    SceneObject* rocket = engine.CreateObject("Rocket");
    auto* animator = rocket->AddComponent<Animator>();
    animator->states = {"Launch", "Flying"};
    auto* event = rocket->AddComponent<RocketAnimationEvent>();
    event->anim.Reset(animator);
    event->animationName = "Launch";
    engine.Frame();
    // A second in the other state makes both the state and its time differ from a fresh start, so
    // the checks after hiding prove a real restart.
    animator->Play("Flying");
    engine.RunFor(1.0, 0.1f);
    rocket->SetActive(false);
    EXPECT_EQ(animator->currentState(), "Launch");
    EXPECT_NEAR(animator->currentStateTime(), 0, 1e-6);
}

TEST_F(ContentSwitches, LabelsStandOnTheirModelsScreenPoint) {
    engine.screen().SetResolution(540, 960, true);
    SceneObject* eye = engine.CreateObject("ARCamera");
    auto* camera = eye->AddComponent<Camera>();
    SceneObject* canvas = engine.CreateObject("Content");
    canvas->AddComponent<Canvas>();
    SceneObject* model = engine.CreateObject("Model", canvas);
    // Off the view's axis both ways, so a label left at the centre of the screen would not pass.
    model->transform().localPosition = {0.5f, 0.3f, 4};
    SceneObject* button = engine.CreateObject("Info", canvas);
    auto* text = model->AddComponent<TextFollowObject>();
    // The first two followers sit on the model and move another object, the button or the icon.
    // SmoothUIFollow is the other way round: it sits on the object that moves and takes the model
    // as its target.
    text->info.Reset(button->AddComponent<Button>());
    SceneObject* icon = engine.CreateObject("Icon", canvas);
    model->AddComponent<UIComponentFollowObject>()->iconLabel.Reset(icon);
    SceneObject* glide = engine.CreateObject("Glide", canvas);
    auto* smooth = glide->AddComponent<SmoothUIFollow>();
    smooth->target.Reset(model);
    smooth->followSpeed = 10;
    // Fifty frames give the gliding label time to close in on its target, which it approaches over
    // several frames; the half-unit tolerance below leaves room for the remainder.
    engine.RunFor(1.0, 0.02f);

    const Vec3 screen = camera->WorldToScreenPoint(model->transform().position());
    const Vec2 expected = CanvasPointOf(*button, screen);
    for (SceneObject* ui : {button, icon, glide}) {
        auto* rect = ui->GetComponent<RectTransform>();
        ASSERT_NE(rect, nullptr) << ui->name();
        EXPECT_NEAR(rect->anchoredPosition.x, expected.x, 0.5f) << ui->name();
        EXPECT_NEAR(rect->anchoredPosition.y, expected.y, 0.5f) << ui->name();
    }
    // Width and height agree here: 540/720 and 960/1280 are both 0.75, so an even blend of the two
    // is 0.75 as well.
    const float scale = CanvasScale({720, 1280}, 0.5f, 540, 960);
    EXPECT_NEAR(expected.x * scale, screen.x, 1e-3) << "canvas units back to pixels";
    // Canvas y is measured down from the top and screen y up from the bottom. A canvas y of 400 is
    // 300 pixels below the top, which is 660 on the screen.
    EXPECT_NEAR(960 - expected.y * scale, screen.y, 1e-3);
}

}  // namespace
