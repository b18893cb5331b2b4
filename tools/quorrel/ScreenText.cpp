/*
 * Turns the live scene tree into lines of text, and into the handles by which a command names a
 * control. Walker goes depth first through the active scene and then the persistent one, leaving
 * out inactive, dying or faded objects with all that is below them. After it, a family of
 * functions adds lines for state that the widgets do not show, such as cards, recordings and
 * quizzes. Render rebuilds the handle table and Lookup reads it, so a handle belongs to the latest
 * render. VisibleTexts makes the same walk without touching the handles.
 */
#include "tools/quorrel/ScreenText.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "ar/ImageTargetLoader.h"
#include "ar/PersistentObjectManager.h"
#include "ar/QuizManager.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/log/Log.h"
#include "engine/storage/PrefStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/View.h"
#include "platform/gallery/Gallery.h"
#include "platform/tracking/ImageTarget.h"
#include "platform/tracking/TrackingCamera.h"
#include "platform/tracking/TrackingController.h"
#include "platform/gallery/Gallery.h"
#include "quiz/chemistry/CardQuiz.h"
#include "recording/RecordingClipsLoader.h"
#include "recording/RecordingManager.h"
#include "scenes/AudioSwaps.h"
#include "scenes/ContentSwitches.h"
#include "scenes/Grids_Robot.h"
#include "tools/quorrel/PanelScreenText.h"
#include "scenes/SpinObject.h"
#include "engine/physics/Rigidbody.h"
#include "scenes/Explosion.h"
#include "scenes/RotateSkybox.h"
#include "scenes/PeriodicCube.h"
#include "scenes/SnowyOwl.h"
#include "scenes/TrafficLight.h"

namespace quorrel {
namespace {

using namespace engine;

// Walk returns on a hidden object before it reaches the children, so one faded group hides its
// whole subtree. A disabled group has no effect.
bool Hidden(const SceneObject& o) {
    for (auto* g : o.GetComponents<CanvasGroup>())
        if (g->enabled() && g->alpha <= 0.001f) return true;
    return false;
}

std::string OneLine(std::string s) {
    s = StripColourTags(s);
    // Each break or tab becomes one space and inner runs are not merged, so " Go\nnow " gives "Go
    // now". A text of blanks alone becomes empty, which Walk takes as nothing to show.
    for (char& c : s)
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    while (!s.empty() && s.back() == ' ') s.pop_back();
    while (!s.empty() && s.front() == ' ') s.erase(s.begin());
    return s;
}

// The text shown on a control: the first active text in its subtree.
std::string LabelOf(const SceneObject& o) {
    if (auto* t = o.GetComponentInChildren<Text>()) return OneLine(t->text);
    return std::string();
}

// One walk serves two callers through optional outputs: Render sets lines and handles,
// VisibleTexts sets texts. A null pointer means that this output is not wanted, so each use tests
// it first.
struct Walker {
    std::vector<ScreenLine>* lines = nullptr;
    std::vector<std::string>* texts = nullptr;
    std::map<std::string, Ref<Component>>* handles = nullptr;
    // Each kind counts on its own over all roots of one walk, giving b1, b2, s1. A new button
    // earlier in the tree shifts the numbers of those after it.
    int buttons = 0, sliders = 0, toggles = 0, inputs = 0;

    void Add(int depth, std::string text) {
        if (lines) lines->push_back({depth, std::move(text)});
    }
    std::string Handle(char kind, int& counter, Component* c) {
        std::string h = fmt::format("{}{}", kind, ++counter);
        if (handles) (*handles)[h] = Ref<Component>(c);
        return h;
    }

