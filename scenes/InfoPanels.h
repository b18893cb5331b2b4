#pragma once
// Tabbed information about a model, filled from its data record: one text per tab (InfoObject).
// InfoManager dresses its panel for the series (background and tab group chosen by the series key);
// ModelInformation shows one record's texts; ModelInfoManager creates a model by name from its records
// and shows its texts with one tab button per non-blank text; InfoSetup, on a model placed on a card,
// hands the model's record to those panels; GenerateObjectOnClick is a button that asks the
// ModelInfoManager for a model by name.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "ar/ModelScriptableObject.h"
#include "engine/core/Component.h"
#include "engine/reflect/Schema.h"

namespace engine {
class AudioSource;
class Button;
class Image;
class Text;
struct Sprite;
}  // namespace engine

class InterchangeAudioSource;

// The text a panel shows before a tab is chosen.
inline constexpr const char* kChooseATab = "Click on each tab to see the information.";

class InfoManager : public engine::Component {
  public:
    void ChangeTextValue(int infoNumber);
    void ResetText();

    void Awake() override;
    void Start() override;
    static void Describe(engine::Schema<InfoManager>& s);

    engine::Ref<engine::Image> backgroundImage;
    std::shared_ptr<engine::Sprite> spaceBackground, dinosaurBackground, fourSeasonsBackground,
        landAnimalsBackground;
    ModelRecord modelScriptableObject;
    // The tab groups of space, dinosaurs, four seasons and land animals, in that order.
    std::vector<engine::Ref<engine::SceneObject>> buttonHolder;
    engine::Ref<engine::Text> objectNameText, textInfo;
    std::vector<engine::Ref<engine::SceneObject>> categoryButton;
    std::vector<std::string> infoContent;
};

class ModelInformation : public engine::Component {
  public:
    void SetScriptableData(ModelRecord mso);
    void ChangeTextValue(int infoNumber);
    void ResetText();

    void Start() override { modelScriptableObject.reset(); }
    static void Describe(engine::Schema<ModelInformation>& s);

    ModelRecord modelScriptableObject;
    engine::Ref<engine::Text> objectNameText, textInfo;
};

class ModelInfoManager : public engine::Component {
  public:
    void OpenInfoAndIntantiatePrefab(std::string prefabName);
    void ChangeTextValue(int infoNumber);
    void ResetText();

    void Awake() override;
    void Start() override;
    static void Describe(engine::Schema<ModelInfoManager>& s);

    engine::Ref<engine::SceneObject> parentPrefab;
    ModelRecord modelScriptableObject;
    std::vector<ModelRecord> modelScriptableObjects;
    engine::Ref<engine::AudioSource> modelSound;
    engine::Ref<engine::SceneObject> tempObject;
    engine::Ref<engine::Text> objectNameText, textInfo;
    engine::Ref<engine::SceneObject> canvasInfo;
    std::vector<engine::Ref<engine::SceneObject>> categoryButton;
    std::vector<std::string> infoContent;
};

class InfoSetup : public engine::Component {
  public:
    void SetDataToModelInfoManager();
    void SetDataToInfoManager();
    void ReplaAudioSource();

    void Start() override;
    static void Describe(engine::Schema<InfoSetup>& s);

    ModelRecord test;
    engine::Ref<engine::SceneObject> mainPrefab, previousParent;
    engine::Ref<InterchangeAudioSource> ias;

  private:
    void StopNarration();
};

class GenerateObjectOnClick : public engine::Component {
  public:
    void Start() override;
    static void Describe(engine::Schema<GenerateObjectOnClick>& s);

    std::string prefabName;
    engine::Ref<ModelInfoManager> modelInfoManager;
    engine::Ref<engine::Button> infoButton;  // its own button when not set
};

// The name of a record's category as the scenes tag its models: "WILD_ANIMALS", "SPACE", ...
const char* CategoryTag(objectCategoryEnum category);
