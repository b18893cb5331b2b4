#pragma once
// Tapping the parts of a model. The first tap on a selectable part only arms the selection; from then on
// a tap on a part (tagged `selectableTag`) shows its name, plays its narration (its audio playlist) and,
// unless the information is kept hidden, shows the information view with the part's text; armed
// highlighting gives the part `highlightMaterial` after giving every renderer of `objectModel` its own
// material back. The ray leaves from the held-content camera while a card's content is held in front
// of it, else from the AR camera. An open/close animation plays on the model's animator.
//
// ReturnDefaultColor remembers one renderer's materials and gives them back; InfoRaycastSelector, on a
// selectable part, fills the information text from the model's data record.
#include <memory>
#include <string>
#include <vector>

#include "ar/ModelScriptableObject.h"
#include "engine/core/Component.h"
#include "engine/reflect/Schema.h"
#include "engine/render/Material.h"

namespace engine {
class Animator;
class Camera;
class MeshRenderer;
class Text;
}  // namespace engine

class ReturnDefaultColor : public engine::Component {
  public:
    void ResetToDefaultColorMaterial();
    // Takes the renderer's materials now, once; also done when it first becomes active.
    void Remember();

    void Start() override { Remember(); }
    static void Describe(engine::Schema<ReturnDefaultColor>& s);

    std::shared_ptr<engine::Material> defaultColorMaterial;

  private:
    // Every material of the renderer: a model's renderer may draw several primitives.
    std::vector<std::shared_ptr<engine::Material>> defaults_;
    bool remembered_ = false;
};

class InfoRaycastSelector : public engine::Component {
  public:
    void SetInfoContent();
    static void Describe(engine::Schema<InfoRaycastSelector>& s);

    ModelRecord modelScriptableObject;
    int infoNumber = 0;
    engine::Ref<engine::Text> infoContent;
};

class SelectionManager : public engine::Component {
  public:
    void SetHideInfo();
    void HideInfo();
    void OpenAnimation();
    void CloseAnimation();

    void Start() override;
    void Update() override;
    static void Describe(engine::Schema<SelectionManager>& s);

    // What a tap at a screen point does (Update calls it when the pointer goes down).
    void Select(engine::Vec2 screenPoint);
    // The name of the part selected last; empty before the first selection and after an animation.
    const std::string& selectedName() const { return selected_; }
    // The information the view shows about it, or empty while the view is hidden.
    std::string PanelText() const;

    bool _isHideInfo = false;
    bool _isFirstSelected = false;
    engine::Ref<engine::Camera> _ARCamera, _PersistentCamera;
    std::string selectableTag = "selectable";
    bool enableHighlight = false;
    bool _isHighlighted = false;
    std::shared_ptr<engine::Material> highlightMaterial;
    engine::Ref<engine::SceneObject> objectModel;
    std::vector<engine::Ref<ReturnDefaultColor>> returnDefaultColors;
    bool isAnimated = false;
    bool _isAnimationOpen = false;
    engine::Ref<engine::Animator> animate;
    std::string animationName;
    engine::Ref<engine::Text> objectRaycastName;
    std::string uiviewCategory, uiviewName;

  private:
    engine::Camera* ChooseCamera();
    void PlayNarration(engine::SceneObject& part);
    void RestoreDefaults();
    void ClearAfterAnimation();

    std::string selected_;
    engine::Ref<engine::SceneObject> selectedPart_;
};
