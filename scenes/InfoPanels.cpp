/*
 * Information panels are filled here from model records: name, tab texts, sound and, in one panel,
 * the model itself. InfoSetup belongs to a placed model; its Start fetches the record from the
 * card's placer, and its later calls pass that record to a panel. ModelInfoManager can also look a
 * record up by name and place a copy, which is what GenerateObjectOnClick asks for on a click. In
 * the panels a tab number selects a text through ShowEntry, so the record or texts must have been
 * set before a tab is chosen.
 */
#include "scenes/InfoPanels.h"

#include <algorithm>
#include <cctype>

#include "ar/InstantiateOnTracked.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"
#include "engine/storage/PrefStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "scenes/AudioSwaps.h"

namespace {

// Does nothing for an unset reference, so the panels may leave text fields empty without checking
// at each call.
void SetText(const engine::Ref<engine::Text>& text, std::string value) {
    if (auto* t = text.get()) t->SetText(std::move(value));
}

// Entry n of a panel's texts, or a logged refusal.
bool ShowEntry(const engine::Ref<engine::Text>& text, const std::vector<std::string>& entries, int n,
               const char* who) {
    // With three entries, 0 to 2 pass; 3 or -1 is logged and leaves the text on screen unchanged.
    // The sign is tested before the cast, since the unsigned type cannot hold a negative number.
    if (n < 0 || std::size_t(n) >= entries.size()) {
        engine::Log::Warningf("<color=yellow>{}: no information text {} (it has {})</color>", who, n,
                              entries.size());
        return false;
    }
    SetText(text, entries[std::size_t(n)]);
    return true;
}

}  // namespace

// ModelInfoManager searches the scene by these strings, so they must match the tags of the placed
// models letter for letter.
const char* CategoryTag(objectCategoryEnum category) {
    switch (category) {
        case objectCategoryEnum::WILD_ANIMALS:
            return "WILD_ANIMALS";
        case objectCategoryEnum::SPACE:
            return "SPACE";
        case objectCategoryEnum::FOUR_SEASONS:
            return "FOUR_SEASONS";
        case objectCategoryEnum::DINOSAURS:
            return "DINOSAURS";
    }
    // The switch has no default; a value outside its four cases ends here, so the result is never
    // null.
    return "";
}

// ---- InfoManager -------------------------------------------------------------------------------------

void InfoManager::Describe(engine::Schema<InfoManager>& s) {
    s.field("backgroundImage", &InfoManager::backgroundImage)
        .field("spaceBackground", &InfoManager::spaceBackground)
        .field("dinosaurBackground", &InfoManager::dinosaurBackground)
        .field("fourSeasonsBackground", &InfoManager::fourSeasonsBackground)
        .field("landAnimalsBackground", &InfoManager::landAnimalsBackground)
        .field("modelScriptableObject", &InfoManager::modelScriptableObject)
        .field("buttonHolder", &InfoManager::buttonHolder)
        .field("objectNameText", &InfoManager::objectNameText)
        .field("textInfo", &InfoManager::textInfo)
        .field("categoryButton", &InfoManager::categoryButton)
        .field("infoContent", &InfoManager::infoContent);
    s.op("ChangeTextValue", &InfoManager::ChangeTextValue).op("ResetText", &InfoManager::ResetText);
}

void InfoManager::Awake() {
    // All groups are hidden first, so that only the one chosen in Start is visible afterwards.
    for (auto& group : buttonHolder)
        if (group) group->SetActive(false);
}

