// The recogniser on the sequences where a tracker most easily goes wrong: a card taken away over a still
// background, cards of one series sharing their design, a first sight at the frame's edge and a fast move.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/tracking/vision/Recognizer.h"
#include "recognizer_support.h"

using namespace platform;
using namespace platform::vision;
using recognizertest::CornerError;
using recognizertest::Frame;
using recognizertest::Target;

namespace {

// The AR scene's hint: up to four cards at once, so detection keeps looking while one is tracked.
constexpr int kSceneHint = 4;

struct RecognizerFaults : ::testing::Test {
    static void SetUpTestSuite() {
        const char* titles[] = {"LION", "SUN", "MOON", "TREE"};
        for (int i = 0; i < 4; ++i) series.push_back(SeriesCard(GenerateCard(i + 1), titles[i]));
    }
    // A recogniser in the AR scene's configuration with the first `cards` of the series.
    static std::unique_ptr<Recognizer> Make(int cards) {
        const char* names[] = {"lion", "sun", "moon", "tree"};
        std::vector<TargetDefinition> defs;
        for (int i = 0; i < cards; ++i) defs.push_back(Target(names[i], series[i]));
        auto r = std::make_unique<Recognizer>();
        std::string error;
        EXPECT_TRUE(r->AddDataSet("series", defs, error)) << error;
        RecognizerOptions o;
        o.maxSimultaneous = kSceneHint;
        r->SetOptions(o);
        return r;
    }
    static inline std::vector<cv::Mat> series;
};

std::string Names(const std::vector<RecognizedTarget>& found) {
    std::string s;
    for (auto& t : found) s += t.name + " ";
    return s;
}

}  // namespace

// Lifted off the table, the card fades out of the still frame over a few frames (motion blur) and leaves
// the background's texture where it was.
TEST_F(RecognizerFaults, ACardTakenAwayIsLostWithinAFewFrames) {
    auto recognizer = Make(1);
    const cv::Mat withCard = Frame(series[0], {320, 240}), without = Frame(cv::Mat(), {320, 240});
    const int shown = 10, fading = 4, removedFor = 30;
    int lastSeen = -1;
    for (int i = 0; i < shown + fading + removedFor; ++i) {
        double alpha = std::clamp(1.0 - double(i - shown + 1) / (fading + 1), 0.0, 1.0);
        cv::Mat frame;
        cv::addWeighted(withCard, alpha, without, 1 - alpha, 0, frame);
        auto found = recognizer->Process(frame, i / 30.0);
        if (i < shown) {
            EXPECT_EQ(Names(found), "lion ") << "frame " << i;
        } else if (!found.empty()) {
            lastSeen = i;
        }
    }
    const int gone = shown + fading;
    EXPECT_LT(lastSeen, gone + 5) << "still reported " << lastSeen - gone + 1 << " frames after removal";
}

// A card is never reported on a frame showing another of its series: neither a card rich in features of
// its own (the lion) nor one whose own picture is nearly plain (soft stripes), where the look-alike's few
// matching features must not win for want of a rival.
TEST_F(RecognizerFaults, CardsSharingTheirSeriesDesignAreNotTakenForEachOther) {
    cv::Mat stripes(300, 400, CV_8UC3);
    for (int x = 0; x < stripes.cols; ++x)
        stripes.col(x).setTo(cv::Scalar(150 + 60 * std::sin(x / 6.0), 170 + 50 * std::sin(x / 6.0), 200));
    std::vector<TargetDefinition> defs;
    const char* names[] = {"lion", "sun", "moon", "tree"};
    for (int i = 0; i < 4; ++i) defs.push_back(Target(names[i], series[i]));
    const cv::Mat plain = SeriesCard(stripes, "WOOD");
    defs.push_back(Target("wood", plain));
    struct Case {
        std::string shown;
        cv::Mat card;
        int atLeast;  // frames it must be found on
    };
    for (const Case& c : {Case{"lion", series[0], 29}, Case{"wood", plain, 0}}) {
        Recognizer recognizer;
        std::string error;
        ASSERT_TRUE(recognizer.AddDataSet("series", defs, error)) << error;
        RecognizerOptions o;
        o.maxSimultaneous = kSceneHint;
        recognizer.SetOptions(o);
        int right = 0;
        for (int i = 0; i < 30; ++i) {
            cv::Mat frame = Frame(c.card, cv::Point2f(220.f + 6.f * i, 240), nullptr, 0.3);
            for (auto& t : recognizer.Process(frame, i / 30.0)) {
                if (t.name == c.shown)
                    ++right;
                else
                    ADD_FAILURE() << "frame " << i << " reports " << t.name << " on a frame showing the "
                                  << c.shown;
            }
        }
        EXPECT_GE(right, c.atLeast) << c.shown;
    }
}

// Motion blur along x, as a card moving `speed` px a frame leaves in a frame exposed for a third of it.
cv::Mat Blurred(const cv::Mat& frame, float speed) {
    int length = int(speed / 3);
    if (length < 2) return frame;
    cv::Mat kernel = cv::Mat::ones(1, length, CV_32F) / float(length), out;
    cv::filter2D(frame, out, -1, kernel);
    return out;
}

// Where the card is on each frame, and the first frame from which its corners must be within 3 px.
TEST_F(RecognizerFaults, ThePoseFollowsTheCardAfterAPoorFirstSightOrAFastMove) {
    struct Case {
        const char* what;
        int frames;
        std::function<float(int)> x;  // the card's centre; y is 240
        int preciseFrom;
    } cases[] = {
        // First found on frame 14 or so, with less than a third of it in view.
        {"first seen mostly outside the frame, then moving in", 40, [](int i) { return -100.f + 3.f * i; },
         18},
        {"still, then moving 45 px a frame", 16,
         [](int i) { return 120.f + 45.f * float(std::clamp(i - 6, 0, 9)); }, 6 + 3},
    };
    for (auto& c : cases) {
        auto r = Make(1);
        std::string bad;
        for (int i = 0; i < c.frames; ++i) {
            std::array<cv::Point2f, 4> truth;
            float speed = i > 0 ? std::abs(c.x(i) - c.x(i - 1)) : 0.f;
            cv::Mat frame = Blurred(Frame(series[0], cv::Point2f(c.x(i), 240), &truth, 0.2), speed);
            auto found = r->Process(frame, i / 30.0);
            if (i < c.preciseFrom) continue;
            if (found.empty())
                bad += fmt::format(" {}: missing;", i);
            else if (double e = CornerError(found[0].corners, truth); e > 3)
                bad += fmt::format(" {}: {:.1f} px;", i, e);
        }
        EXPECT_TRUE(bad.empty()) << c.what << ":" << bad;
    }
}
