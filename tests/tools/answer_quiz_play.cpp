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

TEST_F(AnswerQuizPlay, EachSeriesGetsItsOwnQuizOrNoneInTheAppsLanguage) {
    struct Case {
        const char* label;
        const char* language;
        const char* script;
    };
    const Case cases[] = {
        {"qw_galaxy", "English", "galaxy.play"},
        {"qw_landanimals", "English", "landanimals.play"},
        {"qw_dinosaurs", "Japanese", "japanese.play"},
        {"qw_prepositions", "English", "prepositions.play"},  // a series without a quiz
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        auto prefs = engine::PrefStore::OpenInFolder((dir / "data").string());
        prefs->SetString(engine::PrefSpace::App, "CurrentProductName", c.label);
        prefs->SetString(engine::PrefSpace::App, "CurrentLanguage", c.language);
        prefs.reset();
        auto r = Play(c.script);
        EXPECT_EQ(r.status, 0) << r.output;
    }
}

}  // namespace
