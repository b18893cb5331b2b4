// The recogniser over frame sequences: what it finds, where, and the statuses it reports.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/tracking/vision/Recognizer.h"
#include "recognizer_support.h"

using namespace platform;
using namespace platform::vision;
using recognizertest::CornerError;
using recognizertest::Frame;
using recognizertest::Target;

namespace {

// The cards are generated once for the whole suite, while each test gets its own recogniser, so
// options and tracking state set by one test never reach the next. Target names follow the order
// of `cards`: cards[0] is "one", cards[1] is "two", cards[2] is "three", and the tests rely on
// that pairing.
struct RecognizerStatus : ::testing::Test {
    static void SetUpTestSuite() { cards = {GenerateCard(1), GenerateCard(2), GenerateCard(3)}; }
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(recognizer.AddDataSet(
            "cards", {Target("one", cards[0]), Target("two", cards[1]), Target("three", cards[2])}, error))
            << error;
    }
    // The statuses of target `name` over frames that show cards[0] for `shown` frames, then none.
    std::vector<TrackingStatus> Run(int shown, int after, double dt = 0.1) {
        std::vector<TrackingStatus> out;
        for (int i = 0; i < shown + after; ++i) {
            // The card moves two pixels to the right per frame, so tracking has some motion to
            // follow. Past `shown` an empty image is passed, for which Frame returns the same
            // background without a card.
            cv::Mat frame = Frame(i < shown ? cards[0] : cv::Mat(), cv::Point2f(320 + 2.f * i, 240));
            auto found = recognizer.Process(frame, i * dt);
            // A frame without a result is written as NoPose, so the list holds exactly one entry
            // per frame and can be compared as a whole.
            out.push_back(found.empty() ? TrackingStatus::NoPose : found[0].status);
            if (!found.empty()) {
                EXPECT_EQ(found[0].name, "one");
            }
        }
        return out;
    }
    static inline std::vector<cv::Mat> cards;
    Recognizer recognizer;
};

using S = TrackingStatus;

}  // namespace

TEST_F(RecognizerStatus, DetectedThenTrackedThenGone) {
    // Frames 0 to 3 show the card and frames 4 and 5 do not. Without extended tracking the loss
    // must show in the first blank frame.
    EXPECT_EQ(Run(4, 2),
              (std::vector<S>{S::Detected, S::Tracked, S::Tracked, S::Tracked, S::NoPose, S::NoPose}));
}

TEST_F(RecognizerStatus, ExtendedTrackingHoldsALostTargetForItsHoldTime) {
    RecognizerOptions o;
    o.extendedTracking = true;
    // Frames are 0.1 s apart, so 0.25 s falls between two of them and rounding in the times cannot
    // tip the result: the frame at 0.5 is 0.2 s after the loss and still held, the one at 0.6 is
    // 0.3 s after it and dropped.
    o.extendedHoldSeconds = 0.25;
    recognizer.SetOptions(o);
    // Lost at t = 0.3; held while t - 0.3 <= 0.25.
    EXPECT_EQ(Run(3, 4), (std::vector<S>{S::Detected, S::Tracked, S::Tracked, S::ExtendedTracked,
                                         S::ExtendedTracked, S::ExtendedTracked, S::NoPose}));
}

TEST_F(RecognizerStatus, ResetForgetsAndIndependentFramesAreDetectedEachTime) {
    // One unchanged picture serves all four calls, so a difference in status can come only from
    // what the recogniser remembers. Without the Reset the second call would be expected to say
    // Tracked, as in the test above.
    cv::Mat frame = Frame(cards[0], {320, 240});
    EXPECT_EQ(recognizer.Process(frame, 0).at(0).status, S::Detected);
    recognizer.Reset();
    EXPECT_EQ(recognizer.Process(frame, 0.1).at(0).status, S::Detected);
    RecognizerOptions o;
    o.trackBetweenFrames = false;
    recognizer.SetOptions(o);
    EXPECT_EQ(recognizer.Process(frame, 0.2).at(0).status, S::Detected);
    EXPECT_EQ(recognizer.Process(frame, 0.3).at(0).status, S::Detected);
}

TEST_F(RecognizerStatus, RespectsTheSimultaneousHint) {
    cv::RNG rng(5);
    cv::Mat frame = ClutterImage(cv::Size(640, 480), rng);
    for (int c = 0; c < 2; ++c) {
        CardPlacement p;
        // The two centres are 300 pixels apart, one in each half of the 640 pixel wide frame.
        p.centre = cv::Point2f(c == 0 ? 170.f : 470.f, 240);
        p.area = 0.16;
        DrawCard(frame, cards[c], PlaceCard(cards[c].size(), frame.size(), p));
    }
    // Both cards are in view, but the default options report just one.
    EXPECT_EQ(recognizer.Process(frame, 0).size(), 1u);
    RecognizerOptions o;
    o.maxSimultaneous = 2;
    recognizer.SetOptions(o);
    auto found = recognizer.Process(frame, 0.1);
    ASSERT_EQ(found.size(), 2u);
    // Two results could also be one card reported twice, so the names must differ.
    EXPECT_NE(found[0].name, found[1].name);
    // Lowering the limit must take effect even though both cards were reported in the frame
    // before.
    o.maxSimultaneous = 1;
    recognizer.SetOptions(o);
    EXPECT_EQ(recognizer.Process(frame, 0.2).size(), 1u);
}

