// The quiz scenes as shipped: each loads and runs cleanly, and each mode plays through to its end with
// the question files served by a store on loopback, from the kept copy when the store is gone, and
// with the category locks and the wheel's series.
#include "engine/storage/Files.h"
#include "engine/ui/Slider.h"
#include "quiz/trivia/CategoryMath.h"
#include "quiz/trivia/ZelCategorySelector.h"
#include "quiz/trivia/ZelGameControllerBase.h"
#include "tests/platform/PlatformTestSupport.h"
#include "tests/quiz/QuizFixture.h"

namespace quiztest {
namespace {

using namespace Zelvora;
using engine::PrefSpace;

class SceneTest : public QuizTest {
  public:
    void SetUp() override {
        QuizTest::SetUp();
        const std::string folder = std::string(QUORREL_ASSETS_DIR) + "/quiz";
        server.http.set_mount_point("/quiz", folder);
        server.Start();
        engine::Settings::Instance().SetEmbeddedStoreUrl(server.Url("/"));
    }

    ZelGameController* Game() { return e().FindObjectOfType<ZelGameController>(true); }

    // Answers every question right (and goes on past follow-ups) until the game is won or lost.
    bool PlayRight(double seconds = 60) {
        return e().RunUntil(
            [&] {
                ZelGameController* game = Game();
                if (!game || game->isGameOver) return game && game->isGameOver;
                const Question* q = game->askedQuestion();
                if (game->askingQuestion && q) {
                    for (std::size_t i = 0; i < q->answers.size() && i < 4; ++i)
                        if (q->answers[i].isCorrect) {
                            Get<engine::Button>("Canvas/Answers/Answer" + std::to_string(i + 1))->Click();
                            break;
                        }
                } else if (auto* panel = Object("Canvas/Question")->GetComponent<engine::Button>();
                           panel && panel->enabled() && !game->askingQuestion) {
                    panel->Click();
                }
                return false;
            },
            seconds);
    }

