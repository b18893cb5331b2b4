/*
 * Waits for the tracker to start, then loads one dataset and turns its targets into quiz cards.
 * LoadCards runs from the onStarted callback that Start adds; it activates the dataset while the
 * tracker is stopped and passes each target with a matching entry to Dress, which adds the atom
 * and the components for the chosen version. dataSet_ holds the loaded dataset and doubles as the
 * sign that the work is done. OnDestroy takes the callback off and gives the dataset back.
 */
#include "quiz/chemistry/ElementCards.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/log/Log.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/Registry.h"
#include "engine/scene/SceneFile.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "platform/tracking/DataSet.h"
#include "platform/tracking/ImageTarget.h"
#include "platform/tracking/Tracking.h"
#include "platform/tracking/TrackingCamera.h"
#include "platform/tracking/TrackingController.h"
#include "quiz/chemistry/CardQuiz.h"

namespace ChemistryQuorrel {

using engine::Log;
using engine::SceneObject;

void ElementCard::Describe(engine::Schema<ElementCard>& s) {
    s.field("target", &ElementCard::target).field("element", &ElementCard::element);
}

void ElementCardLoader::Describe(engine::Schema<ElementCardLoader>& s) {
    using T = ElementCardLoader;
    s.field("dataSetName", &T::dataSetName)
        .field("cards", &T::cards)
        .field("version", &T::version)
        .field("atomTemplate", &T::atomTemplate)
        .field("quantityTemplate", &T::quantityTemplate)
        .field("quantityParent", &T::quantityParent)
        .field("cardSize", &T::cardSize);
}

void ElementCardLoader::Start() {
    auto& ar = platform::TrackingController::Of(engine());
    startedId_ = ar.onStarted.Add([this] { LoadCards(); }, *this);
}

void ElementCardLoader::OnDestroy() {
    auto* ar = platform::TrackingController::Find(engine());
    if (!ar) return;
    ar->onStarted.Remove(startedId_);
    auto& tracker = ar->imageTracker();
    const auto held = tracker.GetDataSets();
    // The pointer is looked up among the tracker's datasets before use, because one that the
    // tracker has already dropped must not be destroyed again.
    if (dataSet_ && std::find(held.begin(), held.end(), dataSet_) != held.end())
        tracker.DestroyDataSet(dataSet_, false);
    dataSet_ = nullptr;
}

void ElementCardLoader::LoadCards() {
    if (dataSet_) return;  // a camera started again: the cards are there
    auto& tracker = platform::TrackingController::Of(engine()).imageTracker();
    platform::DataSet* dataSet = tracker.CreateDataSet();
    if (!dataSet->Load(dataSetName, platform::StorageType::BuiltIn)) {
        Log::Errorf("The element cards '{}' could not be loaded", dataSetName);
        tracker.DestroyDataSet(dataSet, false);
        return;
    }
    // Set only after a good load, so a failed one is tried again at the next start. It is set
    // before activation, so OnDestroy also gives back a dataset that loaded but would not
    // activate.
    dataSet_ = dataSet;
    tracker.Stop();
    if (!tracker.ActivateDataSet(dataSet))
        Log::Errorf("The element cards '{}' could not be activated", dataSetName);
    // Started again even after a failed activation, so that failure alone does not leave the
    // tracker stopped.
    if (!tracker.Start()) Log::Error("The image tracker did not start");
    for (platform::ImageTarget* target : dataSet->targets()) {
        // The first entry with exactly this target name wins.
        auto it = std::find_if(cards.begin(), cards.end(),
                               [&](const ElementCard& c) { return c.target == target->targetName(); });
        if (it == cards.end()) {
            Log::Warningf("The card '{}' stands for no element", target->targetName());
            continue;
        }
        Dress(*target, *it);
    }
}

void ElementCardLoader::Dress(platform::ImageTarget& target, const ElementCard& element) {
    SceneObject& card = target.object();
    card.SetName(element.element);
    card.AddComponent<platform::TargetPreviewHider>();
    // Stays null without a template or when cloning gives nothing, so the code below must allow
    // for a card with no atom.
    SceneObject* atom = nullptr;
    if (atomTemplate) {
        atom = engine::CloneObject(*atomTemplate, &card);
        if (atom) {
            atom->SetName("Atom");
            atom->SetLayer(engine::LayerMask::NameToLayer("Atomic"));
            atom->transform().localPosition = {0, 0, 0};
            atom->SetActive(false);  // shown while the card is in view
            if (auto* label = atom->GetComponentInChildren<engine::Text>(true))
                label->SetText(element.element);
        }
    }
    switch (version) {
        case 0:
            card.AddComponent<NormalMode_ImageTrack>();
            // This mode does not wait for the card to be seen, so the atom hidden above is shown
            // at once.
            if (atom) atom->SetActive(true);
            break;
        case 1: {
            auto* handler = card.AddComponent<InteractiveAR_ImageOnTrack>();
            handler->Atomic.Reset(atom);
            SceneObject* point = engine().CreateObject("QuantityPoint", &card);
            // With the default height of 0.14 the point sits at z = -0.07.
            point->transform().localPosition = {0, 0, -cardSize.y / 2};  // the card's lower edge
            handler->AdjustQuantityPosition.Reset(point);
            if (quantityTemplate && quantityParent) {
                // The panel hangs under the shared parent, not under the card, so it is tied to
                // its card only through the bindings below and the handler.
                SceneObject* panel = engine::CloneObject(*quantityTemplate, quantityParent.get());
                if (panel) {
                    panel->SetName(element.element + " quantity");
                    panel->SetActive(false);
                    // Only bindings to the named component are moved to this card; others in the
                    // copied panel keep the target they had.
                    for (auto* button : panel->GetComponentsInChildren<engine::Button>(true))
                        for (auto& binding : button->onClick.bindings)
                            if (binding.component == "InteractiveAR_ImageOnTrack")
                                binding.target.Reset(&card);
                    handler->AdjustQuantity.Reset(panel);
                    if (SceneObject* name = panel->Find("Element"))
                        if (auto* label = name->GetComponent<engine::Text>()) label->SetText(element.element);
                    if (SceneObject* count = panel->Find("Count"))
                        handler->showQuantity.Reset(count->GetComponent<engine::Text>());
                }
            }
            break;
        }
        // Any version other than 0 and 1 lands here, not just 2.
        default: {
            card.AddComponent<InteractiveAR_ImageOnTrack2>();
            card.AddComponent<InteractiveAR_TriggerDetect>();
            auto* box = card.AddComponent<engine::BoxCollider>();
            box->isTrigger = true;
            // The default card of 0.1 by 0.14 by 0.01 gives a box of 0.1, 0.01, 0.14.
            box->size = {cardSize.x, cardSize.z, cardSize.y};  // the card lies in its x-z plane
            break;
        }
    }
}

void RegisterElementCardComponents() {
    platform::RegisterTrackingComponents();  // the quiz scenes' AR camera and cards
    engine::Registry::Instance().Add<ElementCardLoader>("ElementCardLoader");
}

}  // namespace ChemistryQuorrel
