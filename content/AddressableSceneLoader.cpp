/*
 * Turns a button's index into a scene address, starts the load and lets a Follow routine poll the
 * operation once a frame until it is done.
 */
#include "content/AddressableSceneLoader.h"

#include "content/NumberFormat.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"

const std::string* AddressAt(const std::vector<std::string>& list, int index, const char* who) {
    // With three addresses, 0 to 2 are valid; -1 and 3 are logged and give nullptr.
    if (index < 0 || index >= int(list.size())) {
        engine::Log::Errorf("{}: there is no address number {} (the list has {})", who, index, list.size());
        return nullptr;
    }
    // This points into the caller's list, so it is valid only until that list changes.
    return &list[std::size_t(index)];
}

void AddressableSceneLoader::LoadSceneAddressable(int numScene) {
    const std::string* address = AddressAt(assetReferenceScene, numScene, "AddressableSceneLoader");
    if (!address) return;
    StartRoutine(Follow(platform::ContentSystem::Of(engine()).LoadScene(*address)));
}

engine::Routine AddressableSceneLoader::Follow(std::shared_ptr<platform::SceneOperation> op) {
    while (!op->isDone()) {
        co_await engine::NextFrame{};
        engine::Log::Info("Loading:" + content::FormatGeneral(op->percentComplete() * 100.0f));
    }
}

void AddressableSceneLoaderLoad::LoadSceneAddressable(int numScene) {
    const std::string* address = AddressAt(assetReferenceScene, numScene, "AddressableSceneLoaderLoad");
    if (!address) return;
    StartRoutine(Follow(platform::ContentSystem::Of(engine()).LoadScene(*address)));
}

engine::Routine AddressableSceneLoaderLoad::Follow(std::shared_ptr<platform::SceneOperation> op) {
    while (!op->isDone()) {
        // Checked on each pass, so a view hidden during the load is shown again. A load that is
        // already done on entry never shows it.
        if (engine::View* v = loadingView.get(); v && !v->isVisible()) v->Show();
        co_await engine::NextFrame{};
        if (engine::Slider* bar = loadingProgress.get()) bar->SetValue(op->percentComplete() * 100.0f);
    }
}