void InfoManager::Start() {
    // The series buttons store their names capitalised ("Dinosaurs"): words match in any case.
    std::string series = engine().prefs().GetString(engine::PrefSpace::App, "buttonName");
    std::transform(series.begin(), series.end(), series.begin(),
                   [](unsigned char ch) { return std::tolower(ch); });
    auto has = [&](std::string word) {
        // The word is lowered like the stored name, and find accepts it anywhere inside. A stored
        // "PanelDinosaurs" therefore matches "dinosaurs".
        std::transform(word.begin(), word.end(), word.begin(),
                       [](unsigned char ch) { return std::tolower(ch); });
        return series.find(word) != std::string::npos;
    };
    std::shared_ptr<engine::Sprite> background;
    // Has no initial value, because each branch below either sets it or returns.
    std::size_t group;
    // The first match wins, and its number is an index into buttonHolder, so the groups there must
    // be in the order space, dinosaurs, four seasons, land animals. A stored "FourSeasons" selects
    // group 2.
    if (has("space") || has("SPACE-ANIMATION"))
        background = spaceBackground, group = 0;
    else if (has("dinosaurs"))
        background = dinosaurBackground, group = 1;
    else if (has("fourseasons") || has("panelfourseasons"))
        background = fourSeasonsBackground, group = 2;
    else if (has("landanimals") || has("panellandanimals"))
        background = landAnimalsBackground, group = 3;
    else {
        // An unknown series leaves the background as it was and all button groups hidden.
        engine::Log::Error("Error Loading the Scriptable object from resource folder");
        return;
    }
    if (auto* image = backgroundImage.get()) image->sprite = background;
    if (group < buttonHolder.size() && buttonHolder[group]) buttonHolder[group]->SetActive(true);
}

void InfoManager::ChangeTextValue(int infoNumber) {
    // The texts shown are those last put into infoContent, for example by
    // InfoSetup::SetDataToInfoManager.
    ShowEntry(textInfo, infoContent, infoNumber, "InfoManager");
}

void InfoManager::ResetText() {
    SetText(textInfo, kChooseATab);
}

// ---- ModelInformation --------------------------------------------------------------------------------

void ModelInformation::Describe(engine::Schema<ModelInformation>& s) {
    s.field("modelScriptableObject", &ModelInformation::modelScriptableObject)
        .field("objectNameText", &ModelInformation::objectNameText)
        .field("textInfo", &ModelInformation::textInfo);
    s.op("SetScriptableData", &ModelInformation::SetScriptableData)
        .op("ChangeTextValue", &ModelInformation::ChangeTextValue)
        .op("ResetText", &ModelInformation::ResetText);
}

// Stores the record even when it is null: the old name then stays on screen, and ChangeTextValue
// logs a warning instead of showing a text.
void ModelInformation::SetScriptableData(ModelRecord mso) {
    modelScriptableObject = std::move(mso);
    if (modelScriptableObject) SetText(objectNameText, modelScriptableObject->objectName);
}

void ModelInformation::ChangeTextValue(int infoNumber) {
    // Needed because the record is dereferenced below, before ShowEntry could refuse the number.
    if (!modelScriptableObject) {
        engine::Log::Warning("<color=yellow>ModelInformation: no record to show</color>");
        return;
    }
    ShowEntry(textInfo, modelScriptableObject->InfoObject, infoNumber, "ModelInformation");
}

void ModelInformation::ResetText() {
    SetText(textInfo, kChooseATab);
}

// ---- ModelInfoManager --------------------------------------------------------------------------------

void ModelInfoManager::Describe(engine::Schema<ModelInfoManager>& s) {
    s.field("parentPrefab", &ModelInfoManager::parentPrefab)
        .field("modelScriptableObject", &ModelInfoManager::modelScriptableObject)
        .field("modelScriptableObjects", &ModelInfoManager::modelScriptableObjects)
        .field("modelSound", &ModelInfoManager::modelSound)
        .field("tempObject", &ModelInfoManager::tempObject)
        .field("objectNameText", &ModelInfoManager::objectNameText)
        .field("textInfo", &ModelInfoManager::textInfo)
        .field("canvasInfo", &ModelInfoManager::canvasInfo)
        .field("categoryButton", &ModelInfoManager::categoryButton)
        .field("infoContent", &ModelInfoManager::infoContent);
    s.op("OpenInfoAndIntantiatePrefab", &ModelInfoManager::OpenInfoAndIntantiatePrefab)
        .op("ChangeTextValue", &ModelInfoManager::ChangeTextValue)
        .op("ResetText", &ModelInfoManager::ResetText);
}

void ModelInfoManager::Awake() {
    SetText(textInfo, "");
}

void ModelInfoManager::Start() {
    // The panel stays closed until OpenInfoAndIntantiatePrefab opens it.
    if (auto* canvas = canvasInfo.get()) canvas->SetActive(false);
}

