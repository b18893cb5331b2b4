#pragma once
// The addressable-content system: content packs published by a content host as zip bundles listed in
// the host's catalog (Catalog.h), fetched on demand into the local content cache and loaded by address.
//
//   auto& content = platform::ContentSystem::Of(engine);
//   auto size = content.GetDownloadSize("qw_dinosaurs");          // bytes not yet cached
//   auto dl   = content.DownloadDependencies("qw_dinosaurs");     // progress, then cached and verified
//   auto t    = content.LoadTemplate("qw_dinosaurs/Trex");        // reference-counted
//   ... engine::Instantiate(engine, *t->result());  content.Release(*t);
//
// One system per engine, made on first use and torn down with the engine. The host is the
// contentPacks.url setting as it is when the system is made (SetHost changes it); its catalog is read
// from host + "catalog.json" before the first operation runs, and a copy is kept so that what is cached
// still loads offline.
//
// Downloads stream to engine::DownloadTempFolder(), are checked against the catalog's size and SHA-256
// as the bytes arrive (WebRequest::ExpectContent), and only then renamed into the cache (persistent data
// folder + "/PackCache"): a bundle that fails its checksum is a failed download and is never cached. Loading
// an asset whose bundle is missing fetches the bundle first. Loads are reference-counted per address: each
// successful load handle holds one reference until it is released; the asset is dropped when the last one
// goes.
//
// Every operation ends on a later frame (ContentOperation.h); failures are logged once with the key and
// reported through status() and error(). Main thread only.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/content/Catalog.h"
#include "platform/content/ContentAssets.h"
#include "platform/content/ContentOperation.h"

namespace engine {
class AudioClip;
class Engine;
class WebRequest;
struct SceneDocument;
struct ModelData;
}  // namespace engine

namespace platform {

class ZipBundle;

using SizeOperation = Operation<std::int64_t>;
using DownloadOperation = Operation<bool>;  // result: true once everything is cached
using TemplateOperation = Operation<std::shared_ptr<const engine::SceneDocument>>;
using AudioClipOperation = Operation<std::shared_ptr<engine::AudioClip>>;
using TextureOperation = Operation<std::shared_ptr<Texture>>;
using VideoClipOperation = Operation<std::shared_ptr<VideoClip>>;
using ModelOperation = Operation<std::shared_ptr<const engine::ModelData>>;
using SceneOperation = Operation<std::string>;  // result: the name the scene was loaded as

// Lets Model components name models by address (engine::SetModelAddressLoader): each Model holds one
// reference to its address while it lives. Called once at start-up.
void RegisterContentModels();

class ContentSystem {
  public:
    // The system of `engine`, made on first use; it lives until the engine is destroyed.
    static ContentSystem& Of(engine::Engine& engine);
    // The system of engine::Engine::Current(); null when there is no engine.
    static ContentSystem* Current();
    // The system of `engine` if it has one; never makes one (for releases while an engine shuts down).
    static ContentSystem* Existing(engine::Engine& engine);

    // Another host (tests, settings loaded late): the catalog is read again before the next operation.
    void SetHost(std::string hostUrl);
    const std::string& host() const { return host_; }
    // The catalog once it is read (null before, or when it could not be read).
    const Catalog* catalog() const { return catalog_ ? &*catalog_ : nullptr; }

    // Bytes of the key's bundles (a label or an address; dependencies included) not in the local cache.
    std::shared_ptr<SizeOperation> GetDownloadSize(const std::string& key);
    // Fetches every missing bundle of the key, verifies and caches it. Fails when any bundle fails; the
    // bundles that did arrive stay cached. A key with nothing missing succeeds on the next frame.
    std::shared_ptr<DownloadOperation> DownloadDependencies(const std::string& key);
    // Removes the key's bundles from the local cache; false (logged) when the key is unknown or a file
    // could not be removed. Assets already loaded stay loaded.
    bool ClearDependencyCache(const std::string& key);

    // The packs on the device, for screens that list and delete them; both work without the host, on the
    // kept copy of its catalog. A label's own bundles are those holding its assets (not its dependencies).
    // True when one of the label's own bundles is in the local cache.
    bool HasCachedPack(const std::string& label);
    // Removes the label's bundles from the local cache, except those another label with cached bundles
    // also needs; the number of files removed (0 when none was there or the label is unknown).
    int RemoveCachedPack(const std::string& label);

    std::shared_ptr<TemplateOperation> LoadTemplate(const std::string& address);
    std::shared_ptr<AudioClipOperation> LoadAudioClip(const std::string& address);
    std::shared_ptr<TextureOperation> LoadTexture(const std::string& address);
    std::shared_ptr<VideoClipOperation> LoadVideoClip(const std::string& address);
    // A glTF model (.glb, or .gltf with its files beside it in the same bundle).
    std::shared_ptr<ModelOperation> LoadModel(const std::string& address);
    // Loads the scene in single mode (replacing the loaded scenes) and activates it once loaded. The
    // scene is offered to the engine's scene manager under its catalog name; percentComplete follows the
    // scene load. Priority has no meaning here: one load runs at a time. A scene holds no reference; once
    // offered it also loads by its name through the scene manager.
    std::shared_ptr<SceneOperation> LoadScene(const std::string& address);

