#include "tools/quorrel/ScreenText.h"

#include <fmt/format.h>

#include <cmath>

#include "ar/ImageTargetLoader.h"
#include "ar/PersistentObjectManager.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/log/Log.h"
#include "engine/storage/PrefStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/View.h"
#include "platform/gallery/Gallery.h"
#include "platform/tracking/ImageTarget.h"
#include "platform/tracking/TrackingCamera.h"
#include "platform/tracking/TrackingController.h"
#include "recording/RecordingClipsLoader.h"
#include "recording/RecordingManager.h"
#include "scenes/Grids_Robot.h"
#include "scenes/PeriodicCube.h"
#include "scenes/SnowyOwl.h"
#include "scenes/TrafficLight.h"

namespace quorrel {
namespace {

using namespace engine;

bool Hidden(const SceneObject& o) {
    for (auto* g : o.GetComponents<CanvasGroup>())
        if (g->enabled() && g->alpha <= 0.001f) return true;
    return false;
}

std::string OneLine(std::string s) {
    s = StripColourTags(s);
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

struct Walker {
    std::vector<ScreenLine>* lines = nullptr;
    std::vector<std::string>* texts = nullptr;
    std::map<std::string, Ref<Component>>* handles = nullptr;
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
        if (auto* v = o.GetComponent<View>(); v && v->enabled()) {
            Add(depth, fmt::format("── {} ──", v->viewName.empty() ? o.name() : v->viewName));
            ++depth;
        }
        if (auto* b = o.GetComponent<Button>(); b && b->enabled()) {
            std::string label = LabelOf(o);
            if (texts && !label.empty()) texts->push_back(label);
            std::string h = Handle('b', buttons, b);
            Add(depth, fmt::format("[{}] {}{}", h, label.empty() ? o.name() : label,
                                   Interactable(*b) ? "" : "  (disabled)"));
            // A button's texts are its label; controls inside it (a panel made one big button) are
            // drawn below it.
            for (std::size_t i = 0; i < o.childCount(); ++i) WalkControls(*o.GetChild(i), depth + 1);
            return;
        }
        if (auto* s = o.GetComponent<Slider>(); s && s->enabled()) {
            std::string h = Handle('s', sliders, s);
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
            if (texts && !shown.empty()) texts->push_back(shown);
            Add(depth,
                fmt::format("[{}] {}: {}", h, o.name(), shown.empty() ? "(" + in->placeholder + ")" : shown));
            return;
        }
        if (auto* t = o.GetComponent<Text>(); t && t->enabled()) {
            std::string s = OneLine(t->text);
            if (!s.empty()) {
                if (texts) texts->push_back(s);
                Add(depth, s);
            }
        }
        for (std::size_t i = 0; i < o.childCount(); ++i) Walk(*o.GetChild(i), depth);
    }

    void WalkControls(SceneObject& o, int depth) {
        if (!o.activeInHierarchy() || o.destroyPending() || Hidden(o)) return;
        auto control = [&o]() -> bool {
            auto on = [](const Component* c) { return c && c->enabled(); };
            return on(o.GetComponent<Button>()) || on(o.GetComponent<Slider>()) || on(o.GetComponent<Toggle>()) ||
                   on(o.GetComponent<InputField>());
        };
        if (control()) {
            Walk(o, depth);
            return;
        }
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
    return "focus";
}

// The AR camera, the cards of the loaded datasets with their statuses and content, the card-loading
// indicator while it turns, and what is held in front of the camera. A card's content sits under its
// first child (the pinch-and-turn holder, or "Holder").
void AddCardLines(Engine& e, std::vector<ScreenLine>& lines) {
    auto* ar = platform::TrackingController::Find(e);
    if (!ar) return;
    std::vector<ScreenLine> cards;
    for (auto* target : ar->Targets()) {
        SceneObject& card = target->object();
        if (card.destroyPending() || !card.activeInHierarchy()) continue;
        std::string line =
            fmt::format("{}: {}", target->targetName(), platform::StatusName(target->status()));
        const SceneObject* holder = card.childCount() > 0 ? card.GetChild(0) : nullptr;
        if (holder && !holder->destroyPending()) {
            std::string content = ContentOf(*holder);
            if (!content.empty())
                line += fmt::format(" · {} (size ×{:.1f})", content, holder->transform().localScale.x);
        } else {
            line += " · its content is held in front of the camera";
        }
        for (auto* source : card.GetComponentsInChildren<AudioSource>())
            if (source->isPlaying() && source->clip) {
                line += " · ♪ " + source->clip->name;
                break;
            }
        cards.push_back({1, std::move(line)});
    }
    if (cards.empty()) return;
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
            lines.push_back({1, fmt::format("held in front of the camera: {} (layer {})",
                                            content.empty() ? held->name() : content, held->layer())});
        }
    }
}

// The voice-message recorder: what it is doing with its timer, the lock, and each slot's clips.
void AddRecordingLines(Engine& e, std::vector<ScreenLine>& lines) {
    RecordingManager* recorder = RecordingManager::instance.get();
    RecordingClipsLoader* loader = RecordingClipsLoader::instance.get();
    if (!recorder || !loader || recorder->object().destroyPending()) return;
    std::string state = "idle";
    if (recorder->isRecordingSession)
        state = fmt::format("recording message {} · {:.1f} s", recorder->m_currentRecordingMessageNumber,
                            recorder->timerCounter_s);
    else if (recorder->isSavingToDevice)
        state = fmt::format("saving message {}", recorder->m_currentRecordingMessageNumber);
    else if (recorder->isRecordingPlaying || recorder->isPreRecordPlaying)
        state = fmt::format("playing message {} · {:.1f} s", recorder->m_currentMessageNumber,
                            recorder->timerCounter_s);
    const bool locked = e.prefs().GetBool(PrefSpace::App, "RecordingLock");
    lines.push_back({0, fmt::format("── Voice messages · {} · lock {} ──", state, locked ? "on" : "off")});
    auto describe = [](const std::shared_ptr<AudioClip>& clip) {
        return clip ? fmt::format("{:.1f} s", clip->length()) : std::string("none");
    };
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
    auto& gallery = platform::Gallery::Of(e);
    if (gallery.IsPickWaiting())
        lines.push_back({0, fmt::format("── Gallery · waiting for a pick{} (pick FILE | pick cancel) ──",
                                        gallery.pickTitle().empty() ? "" : ": " + gallery.pickTitle())});
    if (!gallery.lastSaved().empty()) lines.push_back({0, "── Gallery · last saved: " + gallery.lastSaved() + " ──"});
}

// The element cube's view and atom scale, the traffic light's colour and the owl's animator state.
void AddBehaviourLines(Engine& e, std::vector<ScreenLine>& lines) {
    for (auto* atom : e.FindObjectsOfType<NormalMode_RotAtomic>(true)) {
        const NormalMode_RotObject* views = atom->Cube.get();
        lines.push_back({0, fmt::format("element cube: {} shown · atom scale {:g}",
                                        views && views->isOpen ? "atom" : "cube", atom->scale)});
    }
    static const char* const kColours[] = {"dark", "red", "yellow", "green"};
    for (auto* light : e.FindObjectsOfType<TrafficLightStateManager>()) {
        const int state = int(light->trafficLightState);
        lines.push_back(
            {0, fmt::format("traffic light: {}", state >= 0 && state < 4 ? kColours[state] : "dark")});
    }
    for (auto* owl : e.FindObjectsOfType<SnowyOwl>())
        if (const Animator* a = owl->owl.get()) lines.push_back({0, "owl: " + a->currentState()});
}

// The learning scenes' state that their pictures show: the robot's cell, heading and program.
void AddSceneLines(Engine& e, std::vector<ScreenLine>& lines) {
    AddBehaviourLines(e, lines);
    for (auto* robot : e.FindObjectsOfType<Grids_Robot>()) {
        std::string program;
        for (auto& step : robot->steps) program += (program.empty() ? "" : " ") + step;
        lines.push_back({0, fmt::format("robot: row {} column {} facing {:.0f}°{} · program: {}{}", robot->currentRow,
                                        robot->currentCol, robot->currentFacing, robot->isMoving ? " (walking)" : "",
                                        program.empty() ? "(empty)" : program,
                                        robot->isConfirm ? " ★" : "")});
    }
}

}  // namespace

