/*
 * Takes datasets from disk to finished cards. Start launches a routine that scans the folder,
 * waits for tracking to run and then lets LoadDatasets activate the sets and dress their targets.
 * When there is no usable pair, or the downloaded one does not load, control goes through
 * DownloadUntilPresent to a scene reload, and the new scene's loader repeats the scan. Cards from
 * datasets and cards from image files meet in PrepareCard, which ties the found and lost events to
 * the content loader. The set of refetched pairs is static, so it outlives the reloads.
 */
#include "ar/ImageTargetLoader.h"

#include <algorithm>
#include <filesystem>
#include <span>

#include "ar/ArSupport.h"
#include "ar/LoadAddressablePrefabIT.h"
#include "ar/PersistentObjectManager.h"
#include "ar/PersistentObjectTrackable.h"
#include "content/DownloadManager.h"
#include "engine/anim/Tween.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneManager.h"
#include "engine/input/Gestures.h"
#include "engine/log/Log.h"
#include "engine/storage/Files.h"
#include "engine/storage/Paths.h"
#include "engine/ui/Button.h"
#include "platform/tracking/ImageTarget.h"
#include "platform/tracking/TrackingCamera.h"
#include "platform/tracking/TrackingController.h"
#include "platform/tracking/TrackingEventHandler.h"

namespace fs = std::filesystem;
using platform::TrackingController;

// "/datasets/tandrel.v2.xml" becomes "tandrel.v2.xml", then "tandrel.v2", then "tandrel". With a
// single extension the second stem() changes nothing.
std::string DatasetNameOf(const std::string& path) {
    return fs::path(path).filename().stem().stem().string();
}

engine::SceneObject* CreateGestureHolder(engine::SceneObject& card, float multiplier) {
    engine::SceneObject* holder = card.engine().CreateObject("GestureHolder", &card);
    holder->AddComponent<engine::PinchScale>();
    auto* constraint = holder->AddComponent<engine::ScaleConstraint>();
    constraint->useMinimum = true;
    constraint->minimum = {1, 1, 1};
    constraint->useMaximum = true;
    constraint->maximum = {2, 2, 2};
    auto* rotate = holder->AddComponent<engine::ManualRotate>();
    rotate->multiplier = multiplier;
    rotate->dampening = 10;
    rotate->scaleByTime = true;
    auto* fingers = holder->AddComponent<engine::FingerUpdate>();
    // The listener keeps a Ref and checks it on every call, so a finger movement that arrives
    // after the ManualRotate is gone is ignored.
    engine::Ref<engine::ManualRotate> target(rotate);
    fingers->onDelta.AddListener([target](engine::Vec2 delta) {
        if (auto* r = target.get()) r->RotateAB(delta);
    });
    return holder;
}

void ImageTargetLoader::Describe(engine::Schema<ImageTargetLoader>& s) {
    s.field("imageTargetData", &ImageTargetLoader::imageTargetData);
    s.field("dataSetFileNames", &ImageTargetLoader::dataSetFileNames);
    s.field("dataSetFilePaths", &ImageTargetLoader::dataSetFilePaths);
    s.field("enableLoadDataset", &ImageTargetLoader::enableLoadDataset);
    s.field("loaderIcon", &ImageTargetLoader::loaderIcon);
    s.field("downloadStatusView", &ImageTargetLoader::downloadStatusView);
    s.field("retryDelay", &ImageTargetLoader::retryDelay);
    s.field("maxRetryDelay", &ImageTargetLoader::maxRetryDelay);
    s.op("LoadingAssetIndicator", &ImageTargetLoader::LoadingAssetIndicator);
    s.op("UnLoadingAssetIndicator", &ImageTargetLoader::UnLoadingAssetIndicator);
    // The scene's operation name leads to the plain method that starts the routine, not to the
    // routine of the same name.
    s.op("CreateImageTargetFromSideloadedTexture", &ImageTargetLoader::StartSideloadedTextures);
    s.op("OnARStarted", &ImageTargetLoader::OnARStarted);
}

