/*
 * Loads templates from the content packs asynchronously and instantiates them when they arrive.
 * Both components keep the operation's handle as a member and release it when the content is
 * replaced or the component is destroyed. The handle also serves as a token: a finished load
 * compares its own handle with the member and gives up if they differ. The card loader waits in a
 * routine, while the series loader gets a completion callback and then switches the camera on.
 */
#include "ar/LoadAddressablePrefabIT.h"

#include "ar/ArSupport.h"
#include "ar/ImageTargetLoader.h"
#include "ar/PersistentObjectManager.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"
#include "engine/scene/SceneFile.h"
#include "engine/storage/PrefStore.h"
#include "engine/ui/View.h"
#include "platform/tracking/TrackingCamera.h"

// ---- LoadAddressablePrefabIT ----

void LoadAddressablePrefabIT::Describe(engine::Schema<LoadAddressablePrefabIT>& s) {
    s.field("prefabReference", &LoadAddressablePrefabIT::prefabReference);
    s.field("child", &LoadAddressablePrefabIT::child);
    s.op("LoadPrefabAssets", &LoadAddressablePrefabIT::LoadPrefabAssets);
    s.op("UnLoadPrefabAssets", &LoadAddressablePrefabIT::UnLoadPrefabAssets);
}

void LoadAddressablePrefabIT::Start() {
    // An object without children keeps the child that was set on the component.
    if (auto* first = object().GetChild(0)) child = first;
}

void LoadAddressablePrefabIT::OnDestroy() {
    UnLoadPrefabAssets();
}

void LoadAddressablePrefabIT::LoadPrefabAssets() {
    // A load still under way is replaced, not doubled.
    if (loading_) StopRoutine(loading_);
    loading_ = StartRoutine(LoadContent());
}

engine::Routine LoadAddressablePrefabIT::LoadContent() {
    // The previous copy goes before the reference is checked, so a card whose prefabReference has
    // become empty also loses its old content.
    UnLoadPrefabAssets();
    if (prefabReference.empty()) {
        engine::Log::Warningf("{}: the card has no content to load", object().name());
        co_return;
    }
    auto handle = platform::ContentSystem::Of(engine()).LoadTemplate(prefabReference);
    // The handle is published before the wait, so UnLoadPrefabAssets can release the load while it
    // runs. The local copy keeps the operation alive for the checks after the wait.
    asyncOperationHandle = handle;
    if (!handle->isDone()) {
        if (auto* loader = ImageTargetLoader::instance.get()) loader->LoadingAssetIndicator();
        // Named: g++ 12 destroys a captured temporary awaitable twice.
        auto isLoaded = [handle] { return handle->isDone(); };
        engine::Until loaded{isLoaded};
        co_await loaded;
    }
    // Runs before the early exits below, so the indicator also goes away when the load failed or
    // was released meanwhile.
    if (auto* loader = ImageTargetLoader::instance.get()) loader->UnLoadingAssetIndicator();
    loading_ = 0;
    // Released (lost, reset) while it loaded: nothing to place.
    if (asyncOperationHandle != handle) co_return;
    if (handle->failed() || !handle->result()) {
        engine::Log::Errorf("{}: the content \"{}\" could not be loaded", object().name(), prefabReference);
        co_return;
    }
    auto* parent = child.get();
    if (!parent) co_return;
    loadedGameObject = engine::Instantiate(engine(), *handle->result(), parent);
    auto* manager = PersistentObjectManager::instance.get();
    // The manager sets the held layer on what hangs under an object when it takes it over. A copy
    // that arrives while something is being held comes too late for that and gets the layer here.
    if (loadedGameObject && manager && manager->persistentObject)
        artools::SetLayerRecursively(*loadedGameObject, artools::kHeldLayer);
}

void LoadAddressablePrefabIT::UnLoadPrefabAssets() {
    // Without a handle there is nothing placed or loaded, so repeated calls do no harm. The copy
    // is destroyed before the template it was made from is released.
    if (!asyncOperationHandle) return;
    if (auto* placed = loadedGameObject.get()) engine().Destroy(placed);
    loadedGameObject.Reset();
    if (auto* content = platform::ContentSystem::Current()) content->Release(*asyncOperationHandle);
    asyncOperationHandle.reset();
}

// ---- LoadAddressablePrefab ----

void LoadAddressablePrefab::Describe(engine::Schema<LoadAddressablePrefab>& s) {
    s.field("productName", &LoadAddressablePrefab::productName);
    s.field("vb", &LoadAddressablePrefab::vb);
    s.field("loadingAssetView", &LoadAddressablePrefab::loadingAssetView);
    s.field("isTesting", &LoadAddressablePrefab::isTesting);
    s.op("LoadObject", &LoadAddressablePrefab::LoadObject);
}

void LoadAddressablePrefab::Start() {
    // In testing mode the camera starts at once and nothing is loaded.
    if (isTesting) {
        if (auto* camera = vb.get()) camera->SetEnabled(true);
        return;
    }
    if (auto* view = loadingAssetView.get()) view->Show();
    // The stored choice replaces any productName set on the component.
    productName = engine().prefs().GetString(engine::PrefSpace::App, "CurrentProductName");
    Load();
}

// Reloads the current productName; the argument is ignored. The camera is off during the load, and
// Completed switches it on again if the load succeeds.
void LoadAddressablePrefab::LoadObject(std::string /*keyName*/) {
    if (auto* camera = vb.get()) camera->SetEnabled(false);
    Load();
}

void LoadAddressablePrefab::Load() {
    if (productName.empty()) {
        engine::Log::Error("LoadAddressablePrefab: no series is chosen (CurrentProductName is empty)");
        return;
    }
    if (handle_) platform::ContentSystem::Of(engine()).Release(*handle_);
    handle_ = platform::ContentSystem::Of(engine()).LoadTemplate(productName);
    engine::Ref<LoadAddressablePrefab> self(this);
    auto handle = handle_;
    // If Load runs twice before the first template arrives, handle_ already names the second
    // operation, so the first completion is dropped. The Ref covers the case that the component is
    // gone by then.
    handle_->OnCompleted([self, handle](platform::TemplateOperation& op) {
        if (auto* me = self.get(); me && me->handle_ == handle) me->Completed(op);
    });
}

void LoadAddressablePrefab::Completed(platform::TemplateOperation& op) {
    auto* view = loadingAssetView.get();
    if (op.failed() || !op.result()) {
        // The camera stays off and the loading screen stays up: there is nothing to look at.
        engine::Log::Errorf("LoadAddressablePrefab: the series content \"{}\" could not be loaded",
                            productName);
        return;
    }
    // The old instance is destroyed only once its replacement is ready, so a failed reload leaves
    // it in place.
    if (auto* old = intantiateInstance.get()) engine().Destroy(old);
    intantiateInstance = engine::Instantiate(engine(), *op.result(), nullptr);
    if (auto* camera = vb.get()) camera->SetEnabled(true);
    if (view) view->Hide();
}

void LoadAddressablePrefab::OnDestroy() {
    if (handle_)
        if (auto* content = platform::ContentSystem::Current()) content->Release(*handle_);
    handle_.reset();
}
