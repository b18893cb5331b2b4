/*
 * Turns a tap into a selected model part, with its name, narration, information text and
 * highlight. Update finds the point of a new press and drops it if it lies on a control; Select
 * casts the ray and passes a chosen part on to PlayNarration and the highlight. Start must have
 * stored the original materials before the first highlight, since RestoreDefaults relies on those
 * keepers. The open and close animations clear the current selection but leave it armed, so the
 * next tap on a part selects straight away.
 */
#include "scenes/SelectionManager.h"

#include <fmt/format.h>

#include "app/AudioUtilities.h"
#include "ar/PersistentObjectManager.h"
#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ui/UiSystem.h"
#include "engine/ui/Text.h"
#include "engine/ui/View.h"

namespace {
constexpr const char* kArCamera = "ARCamera";
// The held-content camera goes by either name.
constexpr const char* kHeldCameraNames[] = {"HeldContentCamera", "Camera - Persistent Object"};

void SetText(const engine::Ref<engine::Text>& text, std::string value) {
    // A label that isn't set is skipped, so a scene can do without it.
    if (auto* t = text.get()) t->SetText(std::move(value));
}
}  // namespace

// ---- ReturnDefaultColor ------------------------------------------------------------------------------

void ReturnDefaultColor::Describe(engine::Schema<ReturnDefaultColor>& s) {
    s.field("defaultColorMaterial", &ReturnDefaultColor::defaultColorMaterial);
    s.op("ResetToDefaultColorMaterial", &ReturnDefaultColor::ResetToDefaultColorMaterial);
}

void ReturnDefaultColor::Remember() {
    // Only the first successful call counts. Start of this component may come after a highlight,
    // and taking the materials then would store the highlight as the default.
    if (remembered_) return;
    auto* renderer = object().GetComponent<engine::MeshRenderer>();
    if (!renderer) return;
    renderer->EnsureMaterials();
    defaults_ = renderer->materials;
    // Holds just the first material; the reset uses the full list in defaults_.
    defaultColorMaterial = defaults_.empty() ? nullptr : defaults_.front();
    remembered_ = true;
}

void ReturnDefaultColor::ResetToDefaultColorMaterial() {
    auto* renderer = object().GetComponent<engine::MeshRenderer>();
    // Without remembered_ the list is still empty, and assigning it would strip the renderer of
    // its materials.
    if (!renderer || !remembered_) return;
    renderer->materials = defaults_;
}

// ---- InfoRaycastSelector -----------------------------------------------------------------------------

void InfoRaycastSelector::Describe(engine::Schema<InfoRaycastSelector>& s) {
    s.field("modelScriptableObject", &InfoRaycastSelector::modelScriptableObject)
        .field("infoNumber", &InfoRaycastSelector::infoNumber)
        .field("infoContent", &InfoRaycastSelector::infoContent);
    s.op("SetInfoContent", &InfoRaycastSelector::SetInfoContent);
}

void InfoRaycastSelector::SetInfoContent() {
    const auto* record = modelScriptableObject.get();
    // The sign is tested before the cast, since a negative number would become a huge index. With
    // three texts, 0 to 2 pass; anything else logs a warning and leaves the old text showing.
    if (!record || infoNumber < 0 || std::size_t(infoNumber) >= record->InfoObject.size()) {
        engine::Log::Warningf("<color=yellow>InfoRaycastSelector on {}: no information text {}</color>",
                              object().name(), infoNumber);
        return;
    }
    SetText(infoContent, record->InfoObject[std::size_t(infoNumber)]);
}

// ---- SelectionManager --------------------------------------------------------------------------------

void SelectionManager::Describe(engine::Schema<SelectionManager>& s) {
    s.field("_isHideInfo", &SelectionManager::_isHideInfo)
        .field("_isFirstSelected", &SelectionManager::_isFirstSelected)
        .field("selectableTag", &SelectionManager::selectableTag)
        .field("enableHighlight", &SelectionManager::enableHighlight)
        .field("_isHighlighted", &SelectionManager::_isHighlighted)
        .field("highlightMaterial", &SelectionManager::highlightMaterial)
        .field("objectModel", &SelectionManager::objectModel)
        .field("isAnimated", &SelectionManager::isAnimated)
        .field("_isAnimationOpen", &SelectionManager::_isAnimationOpen)
        .field("animate", &SelectionManager::animate)
        .field("animationName", &SelectionManager::animationName)
        .field("objectRaycastName", &SelectionManager::objectRaycastName)
        .field("uiviewCategory", &SelectionManager::uiviewCategory)
        .field("uiviewName", &SelectionManager::uiviewName);
    s.op("SetHideInfo", &SelectionManager::SetHideInfo)
        .op("HideInfo", &SelectionManager::HideInfo)
        .op("OpenAnimation", &SelectionManager::OpenAnimation)
        .op("CloseAnimation", &SelectionManager::CloseAnimation);
}

