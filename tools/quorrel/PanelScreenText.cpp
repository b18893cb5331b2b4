/*
 * Reads the state of scene components and appends one text line for each component found, in a
 * fixed order of kinds: player, selection, model information, information panel, narration,
 * outlines, action buttons. A kind with no component in the scene adds no line. Missing references
 * and empty texts are written as bracketed words such as "(none)", so a line keeps its shape
 * whatever is unset.
 */
#include "tools/quorrel/PanelScreenText.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Outline.h"
#include "engine/ui/Text.h"
#include "engine/ui/View.h"
#include "scenes/AudioSwaps.h"
#include "scenes/BlockPath.h"
#include "scenes/ButtonInfoManager.h"
#include "scenes/InfoPanels.h"
#include "scenes/ObjectOutlineSelection.h"
#include "scenes/SelectionManager.h"

namespace quorrel {

void AddPanelLines(engine::Engine& e, std::vector<ScreenLine>& lines) {
    // May be null in a scene without a game controller; each use below tests it first.
    Game_Controller* game = Game_Controller::instance.get();
    for (auto* player : e.FindObjectsOfType<Player_Controller>()) {
        std::string steps;
        for (auto& step : player->Step) steps += (steps.empty() ? "" : " ") + step;
        std::string block = game && game->CurrentPoint ? game->CurrentPoint->name() : "(no block)";
        // For example, a walking player on Block3 turned to 89.6 degrees, with steps Forward and
        // Left and ConfirmCom set, gives "block path: on Block3 facing 90° (walking) · steps:
        // Forward Left · ready". Walking hides "looking around" when both hold.
        lines.push_back(
            {0, fmt::format("block path: on {} facing {:.0f}°{} · steps: {}{}{}", block,
                            std::round(player->transform().localEulerAngles().y),
                            player->isWalking         ? " (walking)"
                            : player->readingBlocks() ? " (looking around)"
                                                      : "",
                            steps.empty() ? "(none)" : steps, game && game->ConfirmCom ? " · ready" : "",
                            game && game->CheckingAnswer ? " · checking" : "")});
    }
    for (auto* selection : e.FindObjectsOfType<SelectionManager>()) {
        std::string name = selection->selectedName();
        std::string text = selection->PanelText();
        lines.push_back({0, fmt::format("selected: {}{}{}", name.empty() ? "(nothing)" : name,
                                        text.empty() ? "" : " · ", text)});
    }
    for (auto* info : e.FindObjectsOfType<ModelInfoManager>()) {
        std::string model = info->tempObject ? info->tempObject->name() : "(none)";
        std::string text = info->textInfo ? info->textInfo->text : "";
        bool open = info->canvasInfo && info->canvasInfo->activeInHierarchy();
        // A closed panel hides both the model's name and its text. A text of one space counts as
        // no text.
        lines.push_back({0, fmt::format("model information: {}{}", open ? model : "(closed)",
                                        open && !text.empty() && text != " " ? " · " + text : "")});
    }
    for (auto* info : e.FindObjectsOfType<InfoManager>()) {
        std::string name = info->objectNameText ? info->objectNameText->text : "";
        std::string text = info->textInfo ? info->textInfo->text : "";
        std::string tabs;
        // Tests the group's own switch, unlike the activeInHierarchy tests for the canvas above
        // and the buttons below, so a tab is listed even while a parent is inactive.
        for (auto& group : info->buttonHolder)
            if (group && group->activeSelf()) tabs += (tabs.empty() ? "" : ", ") + group->name();
        lines.push_back(
            {0, fmt::format("information panel: {}{} · tabs: {}", name.empty() ? "(no model)" : name,
                            text.empty() ? "" : " · " + text, tabs.empty() ? "(none)" : tabs)});
    }
    for (auto* setup : e.FindObjectsOfType<InfoSetup>()) {
        // No voice at all reads "(none)", which keeps it apart from a voice that is merely
        // "stopped".
        engine::AudioSource* voice = setup->ias ? setup->ias->primaryAudioSource.get() : nullptr;
        lines.push_back({0, fmt::format("narration of {}: {}", setup->object().name(),
                                        !voice               ? "(none)"
                                        : voice->isPlaying() ? "playing"
                                                             : "stopped")});
    }
    for (auto* outlines : e.FindObjectsOfType<ObjectOutlineSelection>()) {
        std::string rimmed;
        for (auto& group : outlines->parentsOutline) {
            if (!group) continue;
            auto parts = group->GetComponentsInChildren<engine::Outline>(true);
            // A group counts as outlined only when every outline in it has both width and alpha
            // above zero: with three parts, one of width 0 leaves the group out. The empty test is
            // needed because all_of is true for an empty range.
            bool on = !parts.empty() && std::all_of(parts.begin(), parts.end(), [](engine::Outline* o) {
                return o->outlineWidth > 0 && o->outlineColor.a > 0;
            });
            if (on) rimmed += (rimmed.empty() ? "" : ", ") + group->name();
        }
        lines.push_back({0, fmt::format("outlined: {}", rimmed.empty() ? "(none)" : rimmed)});
    }
    for (auto* panel : e.FindObjectsOfType<ButtonInfoManager>()) {
        std::string shown;
        // Appends a button's label to the list only if the button is set and active together with
        // its parents.
        auto add = [&](const engine::Ref<engine::SceneObject>& b, const char* name) {
            if (b && b->activeInHierarchy()) shown += (shown.empty() ? "" : ", ") + std::string(name);
        };
        add(panel->buttonOpenAnimation, "animation");
        add(panel->buttonOpenInfo, "information");
        add(panel->buttonQuiz, "quiz");
        add(panel->buttonEnableARView, "AR view");
        bool open = panel->objectButtonPanel && panel->objectButtonPanel->isVisible();
        std::string tag = panel->modelTrackable ? panel->modelTrackable->tag() : "";
        // An open panel with no active button reads "(panel only)"; a closed one reads "(hidden)"
        // even if its buttons are active.
        lines.push_back({0, fmt::format("action buttons{}: {}", tag.empty() ? "" : " for " + tag,
                                        open ? (shown.empty() ? "(panel only)" : shown) : "(hidden)")});
    }
}

}  // namespace quorrel
