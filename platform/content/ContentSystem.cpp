/*
 * Downloads the bundles of a host's catalog into a disk cache and loads assets from them, behind
 * operations that end in a later step. A request waits for the catalog, fetches the bundles that
 * are missing, reads its asset and calls Finish, which merely queues the end; Tick then marks the
 * operation done and runs its callbacks. Requests for the same version of a bundle share one
 * download, and loads of one address share one object, counted by its references. The engine has
 * to run Tick every frame, or operations do not end.
 */
#include "platform/content/ContentSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <nlohmann/json.hpp>
#include <system_error>
#include <type_traits>

#include "engine/audio/AudioClip.h"
#include "engine/config/Settings.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/net/DownloadCache.h"
#include "engine/net/Net.h"
#include "engine/net/WebRequest.h"
#include "engine/render/GltfLoader.h"
#include "engine/render/ModelLibrary.h"
#include "engine/scene/JsonTree.h"
#include "engine/scene/SceneFile.h"
#include "engine/storage/Files.h"
#include "engine/storage/Paths.h"
#include "engine/ui/Sprite.h"
#include "platform/content/ZipBundle.h"

namespace platform {
namespace fs = std::filesystem;
namespace {

// Enough to keep a loopback or LAN link busy without opening a connection per bundle of a large pack.
constexpr int kMaxFetches = 4;
constexpr const char* kCatalogName = "catalog.json";

// Keyed by engine, so that each engine has its own system. The pointers own nothing: the phase
// hook made in Of does, and the destructor takes the entry out.
std::map<engine::Engine*, ContentSystem*>& Systems() {
    static std::map<engine::Engine*, ContentSystem*> systems;
    return systems;
}

// Lets the rest of the code join a path by plain appending, and makes a host given with or without
// the final slash compare equal. An empty url stays empty.
std::string WithSlash(std::string url) {
    if (!url.empty() && url.back() != '/') url += '/';
    return url;
}

// Accepts lower case only, which is how Catalog::Parse stores checksums and so how cache files are
// named.
bool IsHex64(std::string_view text) {
    return text.size() == 64 && std::all_of(text.begin(), text.end(), [](unsigned char c) {
               return std::isdigit(c) || (c >= 'a' && c <= 'f');
           });
}

fs::path BundlesFolder() {
    return ContentSystem::CacheFolder() / "bundles";
}

// Named by the start of the checksum, so a new version of a bundle gets a new folder and does not
// pick up clips extracted from the old one.
fs::path MediaFolder(const CatalogBundle& bundle) {
    return ContentSystem::CacheFolder() / "media" / bundle.sha256.substr(0, 16);
}

// Older copies of a bundle ("<name>.<other sha>.zip") go once a newer one is stored.
void RemoveOtherVersions(const CatalogBundle& bundle, const fs::path& keep) {
    std::string prefix = bundle.name + ".";
    std::error_code ec;
    for (fs::directory_iterator it(BundlesFolder(), ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        // An empty `keep` equals no file, which is how ClearDependencyCache has every stored
        // version removed.
        if (it->path() == keep || !name.starts_with(prefix) || !name.ends_with(".zip")) continue;
        // What is left between the prefix and ".zip" (4 characters) must be a bare checksum.
        // Bundle names may contain dots: for bundle "a", the file of bundle "a.b" starts with "a."
        // too, but its middle part begins with "b." and so the file stays.
        std::string_view middle(name.data() + prefix.size(), name.size() - prefix.size() - 4);
        if (!IsHex64(middle)) continue;
        std::error_code removeError;
        fs::remove(it->path(), removeError);
    }
}

// Without a scene name in the catalog, the last part of the address serves: "scenes/intro" loads
// as "intro".
std::string SceneNameOf(const CatalogAsset& asset) {
    if (!asset.scene.empty()) return asset.scene;
    auto slash = asset.address.find_last_of('/');
    return slash == std::string::npos ? asset.address : asset.address.substr(slash + 1);
}

// Gives CompleteLoad the type to cast a stored void pointer back to, const included. A new kind of
// loadable object needs its entry here. std::string, the result of scene loads, has none, because
// scenes do not go through CompleteLoad.
template <typename T>
struct AssetType;
template <>
struct AssetType<std::shared_ptr<const engine::SceneDocument>> {
    using Pointee = const engine::SceneDocument;
};
template <>
struct AssetType<std::shared_ptr<engine::AudioClip>> {
    using Pointee = engine::AudioClip;
};
template <>
struct AssetType<std::shared_ptr<Texture>> {
    using Pointee = Texture;
};
template <>
struct AssetType<std::shared_ptr<VideoClip>> {
    using Pointee = VideoClip;
};
template <>
struct AssetType<std::shared_ptr<const engine::ModelData>> {
    using Pointee = const engine::ModelData;
};

}  // namespace

// One operation in flight, with what the system needs to move it along.
struct ContentSystem::Pending {
    // Shared, so the operation lives until its end has been delivered even if the caller drops the
    // handle.
    std::shared_ptr<ContentOperation> op;
    std::int64_t bytes = 0;          // total size of the bundles fetched for it
    std::int64_t arrivedBytes = 0;   // of those that arrived whole
    std::set<std::string> inFlight;  // names of those still coming
    // Set once the scene's text is ready. From then on Tick takes the progress from it and no
    // longer from the bytes received.
    std::shared_ptr<engine::AsyncOperation> sceneLoad;
    bool downloading = false;
};

// One download, shared by the operations that want this version of the bundle; each adds a waiter.
// It has its own copy of the bundle's record because the catalog can be replaced while the
// download runs.
struct ContentSystem::BundleFetch {
    CatalogBundle bundle;
    std::string url;
    fs::path temp;
    std::shared_ptr<engine::WebRequest> request;
    std::vector<std::function<void(const std::string& error)>> waiters;
};

struct ContentSystem::LoadedAsset {
    AssetKind kind = AssetKind::Template;
    std::shared_ptr<void> asset;
    // Path of the cached zip. Unload compares it to find out whether another loaded asset came
    // from the same file.
    std::string bundleFile;
    // One entry per reference, newest last; a handle that is gone still counts until released by address.
    std::vector<std::weak_ptr<ContentOperation>> holders;
};

// Creates the system on first use and registers the hook that drives it. Code that must not bring
// a new system to life, such as a release during shutdown, uses Existing.
ContentSystem& ContentSystem::Of(engine::Engine& engine) {
    auto& systems = Systems();
    if (auto it = systems.find(&engine); it != systems.end()) return *it->second;
    std::shared_ptr<ContentSystem> system(new ContentSystem(engine));
    systems[&engine] = system.get();
    // The hook owns the system, so it goes with the engine; the engine tears its hooks down after its
    // objects (whose components may still release content) and before its network and scenes.
    engine.AddPhaseHook(engine::Phase::Input, [system](engine::Engine&) { system->Tick(); });
    return *system;
}

ContentSystem* ContentSystem::Existing(engine::Engine& engine) {
    auto& systems = Systems();
    auto it = systems.find(&engine);
    return it != systems.end() ? it->second : nullptr;
}

ContentSystem* ContentSystem::Current() {
    engine::Engine* engine = engine::Engine::Current();
    return engine ? &Of(*engine) : nullptr;
}

ContentSystem::ContentSystem(engine::Engine& engine)
    : engine_(engine), host_(WithSlash(engine::Settings::Instance().GetString("contentPacks.url"))) {
    // The provider is kept by the engine's scenes, which are torn down after this system, so it
    // tests the flag before it touches `this`.
    std::weak_ptr<bool> alive = alive_;
    engine_.scenes().AddProvider([this, alive](const std::string& name) -> std::optional<std::string> {
        auto a = alive.lock();
        if (!a || !*a) return std::nullopt;
        // StartSceneLoad puts the text here before it asks for the scene; nullopt says that the
        // name is not one from the content system.
        auto it = scenes_.find(name);
        if (it == scenes_.end()) return std::nullopt;
        return it->second;
    });
}

ContentSystem::~ContentSystem() {
    *alive_ = false;
    Systems().erase(&engine_);
    // A request may outlive the system and its callback captures `this`, so the callback is taken
    // away.
    for (auto& [name, fetch] : fetches_)
        if (fetch->request) fetch->request->on_complete = nullptr;
    if (catalogRequest_) catalogRequest_->on_complete = nullptr;
}

// Takes effect for what is asked from now on. Assets that are loaded stay loaded; the catalog is
// dropped, and the next operation that needs one reads it from the new host.
void ContentSystem::SetHost(std::string hostUrl) {
    hostUrl = WithSlash(std::move(hostUrl));
    if (hostUrl == host_) return;
    host_ = std::move(hostUrl);
    catalog_.reset();
    hostCatalogText_.clear();
    if (catalogRequest_) {
        // The old request has to go first: its answer must not pass for the new host's, and
        // EnsureCatalog does nothing while a request is set.
        catalogRequest_->on_complete = nullptr;
        catalogRequest_.reset();
        EnsureCatalog();  // the operations already waiting go on with the new host
    }
}

fs::path ContentSystem::CacheFolder() {
    return fs::path(engine::Paths::PersistentDataPath()) / "PackCache";
}

// With the checksum in the name, another version of the bundle is another file, so finding this
// one at its full size is enough to take it as cached.
fs::path ContentSystem::CachedBundlePath(const CatalogBundle& bundle) const {
    return BundlesFolder() / (bundle.name + "." + bundle.sha256 + ".zip");
}

// Strikes out the bundles that are in the cache at their full size and leaves the rest in order.
// Contents are not hashed again: the checksum was verified on download, and later damage shows
// when the bundle is opened or read.
void ContentSystem::KeepMissing(std::vector<const CatalogBundle*>& bundles) const {
    // A pack may have many bundles: the folder is looked up once, then each name inside it.
    int folder = ::open(BundlesFolder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return;  // no cache yet: everything is missing
    std::string name;
    std::erase_if(bundles, [&](const CatalogBundle* b) {
        // Must build the same name as CachedBundlePath. KeepCatalogCopy and RemoveOtherVersions
        // depend on this pattern as well, so a change has to reach all four.
        name.assign(b->name).append(".").append(b->sha256).append(".zip");
        struct stat st;
        return ::fstatat(folder, name.c_str(), &st, 0) == 0 && S_ISREG(st.st_mode) && st.st_size == b->size;
    });
    ::close(folder);
}

bool ContentSystem::IsBundleCached(const CatalogBundle& bundle) const {
    std::error_code ec;
    auto size = fs::file_size(CachedBundlePath(bundle), ec);
    return !ec && static_cast<std::int64_t>(size) == bundle.size;
}

// ---- the catalog -------------------------------------------------------------------------------------

fs::path ContentSystem::CatalogCopyPath() const {
    // Hashing turns the host's address into a plain file name and gives every host a copy of its
    // own.
    return CacheFolder() / "catalogs" / (engine::Sha256Hex(host_).substr(0, 32) + ".json");
}

// Replaces the current catalog only after the text has parsed; a bad text leaves the one in use
// untouched.
bool ContentSystem::UseCatalogText(const std::string& text, const std::string& source, std::string& error) {
    auto parsed = Catalog::Parse(text, source, error);
    if (!parsed) return false;
    catalog_ = std::move(*parsed);
    return true;
}

// A missing copy is normal on a first run and gives false without a log line; a damaged one is
// logged.
bool ContentSystem::UseCatalogCopy() {
    auto text = engine::ReadFile(CatalogCopyPath());
    if (!text) return false;
    std::string error;
    if (!UseCatalogText(*text, CatalogCopyPath().string(), error)) {
        engine::Log::Errorf("Content: the kept copy of the catalog is damaged: {}", error);
        return false;
    }
    return true;
}

// Writes the host's catalog to disk for runs without the host, and carries over cached bundles of
// the earlier copy whose new version is not here yet. Otherwise a pack on the device would vanish
// from the offline catalog. Example: the copy lists "birds" with checksum A, which is cached, and
// the host now lists B, which is not: the copy goes on listing A with A's assets. Once B is
// stored, FetchArrived calls this again and B takes over.
void ContentSystem::KeepCatalogCopy() {
    if (hostCatalogText_.empty()) return;
    using Json = nlohmann::json;
    Json fresh = Json::parse(hostCatalogText_, nullptr, false);
    if (fresh.is_discarded()) return;
    Json kept;
    if (auto text = engine::ReadFile(CatalogCopyPath())) kept = Json::parse(*text, nullptr, false);
    // The same test as IsBundleCached, made on raw JSON because the older bundles are not in
    // catalog_. A missing size counts as -1, which no file has.
    auto cached = [](const Json& b) {
        std::error_code ec;
        auto size =
            fs::file_size(BundlesFolder() / (b.value("name", "") + "." + b.value("sha256", "") + ".zip"), ec);
        return !ec && static_cast<std::int64_t>(size) == b.value("size", std::int64_t(-1));
    };
    Json merged = fresh;
    bool carried = false;
    if (kept.is_object() && kept.contains("bundles") && kept["bundles"].is_array() &&
        kept.contains("assets") && kept["assets"].is_array()) {
        for (const Json& old : kept["bundles"]) {
            if (!old.is_object() || !cached(old)) continue;
            const std::string name = old.value("name", "");
            Json& bundles = merged["bundles"];
            auto now = std::find_if(bundles.begin(), bundles.end(),
                                    [&](const Json& b) { return b.value("name", "") == name; });
            // Nothing to carry over when the host still lists the same version, or when its new
            // version is already cached.
            if (now != bundles.end() && (now->value("sha256", "") == old.value("sha256", "") || cached(*now)))
                continue;
            // The host has another version (or none) and it is not here: the one on the device stays listed.
            if (now != bundles.end())
                *now = old;
            else
                bundles.push_back(old);
            Json& assets = merged["assets"];
            // A bundle and its assets must be of one version, so the host's assets for this bundle
            // are taken out and the older ones put in. The addresses of the remaining assets are
            // noted, because an older asset whose address has since moved to another bundle would
            // be listed twice, and Catalog::Parse refuses that.
            std::set<std::string> addresses;
            for (auto a = assets.begin(); a != assets.end();) {
                if (a->value("bundle", "") == name) {
                    a = assets.erase(a);
                } else {
                    addresses.insert(a->value("address", ""));
                    ++a;
                }
            }
            for (const Json& a : kept["assets"])
                if (a.is_object() && a.value("bundle", "") == name &&
                    !addresses.count(a.value("address", "")))
                    assets.push_back(a);
            carried = true;
        }
    }
    // With nothing carried over, the host's text is kept exactly as it came.
    std::string text = carried ? merged.dump(2) : hostCatalogText_;
    std::string error;
    if (carried && !Catalog::Parse(text, CatalogCopyPath().string(), error)) {
        // The older bundles no longer fit the host's catalog (a dependency it dropped): only what the host
        // serves now is kept.
        engine::Log::Warningf("Content: the cached bundles of the earlier catalog are not kept listed: {}",
                              error);
        text = hostCatalogText_;
        carried = false;
    }
    // Tells FetchArrived whether a newly stored bundle can change the copy, so the file is not
    // rewritten after every download.
    keptCopyHasOlderBundles_ = carried;
    engine::Paths::EnsureFolder(CatalogCopyPath().parent_path());
    if (!engine::WriteFileAtomic(CatalogCopyPath(), text))
        engine::Log::Errorf("Content: cannot keep a copy of the catalog in {}", CatalogCopyPath().string());
}

// Sends at most one request at a time and does nothing once a catalog is in use. The outcome comes
// through CatalogArrived.
void ContentSystem::EnsureCatalog() {
    if (catalog_ || catalogRequest_) return;
    catalogRequest_ = engine::WebRequest::Get(host_ + kCatalogName);
    std::weak_ptr<bool> alive = alive_;
    catalogRequest_->on_complete = [this, alive](engine::WebRequest& request) {
        if (auto a = alive.lock(); a && *a) CatalogArrived(request);
    };
    catalogRequest_->Send(engine_.net());
}

void ContentSystem::CatalogArrived(engine::WebRequest& request) {
    // An answer to a request that SetHost has replaced is ignored.
    if (catalogRequest_.get() != &request) return;
    // Empties the member, so that after a failure the next operation can ask again, while `keep`
    // holds the request alive until this call ends.
    auto keep = std::move(catalogRequest_);
    std::string url = request.url();
    std::string error;
    if (request.Result() != engine::WebResult::Success) {
        error = fmt::format("cannot fetch {}: {}", url, request.Error());
    } else if (UseCatalogText(request.Text(), url, error)) {
        hostCatalogText_ = request.Text();
        KeepCatalogCopy();
    }
    if (!catalog_) {
        // The fallback covers both a host that cannot be reached and one whose answer does not
        // parse, so packs in the cache stay usable in either case.
        if (UseCatalogCopy()) {
            engine::Log::Warningf("Content: {}; using the catalog kept from an earlier run", error);
        } else {
            engine::Log::Errorf("Content: the catalog is not available: {}", error);
        }
    }
    // The list is taken whole before any step runs, so a step that starts to wait again does not
    // change the list being walked.
    auto waiting = std::exchange(waitingForCatalog_, {});
    for (auto& [pending, step] : waiting) {
        if (catalog_)
            step();
        else
            Finish(pending, "the content catalog is not available: " + error);
    }
}

// With a catalog at hand the step runs inside the caller's own call. An operation still cannot
// complete there, because steps end it through Finish, which leaves the callbacks to Tick. Without
// one, the step joins the list before the request is sent, so it is there whenever the answer
// comes.
void ContentSystem::WhenCatalogReady(const std::shared_ptr<Pending>& pending, std::function<void()> step) {
    if (catalog_) {
        step();
        return;
    }
    waitingForCatalog_.emplace_back(pending, std::move(step));
    EnsureCatalog();
}

// Queues the end of an operation; an empty error means success. The operation's fields are left
// alone until Tick, and the first end counts: Tick skips an operation that is already done.
void ContentSystem::Finish(const std::shared_ptr<Pending>& pending, std::string error) {
    if (!error.empty()) engine::Log::Errorf("Content: {}: {}", pending->op->key(), error);
    finishing_.emplace_back(pending, std::move(error));
}

// ---- the frame ---------------------------------------------------------------------------------------

std::int64_t ContentSystem::BytesReceived(const Pending& pending) const {
    // Bundles that arrived count in full and those on the way by what their request has so far; a
    // queued fetch has no request yet and adds nothing. With bundles of 100 and 300 bytes, the
    // first here and the second at 150, this gives 250 of 400, a progress of 0.625.
    std::int64_t bytes = pending.arrivedBytes;
    for (const auto& name : pending.inFlight)
        if (auto it = fetches_.find(name); it != fetches_.end() && it->second->request)
            bytes += static_cast<std::int64_t>(it->second->request->DownloadedBytes());
    // Capped, so that progress cannot pass 1.
    return std::min(bytes, pending.bytes);
}

// Drops the operations that ended in an earlier tick, refreshes progress, then delivers the queued
// ends. The order lets a scene found finished by the progress loop be delivered in this same tick.
void ContentSystem::Tick() {
    std::erase_if(running_, [](const std::shared_ptr<Pending>& p) { return p->op->done_; });
    for (auto& pending : running_) {
        ContentOperation& op = *pending->op;
        if (pending->sceneLoad) {
            op.progress_ = std::clamp(pending->sceneLoad->progress, 0.0f, 1.0f);
            // A scene that fails to load reports it without ever being done.
            if (pending->sceneLoad->isDone || pending->sceneLoad->failed) {
                // Cleared at once, so that the next tick does not finish the same load again.
                auto load = std::exchange(pending->sceneLoad, nullptr);
                Finish(pending,
                       load->failed ? (load->error.empty() ? "the scene did not load" : load->error) : "");
            }
        } else if (pending->downloading && pending->bytes > 0) {
            op.downloadedBytes_ = BytesReceived(*pending);
            op.progress_ = static_cast<float>(static_cast<double>(op.downloadedBytes_) /
                                              static_cast<double>(pending->bytes));
        }
    }

    // Callbacks may start or release operations; what they add waits for the next tick.
    auto finishing = std::exchange(finishing_, {});
    // Records every end before any callback runs, so a callback that looks at another operation
    // ending in the same tick already sees it as done.
    for (auto& [pending, error] : finishing) {
        ContentOperation& op = *pending->op;
        if (op.done_) continue;
        op.done_ = true;
        op.error_ = std::move(error);
        op.status_ = op.error_.empty() ? OperationStatus::Succeeded : OperationStatus::Failed;
        if (op.status_ == OperationStatus::Succeeded) {
            op.progress_ = 1.0f;
            // The last refresh may have come before the final bytes, so the count is brought up to
            // the total here.
            if (pending->downloading) op.downloadedBytes_ = op.totalBytes_;
        }
    }
    for (auto& [pending, error] : finishing) {
        (void)error;
        // The same operation can be queued twice; its callbacks run once.
        if (!pending->op->delivered_) pending->op->RunCallbacks();
    }
}

// ---- downloads ---------------------------------------------------------------------------------------

std::shared_ptr<SizeOperation> ContentSystem::GetDownloadSize(const std::string& key) {
    auto op = std::make_shared<SizeOperation>();
    op->key_ = key;
    auto pending = std::make_shared<Pending>();
    pending->op = op;
    // Not added to running_, since there is no progress to refresh. The waiting step and then the
    // finishing list keep the operation alive.
    WhenCatalogReady(pending, [this, pending, op] {
        bool known = false;
        auto bundles = catalog_->BundlesFor(op->key(), &known);
        if (!known) {
            Finish(pending, "no content is labelled or addressed so");
            return;
        }
        // Cached bundles cost nothing, so a key whose bundles are all here gives 0. Dependencies
        // are part of the sum.
        KeepMissing(bundles);
        std::int64_t missing = 0;
        for (const auto* bundle : bundles) missing += bundle->size;
        op->result_ = missing;
        Finish(pending, "");
    });
    return op;
}

// Added to running_ so that Tick refreshes its byte counts. Bundles in the cache are struck out
// first, so a complete pack succeeds with a total of 0 bytes; otherwise the result is true when
// every missing bundle arrived.
std::shared_ptr<DownloadOperation> ContentSystem::DownloadDependencies(const std::string& key) {
    auto op = std::make_shared<DownloadOperation>();
    op->key_ = key;
    auto pending = std::make_shared<Pending>();
    pending->op = op;
    running_.push_back(pending);
    WhenCatalogReady(pending, [this, pending, op] {
        bool known = false;
        auto bundles = catalog_->BundlesFor(op->key(), &known);
        if (!known) {
            Finish(pending, "no content is labelled or addressed so");
            return;
        }
        KeepMissing(bundles);
        FetchBundles(pending, std::move(bundles), [this, pending, op](const std::string& error) {
            op->result_ = error.empty();
            Finish(pending, error);
        });
    });
    return op;
}

// Fetches bundles that the caller found missing and calls `done` once, when the last of them has
// ended, with the first error or "". With an empty list `done` runs before this returns. One
// failure does not stop the others, so what arrives is in the cache for the next try.
void ContentSystem::FetchBundles(const std::shared_ptr<Pending>& pending,
                                 std::vector<const CatalogBundle*> bundles,
                                 std::function<void(const std::string& error)> done) {
    ContentOperation& op = *pending->op;
    pending->downloading = true;
    pending->bytes = 0;
    for (const auto* b : bundles) {
        // Both counts are complete before any fetch starts, so the total does not change while
        // progress is reported.
        pending->inFlight.insert(b->name);
        pending->bytes += b->size;
    }
    op.totalBytes_ = pending->bytes;
    if (bundles.empty()) {
        done("");
        return;
    }
    struct Progress {
        std::size_t left;
        std::string error;
        std::function<void(const std::string&)> done;
    };
    auto progress = std::make_shared<Progress>(Progress{bundles.size(), "", std::move(done)});
    auto arrived = [progress](const std::string& error) {
        if (!error.empty() && progress->error.empty()) progress->error = error;
        // Counts down over successes and failures alike: for three bundles `left` goes 3, 2, 1, 0,
        // and the bundle that brings it to 0 reports for the whole group.
        if (--progress->left == 0) progress->done(progress->error);
    };
    for (const auto* b : bundles) {
        // Each waiter also moves its own operation's count of what has arrived.
        auto arrivedHere = [arrived, pending, name = b->name, size = b->size](const std::string& error) {
            pending->inFlight.erase(name);
            if (error.empty()) pending->arrivedBytes += size;
            arrived(error);
        };
        auto it = fetches_.find(b->name);
        if (it != fetches_.end() && it->second->bundle.sha256 == b->sha256) {
            // Joins a download that is queued or under way, so two operations that need a shared
            // bundle transfer it once. Each still counts its full size in its own progress.
            it->second->waiters.push_back(arrivedHere);
            continue;
        }
        auto fetch = std::make_shared<BundleFetch>();
        fetch->bundle = *b;
        fetch->url = host_ + b->file;
        fetch->waiters.push_back(arrivedHere);
        fetches_[b->name] = fetch;
        fetchQueue_.push_back(fetch);
    }
    StartFetches();
}

// Starts queued fetches, oldest first, while fewer than kMaxFetches are active. It is called when
// bundles are queued and again after each arrival, which frees a slot.
void ContentSystem::StartFetches() {
    static std::atomic<unsigned> counter{0};
    while (activeFetches_ < kMaxFetches && !fetchQueue_.empty()) {
        auto fetch = fetchQueue_.front();
        fetchQueue_.erase(fetchQueue_.begin());
        fs::path folder = engine::DownloadTempFolder();
        if (folder.empty()) {
            // The fetch leaves the queue and the map before its waiters hear of the failure, so a
            // new request for the bundle starts a fresh fetch and does not join this one.
            auto waiters = std::exchange(fetch->waiters, {});
            fetches_.erase(fetch->bundle.name);
            for (auto& w : waiters) w("no temporary folder for downloads");
            continue;
        }
        ++activeFetches_;
        // The process id and the counter keep the names apart, between processes that share the
        // folder and between repeated fetches of one bundle.
        fetch->temp = folder / fmt::format("{}-{}-bundle-{}", ::getpid(), counter++, fetch->bundle.name);
        fetch->request = engine::WebRequest::Get(fetch->url);
        // The bundle's size and SHA-256 are checked as it arrives, and it takes its temporary name only
        // when both hold; its entries' CRCs are checked on every read, so it is not flushed to disk: a
        // bundle torn by a power failure is found and fetched again (OpenBundle), and flushing every file
        // costs most of a download's speed.
        fetch->request->SetDownloadFile(fetch->temp, {}, engine::Durability::Relaxed);
        fetch->request->ExpectContent(static_cast<std::uint64_t>(fetch->bundle.size), fetch->bundle.sha256);
        std::weak_ptr<bool> alive = alive_;
        // The fetch owns the request and the request owns this callback; a strong pointer here
        // would close a circle that keeps both alive.
        std::weak_ptr<BundleFetch> weak = fetch;
        fetch->request->on_complete = [this, alive, weak](engine::WebRequest& request) {
            auto a = alive.lock();
            auto f = weak.lock();
            if (a && *a && f) FetchArrived(f, request);
        };
        fetch->request->Send(engine_.net());
    }
}

// Moves the finished download to its cache name. A rename shows the file there whole or not at
// all, but it cannot cross file systems, so the temporary folder has to share one with the cache;
// if not, the error says so. Older versions go after the new one is in place, so a failed store
// leaves them.
bool ContentSystem::StoreBundle(const CatalogBundle& bundle, const fs::path& temp, std::string& error) {
    fs::path target = CachedBundlePath(bundle);
    if (!engine::Paths::EnsureFolder(target.parent_path())) {
        error = fmt::format("cannot make the content cache folder {}", target.parent_path().string());
        return false;
    }
    std::error_code ec;
    fs::rename(temp, target, ec);
    if (ec) {
        error = fmt::format("cannot store bundle {} as {}: {}", bundle.name, target.string(), ec.message());
        return false;
    }
    RemoveOtherVersions(bundle, target);
    return true;
}

// Stores the bundle before it tells the waiters, because a waiting load reads from the cache
// straight away. The slot is given back first, which lets the StartFetches at the end use it.
void ContentSystem::FetchArrived(const std::shared_ptr<BundleFetch>& fetch, engine::WebRequest& request) {
    --activeFetches_;
    std::string error;
    if (request.Result() != engine::WebResult::Success)
        error = fmt::format("cannot download bundle {} from {}: {}", fetch->bundle.name, fetch->url,
                            request.Error());
    else if (StoreBundle(fetch->bundle, fetch->temp, error) && keptCopyHasOlderBundles_)
        KeepCatalogCopy();
    CompleteFetch(fetch, std::move(error));
    StartFetches();
}

void ContentSystem::CompleteFetch(const std::shared_ptr<BundleFetch>& fetch, std::string error) {
    std::error_code ec;
    // After a successful store the temporary file has been renamed and there is nothing to remove;
    // after a failure this cleans up.
    fs::remove(fetch->temp, ec);
    if (!error.empty()) engine::Log::Errorf("Content: {}", error);
    // Compared by pointer, since a later fetch may be registered under the same name and must
    // stay.
    if (auto it = fetches_.find(fetch->bundle.name); it != fetches_.end() && it->second == fetch)
        fetches_.erase(it);
    fetch->request.reset();
    auto waiters = std::exchange(fetch->waiters, {});
    for (auto& w : waiters) w(error);
}

// The catalog says which files belong to the key, so without one the kept copy is used.
// Dependencies are removed even if other packs use them; RemoveCachedPack is the call that spares
// those. A file that cannot be removed does not stop the rest, but makes the result false.
bool ContentSystem::ClearDependencyCache(const std::string& key) {
    if (!catalog_ && !UseCatalogCopy()) {
        engine::Log::Errorf("Content: cannot clear the cache of {}: the catalog has not been read yet", key);
        return false;
    }
    bool known = false;
    auto bundles = catalog_->BundlesFor(key, &known);
    if (!known) {
        engine::Log::Errorf("Content: cannot clear the cache of {}: no content is labelled or addressed so",
                            key);
        return false;
    }
    bool ok = true;
    for (const auto* bundle : bundles) {
        std::error_code ec;
        fs::path file = CachedBundlePath(*bundle);
        // Removing a file that is not there is no error, so clearing a key that was not cached
        // succeeds.
        fs::remove(file, ec);
        if (!ec) fs::remove_all(MediaFolder(*bundle), ec);
        if (ec) {
            engine::Log::Errorf("Content: cannot remove {}: {}", file.string(), ec.message());
            ok = false;
        }
        RemoveOtherVersions(*bundle, {});
    }
    return ok;
}

// Parses the kept copy into the caller's `scratch` and not into catalog_, so a mere query does not
// make an old copy the current catalog. The pointer may lead into `scratch` and is good only as
// long as that lives. Null when there is neither a catalog nor a readable copy.
const Catalog* ContentSystem::CatalogOrCopy(std::optional<Catalog>& scratch) const {
    if (catalog_) return &*catalog_;
    auto text = engine::ReadFile(CatalogCopyPath());
    std::string error;
    if (text) scratch = Catalog::Parse(*text, CatalogCopyPath().string(), error);
    return scratch ? &*scratch : nullptr;
}

namespace {

// The bundles that themselves hold an asset with the label, each once. Unlike Catalog::BundlesFor
// it leaves out dependencies, which several packs may share and which say nothing about this one.
std::vector<const CatalogBundle*> OwnBundles(const Catalog& catalog, const std::string& label) {
    std::vector<const CatalogBundle*> own;
    for (const CatalogAsset& asset : catalog.assets())
        if (std::find(asset.labels.begin(), asset.labels.end(), label) != asset.labels.end())
            if (const CatalogBundle* b = catalog.FindBundle(asset.bundle);
                b && std::find(own.begin(), own.end(), b) == own.end())
                own.push_back(b);
    return own;
}

}  // namespace

// One cached bundle of the pack's own is enough, so a pack that is partly downloaded counts; a
// shared dependency alone does not.
bool ContentSystem::HasCachedPack(const std::string& label) {
    std::optional<Catalog> scratch;
    const Catalog* catalog = CatalogOrCopy(scratch);
    if (!catalog) return false;
    for (const CatalogBundle* b : OwnBundles(*catalog, label))
        if (IsBundleCached(*b)) return true;
    return false;
}

// Returns how many bundle files were removed. Example: "cats" and "dogs" each have a bundle and
// both depend on "sounds", all cached. Removing "cats" dooms the cats and sounds bundles; "dogs"
// has a cached bundle that is not doomed, so all it needs is kept, sounds included, and the result
// is 1. Removing "dogs" afterwards takes the sounds along and gives 2.
int ContentSystem::RemoveCachedPack(const std::string& label) {
    std::optional<Catalog> scratch;
    const Catalog* catalog = CatalogOrCopy(scratch);
    if (!catalog) return 0;
    // What the other packs on the device need stays. A pack counts as on the device when one of its own
    // bundles is cached and is not one of those going now (the shared sounds' own label does not keep
    // them once every pack that uses them is gone).
    const auto doomed = catalog->BundlesFor(label);
    // Comparing pointers works because both lists point into the same catalog.
    auto going = [&](const CatalogBundle* b) {
        return std::find(doomed.begin(), doomed.end(), b) != doomed.end();
    };
    std::set<std::string> needed;
    std::set<std::string> labels;
    for (const CatalogAsset& asset : catalog->assets())
        labels.insert(asset.labels.begin(), asset.labels.end());
    for (const std::string& other : labels) {
        if (other == label) continue;
        auto own = OwnBundles(*catalog, other);
        if (std::none_of(own.begin(), own.end(),
                         [&](const CatalogBundle* b) { return !going(b) && IsBundleCached(*b); }))
            continue;
        // Here the dependencies do count: a pack that stays needs them as much as its own bundles.
        for (const CatalogBundle* b : catalog->BundlesFor(other)) needed.insert(b->name);
    }
    int removed = 0;
    for (const CatalogBundle* bundle : doomed) {
        if (needed.count(bundle->name) || !IsBundleCached(*bundle)) continue;
        fs::path file = CachedBundlePath(*bundle);
        // Forgets the open zip along with its file, so a later load does not go on reading through
        // it.
        openBundles_.erase(file.string());
        std::error_code ec;
        if (fs::remove(file, ec)) ++removed;
        fs::remove_all(MediaFolder(*bundle), ec);
        if (ec) engine::Log::Errorf("Content: cannot remove {}: {}", file.string(), ec.message());
    }
    return removed;
}

// ---- loads -------------------------------------------------------------------------------------------

ZipBundle* ContentSystem::OpenBundle(const CatalogBundle& bundle, std::string& error) {
    // A zip stays open under its path, so that loading many assets of one pack opens it once.
    // Unload closes it when the last loaded asset from it goes.
    std::string file = CachedBundlePath(bundle).string();
    if (auto it = openBundles_.find(file); it != openBundles_.end()) return it->second.get();
    auto zip = ZipBundle::Open(file, error);
    if (!zip) {
        // A missing file is an ordinary failure; a file that is there but does not open is damaged
        // and gets removed.
        if (fs::exists(file)) DropDamagedBundle(bundle, error);
        return nullptr;
    }
    return (openBundles_[file] = std::move(zip)).get();
}

std::optional<std::vector<std::byte>> ContentSystem::ReadFromBundle(const CatalogBundle& bundle,
                                                                    const std::string& entry,
                                                                    std::string& error) {
    ZipBundle* zip = OpenBundle(bundle, error);
    if (!zip) return std::nullopt;
    auto bytes = zip->Read(entry, error);
    // An entry that the zip lists but cannot deliver points to damage. A name it does not have is
    // a wrong path, and the bundle stays. Has must be asked before the drop, which destroys the
    // object `zip` points to.
    if (!bytes && zip->Has(entry)) DropDamagedBundle(bundle, error);
    return bytes;
}

// A cached bundle that no longer opens or reads (torn by a crash, or changed on disk) is removed, so the
// next download-size query counts it and the next download fetches it again.
void ContentSystem::DropDamagedBundle(const CatalogBundle& bundle, std::string& error) {
    fs::path file = CachedBundlePath(bundle);
    // Destroys the ZipBundle, so a pointer that OpenBundle gave out for this file is dead from
    // here on.
    openBundles_.erase(file.string());
    std::error_code ec;
    fs::remove(file, ec);
    // Appended, because `error` already says what was wrong with the bundle.
    error += ec ? fmt::format("; the damaged bundle could not be removed: {}", ec.message())
                : "; the damaged bundle was removed from the cache and downloads again";
}

// Reads the asset's entry and decodes it by kind. The object comes back without its type, which
// CompleteLoad restores; null means failure, with the reason in `error`. The bundles must have
// been fetched before, as nothing is downloaded here.
std::shared_ptr<void> ContentSystem::ReadAsset(const CatalogAsset& asset, std::string& error) {
    const CatalogBundle* bundle = catalog_->FindBundle(asset.bundle);
    auto bytes = bundle ? ReadFromBundle(*bundle, asset.path, error) : std::nullopt;
    if (!bytes) return nullptr;
    std::string source = bundle->name + ".zip:" + asset.path;
    switch (asset.kind) {
        case AssetKind::Template: {
            std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
            auto doc = engine::ParseSceneDocument(text, source, error);
            if (!doc) return nullptr;
            engine::JsonTree::Value objects =
                doc->tree ? doc->tree->root().Find("objects") : engine::JsonTree::Value();
            if (objects.size() != 1) {
                error =
                    fmt::format("{}: a template has exactly one root object, not {}", source, objects.size());
                return nullptr;
            }
            // A template without a name of its own takes that of its root object.
            if (auto rootName = objects[0].Find("name"); doc->name.empty() && rootName && rootName.isString())
                doc->name = std::string(rootName.text());
            // A shared_ptr<void> cannot hold a pointer to const, so const comes off for storage
            // and returns with AssetType. The object itself was made const, so it must not be
            // changed through the stored pointer.
            return std::const_pointer_cast<engine::SceneDocument>(
                std::make_shared<const engine::SceneDocument>(std::move(*doc)));
        }
        case AssetKind::AudioClip: {
            auto clip = engine::DecodeAudioClip(*bytes, asset.address);
            if (!clip) error = fmt::format("{}: not a readable sound file", source);
            return clip;
        }
        case AssetKind::Texture: {
            auto texture = DecodePng(*bytes, asset.address, error);
            if (texture) texture->sprite->file = CachedBundlePath(*bundle);
            return texture;
        }
        case AssetKind::VideoClip: {
            // The player opens files, so the clip is kept beside the cached bundle, whole or not at all.
            fs::path file = MediaFolder(*bundle) / asset.path;
            std::error_code ec;
            auto size = fs::file_size(file, ec);
            // A file of the right size counts as extracted already and is not written again. The
            // folder depends on the bundle's checksum, so a clip of equal size from another
            // version is not mistaken for it.
            if ((ec || size != bytes->size()) && (!engine::Paths::EnsureFolder(file.parent_path()) ||
                                                  !engine::WriteFileAtomic(file, *bytes))) {
                error = fmt::format("{}: cannot extract the video to {}", source, file.string());
                return nullptr;
            }
            auto clip = VideoClipFromFile(file);
            clip->name = asset.address;
            // A length in the catalog wins over the one read from the file; 0 means that the
            // catalog gives none.
            if (asset.duration > 0) clip->duration = asset.duration;
            return clip;
        }
        case AssetKind::Model: {
            // Files the model names are entries of the same bundle, relative to the model's own folder.
            auto slash = asset.path.find_last_of('/');
            // Keeps the final slash, so names can be appended: for "models/cat/cat.gltf" the
            // folder is "models/cat/" and "cat.bin" is read as "models/cat/cat.bin". A model at
            // the top of the bundle has an empty folder.
            std::string folder = slash == std::string::npos ? "" : asset.path.substr(0, slash + 1);
            // Captures local variables by reference, so the reader is usable only during the
            // LoadGltf call below. Its error text is dropped, and the loader sees nullopt.
            engine::SiblingReader siblings =
                [&](const std::string& relative) -> std::optional<std::vector<std::byte>> {
                std::string ignored;
                return ReadFromBundle(*bundle, folder + relative, ignored);
            };
            auto model = engine::LoadGltf(*bytes, source, siblings, error);
            return std::const_pointer_cast<engine::ModelData>(
                std::shared_ptr<const engine::ModelData>(std::move(model)));
        }
        case AssetKind::Scene:
            break;
    }
    error = fmt::format("{}: not an asset that loads as an object", source);
    return nullptr;
}

// Ends a load whose bundles are in place. It takes the object already held for the address or
// reads it now, and then counts the handle as a reference. Loads of one address that waited
// together therefore read the asset once: the first fills the entry and the others find it.
template <typename T>
void ContentSystem::CompleteLoad(const std::shared_ptr<Pending>& pending, const CatalogAsset& asset) {
    auto op = std::static_pointer_cast<Operation<T>>(pending->op);
    auto& entry = loaded_[asset.address];
    if (!entry || !entry->asset) {
        std::string error;
        auto object = ReadAsset(asset, error);
        if (!object) {
            // Also an entry made just now by the lookup above: a null entry would break the next load.
            if (!entry || entry->holders.empty()) loaded_.erase(asset.address);
            Finish(pending, error);
            return;
        }
        if (!entry) entry = std::make_unique<LoadedAsset>();
        entry->kind = asset.kind;
        entry->asset = std::move(object);
        if (const CatalogBundle* b = catalog_->FindBundle(asset.bundle))
            entry->bundleFile = CachedBundlePath(*b).string();
    }
    op->result_ = std::static_pointer_cast<typename AssetType<T>::Pointee>(entry->asset);
    // A handle released while it was loading takes no reference. If nobody else holds the asset,
    // it is unloaded again at once; the result set above still keeps the object alive for that
    // handle.
    if (!op->releaseRequested_) {
        op->holdsReference_ = true;
        entry->holders.push_back(op);
    } else if (entry->holders.empty()) {
        Unload(asset.address);
    }
    Finish(pending, "");
}

// The common path of the Load calls: wait for the catalog, check the address and its kind, fetch
// what is missing, then read. T is std::string for scenes, whose result is the scene's name. A
// wrong address or kind fails before anything is downloaded.
template <typename T>
std::shared_ptr<Operation<T>> ContentSystem::StartLoad(const std::string& address, AssetKind kind) {
    auto op = std::make_shared<Operation<T>>();
    op->key_ = address;
    auto pending = std::make_shared<Pending>();
    pending->op = op;
    running_.push_back(pending);
    WhenCatalogReady(pending, [this, pending, address, kind] {
        const CatalogAsset* asset = catalog_->FindAsset(address);
        if (!asset) {
            Finish(pending, "no asset has this address");
            return;
        }
        if (asset->kind != kind) {
            Finish(pending, fmt::format("the asset is of kind \"{}\", not \"{}\"", AssetKindName(asset->kind),
                                        AssetKindName(kind)));
            return;
        }
        // Copied, because the download can take many frames and SetHost may drop the catalog that
        // `asset` points into.
        CatalogAsset copy = *asset;
        auto next = [this, pending, copy](const std::string& error) {
            if (!error.empty()) {
                Finish(pending, error);
                return;
            }
            // Has to be decided at compile time: CompleteLoad<std::string> would not compile, as
            // AssetType has no entry for it.
            if constexpr (std::is_same_v<T, std::string>)
                StartSceneLoad(pending, copy);
            else
                CompleteLoad<T>(pending, copy);
        };
        // What is loaded already needs no bundle, even if the cache was cleared under it.
        if constexpr (!std::is_same_v<T, std::string>) {
            if (auto it = loaded_.find(address); it != loaded_.end() && it->second && it->second->asset) {
                next("");
                return;
            }
        }
        auto bundles = catalog_->BundlesFor(address);
        KeepMissing(bundles);
        FetchBundles(pending, std::move(bundles), next);
    });
    return op;
}

// Hands a scene's text to the engine and leaves the end to Tick, which watches sceneLoad. Only the
// failures before that are finished here. Scenes take no reference, so there is nothing to release
// afterwards.
void ContentSystem::StartSceneLoad(const std::shared_ptr<Pending>& pending, const CatalogAsset& asset) {
    auto op = std::static_pointer_cast<SceneOperation>(pending->op);
    const CatalogBundle* bundle = catalog_->FindBundle(asset.bundle);
    std::string error;
    auto bytes = bundle ? ReadFromBundle(*bundle, asset.path, error) : std::nullopt;
    if (!bytes) {
        Finish(pending, error);
        return;
    }
    std::string text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    std::string source = bundle->name + ".zip:" + asset.path;
    // Parsed just to catch a broken scene early; the document is thrown away, and the engine gets
    // the text.
    if (!engine::ParseSceneDocument(text, source, error)) {
        Finish(pending, error);
        return;
    }
    std::string name = SceneNameOf(asset);
    // Must be stored before LoadSceneAsync, since the provider from the constructor looks the text
    // up by this name. A text already kept under the name is replaced.
    scenes_[name] = std::move(text);
    op->result_ = name;
    // The bytes are here, so progress starts again at 0 and now follows the loading of the scene.
    pending->downloading = false;
    op->progress_ = 0;
    pending->sceneLoad = engine_.scenes().LoadSceneAsync(name);
}

std::shared_ptr<TemplateOperation> ContentSystem::LoadTemplate(const std::string& address) {
    return StartLoad<std::shared_ptr<const engine::SceneDocument>>(address, AssetKind::Template);
}

std::shared_ptr<AudioClipOperation> ContentSystem::LoadAudioClip(const std::string& address) {
    return StartLoad<std::shared_ptr<engine::AudioClip>>(address, AssetKind::AudioClip);
}

std::shared_ptr<TextureOperation> ContentSystem::LoadTexture(const std::string& address) {
    return StartLoad<std::shared_ptr<Texture>>(address, AssetKind::Texture);
}

std::shared_ptr<VideoClipOperation> ContentSystem::LoadVideoClip(const std::string& address) {
    return StartLoad<std::shared_ptr<VideoClip>>(address, AssetKind::VideoClip);
}

std::shared_ptr<ModelOperation> ContentSystem::LoadModel(const std::string& address) {
    return StartLoad<std::shared_ptr<const engine::ModelData>>(address, AssetKind::Model);
}

// Lets the engine's own model code load by content address: a request becomes a LoadModel, and the
// engine gets back a hold whose end releases the model. A failed load reports a null model.
void RegisterContentModels() {
    engine::SetModelAddressLoader([](engine::Engine& engine, const std::string& address,
                                     engine::ModelDone done) -> std::shared_ptr<void> {
        auto op = ContentSystem::Of(engine).LoadModel(address);
        op->OnCompleted([done = std::move(done)](ModelOperation& loaded) {
            done(loaded.failed() ? nullptr : loaded.result());
        });
        engine::Engine* owner = &engine;
        // The hold's end is the model's release, also before the load has finished.
        return std::shared_ptr<void>(op.get(), [op, owner](void*) {
            // Uses Existing, because a hold may end after the system has gone, and Of would then
            // create a new one. Existing merely compares the engine's address, so the pointer is
            // not followed.
            if (ContentSystem* system = ContentSystem::Existing(*owner)) system->Release(*op);
        });
    });
}

std::shared_ptr<SceneOperation> ContentSystem::LoadScene(const std::string& address) {
    return StartLoad<std::string>(address, AssetKind::Scene);
}

// ---- references --------------------------------------------------------------------------------------

void ContentSystem::Release(ContentOperation& handle) {
    // Without a reference the load is still running, has failed, or was released before. In the
    // first case CompleteLoad is told to take none; in the others there is nothing to do, so
    // releasing twice does not take away someone else's reference.
    if (!handle.holdsReference_) {
        if (!handle.done_) handle.releaseRequested_ = true;
        return;
    }
    handle.holdsReference_ = false;
    auto it = loaded_.find(handle.key_);
    if (it == loaded_.end()) return;
    auto& holders = it->second->holders;
    // Goes from the newest to the oldest. A holder whose handle is gone locks to null and so does
    // not match.
    for (auto h = holders.rbegin(); h != holders.rend(); ++h)
        if (auto locked = h->lock(); locked.get() == &handle) {
            // A reverse iterator's base() lies one past its element, hence the step: with three
            // holders and `h` at the last, h.base() is the end and next(h).base() is the last
            // element.
            holders.erase(std::next(h).base());
            break;
        }
    if (holders.empty()) Unload(handle.key_);
}

// Gives up the newest reference of the address, and is the way to end one whose handle no longer
// exists. False means that there was none.
bool ContentSystem::Release(const std::string& address) {
    auto it = loaded_.find(address);
    if (it == loaded_.end() || it->second->holders.empty()) return false;
    auto last = it->second->holders.back().lock();
    it->second->holders.pop_back();
    // Tells the handle that its reference is spent, so releasing it later does not count a second
    // time.
    if (last) last->holdsReference_ = false;
    if (it->second->holders.empty()) Unload(address);
    return true;
}

bool ContentSystem::IsLoaded(const std::string& address) const {
    return ReferenceCount(address) > 0;
}

// Includes references whose handles are gone, until they are released by address. An unknown
// address gives 0.
int ContentSystem::ReferenceCount(const std::string& address) const {
    auto it = loaded_.find(address);
    return it == loaded_.end() ? 0 : static_cast<int>(it->second->holders.size());
}

// Drops the system's share of the object; whoever still has the pointer keeps the object alive. A
// later load of the address reads the asset again.
void ContentSystem::Unload(const std::string& address) {
    auto it = loaded_.find(address);
    if (it == loaded_.end()) return;
    // Copied out, because the erase destroys the entry it belongs to.
    std::string file = it->second->bundleFile;
    loaded_.erase(it);
    // With two loaded textures from one bundle, unloading the first leaves the zip open for the
    // second, and unloading the second closes it.
    bool used = std::any_of(loaded_.begin(), loaded_.end(),
                            [&](const auto& e) { return e.second->bundleFile == file; });
    if (!used) openBundles_.erase(file);
}

}  // namespace platform
