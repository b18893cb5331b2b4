// Card features in dataset files and the ratings `quorrel dataset build` prints.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/tracking/DataSetFile.h"
#include "platform/tracking/vision/CardFeatures.h"
#include "platform/tracking/vision/CardRating.h"
#include "platform/tracking/vision/Recognizer.h"
#include "recognizer_support.h"

using namespace platform;
using namespace platform::vision;

// Paints over the right part of a generated card and leaves the left 35 percent. At a width of 400
// the blank starts at 140 and is 260 wide; taking the width as a remainder makes both parts add up
// whatever the rounding. Assigning a scalar to the region writes into the card's own pixels.
cv::Mat MostlyBlank() {
    cv::Mat card = GenerateCard(8);
    card(cv::Rect(card.cols * 35 / 100, 0, card.cols - card.cols * 35 / 100, card.rows)) =
        cv::Scalar(200, 190, 180);
    return card;
}

TEST(RecognizerCards, RatesCards) {
    struct Case {
        const char* what;
        cv::Mat image;
        // Both bounds are inclusive. The faint card has 0 to 100, so for it only the warning
        // matters: multiplying by 0.15 and adding 110 squeezes the values 0 to 255 into about 110
        // to 148.
        int minScore, maxScore;
        const char* warning;  // nullptr: none expected
    } cases[] = {
        {"a generated card", GenerateCard(4), 80, 100, nullptr},
        {"a featureless card", cv::Mat(300, 400, CV_8UC3, cv::Scalar(40, 160, 90)), 0, 10,
         "too few features"},
        {"a faint card", GenerateCard(5) * 0.15 + cv::Scalar(110, 110, 110), 0, 100, "low contrast"},
        {"a card two-thirds blank", MostlyBlank(), 0, 80, "features on only"},
    };
    for (auto& c : cases) {
        // The features must come from the same image that is rated with them.
        auto rating = RateCard(c.image, ComputeCardFeatures(c.image));
        EXPECT_GE(rating.score, c.minScore) << c.what;
        EXPECT_LE(rating.score, c.maxScore) << c.what;
        std::string all;
        for (auto& w : rating.warnings) all += w + "; ";
        // With no warning expected the list has to be empty, so an unrelated warning fails the
        // case too. Otherwise one warning must contain the text, and others may stand beside it.
        if (c.warning) {
            EXPECT_NE(all.find(c.warning), std::string::npos) << c.what << ": " << all;
        } else {
            EXPECT_TRUE(rating.warnings.empty()) << c.what << ": " << all;
        }
    }
    // Squares of 25 pixels, 16 across and 12 down, starting with white at the top left. Their
    // corners give plenty of features, but these look alike and so are poor for telling places on
    // the card apart.
    cv::Mat tiles(300, 400, CV_8UC3);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
            tiles.at<cv::Vec3b>(y, x) =
                ((x / 25 + y / 25) % 2) ? cv::Vec3b(0, 0, 0) : cv::Vec3b(255, 255, 255);
    auto rating = RateCard(tiles, ComputeCardFeatures(tiles));
    EXPECT_GT(rating.repetition, 0.25) << "a chequerboard repeats itself";
    EXPECT_LE(rating.score, 75) << "however many features it has";
}

TEST(RecognizerCards, FeaturesRoundTripThroughTheDatasetFile) {
    cv::Mat card = GenerateCard(6);
    auto t = recognizertest::Target("six", card);
    auto features = ComputeCardFeatures(card);
    t.features = features.Serialize();
    std::string error;
    auto decoded = DecodeDat(EncodeDat({t}), "x.dat", error);
    ASSERT_TRUE(decoded) << error;
    // Compared as raw bytes first, so a fault in the file format shows apart from one in reading
    // the features back.
    ASSERT_EQ(decoded->at(0).features, t.features);
    auto back = CardFeatures::Deserialize(decoded->at(0).features, error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->features.keypoints.size(), features.features.keypoints.size());
    // The Hamming norm counts the bits that differ between the two sets of descriptors, so 0 means
    // they are identical.
    EXPECT_EQ(cv::norm(back->features.descriptors, features.features.descriptors, cv::NORM_HAMMING), 0);
}