void SelectionManager::Start() {
    if (!enableHighlight) return;
    engine::SceneObject* model = objectModel.get();
    if (!model) return;
    // Inactive parts too: a part shown later must still get its own material back.
    for (auto* renderer : model->GetComponentsInChildren<engine::MeshRenderer>(true)) {
        auto* keeper = renderer->object().GetComponent<ReturnDefaultColor>();
        // Reuses a keeper that is already on the part, so what it remembered earlier stays valid.
        if (!keeper) keeper = renderer->object().AddComponent<ReturnDefaultColor>();
        keeper->Remember();
        returnDefaultColors.emplace_back(keeper);
    }
}

engine::Camera* SelectionManager::ChooseCamera() {
    // Both cameras are looked up by name on every call, so the choice follows cameras and held
    // content that come and go.
    engine::SceneObject* ar = engine().Find(kArCamera);
    engine::SceneObject* held = nullptr;
    for (const char* name : kHeldCameraNames)
        if ((held = engine().Find(name))) break;
    _ARCamera.Reset(ar ? ar->GetComponent<engine::Camera>() : nullptr);
    _PersistentCamera.Reset(held ? held->GetComponent<engine::Camera>() : nullptr);
    if (!held || !_PersistentCamera) return _ARCamera.get();
    // Content held in front of the camera sits under the holder of the scene's persistent-object
    // manager; a scene without one holds it under the first child of the held-content camera.
    auto* manager = engine().FindObjectOfType<PersistentObjectManager>();
    // A manager whose objectTarget is empty gives no holder, which selects the AR camera; the
    // first child is tried only when there is no manager.
    engine::SceneObject* holder = manager ? manager->objectTarget.get() : held->GetChild(0);
    // The holder is there even when nothing is held, so its having children is what shows that
    // content is held.
    if (holder && holder->childCount() > 0) return _PersistentCamera.get();
    return _ARCamera.get();
}

void SelectionManager::Update() {
    engine::Camera* camera = ChooseCamera();
    const engine::Input& input = engine().input();
    engine::Vec2 point;
    bool down = false;
    // The first touch that began this frame wins, and the mouse is asked only when there is none,
    // so a frame gives at most one selection.
    for (const engine::Touch& t : input.touches())
        if (t.phase == engine::TouchPhase::Began) {
            point = t.position;
            down = true;
            break;
        }
    if (!down && input.GetMouseButtonDown()) {
        point = input.mousePosition();
        down = true;
    }
    if (!down || !camera) return;
    // A finger on a control (a tab, the close button) is not a tap on the model behind it.
    if (engine::UiSystem* ui = engine::UiSystem::Find(engine()); ui && ui->HitTest(point)) return;
    Select(point);
}

void SelectionManager::Select(engine::Vec2 screenPoint) {
    // Chosen again here because Select is public and can be called without Update.
    engine::Camera* camera = ChooseCamera();
    engine::RaycastHit hit;
    if (!camera || !engine::Physics::RaycastFromScreen(*camera, screenPoint, hit) || !hit.object()) return;
    engine::SceneObject& part = *hit.object();
    bool selectable = part.CompareTag(selectableTag);

    // The arming tap selects nothing itself. Tapping an untagged wall, a wing and the wing again
    // logs the wall, arms on the second tap and selects the wing on the third.
    if (!_isFirstSelected) {
        if (selectable) {
            _isFirstSelected = true;
            if (enableHighlight) _isHighlighted = true;
        }
        engine::Log::Info(fmt::format("<color=cyan>Selection Raycast:{}</color>", part.name()));
        return;
    }
    // A tap on an untagged object keeps the present selection and highlight.
    if (!selectable) return;

    selected_ = part.name();
    selectedPart_.Reset(&part);
    SetText(objectRaycastName, part.name());
    PlayNarration(part);
    if (_isHighlighted && enableHighlight) {
        // Comes before the new highlight so that the previously chosen part loses its own. Without
        // a highlight material all parts are then left in their defaults.
        RestoreDefaults();
        if (!highlightMaterial) {
            engine::Log::Warning("<color=yellow>SelectionManager: no highlight material</color>");
            return;
        }
        for (auto* renderer : part.GetComponentsInChildren<engine::MeshRenderer>(true))
            renderer->materials = {highlightMaterial};
    }
}