// Finds the record by its exact object name, places a copy of its model, opens the panel and
// clears away the model shown before. A name that no record has leaves the panel as it was. Names
// are expected to be unique, since the loop goes on after a match and would open a second record
// of that name as well.
void ModelInfoManager::OpenInfoAndIntantiatePrefab(std::string prefabName) {
    for (const ModelRecord& record : modelScriptableObjects) {
        if (!record || record->objectName != prefabName) continue;
        engine::SceneObject* copy = PlaceModel(engine(), *record, parentPrefab.get());
        // The copy can be null, as the test in the loop below allows for; name, sound and texts
        // are set all the same.
        tempObject.Reset(copy);
        SetText(objectNameText, record->objectName);
        if (auto* canvas = canvasInfo.get()) canvas->SetActive(true);
        if (auto* sound = modelSound.get()) {
            sound->clip = record->objectSound;
            sound->Play();
            sound->loop = true;
        }
        // The model shown before carries its category's tag; the copy just made may carry it too and
        // stays. Only a model placed where this panel places its models goes: other cards' content
        // carries the series tags too, and a tap here must not take it off its card.
        engine::SceneObject* stage = parentPrefab.get();
        for (engine::SceneObject* tagged : engine().FindObjectsWithTag(CategoryTag(record->objectCategory))) {
            // The copy's children are tested too, because the tag may sit on a part of the model
            // and not on its root.
            if (copy && (tagged == copy || tagged->IsChildOf(*copy))) continue;
            // Without a stage this test is skipped, and the first tagged object outside the copy
            // is the one removed.
            if (stage && tagged != stage && !tagged->IsChildOf(*stage)) continue;
            engine().Destroy(tagged);
            // One model is removed per call, and leaving here also avoids going on through the
            // list after a removal.
            break;
        }
        // The panel keeps its own list, because ChangeTextValue indexes into infoContent and not
        // into the record.
        infoContent = record->InfoObject;
        for (std::size_t k = 0; k < infoContent.size(); ++k) {
            SetText(textInfo, infoContent[k]);
            // A text of one space marks a tab with nothing to show, so its button is not switched
            // on. For the texts "A", " " and "C", buttons 0 and 2 are activated.
            if (infoContent[k] == " ") continue;
            // Texts and buttons are paired by index. An unset button inside the list is passed
            // over silently; only a text beyond the end of the list is logged.
            if (k < categoryButton.size() && categoryButton[k])
                categoryButton[k]->SetActive(true);
            else if (k >= categoryButton.size())
                engine::Log::Warningf(
                    "<color=yellow>ModelInfoManager: no tab button for text {} of {}</color>", k,
                    record->objectName);
        }
    }
}

void ModelInfoManager::ChangeTextValue(int infoNumber) {
    ShowEntry(textInfo, infoContent, infoNumber, "ModelInfoManager");
}

void ModelInfoManager::ResetText() {
    // This panel goes back to the blank text of its Awake, whereas the other two show kChooseATab.
    SetText(textInfo, "");
}

// ---- InfoSetup ---------------------------------------------------------------------------------------

void InfoSetup::Describe(engine::Schema<InfoSetup>& s) {
    s.field("test", &InfoSetup::test)
        .field("mainPrefab", &InfoSetup::mainPrefab)
        .field("previousParent", &InfoSetup::previousParent)
        .field("ias", &InfoSetup::ias);
    s.op("SetDataToModelInfoManager", &InfoSetup::SetDataToModelInfoManager)
        .op("SetDataToInfoManager", &InfoSetup::SetDataToInfoManager)
        .op("ReplaAudioSource", &InfoSetup::ReplaAudioSource);
}

void InfoSetup::Start() {
    ias.Reset(object().GetComponent<InterchangeAudioSource>());
    mainPrefab.Reset(&object());
    // Taken before SetDataToModelInfoManager can move the model, after which parent() would give
    // the panel's stage.
    previousParent.Reset(object().parent());
    // The card's placer sits two levels up: card → model holder → this model.
    engine::SceneObject* up = object().parent() ? object().parent()->parent() : nullptr;
    auto* placer = up ? up->GetComponent<InstantiateOnTracked>() : nullptr;
    // A placer's record replaces whatever test held before; without a placer, test keeps its value
    // and only a warning is logged.
    if (placer)
        test = placer->modelScriptableObject;
    else
        engine::Log::Warningf("<color=yellow>InfoSetup on {}: no card placer two levels up</color>",
                              object().name());
}

