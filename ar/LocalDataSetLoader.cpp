/*
 * Builds the cards of the chosen series from a data set shipped with the app. Awake reads the
 * series name and, in the local loader, its object records; Start looks for a data set file of
 * that name and subscribes LoadDataSet to the tracking start. LoadDataSet then loads the data set
 * and equips each new target with sound, a holder, a model placer and a persistent trackable.
 * Awake has to come before Start, because Start compares file names with the series name read
 * there.
 */
#include "ar/LocalDataSetLoader.h"

#include <algorithm>

#include "ar/ArSupport.h"
#include "ar/ImageTargetLoader.h"
#include "ar/InstantiateOnTracked.h"
#include "ar/PersistentObjectTrackable.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/storage/PrefStore.h"
#include "platform/tracking/DataSet.h"
#include "platform/tracking/ImageTarget.h"
#include "platform/tracking/TrackingCamera.h"
#include "platform/tracking/TrackingController.h"

using platform::TrackingController;

std::string ObjectDataFolderFor(const std::string& buttonName) {
    static const std::pair<const char*, const char*> kFolders[] = {
        {"Space", "Scriptable Objects/Object Data/Space"},
        {"Dinosaurs", "Scriptable Objects/Object Data/Dinosaurs"},
        {"FourSeasons", "Scriptable Objects/Object Data/FourSeasons"},
        {"LandAnimals", "Scriptable Objects/Object Data/LandAnimals"},
    };
    // Matches by substring, case included, and the first row that fits wins: "SpaceButton"
    // contains "Space" and gives the Space folder. A name that contains both "Space" and
    // "Dinosaurs" also gives the Space folder, because that row comes first.
    for (auto& [part, folder] : kFolders)
        if (buttonName.find(part) != std::string::npos) return folder;
    return "";
}

void SeriesDatasetLoader::Describe(engine::Schema<SeriesDatasetLoader>& s) {
    s.field("datasetsToLoad", &SeriesDatasetLoader::datasetsToLoad);
    s.field("dataSetFileNames", &SeriesDatasetLoader::dataSetFileNames);
    s.field("modelScriptableObject", &SeriesDatasetLoader::modelScriptableObject);
    s.field("audioMixer", &SeriesDatasetLoader::audioMixer);
    s.field("vb", &SeriesDatasetLoader::vb);
    s.op("LoadDataSet", &SeriesDatasetLoader::LoadDataSet);
}

void SeriesDatasetLoader::ReadSeries() {
    datasetsToLoad = engine().prefs().GetString(engine::PrefSpace::App, "buttonName");
}

void LocalDataSetLoader::Awake() {
    ReadSeries();
    const std::string folder = ObjectDataFolderFor(datasetsToLoad);
    if (folder.empty()) {
        engine::Log::Error("Error Loading the Scriptable object from resource folder");
        // Start still runs after this, so the data set can load with whatever records were set on
        // the component.
        return;
    }
    // The records from the folder are added behind those already set on the component, which
    // matters because a later match wins in LoadDataSet.
    for (auto& record : LoadModelRecords(folder)) modelScriptableObject.push_back(record);
}

void ServerDatasetLoader::Awake() {
    // Makes Start log the path of each data set file it examines.
    logPaths_ = true;
    ReadSeries();
}

void SeriesDatasetLoader::ResetTransform(engine::Transform& t) {
    artools::ResetLocalTransform(t);
}

void SeriesDatasetLoader::Start() {
    auto files = platform::ListBuiltInDataSetFiles();
    for (const auto& file : files) {
        if (logPaths_) engine::Log::Info(file.string());
        const std::string name = DatasetNameOf(file.string());
        // Unlike the folder lookup, this needs the exact name: a series called "SpaceButton" finds
        // the Space records but not a data set named "Space". Names already in the list are not
        // added twice, since LoadDataSet would load them twice.
        if (name == datasetsToLoad &&
            std::find(dataSetFileNames.begin(), dataSetFileNames.end(), name) == dataSetFileNames.end())
            dataSetFileNames.push_back(name);
    }
    if (dataSetFileNames.empty())
        engine::Log::Error("Sets not found" + (files.empty() ? std::string() : files.front().string()));
    auto& ar = TrackingController::Of(engine());
    // The id is kept so that OnDestroy can remove the callback, which captures this.
    startedId_ = ar.onStarted.Add([this] { LoadDataSet(); }, *this);
}

