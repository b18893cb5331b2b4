// The quiz scenes as shipped: each loads and runs cleanly, and each mode plays through to its end with
// the question files served by a store on loopback, from the kept copy when the store is gone, and
// with the category locks and the wheel's series.
#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/storage/Files.h"
#include "engine/ui/Slider.h"
#include "quiz/trivia/CategoryMath.h"
#include "quiz/trivia/ZelAnimateUI.h"
#include "quiz/trivia/ZelCategorySelector.h"
#include "quiz/trivia/ZelGameControllerBase.h"
#include "tests/platform/PlatformTestSupport.h"
#include "tests/quiz/QuizFixture.h"

namespace quiztest {
namespace {

using namespace Zelvora;
using engine::PrefSpace;

// Plays the shipped quiz scenes against question files that a loopback web server hands out from
// the assets folder. A typical test opens a scene, presses its start control, waits for the first
// question and lets PlayRight finish the game. PlayRight also returns true for a lost game, so
// tests check the victory screen separately.
class SceneTest : public QuizTest {
  public:
    void SetUp() override {
        QuizTest::SetUp();
        const std::string folder = std::string(QUORREL_ASSETS_DIR) + "/quiz";
        // Answers /quiz/name from the file of that name; the settings get only the server's root,
        // so the asking code supplies the /quiz part.
        server.http.set_mount_point("/quiz", folder);
        server.Start();
        engine::Settings::Instance().SetEmbeddedStoreUrl(server.Url("/"));
    }

    ZelGameControllerBase* Game() { return e().FindObjectOfType<ZelGameControllerBase>(true); }

    // Answers every question right (and goes on past follow-ups) until the game is won or lost.
    bool PlayRight(double seconds = 60) {
        // The lambda acts as well as tests: each call presses at most one button and returns
        // false, so the game's end is noticed on a later call.
        return e().RunUntil(
            [&] {
                ZelGameControllerBase* game = Game();
                if (!game || game->isGameOver) return game && game->isGameOver;
                const Question* q = game->askedQuestion();
                if (game->askingQuestion && q) {
                    // Buttons count from 1 and answers from 0, so a right answer at index 2
                    // presses Answer3.
                    for (std::size_t i = 0; i < q->answers.size() && i < 4; ++i)
                        if (q->answers[i].isCorrect) {
                            Get<engine::Button>("Canvas/Answers/Answer" + std::to_string(i + 1))->Click();
                            // The click may have changed the question behind q, so the loop must
                            // not read it again.
                            break;
                        }
                } else if (auto* panel = Object("Canvas/Question")->GetComponent<engine::Button>();
                           panel && panel->enabled() && !game->askingQuestion) {
                    // Moves past a follow-up. askingQuestion is tested again above because this
                    // branch is also reached when a question is being asked but askedQuestion()
                    // gave null.
                    panel->Click();
                }
                return false;
            },
            seconds);
    }