    platform::testing::LoopbackServer server;
};

TEST_F(SceneTest, EveryQuizSceneLoadsAndRunsWithoutAnError) {
    for (const char* scene :
         {"CS_StartMenu", "CS_Game", "CS_Arithmetic", "CS_Categories", "CS_CategoryWheel", "HomeScene"}) {
        SCOPED_TRACE(scene);
        logFrom = engine::Log::NextSequence();
        StartOn(scene);
        e().RunFor(1);
        for (auto& entry : Logs(engine::LogLevel::Error)) ADD_FAILURE() << entry.message;
    }
}

TEST_F(SceneTest, TheHomeSceneOpensTheQuizMenu) {
    StartOn("HomeScene");
    ASSERT_TRUE(Click("Canvas/QuizButton"));
    EXPECT_TRUE(e().RunUntil([&] { return e().scenes().activeSceneName() == "CS_StartMenu"; }, 2));
}

TEST_F(SceneTest, TheQuizPlaysTheStoresFileAndItsKeptCopyWhenTheStoreIsGone) {
    StartOn("CS_Game");
    ASSERT_TRUE(Click("Canvas/StartScreen/StartButton"));
    ASSERT_TRUE(PumpUntil([&] { return Game()->askingQuestion; }));
    EXPECT_EQ(Game()->questions.size(), 12u) << "the file's twelve, not the scene's eight";
    EXPECT_TRUE(fs::exists(dir / "data" / "CS_Game.xml"));
    ASSERT_TRUE(PlayRight());
    EXPECT_TRUE(Shown("Canvas/Victory"));
    const float best = prefs->GetFloat(PrefSpace::Basic, "CS_GameHighScore");
    EXPECT_GT(best, 0);

    // The store is gone: the copy kept from the last game is played, and the panel tells why.
    engine::Settings::Instance().SetEmbeddedStoreUrl(
        "http://127.0.0.1:" + std::to_string(platform::testing::ClosedPort()) + "/");
    StartOn("CS_Game");
    ASSERT_TRUE(Click("Canvas/StartScreen/StartButton"));
    ASSERT_TRUE(PumpUntil([&] { return Game()->askingQuestion; }));
    EXPECT_EQ(Game()->questions.size(), 12u);
    EXPECT_EQ(TextAt("Canvas/LoadError/Text"), "Question list can't be found");
    EXPECT_FALSE(Shown("Canvas/LoadError"));
}

TEST_F(SceneTest, TwoPlayersTakeTurns) {
    StartOn("CS_Game");
    Get<engine::Slider>("Canvas/StartScreen/NumberOfPlayers")->SetValue(2);
    EXPECT_EQ(TextAt("Canvas/StartScreen/NumberOfPlayers/HandleSlideArea/Handle/Text"), "2 PLAYERS");
    EXPECT_TRUE(Shown("Canvas/PlayersObject/Player2"));
    EXPECT_FALSE(Shown("Canvas/PlayersObject/Player3"));
    ASSERT_TRUE(Click("Canvas/StartScreen/StartButton"));
    ASSERT_TRUE(PumpUntil([&] { return Game()->askingQuestion; }));
    EXPECT_EQ(Game()->currentPlayer, 0);
    ASSERT_TRUE(PlayRight());
    EXPECT_GT(Game()->players[0].score, 0);
    EXPECT_GT(Game()->players[1].score, 0) << "the second player had turns too";
}

TEST_F(SceneTest, TheArithmeticQuizIsGeneratedAndPlaysToTheEnd) {
    StartOn("CS_Arithmetic");
    auto* math = Get<CategoryMath>("GameController");
    ASSERT_EQ(math->questions.size(), 20u);
    ASSERT_TRUE(Click("Canvas/StartScreen/StartButton"));
    ASSERT_TRUE(PlayRight());
    EXPECT_TRUE(Shown("Canvas/Victory"));
    EXPECT_EQ(prefs->GetInt(PrefSpace::Basic, "ArithmeticCompleted"), 1);
}

TEST_F(SceneTest, WinningACategoryOpensTheNextAndAFileCategoryFetchesItsQuestions) {
    StartOn("CS_Categories");
    // The heading and the hidden template come first, then one button per category.
    auto button = [&](int i) { return Object("CategoryGrid")->GetChild(std::size_t(i) + 2); };
    EXPECT_EQ(button(2)->Find("Text")->GetComponent<engine::Text>()->text, "Must complete previous category");
    ASSERT_TRUE(button(1)->GetComponent<engine::Button>()->Click());
    ASSERT_TRUE(PlayRight());
    EXPECT_TRUE(Shown("Canvas/Victory"));
    EXPECT_EQ(prefs->GetInt(PrefSpace::Basic, "SpaceCompleted"), 1);

    ASSERT_TRUE(Click("Canvas/Victory/CategoriesButton"));
    ASSERT_TRUE(
        e().RunUntil([&] { return Object("CategoryGrid") && Object("CategoryGrid")->childCount() == 6; }, 1));
    e().Frame();
    EXPECT_EQ(button(2)->Find("Text")->GetComponent<engine::Text>()->text, "Dinosaurs");
    ASSERT_TRUE(button(2)->GetComponent<engine::Button>()->Click());
    ASSERT_TRUE(PumpUntil([&] { return Game()->askingQuestion; }));
    EXPECT_EQ(Game()->questions.size(), 4u);
}

TEST_F(SceneTest, TheWheelPlaysASeriesOfThreeCategories) {
    ScriptRandom({});
    StartOn("CS_CategoryWheel");
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(Shown("CategoryWheel"));
        ASSERT_TRUE(Click("CategoryWheel/PlayButton"));
        ASSERT_TRUE(PlayRight());
        if (round < 2) {
            ASSERT_TRUE(Shown("Canvas/Victory"));
            ASSERT_TRUE(Click("Canvas/Victory/NextButton"));
        }
    }
    EXPECT_TRUE(Shown("Canvas/SeriesVictory"));
    EXPECT_FALSE(Shown("Canvas/Victory"));
}

}  // namespace
}  // namespace quiztest