void SelectionManager::PlayNarration(engine::SceneObject& part) {
    // Runs once for each playlist on or below the part, inactive ones included; a part with none
    // leaves the view and its text alone.
    for (auto* sequence : part.GetComponentsInChildren<AudioPlaylistSequence>(true)) {
        if (!_isHideInfo) engine::View::HideView(engine(), uiviewCategory, uiviewName);
        sequence->ClearAudioSourceProfile();
        // From the start: the first clip is loaded before playing, or the playlist would begin at its
        // second clip once it finds its source silent.
        auto* source = sequence->objectAudioSource.get();
        if (source && !sequence->objectAudioClips.empty()) source->clip = sequence->objectAudioClips.front();
        sequence->_firstPlay = false;
        sequence->PlayAudioSequence();
        // Starts the clip directly if the playlist call has left the source silent.
        if (source && source->clip && !source->isPlaying()) source->Play();
        // With the flag set, neither the view nor its text is touched by a selection.
        if (!_isHideInfo) {
            engine::View::ShowView(engine(), uiviewCategory, uiviewName);
            if (auto* selector = part.GetComponent<InfoRaycastSelector>()) selector->SetInfoContent();
        }
    }
}

std::string SelectionManager::PanelText() const {
    engine::View* view = engine::View::Find(engine(), uiviewCategory, uiviewName);
    engine::SceneObject* part = selectedPart_.get();
    auto* selector = part ? part->GetComponent<InfoRaycastSelector>() : nullptr;
    // Reads the label itself, not the data record, so the result is the text last written there. A
    // part that no longer exists counts as no selection.
    if (!view || !view->isVisible() || !selector || !selector->infoContent) return "";
    return selector->infoContent->text;
}

void SelectionManager::RestoreDefaults() {
    // The keepers sit on the model's parts and can disappear with them, so each reference is
    // checked.
    for (auto& keeper : returnDefaultColors)
        if (auto* k = keeper.get()) k->ResetToDefaultColorMaterial();
}

void SelectionManager::SetHideInfo() {
    // The flag holds what this toggle did last: false opens the view and sets it to true, and the
    // next call closes the view again.
    if (_isHideInfo) {
        engine::View::HideView(engine(), uiviewCategory, uiviewName);
        _isHideInfo = false;
    } else {
        engine::View::ShowView(engine(), uiviewCategory, uiviewName);
        _isHideInfo = true;
    }
}

void SelectionManager::HideInfo() {
    engine::View::HideView(engine(), uiviewCategory, uiviewName);
    // Clearing the flag makes the next SetHideInfo open the view.
    _isHideInfo = false;
}

// Runs as soon as the animation has been started, without waiting for its end, so no name or
// highlight stays on parts that are moving.
void SelectionManager::ClearAfterAnimation() {
    SetText(objectRaycastName, "");
    selected_.clear();
    selectedPart_.Reset();
    if (enableHighlight) {
        _isHighlighted = false;
        RestoreDefaults();
    }
}

void SelectionManager::OpenAnimation() {
    // Opening works only from the closed state, so a second call neither restarts the animation
    // nor clears a new selection.
    if (!isAnimated || _isAnimationOpen) return;
    if (auto* a = animate.get()) a->Play(animationName);
    // Set even when there is no animator, so open and close keep alternating.
    _isAnimationOpen = true;
    ClearAfterAnimation();
}

void SelectionManager::CloseAnimation() {
    if (!isAnimated || !_isAnimationOpen) return;
    // The closing animation goes by the opening one's name plus a suffix: "Wings" needs a
    // "WingsReversed" beside it on the animator.
    if (auto* a = animate.get()) a->Play(animationName + "Reversed");
    _isAnimationOpen = false;
    ClearAfterAnimation();
}