void ImageTargetLoader::Awake() {
    instance = this;
}

void ImageTargetLoader::Start() {
    engine().input().multiTouchEnabled = true;  // the cards' holders are pinched
    UnLoadingAssetIndicator();
    // Taken before the routine starts, as the mark it measures against: if the count is 120 here,
    // 121 is enough to show that the camera is delivering frames.
    framesAtStart_ = TrackingController::Of(engine()).processedFrames();
    startedId_ = TrackingController::Of(engine()).onStarted.Add([this] { OnARStarted(); }, *this);
    StartRoutine(CreateImageTargetFromDataSet());
}

void ImageTargetLoader::OnDestroy() {
    // Find may return null here; the subscription and the datasets are then left alone. Otherwise
    // the callback, which captures `this`, must be removed before this object goes away.
    if (auto* ar = TrackingController::Find(engine())) {
        ar->onStarted.Remove(startedId_);
        dataSets_.DestroyAll(ar->imageTracker());
    }
    // After a reload a newer loader may already be registered, and its entry must stay.
    if (instance.get() == this) instance.Reset();
}

void ImageTargetLoader::ResetTransform(engine::Transform& t) {
    artools::ResetLocalTransform(t);
}

void ImageTargetLoader::OnARStarted() {
    auto& tracker = TrackingController::Of(engine()).imageTracker();
    for (auto* dataSet : tracker.GetActiveDataSets()) tracker.DeactivateDataSet(dataSet);
    // Set after the deactivation, because the waiting routine takes it as leave to activate our
    // own datasets.
    startedSeen_ = true;
}

// ---- loading indicator ----

void ImageTargetLoader::LoadingAssetIndicator() {
    auto* icon = loaderIcon.get();
    if (!icon) return;
    icon->object().SetActive(true);
    auto& t = icon->transform();
    // Read from the icon as it stands, so a new spin goes on from the angle where the last one
    // stopped.
    float from = t.localEulerAngles().z;
    engine::RotateZ(t, from, 100, 1).SetLoops(-1, engine::LoopType::Incremental);
    engine::Tweens::Of(engine()).PlayAll();
}

void ImageTargetLoader::UnLoadingAssetIndicator() {
    // Runs even without an icon. Start calls this method too, so the icon is hidden until a card
    // begins to load.
    engine::Tweens::Of(engine()).KillAll(false);
    if (auto* icon = loaderIcon.get()) icon->object().SetActive(false);
}

// ---- datasets ----

engine::Routine ImageTargetLoader::CreateImageTargetFromDataSet() {
    co_await InitializeDataSet(kDatasetId);
    if (!enableLoadDataset) {
        co_await engine::NextFrame{};
        co_return;
    }
    // The tracker's start deactivates every dataset, so ours are activated after this scene's camera has
    // started: either we heard its start, or it was started before us and has processed a frame since.
    // (The controller's own started flag stays set from the camera of a previous scene.)
    engine::Until started{[this] {
        return startedSeen_ || TrackingController::Of(engine()).processedFrames() > framesAtStart_;
    }};
    co_await started;
    LoadDatasets();
}

