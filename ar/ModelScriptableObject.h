#pragma once
// Object records of the models that cards show, kept as data assets in the built-in resources
// ("Scriptable Objects/Object Data/Space/Sun" names resources/.../Sun.json), and the few records that go
// with them. In scene files a record is named by its resource path or written inline.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ar/QuizItems.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/SceneObject.h"
#include "engine/reflect/Codec.h"
#include "engine/reflect/Schema.h"
#include "engine/scene/SceneFile.h"

enum class objectCategoryEnum { WILD_ANIMALS = 0, SPACE = 1, FOUR_SEASONS = 2, DINOSAURS = 3 };
enum class objectViewMode { TopDown = 0, Front = 1 };

struct ModelScriptableObject {
    std::vector<std::string> trackableName;
    std::string objectName;
    objectCategoryEnum objectCategory = objectCategoryEnum::WILD_ANIMALS;
    objectViewMode modelViewMode = objectViewMode::TopDown;
    bool isScaling = false, isRotating = false;
    // A template in the built-in resources ("Models/Sun" names resources/Models/Sun.template.json).
    std::string objectPrefab;
    std::shared_ptr<engine::AudioClip> objectSound;
    std::shared_ptr<engine::AudioClip> objectNameClip;
    std::vector<std::string> InfoObject;

    // The template of objectPrefab, read once; null (logged) when there is none or it is broken.
    std::shared_ptr<const engine::SceneDocument> LoadPrefab() const;

    static void Describe(engine::Schema<ModelScriptableObject>& s);
};

struct NarrationAudioScriptableObject {
    std::string objectNameTarget;
    std::vector<std::shared_ptr<engine::AudioClip>> narrationContents;

    static void Describe(engine::Schema<NarrationAudioScriptableObject>& s) {
        s.field("objectNameTarget", &NarrationAudioScriptableObject::objectNameTarget);
        s.field("narrationContents", &NarrationAudioScriptableObject::narrationContents);
    }
};

struct ModelObject {
    std::string modelName;
    engine::Ref<engine::SceneObject> viewableModel;
    std::vector<QuizItems> quizItems;  // the model's questions, in the order they unlock

    static void Describe(engine::Schema<ModelObject>& s) {
        s.field("modelName", &ModelObject::modelName)
            .field("viewableModel", &ModelObject::viewableModel)
            .field("quizItems", &ModelObject::quizItems);
    }
};

using ModelRecord = std::shared_ptr<const ModelScriptableObject>;

// A record by resource path, read once and shared; null (logged) when missing or malformed.
ModelRecord LoadModelRecord(std::string_view resourcePath);
// Every record in a resource folder, in file-name order; empty (logged) when the folder is missing.
std::vector<ModelRecord> LoadModelRecords(std::string_view resourceFolder);
// Forgets what was read (tests, and a changed assets folder).
void ClearModelRecordCache();
// A template in the built-in resources, read once and shared.
std::shared_ptr<const engine::SceneDocument> LoadTemplateResource(std::string_view resourcePath);

namespace engine {
template <>
struct Codec<ModelRecord> {
    static bool Read(const Json& j, ModelRecord& v, LoadContext& ctx);
    static Json Write(const ModelRecord& v);
};
}  // namespace engine