void SeriesDatasetLoader::OnDestroy() {
    // Find may give null, in which case there is neither a callback to remove nor a tracker to
    // hand the data sets to.
    if (auto* ar = TrackingController::Find(engine())) {
        ar->onStarted.Remove(startedId_);
        dataSets_.DestroyAll(ar->imageTracker());
    }
}

void SeriesDatasetLoader::LoadDataSet() {
    auto& ar = TrackingController::Of(engine());
    auto& tracker = ar.imageTracker();
    for (const auto& name : dataSetFileNames) {
        engine::Log::Info("TRY: " + name);
        platform::DataSet* dataSet = tracker.CreateDataSet();
        dataSets_.Add(dataSet);
        bool loaded = dataSet->Load(name, platform::StorageType::BuiltIn) || tracker.ActivateDataSet(dataSet);
        if (!loaded) {
            engine::Log::Info("<color=yellow>Failed to Activate DataSet: " + name + "</color>");
            engine::Log::Error("<color=yellow>Failed to load dataset: '" + name + "'</color>");
            tracker.DestroyDataSet(dataSet, false);
            continue;
        }
        engine::Log::Info("Load: " + name);
        // The data set is activated while the tracker is stopped. A failed activation or restart
        // is only logged, and the cards are still set up.
        tracker.Stop();
        if (!tracker.ActivateDataSet(dataSet))
            engine::Log::Info("<color=yellow>Failed to Activate DataSet: " + name + "</color>");
        if (!tracker.Start()) engine::Log::Info("<color=yellow>Tracker Failed to Start.</color>");

        int counter = 0;
        for (platform::ImageTarget* target : ar.Targets()) {
            engine::SceneObject& card = target->object();
            // The default name marks a target that has not been set up. Renaming it below keeps
            // the passes for further data sets from equipping it a second time.
            if (card.name() != platform::kNewTargetObjectName) continue;
            ++counter;
            // The number comes first and restarts for each data set: the first new target, called
            // "Sun", becomes "1Sun".
            card.SetName(std::to_string(counter) + target->targetName());
            card.transform().localPosition = {0, 0, 0};
            card.transform().localRotation = {1, 0, 0, 0};
            card.AddComponent<platform::TargetPreviewHider>();
            card.AddComponent<platform::TrackingEventHandler>();
            auto* audio = card.AddComponent<engine::AudioSource>();
            // The sound is started by PersistentObjectTrackable when the card is found, not by the
            // source itself.
            audio->playOnAwake = false;
            audio->outputMixer = audioMixer;

            engine::SceneObject* holder = engine().CreateObject("Holder");
            auto* placer = card.AddComponent<InstantiateOnTracked>();
            // The placer puts the model under the holder and the persistent trackable below moves
            // that same holder, so the model travels with it when the card is lost.
            placer->modelParent = holder;
            bool matched = false;
            // The search does not stop at a match, so the last matching record supplies the model.
            // If two records list "Sun" and only the first has a sound, the card gets the second
            // model with the first sound.
            for (const auto& record : modelScriptableObject) {
                if (!record) continue;
                for (const auto& trackable : record->trackableName)
                    if (trackable == target->targetName()) {
                        matched = true;
                        placer->modelScriptableObject = record;
                        if (record->objectSound) audio->clip = record->objectSound;
                    }
            }
            if (!matched)
                engine::Log::Info("<color=yellow>Scriptable Object not found for: " + card.name() +
                                  "</color>");
            holder->SetParent(&card, /*keepWorldPosition=*/true);
            auto* pot = card.AddComponent<PersistentObjectTrackable>();
            // Set explicitly, so Prepare does not fall back to the card's first child.
            pot->persistentObject = holder;
            engine::Log::Info("<color=yellow>Warning: No augmentation object specified for: " +
                              target->targetName() + "</color>");
        }
    }
}