// Fills the two lists with the complete pairs whose name contains the id. When the lists stay
// empty it does not return to its caller until a download has succeeded and the scene reload has
// been requested.
engine::Routine ImageTargetLoader::InitializeDataSet(std::string dataset_id) {
    const fs::path folder = engine::Paths::PersistentDataPath() + "/datasets/";
    // On a first run the folder does not exist yet; creating it gives the scan an empty folder to
    // read.
    engine::Paths::EnsureFolder(folder);
    std::vector<fs::path> entries;
    std::error_code ec;
    for (auto& entry : fs::directory_iterator(folder, ec)) entries.push_back(entry.path());
    // Directory order is unspecified; sorting fixes which of several files with the same short
    // name is kept, and the order of loading.
    std::sort(entries.begin(), entries.end());
    engine::Log::Info("<color='green'>Path Length:</color>" + std::to_string(entries.size()));

    for (const auto& path : entries) {
        const std::string text = path.string();
        if (text.find(".xml") == std::string::npos || !fs::is_regular_file(path, ec)) continue;
        // Half a pair (left by an interrupted download of an older version) is no dataset: it is fetched
        // again like a missing one.
        if (!fs::is_regular_file(fs::path(path).replace_extension(".dat"), ec)) {
            engine::Log::Warning("<color=yellow>" + text +
                                 " has no .dat beside it; it is not loaded</color>");
            continue;
        }
        const std::string name = DatasetNameOf(text);
        if (std::find(dataSetFileNames.begin(), dataSetFileNames.end(), name) != dataSetFileNames.end())
            continue;
        if (name.find(dataset_id) == std::string::npos) continue;
        // Both lists grow together, so an index means the same dataset in each.
        dataSetFileNames.push_back(name);
        dataSetFilePaths.push_back(text);
    }
    // The lists are also scene fields, so entries stored in the scene count as found as well.
    if (!dataSetFileNames.empty()) {
        engine::Log::Info("<color='green'>Sets found:</color> " + std::to_string(dataSetFileNames.size()));
        enableLoadDataset = true;
        co_return;
    }
    engine::Log::Error("Error loading datasets, set not found");
    co_await DownloadUntilPresent(dataset_id);
    // The downloaded pair is not added to the lists here; the loader of the reloaded scene finds
    // it in its own scan.
    engine().scenes().LoadScene(engine().scenes().activeSceneName());
    enableLoadDataset = true;
}

// Returns only once both files of the pair exist. Both callers reload the scene right after it, so
// returning early would reload without a dataset.
engine::Routine ImageTargetLoader::DownloadUntilPresent(std::string dataset_id) {
    const fs::path folder = engine::Paths::PersistentDataPath() + "/datasets";
    float delay = retryDelay;
    for (;;) {
        // Looked up anew on every try, since the manager may have changed during the wait.
        DownloadManager* manager = DownloadManager::instance.get();
        if (!manager) manager = engine().FindObjectOfType<DownloadManager>(true);
        if (!manager) {
            engine::Log::Error("No DownloadManager in the scene: the datasets cannot be downloaded");
            // Without a manager the routine is parked for good: a return would tell the caller
            // that the files are there and set off a reload.
            engine::Until never{[] { return false; }};
            co_await never;
        }
        // Cleared before the request, or a flag left over from an earlier download would end the
        // wait at once.
        manager->m_dsDownloadComplete = false;
        // The wait spans frames, so it goes through a Ref instead of the raw pointer. If the
        // manager disappears, the wait ends and the file check below decides.
        engine::Ref<DownloadManager> queue(manager);
        co_await manager->DownloadDatasets(dataset_id);
        // Named: g++ 12 destroys a captured temporary awaitable twice.
        auto isComplete = [queue] { return !queue || queue->m_dsDownloadComplete; };
        engine::Until complete{isComplete};
        co_await complete;
        std::error_code ec;
        // The completion flag only says that the queue has finished; success is judged by the
        // files, and both halves must be present.
        if (fs::exists(folder / (dataset_id + ".xml"), ec) &&
            fs::exists(folder / (dataset_id + ".dat"), ec)) {
            if (auto* v = downloadStatusView.get()) v->Hide();
            co_return;
        }
        engine::Log::Errorf("The dataset \"{}\" could not be downloaded; trying again in {} s", dataset_id,
                            delay);
        if (auto* v = downloadStatusView.get()) v->Show();
        co_await engine::Seconds{delay};
        // With the default values the waits are 5, 10, 20, 40, 80, 160 and then 300 s, where the
        // doubled 320 is capped.
        delay = std::min(delay * 2, maxRetryDelay);
    }
}

