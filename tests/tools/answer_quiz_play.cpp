// The card-answer quiz of a series' models as a child meets it in the AR scene: the quorrel binary run
// on the scripts in tests/fixtures/play/answerquiz, on a device that holds the store's "tandrel" pair,
// with the content packs served by the embedded store on loopback.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/storage/PrefStore.h"
#include "tests/tools/FrontendSupport.h"

namespace fs = std::filesystem;

namespace {

class AnswerQuizPlay : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = frontendtest::TestFolder("quorrel-answer-quiz-play");
        frontendtest::PrepareDinosaurDevice(dir / "data");
    }
    void TearDown() override { fs::remove_all(dir); }

    frontendtest::Result Play(const std::string& script, const std::string& extra = "") {
        return frontendtest::RunQuorrel("play --scene \"ARScene - Quorrel\" --data " +
                                        (dir / "data").string() + extra + " --script " +
                                        QUORREL_FIXTURES_DIR + "/play/answerquiz/" + script);
    }

    fs::path dir;
};

TEST_F(AnswerQuizPlay, ADinosaurOnItsCardAsksItsQuestionsOneAfterAnother) {
    auto r = Play("dinosaurs.play");
    EXPECT_EQ(r.status, 0) << r.output;
}

TEST_F(AnswerQuizPlay, ASeriesWithoutAQuizSaysSoAndPlacesNone) {
    engine::PrefStore::OpenInFolder((dir / "data").string())
        ->SetString(engine::PrefSpace::App, "CurrentProductName", "qw_prepositions");
    auto r = Play("prepositions.play");
    EXPECT_EQ(r.status, 0) << r.output;
}

}  // namespace