TEST_F(RecognizerStatus, FindsCardsInGeneratedViewsWhereTheyAre) {
    RecognizerOptions o;
    // Each generated view is unrelated to the one before it, so there is nothing to track from
    // frame to frame.
    o.trackBetweenFrames = false;
    recognizer.SetOptions(o);
    const char* names[] = {"one", "two", "three"};
    ViewOptions vo;
    vo.minArea = 0.15;
    vo.maxArea = 0.5;
    vo.maxTiltDegrees = 35;
    vo.noCardFraction = 0.25;
    // The fixed seed makes the twelve views the same in every run, which the counts checked at the
    // end depend on.
    ViewGenerator generator(11, vo);
    int cardViews = 0, found = 0, empty = 0;
    std::vector<double> errors;
    for (int i = 0; i < 12; ++i) {
        auto v = generator.Next(cards);
        auto seen = recognizer.Process(v.frame, i);
        // A negative index marks a view without a card; otherwise it indexes both `cards` and
        // `names`, which must stay in the same order.
        if (v.card < 0) {
            ++empty;
            EXPECT_TRUE(seen.empty()) << "view " << i << " has no card";
            continue;
        }
        ++cardViews;
        // A miss does not fail here. It shows up as the gap between `cardViews` and `found`, where
        // one is allowed at the end.
        if (seen.empty()) continue;
        ++found;
        EXPECT_EQ(seen[0].name, names[v.card]) << "view " << i;
        errors.push_back(CornerError(seen[0].corners, v.corners));
        EXPECT_LT(errors.back(), 6.0) << "view " << i;
    }
    // This has to stop the test, because the median below would index into an empty list.
    ASSERT_FALSE(errors.empty());
    std::sort(errors.begin(), errors.end());
    // With an even count this takes the upper of the two middle values: of 8 sorted errors, index
    // 4 is the fifth smallest.
    EXPECT_LT(errors[errors.size() / 2], 2.0) << "median corner error";
    // If the seed gave no empty view, the check for false finds above would never have run.
    EXPECT_GT(empty, 0);
    EXPECT_GE(found, cardViews - 1);  // an occluded, blurred view may be missed
}

TEST_F(RecognizerStatus, RemovedDataSetsAreNoLongerFound) {
    cv::Mat frame = Frame(cards[0], {320, 240});
    EXPECT_EQ(recognizer.Process(frame, 0).size(), 1u);
    // The card has just been found in this same picture, so removing the set must also drop a
    // target that is already being followed.
    recognizer.RemoveDataSet("cards");
    EXPECT_TRUE(recognizer.Process(frame, 0.1).empty());
    EXPECT_EQ(recognizer.targetCount(), 0u);
}

// A second card comes into view while the first is tracked: it is found within a few frames whether the
// look for new cards runs inside the frame or on the worker, and on the worker the run is the same every
// time, frame for frame (statuses and corners), so scripts stay exact.
TEST_F(RecognizerStatus, ANewCardIsFoundWhileAnotherIsTrackedOnTheWorkerToo) {
    std::vector<cv::Mat> frames;
    cv::RNG rng(5);
    const cv::Mat background = ClutterImage(cv::Size(640, 480), rng);
    for (int i = 0; i < 24; ++i) {
        cv::Mat frame = background.clone();
        // Frames 0 to 5 show only the first card; the second joins from frame 6. Both drift one
        // pixel to the right per frame.
        for (int c = 0; c < (i < 6 ? 1 : 2); ++c) {
            CardPlacement p;
            p.centre = cv::Point2f((c == 0 ? 170.f : 470.f) + float(i), 240);
            p.area = 0.16;
            DrawCard(frame, cards[c], PlaceCard(cards[c].size(), frame.size(), p));
        }
        frames.push_back(frame);
    }
    auto run = [&](bool onWorker) {
        // A fresh recogniser per run, so that two runs over the same frames can differ only
        // through their own timing.
        Recognizer r;
        std::string error;
        EXPECT_TRUE(r.AddDataSet("cards", {Target("one", cards[0]), Target("two", cards[1])}, error))
            << error;
        RecognizerOptions o;
        // The limit is above the number of cards, so following the first one leaves room to report
        // the second.
        o.maxSimultaneous = 4;
        o.detectOnWorker = onWorker;
        r.SetOptions(o);
        std::vector<std::string> log;
        int secondAt = -1;
        for (std::size_t i = 0; i < frames.size(); ++i) {
            std::string line;
            for (auto& t : r.Process(frames[i], double(i) / 30)) {
                // Corners are compared as text with two decimals, so differences too small to
                // change that text do not count.
                line += fmt::format("{} {} {:.2f},{:.2f}; ", t.name, int(t.status), t.corners[0].x,
                                    t.corners[0].y);
                if (t.name == "two" && secondAt < 0) secondAt = int(i);
            }
            log.push_back(line);
        }
        return std::pair{secondAt, log};
    };
    for (bool onWorker : {false, true}) {
        auto [secondAt, log] = run(onWorker);
        EXPECT_GE(secondAt, 6) << "worker " << onWorker;
        // The allowance is one full interval between looks for new cards, plus one frame. A card
        // that is never found leaves -1 and fails the lower bound instead.
        EXPECT_LE(secondAt, 6 + kDefaultDetectEveryNFrames + 1) << "worker " << onWorker;
        if (onWorker) {
            EXPECT_EQ(log, run(true).second);
        }
    }
}