// The old pair has to go first, because DownloadUntilPresent accepts files that merely exist. The
// .dat is removed before the .xml: if the run ends in between, the lone .xml is treated as half a
// pair at the next scan and downloaded again.
engine::Routine ImageTargetLoader::FetchAgain(std::string xmlPath) {
    std::error_code ec;
    fs::remove(fs::path(xmlPath).replace_extension(".dat"), ec);
    fs::remove(xmlPath, ec);
    co_await DownloadUntilPresent(kDatasetId);
    engine().scenes().LoadScene(engine().scenes().activeSceneName());
}

// A dataset that fails to load is skipped and the others still become cards, so one bad file does
// not empty the scene.
void ImageTargetLoader::LoadDatasets() {
    engine::Log::Info("Loading datasets...");
    std::string refetch;  // the downloaded pair, when it did not load
    auto& ar = TrackingController::Of(engine());
    auto& tracker = ar.imageTracker();
    for (const auto& path : dataSetFilePaths) {
        platform::DataSet* dataSet = tracker.CreateDataSet();
        dataSets_.Add(dataSet);
        if (!dataSet->Load(path, platform::StorageType::Absolute)) {
            engine::Log::Error("<color=yellow>Failed to load dataset: '" + path + "'</color>");
            tracker.DestroyDataSet(dataSet, false);
            // Only the set with the download id can be fetched again; other names are just
            // reported.
            if (DatasetNameOf(path) == kDatasetId) refetch = path;
            continue;
        }
        // The tracker is stopped around the activation. It is started again even if the activation
        // failed, so that the sets already active go on being tracked.
        tracker.Stop();
        if (!tracker.ActivateDataSet(dataSet))
            engine::Log::Error("<color=yellow>Failed to Activate DataSet:" + path + "</color>");
        if (!tracker.Start()) engine::Log::Error("<color=yellow>Tracker Failed to Start.</color>");

        int counter = 0;
        // Targets() is walked in full for each dataset, so the default object name picks out the
        // new ones. Renaming the card is what keeps it from being prepared a second time in the
        // next pass.
        for (platform::ImageTarget* target : ar.Targets()) {
            engine::SceneObject& card = target->object();
            if (card.name() != platform::kNewTargetObjectName) continue;
            ++counter;
            // The number starts again at 1 for each dataset: targets "fox" and "owl" become
            // "1:DynamicImageTarget-fox" and "2:DynamicImageTarget-owl".
            card.SetName(std::to_string(counter) + ":DynamicImageTarget-" + target->targetName());
            const ImageTargetData::Item* item =
                imageTargetData ? imageTargetData->Find(target->targetName()) : nullptr;
            PrepareCard(card, target->targetName(), 5, false, item && item->persistentstatus);
        }
    }
    // A damaged download is fetched again, once per run: a store that serves a broken pair does not
    // make the scene reload without end.
    if (!refetch.empty() && refetched_.insert(refetch).second) {
        engine::Log::Errorf("The dataset \"{}\" is damaged; downloading it again", kDatasetId);
        StartRoutine(FetchAgain(refetch));
    }
}

