/*
 * Turns the tag of a model present in the scene into a row of switches and applies that row to the
 * buttons, the panel and the instruction view. Update picks the row each frame and Apply compares
 * it with the current state, so an unchanged scene causes no repeated switching. A stored
 * preference remembers between frames whether the instruction has been shown.
 */
#include "scenes/ButtonInfoManager.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/storage/PrefStore.h"
#include "engine/ui/View.h"

namespace {
// Preference key: 0 means the instruction is still due, 1 that it has been given.
constexpr const char* kShowInstruction = "Show Instruction";
// Applied when no tag is found; it switches everything off and leaves the instruction preference
// untouched.
constexpr ButtonInfoManager::Row kNothing{"", false, false, false, false, false, false};

void Show(const engine::Ref<engine::SceneObject>& o, bool shown) {
    // Compares the object's own active flag, not that of its parents, and skips empty references.
    if (auto* obj = o.get(); obj && obj->activeSelf() != shown) obj->SetActive(shown);
}
}  // namespace

// Tag, then: animation, info, quiz, AR view, panel, instruction (once).
const std::array<ButtonInfoManager::Row, 7> ButtonInfoManager::kButtonRows{{
    {"SPACE-ANIMATION", true, true, true, true, true, true},
    {"SPACE", false, true, true, true, true, true},
    {"DINOSAURS", false, true, true, false, true, true},
    {"FOURSEASONS", false, true, true, false, true, true},
    {"LANDANIMALS", false, true, true, false, true, true},
    {"ROCKET-LAUNCHING", false, false, false, true, true, false},
    {"CENTER-PANEL", false, false, false, false, true, false},
}};

void ButtonInfoManager::Describe(engine::Schema<ButtonInfoManager>& s) {
    s.field("objectButtonPanel", &ButtonInfoManager::objectButtonPanel)
        .field("instructionView", &ButtonInfoManager::instructionView)
        .field("buttonOpenAnimation", &ButtonInfoManager::buttonOpenAnimation)
        .field("buttonOpenInfo", &ButtonInfoManager::buttonOpenInfo)
        .field("buttonQuiz", &ButtonInfoManager::buttonQuiz)
        .field("buttonEnableARView", &ButtonInfoManager::buttonEnableARView)
        .field("modelTrackable", &ButtonInfoManager::modelTrackable);
}

void ButtonInfoManager::Start() {
    // Resetting the preference here makes the instruction due again after every start, although it
    // is kept in the preference store.
    engine().prefs().SetInt(engine::PrefSpace::App, kShowInstruction, 0);
    for (auto* b : {&buttonOpenAnimation, &buttonOpenInfo, &buttonQuiz, &buttonEnableARView}) Show(*b, false);
}

void ButtonInfoManager::Update() {
    // Row order is priority. If objects tagged SPACE-ANIMATION and SPACE are both present, the
    // first row applies and the animation button shows.
    for (const Row& row : kButtonRows) {
        if (engine::SceneObject* found = engine().FindWithTag(row.tag)) {
            modelTrackable.Reset(found);
            Apply(row);
            return;
        }
    }
    modelTrackable.Reset();
    Apply(kNothing);
}

void ButtonInfoManager::Apply(const Row& row) {
    Show(buttonOpenAnimation, row.animation);
    Show(buttonOpenInfo, row.info);
    Show(buttonQuiz, row.quiz);
    Show(buttonEnableARView, row.arView);
    // Only a change is passed on, so a view's show or hide is not started again every frame.
    if (auto* panel = objectButtonPanel.get(); panel && panel->isVisible() != row.panel) {
        if (row.panel)
            panel->Show();
        else
            panel->Hide();
    }
    // Rows without an instruction return before the preference is read, so seeing ROCKET-LAUNCHING
    // first does not use up the one showing.
    if (!row.instruction) return;
    engine::PrefStore& prefs = engine().prefs();
    if (prefs.GetInt(engine::PrefSpace::App, kShowInstruction) != 0) return;
    if (auto* view = instructionView.get()) view->Show();
    prefs.SetInt(engine::PrefSpace::App, kShowInstruction, 1);
}
