/*
 * Resolves an index to a template address, loads it and instantiates the result in the completion
 * callback, with the tracking component disabled in between.
 */
#include "content/AddresableReferenceLoader.h"

#include "content/AddressableSceneLoader.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/scene/SceneFile.h"

void AddresableReferenceLoader::Start() {
    if (!assetReferences.empty()) LoadReferenceByIndex(0);
}

void AddresableReferenceLoader::LoadReferenceByIndex(int index) {
    const std::string* address = AddressAt(assetReferences, index, "AddresableReferenceLoader");
    if (!address) return;
    if (engine::Component* tracking = vb.get()) tracking->SetEnabled(false);
    auto op = platform::ContentSystem::Of(engine()).LoadTemplate(*address);
    currentIntantiateObjectIndex = index;
    loads_.push_back(op);
    // The load can outlive this component, so the callback holds a Ref and gives up when it no
    // longer resolves. Tracking is switched on again after a failed load too.
    engine::Ref<AddresableReferenceLoader> self(this);
    op->OnCompleted([self](platform::TemplateOperation& done) {
        AddresableReferenceLoader* loader = self.get();
        if (!loader) return;
        if (!done.failed() && done.result()) engine::Instantiate(loader->engine(), *done.result());
        if (engine::Component* tracking = loader->vb.get()) tracking->SetEnabled(true);
    });
}
