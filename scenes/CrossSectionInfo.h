#pragma once
// The cross-section viewer of a solid: horizontal, vertical and diagonal cuts, each a list of sections
// with their model, animation, narration, name and description in a panel that slides up and down.
// A narration that is already sounding is never cut off or doubled.
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/PlayableDirector.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/reflect/Schema.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"

namespace engine {
class AudioSource;
class Button;
class Text;
}  // namespace engine

struct CutInfo {
    std::string shapeName;
    engine::Ref<engine::SceneObject> shape;
    std::shared_ptr<engine::AudioClip> narrationClip;
    std::string description;
    std::string animationName;
    static void Describe(engine::Schema<CutInfo>& s);
};

class CrossSectionInfo : public engine::Component {
  public:
    // The panel's two resting heights: its RectTransform's anchored vertical position, in canvas units.
    static constexpr float kPanelUp = 50, kPanelDown = -215;

    void Init();
    void SetShape();
    void PlayNarration();
    void ShowHorizontalCut();
    void ShowVerticalCut();
    void ShowDiagonalCut();
    void InfoNext();
    void InfoBack();
    void OpenPanel();
    void ClosePanel();
    void ResetShape();

    void Awake() override;
    void Start() override { Init(); }
    void Update() override;
    static void Describe(engine::Schema<CrossSectionInfo>& s);

    engine::Ref<engine::SceneObject> defaultShape;
    engine::Ref<engine::Button> horizontalButton, verticalButton, diagonalButton;
    engine::Ref<engine::Button> previousDescButton, nextDescButton, narrationButton;
    engine::Ref<engine::Button> openPanelButton, closePanelButton;
    engine::Ref<engine::SceneObject> descriptionPanel;
    engine::Ref<engine::Text> crossSectionName, crossSectionDescription;
    std::vector<CutInfo> horizontalCutInfoList, verticalCutInfoList, diagonalCutInfoList;
    std::vector<CutInfo> currentCutInfoList;
    engine::Ref<engine::SceneObject> currentShape;
    int currentIndex = 0;
    engine::Ref<engine::AudioSource> audioSource;

  private:
    void ShowCut(const std::vector<CutInfo>& list);
    void SlidePanel(float to);
    const CutInfo* Current() const;
};

struct CrossectionItems {
    std::string objectName;
    engine::Ref<engine::SceneObject> objectGameObject;
    static void Describe(engine::Schema<CrossectionItems>& s);
};

// Several solids on one card, one shown at a time with its name.
class CrossectionObjectSelector : public engine::Component {
  public:
    void ResetIndex();
    void Next();
    void Previous();
    void OnEnable() override { ResetIndex(); }
    static void Describe(engine::Schema<CrossectionObjectSelector>& s);

    engine::Ref<engine::Text> objectNameText;
    engine::Ref<engine::Button> previousButton, nextButton;
    std::vector<CrossectionItems> crossectionItems;
    int currentIndex = 0;

  private:
    void ShowCurrent();
};

// A solid shown in its orthographic projection or in its six views; the button offers the other one.
class OrthographicInfo : public engine::Component {
  public:
    void OpenCloseOrthoSixView();
    void ResetShape();
    void Start() override;
    static void Describe(engine::Schema<OrthographicInfo>& s);

    engine::Ref<engine::Image> orthoButtonImg;
    std::shared_ptr<engine::Sprite> orthoSprite, sixViewSprite;
    engine::Ref<engine::Button> orthographicButton;
    engine::Ref<engine::Text> buttonText;
    engine::Ref<engine::PlayableDirector> playableDirector;
    bool isOrtho = true;
    engine::Ref<engine::SceneObject> orthographicObject, sixViewObject;
};