// Whether content survives the loss of the card is settled here. A dataset card whose record is
// not persistent loses its PersistentObjectTrackable and unloads on loss; a persistent one, and
// any card made from an image, keeps that component and its lost handlers as they are.
// `multiplier` only sets the turning speed of the gesture holder.
void ImageTargetLoader::PrepareCard(engine::SceneObject& card, const std::string& targetName,
                                    float multiplier, bool fromImage, bool persistent) {
    auto* handler = card.AddComponent<platform::TrackingEventHandler>();
    card.AddComponent<platform::TargetPreviewHider>();
    auto* pot = card.AddComponent<PersistentObjectTrackable>();
    card.AddComponent<engine::AudioSource>()->playOnAwake = false;
    auto* loader = card.AddComponent<LoadAddressablePrefabIT>();
    loadAddressablePrefab = loader;

    const ImageTargetData::Item* item = imageTargetData ? imageTargetData->Find(targetName) : nullptr;
    // A card without a record has no content: there is nothing to hold in front of the camera.
    if (!item && !fromImage) engine().Destroy(pot);
    if (item) {
        // The listeners below can outlive the card, the reset button's above all, so they hold a
        // Ref and test it before use.
        engine::Ref<LoadAddressablePrefabIT> self(loader);
        loader->prefabReference = item->assetreference;
        if (!persistent && !fromImage) {
            engine().Destroy(pot);
            // Bindings and listeners are emptied separately, which leaves the unload as the only
            // reaction to the loss.
            handler->onTargetLost.bindings.clear();
            handler->onTargetLost.RemoveAllListeners();
            handler->onTargetLost.AddListener([self] {
                if (auto* l = self.get()) l->UnLoadPrefabAssets();
            });
        }
        handler->onTargetFound.bindings.clear();
        handler->onTargetFound.RemoveAllListeners();
        handler->onTargetFound.AddListener([self] {
            if (auto* l = self.get()) l->LoadPrefabAssets();
        });
        auto* manager = PersistentObjectManager::instance.get();
        // Null when there is no manager, no reset button or no Button component on it; the card
        // still works but is not tied to a reset.
        auto* reset =
            manager && manager->resetButton ? manager->resetButton->GetComponent<engine::Button>() : nullptr;
        if (reset)
            reset->onClick.AddListener([self] {
                if (auto* l = self.get()) l->UnLoadPrefabAssets();
            });
        else
            engine::Log::Warning("No reset button: a reset will not release the cards' content");
    }
    // Made for every card, including those without a record.
    CreateGestureHolder(card, multiplier);
}

// ---- cards from images ----

void ImageTargetLoader::StartSideloadedTextures() {
    StartRoutine(CreateImageTargetFromSideloadedTexture());
}

// Makes one dataset with one target for each table item. An item that fails at any step is skipped
// and the next one is tried.
engine::Routine ImageTargetLoader::CreateImageTargetFromSideloadedTexture() {
    if (!imageTargetData) co_return;
    auto& ar = TrackingController::Of(engine());
    auto& tracker = ar.imageTracker();
    // The copied pointer also keeps `item` valid across the suspension in the loop.
    const ImageTargetTable table = imageTargetData;  // the scene may swap it while this runs
    for (const auto& item : table->m_Items) {
        const fs::path file = fs::path(engine::Paths::PersistentDataPath()) / item.path;
        // One frame passes before each item, so reading the images and building the cards is
        // spread out instead of blocking a single frame.
        co_await engine::NextFrame{};
        auto bytes = engine::ReadFile(file);
        if (!bytes) {
            engine::Log::Error("Cannot read the card image " + file.string());
            continue;
        }
        platform::RuntimeImageSource source = tracker.CreateRuntimeImageSource();
        // The span is only a view of `bytes`, which lives until the end of this pass of the loop.
        if (!source.SetPngImage(std::as_bytes(std::span(bytes->data(), bytes->size())), item.size,
                                item.imagetargetname))
            continue;
        platform::DataSet* dataSet = tracker.CreateDataSet();
        dataSets_.Add(dataSet);
        // The trackable is created under gameobjectname, while the card's record is looked up by
        // imagetargetname. If two items share an imagetargetname, both cards get the content
        // address of the first.
        platform::ImageTarget* target = dataSet->CreateTrackable(source, item.gameobjectname);
        if (!target) continue;
        engine::SceneObject& card = target->object();
        // The card is prepared before its dataset is activated, so the handlers are in place when
        // the target is first seen.
        PrepareCard(card, item.imagetargetname, 1, true, item.persistentstatus);
        if (!tracker.ActivateDataSet(dataSet))
            engine::Log::Error("<color=yellow>Failed to Activate DataSet:" + item.gameobjectname +
                               "</color>");
    }
}