// The section's checksum holds (the writer signed what it wrote), but what it wrote is not features.
TEST(RecognizerCards, ACorruptFeaturesSectionIsRefused) {
    cv::Mat card = GenerateCard(7);
    auto good = recognizertest::Target("seven", card);
    good.features = ComputeCardFeatures(card).Serialize();
    // Each change breaks one thing in a section that was good. Setting the fourth byte from offset
    // 24 to 0x47 makes a little-endian float there at least 32768, far beyond the card. The last
    // case alters the image size stored in the section, so it no longer fits the target.
    struct Case {
        const char* what;
        std::function<void(std::vector<std::byte>&)> change;
        const char* reason;
    } cases[] = {
        {"cut short", [](auto& f) { f.resize(f.size() - 7); }, "announces"},
        {"an unknown format", [](auto& f) { f[0] = std::byte(9); }, "format 9"},
        {"a keypoint outside the card", [](auto& f) { f[24 + 3] = std::byte(0x47); }, "outside its image"},
        {"for another image", [](auto& f) { f[12] = std::byte(1); }, "are for a"},
    };
    for (auto& c : cases) {
        // A fresh copy for each case, so that the changes do not add up.
        auto t = good;
        c.change(t.features);
        std::string error;
        // The refusal must come while the file is decoded, before a recogniser is given the
        // target. The error has to name the target as well as the reason.
        EXPECT_FALSE(DecodeDat(EncodeDat({t}), "x.dat", error)) << c.what;
        EXPECT_NE(error.find("features of target 'seven'"), std::string::npos) << c.what << ": " << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
}

// Files from before features were stored still load, and the recogniser computes the features itself.
TEST(RecognizerCards, VersionOneFilesLoadAndGetFeaturesComputed) {
    std::string error;
    auto pair =
        ReadDataSetPair(std::filesystem::path(QUORREL_FIXTURES_DIR) / "datasets" / "tandrel.xml", error);
    ASSERT_TRUE(pair) << error;
    // Confirms that the fixture really carries no features; otherwise the count below would not
    // show that they were computed.
    for (auto& t : pair->targets) EXPECT_TRUE(t.features.empty()) << t.name;
    Recognizer recognizer;
    recognizer.AddDataSet("tandrel", pair->targets, error);
    // Targets can be counted only if AddDataSet accepted some; its error text is printed if there
    // are none.
    EXPECT_GT(recognizer.targetCount(), 0u) << error;
}

// Cards of one dataset against each other: a series' shared border still leaves them apart, a card
// printed twice with another title does not.
TEST(RecognizerCards, RatesTheCardsOfADataSetAgainstEachOther) {
    // `lion` and `twin` have the same picture under different titles, while `sun` has its own
    // picture in the same series design.
    cv::Mat lion = SeriesCard(GenerateCard(1), "LION"), sun = SeriesCard(GenerateCard(2), "SUN"),
            twin = SeriesCard(GenerateCard(1), "PUMA");
    std::vector<cv::Mat> images{lion, sun, twin};
    std::vector<CardFeatures> features;
    for (auto& i : images) features.push_back(ComputeCardFeatures(i));
    // Names, images and features are matched by position, so the three lists must keep the same
    // order. The twin goes by the name puma here.
    auto ratings = RateDataSet({"lion", "sun", "puma"}, images, features);
    ASSERT_EQ(ratings.size(), 3u);
    auto warnings = [&](int i) {
        std::string all;
        for (auto& w : ratings[i].warnings) all += w + "; ";
        return all;
    };
    EXPECT_EQ(warnings(1).find("too alike"), std::string::npos) << warnings(1);
    EXPECT_GT(ratings[1].shared, 0.2) << "the series' border and band";
    // Rated alone, the sun card gets credit for the border as well; rated within its dataset it
    // must score lower.
    EXPECT_LT(ratings[1].score, RateCard(sun, features[1]).score) << "what it shares does not count";
    // The warning has to appear on both cards of the pair, each naming the other, whichever comes
    // first in the list.
    EXPECT_NE(warnings(0).find("too alike to tell apart from 'puma'"), std::string::npos) << warnings(0);
    EXPECT_NE(warnings(2).find("too alike to tell apart from 'lion'"), std::string::npos) << warnings(2);
}