// Silences the model's own sound before a panel takes over; ReplaAudioSource starts it again. A
// model without an InterchangeAudioSource or a primary source is simply left alone.
void InfoSetup::StopNarration() {
    if (auto* swap = ias.get())
        if (auto* primary = swap->primaryAudioSource.get()) primary->Stop();
}

// Hands this model's record to the panel and then moves the model itself, not a copy, onto the
// panel's stage.
void InfoSetup::SetDataToModelInfoManager() {
    StopNarration();
    auto* manager = engine().FindObjectOfType<ModelInfoManager>();
    if (!manager || !test) {
        engine::Log::Warning("<color=yellow>InfoSetup: no information panel or no record to give it</color>");
        return;
    }
    manager->modelScriptableObject = test;
    SetText(manager->objectNameText, test->objectName);
    // Only the clip is set here; playing it is left to others.
    if (auto* sound = manager->modelSound.get()) sound->clip = test->objectSound;
    manager->infoContent = test->InfoObject;
    // The stage is the first child of the panel's first child, so the order of children in the
    // panel matters. If it is missing, name, sound and texts have already been handed over and
    // just the move is left out.
    engine::SceneObject* first = manager->object().GetChild(0);
    engine::SceneObject* stage = first ? first->GetChild(0) : nullptr;
    if (!stage) {
        engine::Log::Warning(
            "<color=yellow>InfoSetup: the information panel has no stage for the model</color>");
        return;
    }
    object().SetParent(stage);
    // Set after SetParent, because local values are relative to the parent: here they centre the
    // model on the stage, unrotated, at a tenth of the stage's scale.
    transform().localPosition = engine::kVecZero;
    transform().localRotation = engine::QuatIdentity();
    transform().localScale = engine::Vec3{0.1f, 0.1f, 0.1f};
}

// Unlike SetDataToModelInfoManager, this passes on only the data, and the model stays where it is.
// The text field is not touched, so the new texts appear once a tab is chosen.
void InfoSetup::SetDataToInfoManager() {
    StopNarration();
    auto* manager = engine().FindObjectOfType<InfoManager>();
    if (!manager || !test) {
        engine::Log::Warning("<color=yellow>InfoSetup: no information panel or no record to give it</color>");
        return;
    }
    manager->modelScriptableObject = test;
    SetText(manager->objectNameText, test->objectName);
    manager->infoContent = test->InfoObject;
}

void InfoSetup::ReplaAudioSource() {
    if (auto* swap = ias.get())
        if (auto* primary = swap->primaryAudioSource.get()) primary->Play();
}

// ---- GenerateObjectOnClick ---------------------------------------------------------------------------

void GenerateObjectOnClick::Describe(engine::Schema<GenerateObjectOnClick>& s) {
    s.field("prefabName", &GenerateObjectOnClick::prefabName)
        .field("modelInfoManager", &GenerateObjectOnClick::modelInfoManager)
        .field("infoButton", &GenerateObjectOnClick::infoButton);
}

void GenerateObjectOnClick::Start() {
    // Looked up once; if there is no such panel at this moment, later clicks do nothing.
    modelInfoManager.Reset(engine().FindObjectOfType<ModelInfoManager>());
    // A button set in advance wins over the one on this object.
    if (!infoButton) infoButton.Reset(object().GetComponent<engine::Button>());
    auto* button = infoButton.get();
    if (!button) {
        engine::Log::Warningf("<color=yellow>GenerateObjectOnClick on {}: no button</color>",
                              object().name());
        return;
    }
    // The listener captures a Ref and not the bare pointer, because the button can outlive this
    // component. A click after that finds the reference empty and returns.
    engine::Ref<GenerateObjectOnClick> self(this);
    button->onClick.AddListener([self] {
        if (!self) return;
        if (auto* manager = self->modelInfoManager.get())
            manager->OpenInfoAndIntantiatePrefab(self->prefabName);
    });
}
