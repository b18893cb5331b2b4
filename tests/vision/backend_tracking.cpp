// The vision backend driving a real tracking controller on the manual clock: a short sequence of
// generated camera frames in which a card comes into view, stays and leaves; the found and lost that
// reach the card's handler; datasets that are deactivated; extended tracking; a camera that is missing.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <opencv2/imgproc.hpp>
#include <thread>

#include "camera_support.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "platform/tracking/Tracking.h"
#include "platform/tracking/vision/ViewGenerator.h"
#include "platform/tracking/vision/VisionBackend.h"

using namespace platform;
using namespace platform::vision;
namespace fs = std::filesystem;
using visiontest::TempFolder;
using visiontest::WriteBytes;
using S = TrackingStatus;

namespace {

struct Recorder : TrackingEventHandler {
    std::string calls;
    void OnTrackingFound() override { calls += 'F'; }
    void OnTrackingLost() override { calls += 'L'; }
};

TargetDefinition Target(const std::string& name, const cv::Mat& image) {
    TargetDefinition target;
    target.name = name;
    target.width = 0.1f;
    target.png = EncodePng(image);
    return target;
}

// A dataset pair "cards" with two generated cards, "Card" and "Other", and camera frames of 640x480:
// in `frames` no card in [0, 4), Card drifting across the middle in [4, 12), no card from 12 on; in
// `both`, four frames with both cards side by side.
struct Fixture {
    TempFolder dir;
    std::string dataSet, frames, both;
    static constexpr int kFirstCard = 4, kLastCard = 11, kFrames = 16;

    Fixture() {
        cv::Mat card = GenerateCard(3), other = GenerateCard(8);
        std::string error;
        EXPECT_TRUE(
            WriteDataSetPair(dir.path, "cards", {Target("Card", card), Target("Other", other)}, error))
            << error;
        dataSet = dir / "cards.xml";

        frames = dir / "frames";
        fs::create_directories(frames);
        cv::RNG rng(7);
        cv::Mat background = ClutterImage({640, 480}, rng);
        cv::GaussianBlur(background, background, {0, 0}, 2.0);  // a table, not a second card
        for (int i = 0; i < kFrames; ++i) {
            cv::Mat frame = background.clone();
            if (i >= kFirstCard && i <= kLastCard) {
                CardPlacement place;
                place.centre = {280.0f + 10 * (i - kFirstCard), 240.0f};
                place.area = 0.25;
                place.rotationDegrees = 2.0 * (i - kFirstCard);
                place.tiltDegrees = 10;
                DrawCard(frame, card, PlaceCard(card.size(), frame.size(), place));
            }
            WriteImageFile(fmt::format("{}/f{:02}.png", frames, i), frame);
        }
        both = dir / "both";
        fs::create_directories(both);
        for (int i = 0; i < 4; ++i) {
            cv::Mat frame = background.clone();
            CardPlacement place;
            place.area = 0.12;
            place.centre = {170.0f + 3 * i, 240.0f};
            DrawCard(frame, card, PlaceCard(card.size(), frame.size(), place));
            place.centre = {470.0f - 3 * i, 240.0f};
            DrawCard(frame, other, PlaceCard(other.size(), frame.size(), place));
            WriteImageFile(fmt::format("{}/b{:02}.png", both, i), frame);
        }
    }
};

// Made once: every test reads the same frames, one that spoils a frame works on a copy.
const Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

struct World {
    engine::Engine engine;
    TrackingController& ar = TrackingController::Of(engine);
    DataSet* dataSet = nullptr;
    ImageTarget* card = nullptr;
    Recorder* handler = nullptr;
    VisionBackend* vision = nullptr;
    std::vector<S> reported;  // the card's status at each trackables-updated moment

    World(const Fixture& f, VisionBackendOptions options = {}) {
        RegisterTrackingComponents();
        if (options.source.empty()) options.source = f.frames;
        auto backend = std::make_unique<VisionBackend>(engine, options);
        vision = backend.get();
        ar.SetBackend(std::move(backend));
        engine.CreateObject("AR Camera")->AddComponent<TrackingCamera>();
        dataSet = ar.imageTracker().CreateDataSet();
        EXPECT_TRUE(dataSet->Load(f.dataSet));
        EXPECT_TRUE(ar.imageTracker().ActivateDataSet(dataSet));
        card = dataSet->targets().at(0);
        handler = card->object().AddComponent<Recorder>();
        ar.onTrackablesUpdated.Add([this] { reported.push_back(card->status()); });
        engine.Frame();  // the SDK starts; no camera frame yet
    }

    void RunToTheEnd() {
        for (int i = 0; i < 200 && !vision->finished(); ++i) engine.Frame();
        ASSERT_TRUE(vision->finished());
    }
};

std::string Letters(const std::vector<S>& statuses) {
    std::string out;
    for (S s : statuses) out += "NLDTE"[int(s)];
    return out;
}

}  // namespace

