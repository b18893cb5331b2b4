#pragma once
// Plain components bound to card events in the scenes: the card's button and recording views, the
// first child shown or hidden, and the hint overlay shown while no series content is in view.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/reflect/Schema.h"
#include "engine/ui/View.h"

class DisplayViewOnTracked : public engine::Component {
  public:
    void ShowView();
    void HideView();
    void ShowRereView();
    void HideRereView();

    void Update() override;
    static void Describe(engine::Schema<DisplayViewOnTracked>& s);

    engine::Ref<engine::View> reareView;
    engine::Ref<engine::View> buttonsView;
    bool isReareOpen = false;
};

class SetActiveGameObjectOnTrack : public engine::Component {
  public:
    void SetHideGameObject(engine::SceneObject* obj);
    void SetSHowGameObject(engine::SceneObject* obj);
    // From a scene binding: the object by path from a root of the loaded scenes.
    void SetHideGameObject(std::string path);
    void SetSHowGameObject(std::string path);
    static void Describe(engine::Schema<SetActiveGameObjectOnTrack>& s);
};

class OntrackedOverlay : public engine::Component {
  public:
    void Update() override;
    static void Describe(engine::Schema<OntrackedOverlay>& s);
    // An active object carries one of the series content tags.
    static bool ContentInView(const engine::Engine& engine);

    engine::Ref<engine::View> overlayGraphics;
};