std::vector<ScreenLine> ScreenText::Render(Engine& e) {
    std::vector<ScreenLine> lines;
    handles_.clear();
    Walker w;
    w.lines = &lines;
    w.handles = &handles_;
    if (Scene* s = e.scenes().activeScene())
        for (auto& r : s->roots()) w.Walk(*r, 0);
    for (auto& r : e.persistentScene().roots()) w.Walk(*r, 0);
    AddCardLines(e, lines);
    AddRecordingLines(e, lines);
    AddGalleryLines(e, lines);
    AddSceneLines(e, lines);
    return lines;
}

std::string ScreenText::Join(const std::vector<ScreenLine>& lines) {
    std::string out;
    for (auto& l : lines) out += std::string(std::size_t(l.depth) * 2, ' ') + l.text + "\n";
    return out;
}

Component* ScreenText::Lookup(const std::string& handle) const {
    auto it = handles_.find(handle);
    return it == handles_.end() ? nullptr : it->second.get();
}

std::vector<std::string> ScreenText::VisibleTexts(Engine& e) {
    std::vector<std::string> texts;
    Walker w;
    w.texts = &texts;
    if (Scene* s = e.scenes().activeScene())
        for (auto& r : s->roots()) w.Walk(*r, 0);
    for (auto& r : e.persistentScene().roots()) w.Walk(*r, 0);
    std::vector<ScreenLine> cards;
    AddCardLines(e, cards);
    AddRecordingLines(e, cards);
    AddGalleryLines(e, cards);
    AddSceneLines(e, cards);
    for (auto& line : cards) texts.push_back(line.text);
    return texts;
}

std::string ScreenText::Bar(float fraction, int width) {
    if (!(fraction >= 0)) fraction = 0;
    if (fraction > 1) fraction = 1;
    int full = int(std::lround(fraction * float(width)));
    std::string bar;
    for (int i = 0; i < width; ++i) bar += i < full ? "█" : "░";
    return bar;
}

}  // namespace quorrel