    platform::testing::LoopbackServer server;
};

TEST_F(SceneTest, EveryQuizSceneLoadsAndRunsWithoutAnError) {
    for (const char* scene : {"CS_StartMenu", "CS_Game", "CS_Arithmetic", "CS_Categories", "CS_CategoryWheel",
                              "CS_Pictures", "HomeScene"}) {
        SCOPED_TRACE(scene);
        // Set before the scene loads, so loading errors count and those of earlier scenes are not
        // reported again.
        logFrom = engine::Log::NextSequence();
        StartOn(scene);
        e().RunFor(1);
        // ADD_FAILURE does not end the test, so the remaining scenes still run.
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
    // The count below means something only once asking has begun; before that the scene's own
    // questions may still be in place.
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
    // Twelve again shows that the kept file was read, since the scene itself holds eight.
    EXPECT_EQ(Game()->questions.size(), 12u);
    EXPECT_EQ(TextAt("Canvas/LoadError/Text"), "Question list can't be found");
    // The panel keeps its text but is hidden by the time a question is asked.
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
    // PlayRight answers for whoever's turn it is, so both scores grow only if the turn passes on.
    ASSERT_TRUE(PlayRight());
    EXPECT_GT(Game()->players[0].score, 0);
    EXPECT_GT(Game()->players[1].score, 0) << "the second player had turns too";
}

TEST_F(SceneTest, TheArithmeticQuizIsGeneratedAndPlaysToTheEnd) {
    StartOn("CS_Arithmetic");
    auto* math = Get<CategoryMath>("GameController");
    // The questions are already made when the scene has opened, before the start button is
    // pressed.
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
    // button(2) is child 4 of the grid, the third category; it stays locked until button(1), the
    // second, is won.
    EXPECT_EQ(button(2)->Find("Text")->GetComponent<engine::Text>()->text, "Must complete previous category");
    ASSERT_TRUE(button(1)->GetComponent<engine::Button>()->Click());
    ASSERT_TRUE(PlayRight());
    EXPECT_TRUE(Shown("Canvas/Victory"));
    EXPECT_EQ(prefs->GetInt(PrefSpace::Basic, "SpaceCompleted"), 1);

    ASSERT_TRUE(Click("Canvas/Victory/CategoriesButton"));
    // The grid may be missing for a while as the view changes, hence the null check. Six children
    // are the heading, the template and four categories.
    ASSERT_TRUE(
        e().RunUntil([&] { return Object("CategoryGrid") && Object("CategoryGrid")->childCount() == 6; }, 1));
    e().Frame();
    EXPECT_EQ(button(2)->Find("Text")->GetComponent<engine::Text>()->text, "Dinosaurs");
    ASSERT_TRUE(button(2)->GetComponent<engine::Button>()->Click());
    // This category's questions come from a file, so asking begins only after the fetch.
    ASSERT_TRUE(PumpUntil([&] { return Game()->askingQuestion; }));
    EXPECT_EQ(Game()->questions.size(), 4u);
}

TEST_F(SceneTest, ThePictureQuizPausesAndItsFirstQuestionComesFromTheAuthoredAssets) {
    StartOn("CS_Pictures");
    ASSERT_TRUE(Click("Canvas/StartScreen/StartButton"));
    ASSERT_TRUE(e().RunUntil([&] { return Game()->askingQuestion; }, 2));
    EXPECT_EQ(TextAt("Canvas/Question/Text"), "Which fruit is in the picture?");

    // Paused: game time stands still (the question's clock with it) while the screen's intro plays.
    ASSERT_TRUE(Click("Canvas/PauseButton"));
    EXPECT_TRUE(Shown("Canvas/PauseScreen"));
    EXPECT_FLOAT_EQ(e().time().timeScale, 0);
    EXPECT_EQ(engine::UISelection::Current(), Object("Canvas/PauseScreen/ResumeButton"));
    EXPECT_TRUE(Get<engine::AudioSource>("SoundSource")->isPlaying()) << "the pause chime";
    const float left = Game()->timeLeft;
    // Advances by frames, not by game time, which is stopped; real time still passes, enough for
    // the intro to end.
    for (int i = 0; i < 120; ++i) e().Frame();
    EXPECT_FLOAT_EQ(Game()->timeLeft, left);
    EXPECT_FALSE(Get<ZelAnimateUI>("Canvas/PauseScreen")->isAnimating) << "the intro ran on real time";
    ASSERT_TRUE(Click("Canvas/PauseScreen/ResumeButton"));
    EXPECT_FLOAT_EQ(e().time().timeScale, 1);
    EXPECT_FALSE(Shown("Canvas/PauseScreen"));
    e().RunFor(1);
    // Proves that the clock does run when not paused, so the equal values above came from the
    // pause.
    EXPECT_LT(Game()->timeLeft, left);
    ASSERT_TRUE(PlayRight());
    EXPECT_TRUE(Shown("Canvas/Victory"));
}

TEST_F(SceneTest, TheChampionsScreenListsTheRankingWithFlagsAndWins) {
    StartOn("CS_StartMenu");
    ASSERT_TRUE(Click("Canvas/ChampionsButton"));
    std::vector<engine::SceneObject*> rows;
    // Children that are hidden or waiting for destruction are still in the list and would spoil
    // the count.
    for (auto& child : Object("Canvas/Champions/List")->children())
        if (child->activeSelf() && !child->destroyPending()) rows.push_back(child.get());
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0]->Find("Line")->GetComponent<engine::Text>()->text,
              "1. Mia, Owls class \u00B7 2400 points \u00B7 5 podiums");
    auto* flag = rows[0]->Find("Flag")->GetComponent<engine::Image>();
    ASSERT_TRUE(flag->sprite);
    EXPECT_TRUE(flag->sprite->path.ends_with("Flags/fi"));
    // The label and Mia's two wins.
    EXPECT_EQ(rows[0]->Find("Wins")->childCount(), 3u);
    // The last row has the label alone: no wins.
    EXPECT_EQ(rows[3]->Find("Wins")->childCount(), 1u);
    for (auto& entry : Logs(engine::LogLevel::Error)) ADD_FAILURE() << entry.message;
}

TEST_F(SceneTest, TheWheelPlaysASeriesOfThreeCategories) {
    ScriptRandom({});
    StartOn("CS_CategoryWheel");
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(Shown("CategoryWheel"));
        ASSERT_TRUE(Click("CategoryWheel/PlayButton"));
        ASSERT_TRUE(PlayRight());
        // The first two rounds end on the victory screen, whose Next button brings the wheel back;
        // the third ends the series.
        if (round < 2) {
            ASSERT_TRUE(Shown("Canvas/Victory"));
            const std::string score = TextAt("Canvas/Victory/ScoreTexts/TextScore");
            // A text like "SCORE 300" has one space; a second score appended to it would add more.
            EXPECT_EQ(std::count(score.begin(), score.end(), ' '), 1) << "one score per victory: " << score;
            ASSERT_TRUE(Click("Canvas/Victory/NextButton"));
        }
    }
    EXPECT_TRUE(Shown("Canvas/SeriesVictory"));
    EXPECT_FALSE(Shown("Canvas/Victory"));
}

}  // namespace
}  // namespace quiztest
