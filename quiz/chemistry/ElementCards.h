#pragma once
// The element cards of the periodic table's AR quizzes, made from a built-in dataset.
//
// Each printed card is a target of the dataset; its object takes the name of the element it stands for,
// so two printed Hydrogen cards ("Hydrogen" and "Hydrogen2") are two objects named "Hydrogen", which is
// how the quizzes match cards to a compound. The loader dresses every card for the quiz of its scene:
//   version 1 (the confirm quiz): an InteractiveAR_ImageOnTrack, with its own copy of the quantity panel
//     (whose button bindings on InteractiveAR_ImageOnTrack are pointed at that card);
//   version 2 (the answer-zone quiz): an InteractiveAR_ImageOnTrack2, an InteractiveAR_TriggerDetect
//     and a trigger box the size of the card (the handler shows the atom while the card is in view);
//   version 0 (normal mode): a NormalMode_ImageTrack, which ignores tracking.
// Every card carries a copy of the atom template on layer "Atomic". The dataset is loaded when the
// scene's AR camera starts the tracker and leaves the tracker with the scene.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/reflect/Schema.h"

namespace platform {
class DataSet;
class ImageTarget;
}  // namespace platform

namespace ChemistryQuorrel {

struct ElementCard {
    std::string target;   // the target's name in the dataset
    std::string element;  // the element it stands for, the card object's name
    static void Describe(engine::Schema<ElementCard>& s);
};

class ElementCardLoader : public engine::Component {
  public:
    static void Describe(engine::Schema<ElementCardLoader>& s);
    void Start() override;
    void OnDestroy() override;
    void LoadCards();

    std::string dataSetName = "ElementCards";
    std::vector<ElementCard> cards;
    int version = 2;
    engine::Ref<engine::SceneObject> atomTemplate;
    engine::Ref<engine::SceneObject> quantityTemplate, quantityParent;  // version 1
    // The printed card's width, height and thickness. A target's own axes put its width along x, its
    // height along z (towards its top edge) and its face's normal along y.
    engine::Vec3 cardSize{0.1f, 0.14f, 0.01f};

  private:
    void Dress(platform::ImageTarget& target, const ElementCard& card);
    int startedId_ = 0;
    platform::DataSet* dataSet_ = nullptr;
};

void RegisterElementCardComponents();

}  // namespace ChemistryQuorrel