TEST(VisionBackend, ACardComingAndGoingIsFoundTrackedAndLostFrameByFrame) {
    const Fixture& f = Shared();
    World w(f);
    // Camera frames at 30 per second, engine frames at 60: a frame every second engine frame, and
    // nothing reported in between.
    w.engine.Frame();
    EXPECT_EQ(w.ar.processedFrames(), 1u);
    w.engine.Frame();
    EXPECT_EQ(w.ar.processedFrames(), 1u);
    w.engine.Frame();
    EXPECT_EQ(w.ar.processedFrames(), 2u);
    w.RunToTheEnd();

    // One report per frame, then the dark one once the frames have run out.
    EXPECT_EQ(Letters(w.reported), "NNNNDTTTTTTTNNNNN");
    EXPECT_EQ(w.handler->calls, "LFL");
    EXPECT_EQ(w.vision->framesDelivered(), Fixture::kFrames);
    EXPECT_EQ(w.vision->SpanLines(), (std::vector<std::string>{"frames 0-3: (no card)", "frames 4-11: Card",
                                                               "frames 12-15: (no card)"}));
    const std::uint64_t processed = w.ar.processedFrames();
    w.engine.Frame();
    w.engine.Frame();
    EXPECT_EQ(w.ar.processedFrames(), processed) << "nothing more is reported after the dark frame";
    EXPECT_EQ(w.card->status(), S::NoPose);
}

