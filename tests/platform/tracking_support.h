#pragma once
// What the tracking tests share: an engine with the AR camera behaviour started, the fixture dataset
// pair, and handlers that write down what they were told.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/storage/Files.h"
#include "platform/tracking/Tracking.h"

namespace platform::testing {

inline std::filesystem::path FixtureDataSets() {
    return std::filesystem::path(QUORREL_FIXTURES_DIR) / "datasets";
}

// Writes "F" and "L" for each found and lost, and keeps the default behaviour.
struct RecordingHandler : TrackingEventHandler {
    std::string calls;
    void OnTrackingFound() override {
        calls += 'F';
        TrackingEventHandler::OnTrackingFound();
    }
    void OnTrackingLost() override {
        calls += 'L';
        TrackingEventHandler::OnTrackingLost();
    }
};

struct TrackingWorld {
    engine::Engine engine;
    TrackingController& ar = TrackingController::Of(engine);
    ScriptedBackend& script = *ar.scripted();
    engine::SceneObject* cameraObject = nullptr;
    TrackingCamera* camera = nullptr;

    TrackingWorld() { RegisterTrackingComponents(); }

    // Places the AR camera behaviour and runs the frame that starts the SDK.
    void StartCamera() {
        cameraObject = engine.CreateObject("AR Camera");
        camera = cameraObject->AddComponent<TrackingCamera>();
        engine.Frame();
    }

    // Loads and activates the fixture pair "tandrel" (targets Lion, Zebra, Owl).
    DataSet* LoadFixture() {
        DataSet* ds = ar.imageTracker().CreateDataSet();
        EXPECT_TRUE(ds->Load((FixtureDataSets() / "tandrel.xml").string()));
        EXPECT_TRUE(ar.imageTracker().ActivateDataSet(ds));
        return ds;
    }

    ImageTarget* TargetNamed(const std::string& name) {
        for (auto* t : ar.Targets())
            if (t->targetName() == name) return t;
        return nullptr;
    }

    void StartDeviceTracker() {
        ar.InitPositionalDeviceTracker();
        engine.Frame();
        ASSERT_NE(ar.positionalDeviceTracker(), nullptr);
        ar.positionalDeviceTracker()->Start();
    }
};

}  // namespace platform::testing
