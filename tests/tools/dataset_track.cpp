// `quorrel dataset build` with ratings, and `quorrel dataset track` over frames, through the binary.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "platform/tracking/vision/ImageCodec.h"
#include "platform/tracking/vision/ViewGenerator.h"
#include "tests/tools/FrontendSupport.h"

namespace fs = std::filesystem;
using namespace platform::vision;

namespace {

using frontendtest::Result;
using frontendtest::RunQuorrel;

// Picks the JSON objects out of the mixed output: `RunQuorrel` merges stderr into stdout, so
// warnings and other plain lines must be passed over. A line that starts with '{' but is not valid
// JSON makes `parse` throw, which fails the test.
std::vector<nlohmann::json> JsonLines(const std::string& output) {
    std::vector<nlohmann::json> out;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] == '{') out.push_back(nlohmann::json::parse(line));
    return out;
}

// Each test gets its own folder with a freshly built one-card dataset and four frame files, and
// runs the binary on them. The ASSERTs in `SetUp` keep a test body from running on a half-prepared
// folder.
class DatasetTrack : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = frontendtest::TestFolder("quorrel-dataset-track");
        card = GenerateCard(3);
        ASSERT_TRUE(platform::vision::WriteImageFile((dir / "Card.png").string(), card));
        auto built =
            RunQuorrel(fmt::format("dataset build --name cards --out {0} {0}/Card.png", dir.string()));
        ASSERT_EQ(built.status, 0) << built.output;
        EXPECT_NE(built.output.find("Card: rating "), std::string::npos) << built.output;
        // Two frames with the card moving a little, an unreadable file, a frame without the card.
        for (int i = 0; i < 2; ++i) {
            // Seeded anew in each round, so both frames get the same background and only the card
            // differs: its centre is at x = 300 in f0.png and 304 in f1.png.
            cv::RNG rng(7);
            cv::Mat frame = ClutterImage(cv::Size(640, 480), rng);
            CardPlacement p;
            p.centre = cv::Point2f(300.f + 4 * i, 250.f);
            p.area = 0.3;
            p.rotationDegrees = 20;
            p.tiltDegrees = 25;
            truth[i] = PlaceCard(card.size(), frame.size(), p);
            DrawCard(frame, card, truth[i]);
            ASSERT_TRUE(platform::vision::WriteImageFile((dir / fmt::format("f{}.png", i)).string(), frame));
        }
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the binary reads it.
        std::ofstream(dir / "broken.png") << "not an image at all";
        cv::RNG rng(8);
        ASSERT_TRUE(platform::vision::WriteImageFile((dir / "empty.png").string(),
                                                     ClutterImage(cv::Size(640, 480), rng)));
    }
    void TearDown() override { fs::remove_all(dir); }
    // Puts a space before each path, so the result can be appended straight to a command.
    std::string Frames(std::initializer_list<const char*> names) {
        std::string s;
        for (auto n : names) s += " " + (dir / n).string();
        return s;
    }
    fs::path dir;
    cv::Mat card;
    // Drawn corners of the card in pixels; `truth[i]` belongs to f<i>.png.
    std::array<cv::Point2f, 4> truth[2];
};

}  // namespace

TEST_F(DatasetTrack, PrintsEachFrameAndSkipsAnUnreadableOne) {
    auto r = RunQuorrel("dataset track " + (dir / "cards.xml").string() +
                        Frames({"f0.png", "f1.png", "broken.png", "empty.png"}));
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("broken.png: not a readable image"), std::string::npos) << r.output;
    auto lines = JsonLines(r.output);
    // Four files give three lines because the unreadable one prints no JSON, so `lines[2]` is
    // empty.png.
    ASSERT_EQ(lines.size(), 3u) << r.output;
    // One run carries the card over from frame to frame: first found, then followed.
    const char* statuses[] = {"DETECTED", "TRACKED"};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(lines[i]["frame"], (dir / fmt::format("f{}.png", i)).string());
        EXPECT_GE(lines[i]["ms"].get<double>(), 0);
        ASSERT_EQ(lines[i]["targets"].size(), 1u) << lines[i].dump();
        auto& t = lines[i]["targets"][0];
        EXPECT_EQ(t["name"], "Card");
        EXPECT_EQ(t["status"], statuses[i]);
        for (int c = 0; c < 4; ++c) {
            cv::Point2f got(t["corners"][c][0].get<float>(), t["corners"][c][1].get<float>());
            // Corners are compared index by index, so the right outline in another corner order
            // fails too.
            EXPECT_LT(cv::norm(got - truth[i][c]), 3.0) << "frame " << i << " corner " << c;
        }
    }
    EXPECT_TRUE(lines[2]["targets"].empty()) << lines[2].dump();
}

// The same two frames as above, but with `--independent` the second must not build on the first,
// so it reports DETECTED instead of TRACKED.
TEST_F(DatasetTrack, IndependentFramesAreEachDetected) {
    auto r = RunQuorrel("dataset track --independent " + (dir / "cards.xml").string() +
                        Frames({"f0.png", "f1.png"}));
    ASSERT_EQ(r.status, 0) << r.output;
    auto lines = JsonLines(r.output);
    ASSERT_EQ(lines.size(), 2u) << r.output;
    for (auto& l : lines) {
        ASSERT_EQ(l["targets"].size(), 1u) << l.dump();
        EXPECT_EQ(l["targets"][0]["status"], "DETECTED");
    }
}

TEST_F(DatasetTrack, AMissingDatasetIsAnError) {
    auto r = RunQuorrel("dataset track " + (dir / "none.xml").string() + Frames({"f0.png"}));
    // Exactly 1: a crash by signal would come back from `RunQuorrel` as another value.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("none.xml"), std::string::npos) << r.output;
}
