/*
 * Builds the content address and the local content folder. ReadSettings runs during static
 * initialisation to fill in the store address; Awake reads it again, appends the version and
 * ensures the folder. A component that finds instance empty in Awake claims it and survives scene
 * loads, while one that finds another there is destroyed.
 */
#include "app/Defines.h"

#include "engine/config/Settings.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/storage/Paths.h"

namespace {

std::string JoinUrl(const std::string& base, const std::string& part) {
    // "base" and "base/" both join with "version2" as "base/version2"; an empty base gives just
    // "version2".
    if (base.empty()) return part;
    if (base.back() == '/') return base + part;
    return base + "/" + part;
}

// Before any instance has run, readers of contentURL see the plain store address.
const bool g_initialised = [] {
    Defines::ReadSettings();
    return true;
}();

}  // namespace

void Defines::ReadSettings() {
    defaultURL = engine::Settings::Instance().StoreUrl();
    globalURL = defaultURL;
    // A live instance puts the version on contentURL, so a later re-read must not reset it to the
    // plain address.
    if (!instance) contentURL = defaultURL;
}

Defines* Defines::GetInstance() {
    if (Defines* live = instance.get()) return live;
    engine::Engine* e = engine::Engine::Current();
    if (!e) {
        engine::Log::Error("Defines: there is no engine to make an instance in");
        return nullptr;
    }
    engine::SceneObject* holder = e->CreateObject("Defines");
    Defines* made = holder->AddComponent<Defines>();
    instance = made;
    holder->SetName("Defines");
    return made;
}

void Defines::Awake() {
    ReadSettings();
    if (!instance) {
        instance = this;
        engine().DontDestroyOnLoad(&object());
    } else if (instance.get() != this) {
        // Only the component goes: whatever else shares its object belongs to its own scene.
        engine().Destroy(this);
    }
    contentURL = JoinUrl(defaultURL, currentContentVersion);
    engine::Log::Info("Content URL" + contentURL);
    localPath = engine::Paths::PersistentDataPath() + "/content/";
    engine::Paths::EnsureFolder(localPath);
}

void Defines::OnDestroy() {
    // A duplicate being destroyed must not clear the reference to the surviving one.
    if (instance.get() == this) instance.Reset();
}

void Defines::Describe(engine::Schema<Defines>&) {}