    void Walk(SceneObject& o, int depth) {
        if (!o.activeInHierarchy() || o.destroyPending() || Hidden(o)) return;
        // A view only adds a heading and moves what follows one level in. There is no return, so a
        // control or text on the same object is still drawn.
        if (auto* v = o.GetComponent<View>(); v && v->enabled()) {
            Add(depth, fmt::format("── {} ──", v->viewName.empty() ? o.name() : v->viewName));
            ++depth;
        }
        // The order of these tests decides what an object with several components counts as: a
        // button that also carries a Text is drawn once, as a button. A disabled component is
        // passed over and the next test gets its turn.
        if (auto* b = o.GetComponent<Button>(); b && b->enabled()) {
            std::string label = LabelOf(o);
            // Only a real label counts as visible text; the object name that stands in for a
            // missing label is drawn but not collected.
            if (texts && !label.empty()) texts->push_back(label);
            std::string h = Handle('b', buttons, b);
            Add(depth, fmt::format("[{}] {}{}", h, label.empty() ? o.name() : label,
                                   Interactable(*b) ? "" : "  (disabled)"));
            // A button's texts are its label; controls inside it (a panel made one big button) are
            // drawn below it.
            for (std::size_t i = 0; i < o.childCount(); ++i) WalkControls(*o.GetChild(i), depth + 1);
            return;
        }
        // Sliders, toggles and input fields return without visiting their children, so their inner
        // parts are not listed as separate lines.
        if (auto* s = o.GetComponent<Slider>(); s && s->enabled()) {
            std::string h = Handle('s', sliders, s);
            // The bar and the percentage use the position within the slider's range, not its raw
            // value: 0.25 is shown as 25%.
            float f = s->normalizedValue();
            Add(depth, fmt::format("[{}] {} {} {:.0f}%", h, o.name(), ScreenText::Bar(f), f * 100));
            return;
        }
        if (auto* t = o.GetComponent<Toggle>(); t && t->enabled()) {
            std::string label = LabelOf(o);
            if (texts && !label.empty()) texts->push_back(label);
            std::string h = Handle('t', toggles, t);
            Add(depth, fmt::format("[{}] [{}] {}", h, t->isOn ? "x" : " ", label.empty() ? o.name() : label));
            return;
        }
        if (auto* in = o.GetComponent<InputField>(); in && in->enabled()) {
            std::string h = Handle('i', inputs, in);
            std::string shown = in->DisplayText();
            // The placeholder is drawn in brackets when the field is empty, but it is not
            // collected as visible text.
            if (texts && !shown.empty()) texts->push_back(shown);
            Add(depth,
                fmt::format("[{}] {}: {}", h, o.name(), shown.empty() ? "(" + in->placeholder + ")" : shown));
            return;
        }
        // Unlike the controls, a text does not end the walk, so objects below it are visited too.
        if (auto* t = o.GetComponent<Text>(); t && t->enabled()) {
            std::string s = OneLine(t->text);
            if (!s.empty()) {
                if (texts) texts->push_back(s);
                Add(depth, s);
            }
        }
        for (std::size_t i = 0; i < o.childCount(); ++i) Walk(*o.GetChild(i), depth);
    }

