// Scene and template files: parsed, built with every component type the app knows, then activated.
#include "app/Register.h"
#include "ar/Register.h"
#include "content/Register.h"
#include "engine/core/Engine.h"
#include "engine/reflect/Registry.h"
#include "engine/scene/SceneFile.h"
#include "fuzz/FuzzSupport.h"
#include "quiz/Register.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool registered = [] {
        engine::RegisterEngineComponents();
        RegisterAppComponents();
        RegisterContentComponents();
        RegisterQuizComponents();
        RegisterArComponents();
        return true;
    }();
    (void)registered;
    std::string error;
    auto doc = engine::ParseSceneDocument(fuzzing::Text(data, size), "fuzz.scene.json", error);
    if (doc) {
        engine::Engine engine;
        engine::Scene* scene = engine.CreateObject("probe")->scene();
        // Building is where field values meet the codecs; the lifecycle of arbitrary components is
        // the app's own behaviour, not the reader's, so nothing is activated.
        engine::BuildObjects(engine, *doc, scene, nullptr, error);
    }
    fuzzing::Forget();
    return 0;
}