    // Drops the reference a load handle holds (once; a failed or unfinished load holds none until it
    // succeeds, and releasing it before then keeps it from taking one).
    void Release(ContentOperation& handle);
    // Drops the most recent unreleased reference to the address; false when it holds none.
    bool Release(const std::string& address);
    // The address holds a loaded asset (at least one reference).
    bool IsLoaded(const std::string& address) const;
    int ReferenceCount(const std::string& address) const;

    // The local content cache, for tests and tools.
    static std::filesystem::path CacheFolder();  // persistent data folder + "/PackCache"
    // Where a catalog bundle is kept once cached (whether or not it is there now).
    std::filesystem::path CachedBundlePath(const CatalogBundle& bundle) const;
    bool IsBundleCached(const CatalogBundle& bundle) const;

    ~ContentSystem();
    ContentSystem(const ContentSystem&) = delete;
    ContentSystem& operator=(const ContentSystem&) = delete;

  private:
    struct Pending;
    struct BundleFetch;
    struct LoadedAsset;
    explicit ContentSystem(engine::Engine& engine);

    void Tick();
    void EnsureCatalog();
    void CatalogArrived(engine::WebRequest& request);
    bool UseCatalogText(const std::string& text, const std::string& source, std::string& error);
    bool UseCatalogCopy();
    std::filesystem::path CatalogCopyPath() const;
    // Writes the kept copy: the host's catalog as last read, except that a bundle whose newer version is
    // not cached yet, while the version the kept copy listed is, stays listed (with its assets) as it
    // was, so that what is on the device still loads offline. Rewritten whenever a bundle is stored.
    void KeepCatalogCopy();
    // The catalog, else the kept copy read into `scratch` (which leaves the host's catalog to be read).
    const Catalog* CatalogOrCopy(std::optional<Catalog>& scratch) const;
    // Runs `step` once the catalog is there (now, when it is); fails the operation when it cannot be read.
    void WhenCatalogReady(const std::shared_ptr<Pending>& pending, std::function<void()> step);
    // Marks the operation for completion at the next tick (never inside the call that started it).
    void Finish(const std::shared_ptr<Pending>& pending, std::string error);

    // Downloads: one fetch per bundle however many operations want it, a few at a time.
    void FetchBundles(const std::shared_ptr<Pending>& pending, std::vector<const CatalogBundle*> bundles,
                      std::function<void(const std::string& error)> done);
    void StartFetches();
    void FetchArrived(const std::shared_ptr<BundleFetch>& fetch, engine::WebRequest& request);
    bool StoreBundle(const CatalogBundle& bundle, const std::filesystem::path& temp, std::string& error);
    void CompleteFetch(const std::shared_ptr<BundleFetch>& fetch, std::string error);
    std::int64_t BytesReceived(const Pending& pending) const;
    void KeepMissing(std::vector<const CatalogBundle*>& bundles) const;  // drops the cached ones

    // Loads.
    template <typename T>
    std::shared_ptr<Operation<T>> StartLoad(const std::string& address, AssetKind kind);
    template <typename T>
    void CompleteLoad(const std::shared_ptr<Pending>& pending, const CatalogAsset& asset);
    std::shared_ptr<void> ReadAsset(const CatalogAsset& asset, std::string& error);
    void StartSceneLoad(const std::shared_ptr<Pending>& pending, const CatalogAsset& asset);
    ZipBundle* OpenBundle(const CatalogBundle& bundle, std::string& error);
    std::optional<std::vector<std::byte>> ReadFromBundle(const CatalogBundle& bundle,
                                                         const std::string& entry, std::string& error);
    void DropDamagedBundle(const CatalogBundle& bundle, std::string& error);
    void Unload(const std::string& address);

    engine::Engine& engine_;
    std::string host_;
    std::optional<Catalog> catalog_;
    std::string hostCatalogText_;           // the catalog as the host last served it in this run ("" offline)
    bool keptCopyHasOlderBundles_ = false;  // the kept copy still lists bundles the host has replaced
    std::shared_ptr<engine::WebRequest> catalogRequest_;
    std::vector<std::pair<std::shared_ptr<Pending>, std::function<void()>>> waitingForCatalog_;
    std::vector<std::shared_ptr<Pending>> running_;  // progress refreshed each frame
    std::vector<std::pair<std::shared_ptr<Pending>, std::string>> finishing_;  // done at the next tick
    std::map<std::string, std::shared_ptr<BundleFetch>> fetches_;              // by bundle name
    std::vector<std::shared_ptr<BundleFetch>> fetchQueue_;
    int activeFetches_ = 0;
    std::unordered_map<std::string, std::unique_ptr<LoadedAsset>> loaded_;  // by address
    std::map<std::string, std::unique_ptr<ZipBundle>> openBundles_;         // by cached file
    std::map<std::string, std::string> scenes_;  // scene name → JSON text offered to the scene manager
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace platform