    // Looks below a button for nested controls only: texts and view headings met on the way are
    // not drawn, since the button's label already stands for them.
    void WalkControls(SceneObject& o, int depth) {
        if (!o.activeInHierarchy() || o.destroyPending() || Hidden(o)) return;
        auto control = [&o]() -> bool {
            auto on = [](const Component* c) { return c && c->enabled(); };
            return on(o.GetComponent<Button>()) || on(o.GetComponent<Slider>()) || on(o.GetComponent<Toggle>()) ||
                   on(o.GetComponent<InputField>());
        };
        if (control()) {
            // Walk takes over here with its full rules, so the nested control gets a handle and is
            // numbered along with the others.
            Walk(o, depth);
            return;
        }
        // An object that is no control is passed through without a line of its own, so the depth
        // stays the same.
        for (std::size_t i = 0; i < o.childCount(); ++i) WalkControls(*o.GetChild(i), depth);
    }
};

// What the content placed on a card shows: the names of the holder's children; "(hidden)" when the
// content is there but not drawn.
std::string ContentOf(const SceneObject& holder) {
    std::string out;
    for (std::size_t i = 0; i < holder.childCount(); ++i) {
        const SceneObject* c = holder.GetChild(i);
        if (!c || c->destroyPending()) continue;
        // Two children, the second inactive, read as "Cow, Barn (hidden)".
        out += (out.empty() ? "" : ", ") + c->name() + (c->activeInHierarchy() ? "" : " (hidden)");
    }
    return out;
}

std::string_view FocusName(platform::FocusMode mode) {
    switch (mode) {
        case platform::FocusMode::Normal:
            return "normal focus";
        case platform::FocusMode::TriggerAuto:
            return "auto-focus on demand";
        case platform::FocusMode::ContinuousAuto:
            return "continuous auto-focus";
        case platform::FocusMode::Infinity:
            return "focus at infinity";
        case platform::FocusMode::Macro:
            return "macro focus";
    }
    // Reached only by a value outside the listed modes.
    return "focus";
}

// The AR camera, the cards of the loaded datasets with their statuses and content, the card-loading
// indicator while it turns, and what is held in front of the camera. A card's content sits under its
// first child (the pinch-and-turn holder, or "Holder").
void AddCardLines(Engine& e, std::vector<ScreenLine>& lines) {
    auto* ar = platform::TrackingController::Find(e);
    if (!ar) return;
    // The card lines are gathered first because the heading goes above them and is left out when
    // there are none. The indicator and the held object are then not listed either.
    std::vector<ScreenLine> cards;
    for (auto* target : ar->Targets()) {
        SceneObject& card = target->object();
        if (card.destroyPending() || !card.activeInHierarchy()) continue;
        std::string line =
            fmt::format("{}: {}", target->targetName(), platform::StatusName(target->status()));
        const SceneObject* holder = card.childCount() > 0 ? card.GetChild(0) : nullptr;
        // A card without children, or whose first child is being destroyed, is taken as one whose
        // content has been moved away.
        if (holder && !holder->destroyPending()) {
            std::string content = ContentOf(*holder);
            // The x scale of the holder stands for the size of the content on all axes.
            if (!content.empty())
                line += fmt::format(" · {} (size ×{:.1f})", content, holder->transform().localScale.x);
        } else {
            line += " · its content is held in front of the camera";
        }
        for (auto* source : card.GetComponentsInChildren<AudioSource>())
            if (source->isPlaying() && source->clip) {
                line += " · ♪ " + source->clip->name;
                // One sound per card is enough: the first playing source that has a clip is named
                // and the rest are skipped.
                break;
            }
        cards.push_back({1, std::move(line)});
    }
    if (cards.empty()) return;
    // The search is asked to include inactive cameras, so a switched-off camera is found and reads
    // "off", as does a missing one.
    auto* camera = e.FindObjectOfType<platform::TrackingCamera>(true);
    lines.push_back(
        {0, fmt::format("── AR camera {} · {} ──", camera && camera->IsActiveAndEnabled() ? "on" : "off",
                        FocusName(ar->focusMode()))});
    lines.insert(lines.end(), cards.begin(), cards.end());
    if (auto* loader = ImageTargetLoader::instance.get())
        if (auto* icon = loader->loaderIcon.get(); icon && icon->object().activeInHierarchy())
            lines.push_back({1, "(the card-loading indicator turns)"});
    if (auto* pom = PersistentObjectManager::instance.get()) {
        if (SceneObject* held = pom->persistentObject.get(); held && !held->destroyPending()) {
            std::string content = ContentOf(*held);
            // A held object without children is shown by its own name.
            lines.push_back({1, fmt::format("held in front of the camera: {} (layer {})",
                                            content.empty() ? held->name() : content, held->layer())});
        }
    }
}

// The voice-message recorder: what it is doing with its timer, the lock, and each slot's clips.
void AddRecordingLines(Engine& e, std::vector<ScreenLine>& lines) {
    RecordingManager* recorder = RecordingManager::instance.get();
    RecordingClipsLoader* loader = RecordingClipsLoader::instance.get();
    // Both the recorder and the clip loader are needed for the lines below, so nothing is shown
    // when one is missing.
    if (!recorder || !loader || recorder->object().destroyPending()) return;
    std::string state = "idle";
    // The first flag that is set decides the state: recording comes before saving, and saving
    // before playing. Recording and playing keep their message numbers in different fields.
    if (recorder->isRecordingSession)
        state = fmt::format("recording message {} · {:.1f} s", recorder->m_currentRecordingMessageNumber,
                            recorder->timerCounter_s);
    else if (recorder->isSavingToDevice)
        state = fmt::format("saving message {}", recorder->m_currentRecordingMessageNumber);
    else if (recorder->isRecordingPlaying || recorder->isPreRecordPlaying)
        state = fmt::format("playing message {} · {:.1f} s", recorder->m_currentMessageNumber,
                            recorder->timerCounter_s);
    // The lock is read from the stored preferences, while the locked mark on each message below
    // comes from the item itself.
    const bool locked = e.prefs().GetBool(PrefSpace::App, "RecordingLock");
    lines.push_back({0, fmt::format("── Voice messages · {} · lock {} ──", state, locked ? "on" : "off")});
    auto describe = [](const std::shared_ptr<AudioClip>& clip) {
        return clip ? fmt::format("{:.1f} s", clip->length()) : std::string("none");
    };
    // The list is read from index 1, so message n is item n and item 0 is not shown.
    for (std::size_t n = 1; n < loader->recordingItems.size(); ++n) {
        const RecordingItem& item = loader->recordingItems[n];
        lines.push_back({1, fmt::format("message {} ({}): shipped {} · recorded {}{}", n, item.recordingGroupName,
                                        describe(item.preRecordedAudioClip), describe(item.recordedAudioClip),
                                        item.isRecordingLock ? " · locked" : "")});
    }
    if (!recorder->lastSavedFile.empty()) lines.push_back({1, "last saved: " + recorder->lastSavedFile});
}

// The gallery: a pick waiting for its answer, and the last picture saved to an album.
void AddGalleryLines(Engine& e, std::vector<ScreenLine>& lines) {
    // The two lines are independent: a waiting pick and the last saved picture can both be shown,
    // and with neither the gallery adds nothing.
    auto& gallery = platform::Gallery::Of(e);
    if (gallery.IsPickWaiting())
        lines.push_back({0, fmt::format("── Gallery · waiting for a pick{} (pick FILE | pick cancel) ──",
                                        gallery.pickTitle().empty() ? "" : ": " + gallery.pickTitle())});
    if (!gallery.lastSaved().empty()) lines.push_back({0, "── Gallery · last saved: " + gallery.lastSaved() + " ──"});
}

// What the small card components show: how a spinning model stands, whether a narration has the
// card's sound muted, and which picture a picture frame shows with its effect keywords.
void AddSmallComponentLines(Engine& e, std::vector<ScreenLine>& lines) {
    for (auto* spin : e.FindObjectsOfType<SpinObject>()) {
        const Transform& t = spin->transform();
        const Vec3 a = t.localEulerAngles() + Vec3{0, 0, 0};  // + 0 turns -0 into 0
        const Vec3 p = t.localPosition + Vec3{0, 0, 0};
        lines.push_back(
            {0, fmt::format("spin: {} turned ({:.0f}°, {:.0f}°, {:.0f}°) at ({:.3f}, {:.3f}, {:.3f})",
                            spin->object().name(), a.x, a.y, a.z, p.x, p.y, p.z)});
    }
    for (auto* swap : e.FindObjectsOfType<InterchangeAudioClip>()) {
        // There may be no source on the card, which reads "(none)"; otherwise only its mute flag
        // is shown, not whether it plays.
        const AudioSource* card = swap->CardSource();
        lines.push_back(
            {0, fmt::format("narration: {} · the card's sound {}", swap->startCount ? "playing" : "stopped",
                            !card        ? "(none)"
                            : card->mute ? "muted"
                                         : "on")});
    }
    for (auto* select : e.FindObjectsOfType<ImageSelectionOnClick>()) {
        const Image* image = select->imageInfoPlaceholder.get();
        // Without a target image there is no picture to describe, so the component is skipped. An
        // image without a sprite still gets a line.
        if (!image) continue;
        std::string keywords;
        for (auto& k : image->materialKeywords) keywords += " " + k;
        lines.push_back(
            {0, fmt::format("picture: {}{}", image->sprite ? SpriteName(*image->sprite) : "(none)",
                            keywords.empty() ? "" : " ·" + keywords)});
    }
}

// The element cube's view and atom scale, the traffic light's colour and the owl's animator state.
void AddBehaviourLines(Engine& e, std::vector<ScreenLine>& lines) {
    for (auto* atom : e.FindObjectsOfType<NormalMode_RotAtomic>(true)) {
        // Without a reference to the views, the line falls back to "cube".
        const NormalMode_RotObject* views = atom->Cube.get();
        lines.push_back({0, fmt::format("element cube: {} shown · atom scale {:g}",
                                        views && views->isOpen ? "atom" : "cube", atom->scale)});
    }
    static const char* const kColours[] = {"dark", "red", "yellow", "green"};
    for (auto* light : e.FindObjectsOfType<TrafficLightStateManager>()) {
        const int state = int(light->trafficLightState);
        // The state serves as an index into the four names, so 2 gives yellow; the range test
        // keeps other values out of the array and shows them as dark.
        lines.push_back(
            {0, fmt::format("traffic light: {}", state >= 0 && state < 4 ? kColours[state] : "dark")});
    }
    for (auto* owl : e.FindObjectsOfType<SnowyOwl>())
        if (const Animator* a = owl->owl.get()) lines.push_back({0, "owl: " + a->currentState()});
}

// The learning scenes' state that their pictures show: the robot's cell, heading and program.
void AddSceneLines(Engine& e, std::vector<ScreenLine>& lines) {
    AddSmallComponentLines(e, lines);
    AddBehaviourLines(e, lines);
    for (auto* robot : e.FindObjectsOfType<Grids_Robot>()) {
        std::string program;
        // The steps are joined in list order with single spaces, so the line reads as the program
        // runs from left to right.
        for (auto& step : robot->steps) program += (program.empty() ? "" : " ") + step;
        lines.push_back({0, fmt::format("robot: row {} column {} facing {:.0f}°{} · program: {}{}", robot->currentRow,
                                        robot->currentCol, robot->currentFacing, robot->isMoving ? " (walking)" : "",
                                        program.empty() ? "(empty)" : program,
                                        robot->isConfirm ? " ★" : "")});
    }
    AddPanelLines(e, lines);
}

// The periodic table's card quizzes: the cards the confirm quiz sees with its chances and score; the
// answer-zone quiz's hint tiles, the cards in its zone, and each choice with its colour and mark.
void AddCardQuizLines(Engine& e, std::vector<ScreenLine>& lines) {
    using namespace ChemistryQuorrel;
    // Joins what `name` gives for each item, or says "none" for an empty list. Both parameters are
    // generic, because the lists below hold different element types.
    auto names = [](const auto& list, auto name) {
        std::string out;
        for (const auto& item : list) out += (out.empty() ? "" : ", ") + name(item);
        return out.empty() ? std::string("none") : out;
    };
    if (auto* q = InteractiveAR_CameraTrack::TrackList(); q && !q->object().destroyPending()) {
        // Once the answer is right, the card count is replaced by "answered". Before that, the
        // size of card is set against that of checkCard, as in "2 of 3 cards in view".
        std::string state = q->rightAnswer
                                ? "answered"
                                : fmt::format("{} of {} cards in view", q->card.size(), q->checkCard.size());
        lines.push_back({0, fmt::format("── Card quiz · {} · questions left: {} · chances {} · score {} ──",
                                        state, q->InteractiveARList.size(), q->ConfirmAnswer, q->Scoring)});
        lines.push_back(
            {1, "cards in view: " + names(q->card, [](const Cards& c) { return c.ElementName; })});
        // The quantity each card in view shows (its atom is shown while it is in view).
        std::string quantities;
        for (auto* card : e.FindObjectsOfType<InteractiveAR_ImageOnTrack>())
            if (card->Atomic && card->Atomic->activeSelf())
                quantities += fmt::format("{}{} ×{}", quantities.empty() ? "" : ", ", card->object().name(),
                                          card->quantity);
        if (!quantities.empty()) lines.push_back({1, "quantities: " + quantities});
    }
    auto* z = InteractiveAR_CameraTrack2::Instance();
    if (!z || z->object().destroyPending()) return;
    // The later stage is tested first, since rightAns may still be set when the choice has been
    // answered.
    std::string state = z->QuizrightAns ? "answered" : z->rightAns ? "choosing" : "collecting cards";
    lines.push_back(
        {0, fmt::format("── Card quiz · {} · questions left: {} ──", state, z->InteractiveARList.size())});
    lines.push_back({1, "hint tiles: " + names(z->CardsHint, [](const Ref<SceneObject>& t) {
                            return t ? t->name() : std::string("?");
                        })});
    lines.push_back({1, "in the answer area: " + names(z->card, [](const Ref<SceneObject>& c) {
                            return c ? c->name() : std::string("?");
                        })});
    auto mark = [](const Ref<SceneObject>& m, const SceneObject& button, const char* sign) {
        // A mark counts only while it is shown and sits directly under this button, so the choice
        // it was moved to gets the sign and the others get none.
        return m && m->activeInHierarchy() && m->parent() == &button ? std::string(" ") + sign
                                                                     : std::string();
    };
    std::string choices;
    for (const auto& c : z->Choices) {
        // Choices that are not shown are left out, so before the choice opens the whole line is
        // missing.
        if (!c || !c->activeInHierarchy()) continue;
        std::string colour;
        if (auto* image = c->GetComponent<Image>()) {
            const Color k = image->color;
            // Only nearly pure colours are named, with limits that leave room for rounding: (0, 1,
            // 0) is green, while white or a pale tint gets no word.
            if (k.g > 0.9f && k.r < 0.1f && k.b < 0.1f) colour = " (green)";
            if (k.r > 0.9f && k.g < 0.1f && k.b < 0.1f) colour = " (red)";
        }
        choices +=
            fmt::format("{}{}{}{}{}", choices.empty() ? "" : " · ", LabelOf(*c), colour,
                        mark(z->RightAns, *c, "✔"), mark(z->WrongAns, *c, "✘") + mark(z->WrongAns2, *c, "✘"));
    }
    if (!choices.empty()) lines.push_back({1, "choices: " + choices});
}

// The card-answer quiz while its panel is open: the model, the question unlocked and how many are
// answered, then each answer slot with its mark (✓ right, ✗ wrong, ○ not pressed yet).
void AddAnswerQuizLines(Engine& e, std::vector<ScreenLine>& lines) {
    for (auto* quiz : e.FindObjectsOfType<QuizManager>()) {
        if (!quiz->quizView || !quiz->quizView->isVisible()) continue;
        const int open = quiz->currentQuestionModelObject;
        // The index is tested before use, so a panel without a valid model adds no lines.
        if (open < 0 || open >= int(quiz->modelObject.size())) continue;
        const ModelObject& model = quiz->modelObject[std::size_t(open)];
        int answered = 0;
        for (const auto& item : model.quizItems) answered += item.isAnswered ? 1 : 0;
        const int count = int(model.quizItems.size());
        lines.push_back({0, fmt::format("── quiz · {} · question {} of {} · answered {} ──", model.modelName,
                                        std::min(quiz->currentQuestionIndex + 1, count), count, answered)});
        for (const auto& slot : quiz->answerParentHolder) {
            if (!slot || slot->childCount() == 0) continue;
            // The answer is the slot's first child; an empty slot was skipped above.
            SceneObject& copy = *slot->GetChild(0);
            const char* mark = "○";
            auto* answer = copy.GetComponent<QuizAnswerHandler>();
            // An icon that is not active means the answer has not been pressed. When it is active,
            // its sprite tells right from wrong: anything but the quiz's correct sprite counts as
            // wrong.
            if (answer && answer->answerStatusIcon && answer->answerStatusIcon->object().activeSelf())
                mark = answer->answerStatusIcon->sprite == quiz->correctSpriteIcon ? "✓" : "✗";
            lines.push_back({1, fmt::format("{} {}", mark, LabelOf(copy))});
        }
    }
}

// The galaxy card's view and sky, and the exploder's pieces (how many have come to rest).
void AddSkyAndBurstLines(Engine& e, std::vector<ScreenLine>& lines) {
    for (auto* sky : e.FindObjectsOfType<RotateSkybox>()) {
        const auto& skies = sky->skyboxes;
        const int i = sky->currentSkybox;
        // The index is tested before the entry is read, and the entry may itself be empty; both
        // cases show "(none)".
        const bool known = i >= 0 && i < int(skies.size()) && skies[i];
        const std::string name = known ? skies[i]->name : "(none)";
        lines.push_back({0, sky->isARView ? std::string("view: AR") : "view: galaxy, sky " + name});
    }
    // Inactive exploders are asked for as well, since an inactive one is the case in which pieces
    // are counted.
    for (auto* burst : e.FindObjectsOfType<Explosion>(true)) {
        const std::string& name = burst->object().name();
        if (burst->object().activeInHierarchy()) {
            lines.push_back({0, fmt::format("exploder {}: whole", name)});
            continue;
        }
        SceneObject* piece = burst->prefabObject.get();
        SceneObject* parent = burst->object().parent();
        // The pieces are found by the prefab's name among the siblings, so without the prefab or a
        // parent there is nothing to count.
        if (!piece || !parent) continue;
        int pieces = 0, resting = 0;
        const SceneObject* first = nullptr;
        for (auto& child : parent->children()) {
            // The name must begin with the prefab's name and a space: for Bit, "Bit 1" is a piece,
            // while "Bit" and "Bitter 1" are not.
            if (child->name().rfind(piece->name() + " ", 0) != 0) continue;
            if (!first) first = child.get();
            ++pieces;
            auto* body = child->GetComponent<Rigidbody>();
            // Below 0.05 units per second a piece counts as at rest. One without a body is counted
            // as a piece but never as resting.
            if (body && glm::length(body->velocity) < 0.05f) ++resting;
        }
        std::string where;
        if (first) {
            // Where the first piece is, from where the cube stood (it stays put while inactive).
            const Vec3 d = first->transform().localPosition - burst->transform().localPosition;
            where = fmt::format(", the first {:g} wide at ({:g}, {:g}, {:g}) from the cube",
                                first->transform().localScale.x, d.x, d.y, d.z);
        }
        lines.push_back({0, fmt::format("exploder {}: {} {}, {} at rest{}", name, pieces,
                                        pieces == 1 ? "piece" : "pieces", resting, where)});
    }
}

// What the scenes' own components show beside their texts, one function per family.
void AddStateLines(Engine& e, std::vector<ScreenLine>& lines) {
    // The order of these calls is the order of the lines on screen.
    AddCardLines(e, lines);
    AddRecordingLines(e, lines);
    AddGalleryLines(e, lines);
    AddSceneLines(e, lines);
    AddCardQuizLines(e, lines);
    AddAnswerQuizLines(e, lines);
    AddSkyAndBurstLines(e, lines);
}

}  // namespace

std::vector<ScreenLine> ScreenText::Render(Engine& e) {
    std::vector<ScreenLine> lines;
    // Old handles are dropped first, so one for a control that is no longer drawn cannot be looked
    // up.
    handles_.clear();
    Walker w;
    w.lines = &lines;
    w.handles = &handles_;
    // One walker serves both scenes, so the handle numbers go on from the active scene into the
    // persistent one. There may be no active scene; the persistent roots are still drawn.
    if (Scene* s = e.scenes().activeScene())
        for (auto& r : s->roots()) w.Walk(*r, 0);
    for (auto& r : e.persistentScene().roots()) w.Walk(*r, 0);
    AddStateLines(e, lines);
    return lines;
}

std::string ScreenText::Join(const std::vector<ScreenLine>& lines) {
    std::string out;
    // Each level is two spaces wide, so a line at depth 2 starts after four. Every line ends in a
    // newline, the last one included.
    for (auto& l : lines) out += std::string(std::size_t(l.depth) * 2, ' ') + l.text + "\n";
    return out;
}

Component* ScreenText::Lookup(const std::string& handle) const {
    auto it = handles_.find(handle);
    // An unknown handle gives null, so the caller must test the result.
    return it == handles_.end() ? nullptr : it->second.get();
}

std::vector<std::string> ScreenText::VisibleTexts(Engine& e) {
    std::vector<std::string> texts;
    // The lines and handles stay unset, so this walk leaves the handles of the last render valid.
    Walker w;
    w.texts = &texts;
    if (Scene* s = e.scenes().activeScene())
        for (auto& r : s->roots()) w.Walk(*r, 0);
    for (auto& r : e.persistentScene().roots()) w.Walk(*r, 0);
    std::vector<ScreenLine> cards;
    AddStateLines(e, cards);
    // State lines are added whole, headings included and without their depth, so their content can
    // be matched like any other text.
    for (auto& line : cards) texts.push_back(line.text);
    return texts;
}

std::string ScreenText::Bar(float fraction, int width) {
    // Written as a negation so that NaN, for which every comparison is false, becomes 0 along with
    // negative values.
    if (!(fraction >= 0)) fraction = 0;
    if (fraction > 1) fraction = 1;
    // Rounds to the nearest cell, halves upwards: 0.25 of a width of 10 is 2.5 and fills 3 cells.
    int full = int(std::lround(fraction * float(width)));
    std::string bar;
    for (int i = 0; i < width; ++i) bar += i < full ? "█" : "░";
    return bar;
}

}  // namespace quorrel