// Prepared in the background, the dataset holds the recording back until it is ready: the same frames
// find the same cards as when it is prepared inline, however long it takes.
TEST(VisionBackend, ADataSetPreparedInTheBackgroundHoldsTheRecordingUntilReady) {
    const Fixture& f = Shared();
    VisionBackendOptions options;
    options.loadInBackground = true;
    World w(f, options);
    int heldFrames = 0;
    for (int i = 0; i < 2000 && !w.vision->finished(); ++i) {
        if (w.vision->loading()) {
            ++heldFrames;
            EXPECT_EQ(w.vision->framesDelivered(), 0) << "no recorded frame before the dataset is ready";
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        w.engine.Frame();
    }
    ASSERT_TRUE(w.vision->finished());
    EXPECT_EQ(Letters(w.reported), "NNNNDTTTTTTTNNNNN");
    EXPECT_EQ(w.vision->SpanLines(), (std::vector<std::string>{"frames 0-3: (no card)", "frames 4-11: Card",
                                                               "frames 12-15: (no card)"}));
    EXPECT_GT(heldFrames, 0) << "preparing takes some engine frames";
}

TEST(VisionBackend, PosesAreWrittenInTheCameraWorld) {
    const Fixture& f = Shared();
    World w(f);
    for (int i = 0; i < 12; ++i) w.engine.Frame();  // camera frame 5: the card in view
    ASSERT_EQ(w.card->status(), S::Tracked);
    engine::Vec3 p = w.card->object().transform().position();
    EXPECT_GT(p.z, 0.05f) << "in front of the camera";
    EXPECT_LT(p.z, 0.5f);
    EXPECT_LT(std::abs(p.x), 0.05f);

    // A camera moved in the world carries the card's pose with it.
    auto* camera = w.ar.camera();
    camera->transform().SetPosition({1, 2, 3});
    for (int i = 0; i < 2; ++i) w.engine.Frame();
    engine::Vec3 moved = w.card->object().transform().position();
    EXPECT_NEAR(moved.x - p.x, 1, 0.05);
    EXPECT_NEAR(moved.y - p.y, 2, 0.05);
    EXPECT_NEAR(moved.z - p.z, 3, 0.05);
}

TEST(VisionBackend, TheSimultaneousTargetHintCapsHowManyCardsAreFound) {
    const Fixture& f = Shared();
    for (int hint : {1, 2}) {
        SCOPED_TRACE(hint);
        VisionBackendOptions options;
        options.source = f.both;
        World w(f, options);
        w.ar.SetHint(TrackingHint::MaxSimultaneousImageTargets, hint);
        w.RunToTheEnd();
        ASSERT_EQ(w.vision->spans().size(), 1u) << "the same cards in every frame";
        EXPECT_EQ(w.vision->spans()[0].names.size(), std::size_t(hint));
    }
}

TEST(VisionBackend, ADeactivatedDataSetIsNoLongerLookedFor) {
    const Fixture& f = Shared();
    World w(f);
    for (int i = 0; i < 12; ++i) w.engine.Frame();
    ASSERT_EQ(w.card->status(), S::Tracked);
    w.ar.imageTracker().DeactivateDataSet(w.dataSet);
    w.engine.Frame();
    w.engine.Frame();
    EXPECT_EQ(w.card->status(), S::NoPose);
    w.ar.imageTracker().ActivateDataSet(w.dataSet);
    w.engine.Frame();
    w.engine.Frame();
    EXPECT_EQ(w.card->status(), S::Detected) << "found anew once its dataset is active again";
}

TEST(VisionBackend, ExtendedTrackingHoldsALeavingCardWhileTheDeviceTrackerRuns) {
    const Fixture& f = Shared();
    World w(f);
    w.ar.InitPositionalDeviceTracker();
    w.engine.Frame();
    ASSERT_NE(w.ar.positionalDeviceTracker(), nullptr);
    w.ar.positionalDeviceTracker()->Start();
    w.RunToTheEnd();
    std::string letters = Letters(w.reported);
    // Frames 12 to 15 (under the hold of a second) keep the card extended-tracked; the dark frame ends it.
    EXPECT_EQ(letters.substr(letters.size() - 5), "EEEEN") << letters;
    EXPECT_EQ(w.handler->calls, "LFL") << "the default filter does not count extended-tracked as found";
}

TEST(VisionBackend, AnUnreadableFrameIsSkippedAndTheSessionGoesOn) {
    const Fixture& f = Shared();
    TempFolder copy;
    fs::copy(f.frames, copy.path);
    WriteBytes(copy / "f07.png", "not a picture");
    auto mark = engine::Log::NextSequence();
    VisionBackendOptions options;
    options.source = copy.path.string();
    World w(f, options);
    w.RunToTheEnd();
    EXPECT_TRUE(engine::Log::Contains("f07.png cannot be read as an image; it is skipped", mark));
    EXPECT_EQ(w.vision->framesDelivered(), Fixture::kFrames - 1);
    EXPECT_EQ(w.vision->SpanLines(), (std::vector<std::string>{"frames 0-3: (no card)", "frames 4-11: Card",
                                                               "frames 12-15: (no card)"}));
    EXPECT_EQ(w.handler->calls, "LFL");
}

TEST(VisionBackend, APauseHoldsTheRecordingAndTheCardIsFoundAnewAfterIt) {
    const Fixture& f = Shared();
    World w(f);
    for (int i = 0; i < 14; ++i) w.engine.Frame();  // camera frames 0 to 6
    ASSERT_EQ(w.card->status(), S::Tracked);
    const int before = w.vision->lastFrameIndex();
    w.engine.SetPaused(true);
    for (int i = 0; i < 30; ++i) w.engine.Frame();
    w.engine.SetPaused(false);
    w.RunToTheEnd();
    std::string letters = Letters(w.reported);
    EXPECT_EQ(letters, "NNNNDTTDTTTTNNNNN")
        << "the recording goes on where it stopped; what was found is found anew";
    EXPECT_EQ(before, 6);
    EXPECT_EQ(w.vision->framesDelivered(), Fixture::kFrames);
}

TEST(VisionBackend, AMissingCameraLeavesTheSessionWithoutRecognition) {
    const Fixture& f = Shared();
    auto mark = engine::Log::NextSequence();
    VisionBackendOptions options;
    options.source = "device:97";
    World w(f, options);
    EXPECT_TRUE(engine::Log::Contains(
        "camera source: there is no camera device 97; the session goes on without recognition", mark));
    EXPECT_FALSE(w.vision->hasSource());
    for (int i = 0; i < 10; ++i) w.engine.Frame();
    EXPECT_EQ(w.ar.processedFrames(), 0u);
    EXPECT_TRUE(w.reported.empty());
}

TEST(VisionBackend, OnAWorkerThreadResultsArriveOnTheMainThread) {
    const Fixture& f = Shared();
    VisionBackendOptions options;
    options.worker = true;
    World w(f, options);
    const auto mainThread = std::this_thread::get_id();
    bool elsewhere = false;
    w.vision->onFrame = [&](const CameraFrame&, const std::vector<RecognizedTarget>&) {
        elsewhere |= std::this_thread::get_id() != mainThread;
    };
    // The worker keeps no game time: frames run in about real time so that it keeps up.
    for (int i = 0; i < 600 && !w.vision->finished(); ++i) {
        w.engine.Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(17));
    }
    ASSERT_TRUE(w.vision->finished());
    EXPECT_FALSE(elsewhere);
    // A busy machine makes the worker skip frames, and a card may then be lost and found again between
    // two frames it did process: only the order is fixed.
    const std::string& calls = w.handler->calls;
    EXPECT_EQ(calls.rfind("LF", 0), 0u) << calls;
    EXPECT_EQ(calls.back(), 'L') << calls;
    EXPECT_EQ(w.card->status(), S::NoPose);
}
