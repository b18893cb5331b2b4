// The trivia game controller played through its screen: the timer, turns and mistakes, bonus groups,
// the question limit, not repeating questions, follow-ups, game over with an extra life, victory with
// its draw text, high scores and completed categories, and pictures and sounds fetched by address.
#include <atomic>

#include "engine/net/Net.h"
#include "engine/storage/Files.h"
#include "quiz/trivia/ZelGameControllerBase.h"
#include "tests/platform/PlatformTestSupport.h"
#include "tests/quiz/GameScene.h"
#include "tests/quiz/QuizFixture.h"

namespace quiztest {
namespace {

using namespace Zelvora;
using engine::PrefSpace;
using nlohmann::json;

// Each test describes the controller as JSON, starts the scene made from it and then acts as a
// player would, by clicking objects and reading labels. The questions come from Q(), whose right
// answer is the first one unless another index is given.
class GameTest : public QuizTest {
  public:
    // Each call replaces the "Quiz" scene and refreshes game, so a test can play several set-ups
    // in turn. Component pointers taken before the call belong to the earlier scene.
    ZelGameController* Play(const json& controller) {
        testScenes["Quiz"] = GameScene(controller);
        StartOn("Quiz");
        game = Get<ZelGameController>("GameController");
        return game;
    }

    std::string QuestionText() { return TextAt("Canvas/Question/Text"); }

    // Runs until `text` is being asked (game time).
    bool Asked(const std::string& text, double seconds = 5) {
        // Both conditions are needed: the text stays on screen after the question has been
        // answered, so the text alone would match too early, and the flag alone could belong to
        // another question.
        return e().RunUntil([&] { return game->askingQuestion && QuestionText() == text; }, seconds);
    }

    // Answers count from 0 here and from 1 in the scene: Tap(0) clicks Answer1. The result tells
    // whether the click was accepted, not whether the answer was right.
    bool Tap(int answer) { return Click("Canvas/Answers/Answer" + std::to_string(answer + 1)); }

    // Answers `text` right (the first answer of Q()) once it is asked.
    void AnswerRight(const std::string& text) {
        // A failed assertion leaves only this helper, not the test that called it, so the message
        // names both the awaited and the shown question.
        ASSERT_TRUE(Asked(text)) << "waiting for " << text << ", showing " << QuestionText();
        ASSERT_TRUE(Tap(0));
    }
    // Loses `text` with two wrong answers.
    void Lose(const std::string& text) {
        // Relies on the first answer being right and on two mistakes ending a question. The two
        // taps differ because a wrong answer's button is disabled once it is pressed.
        ASSERT_TRUE(Asked(text)) << "waiting for " << text << ", showing " << QuestionText();
        ASSERT_TRUE(Tap(1));
        ASSERT_TRUE(Tap(2));
    }

    ZelGameController* game = nullptr;
};

TEST_F(GameTest, AQuestionWithNoTimeTimesOutOnTheNextFrameAndCostsALife) {
    // The last argument of Q is the question's time in seconds, 0 for "A". The player still has
    // all three lives when the question appears, and exactly one more frame takes one away and
    // ends the question.
    Play({{"questions", json::array({Q("A", 10, 0, 4, 0), Q("B", 10)})}});
    ASSERT_TRUE(Asked("A", 0.1));
    EXPECT_FLOAT_EQ(game->players[0].lives, 3);
    e().Frame();
    EXPECT_FLOAT_EQ(game->players[0].lives, 2);
    EXPECT_FALSE(game->askingQuestion);
    EXPECT_EQ(TextAt("Canvas/PlayersObject/Player1/Lives/Text"), "2");
    // Timing out does not end the game while lives remain; the next question follows by itself.
    ASSERT_TRUE(Asked("B", 1));
}

TEST_F(GameTest, TheTimerRunsDownOnTheBarAndTheLabel) {
    Play({{"questions", json::array({Q("A", 10, 0, 4, 10)})}});
    ASSERT_TRUE(Asked("A"));
    e().RunFor(1.0);
    EXPECT_EQ(TextAt("Canvas/TimerIcon/Text"), "9");
    // One of ten seconds is gone, so the bar stands at 0.9. The tolerance allows for time that
    // passes in whole frames.
    EXPECT_NEAR(Get<engine::Image>("Canvas/TimerIcon/Bar")->fillAmount, 0.9f, 0.01f);
}

TEST_F(GameTest, AWrongAnswerPassesTheTurnAndASecondOneLosesTheQuestion) {
    // Three players and two mistakes let the test see three different roles: who errs first, who
    // loses the question and who comes next.
    Play({{"numberOfPlayers", 3},
          {"maximumMistakes", 2},
          {"questions", json::array({Q("A", 100), Q("B", 100)})}});
    ASSERT_TRUE(Asked("A"));
    EXPECT_EQ(TextAt("Canvas/Bonus/Text"), "100");
    ASSERT_TRUE(Tap(1));
    EXPECT_EQ(game->currentPlayer, 1);
    // The first mistake halves the bonus from 100 to 50, and the second, which loses the question,
    // brings it to 0.
    EXPECT_EQ(TextAt("Canvas/Bonus/Text"), "50");
    EXPECT_TRUE(game->askingQuestion);
    EXPECT_EQ(QuestionText(), "A");
    // The wrong answer already given is closed to the next player, who is asked the same question.
    EXPECT_FALSE(Get<engine::Button>("Canvas/Answers/Answer2")->interactable);

    ASSERT_TRUE(Tap(2));
    EXPECT_FALSE(game->askingQuestion);
    EXPECT_EQ(TextAt("Canvas/Bonus/Text"), "0");
    // The life is taken from the player who made the last mistake, not from the one whose turn
    // opened the question.
    EXPECT_FLOAT_EQ(game->players[1].lives, 2);
    EXPECT_FLOAT_EQ(game->players[0].lives, 3);
    ASSERT_TRUE(Asked("B"));
    EXPECT_EQ(game->currentPlayer, 2);
}

TEST_F(GameTest, CorrectAnswersMoveThroughTheBonusGroups) {
    // The bonus value forms the group, so there are three of 10, three of 20 and one of 30, and
    // two right answers in a group move the game on to the next.
    Play({{"questionsPerGroup", 2},
          {"questions", json::array({Q("a", 10), Q("b", 10), Q("c", 10), Q("d", 20), Q("e", 20), Q("f", 20),
                                     Q("g", 30)})}});
    AnswerRight("a");
    AnswerRight("b");
    // The group of 10 is done: "c" is passed over.
    Lose("d");
    // A lost question does not count: two more of the group of 20 are needed.
    AnswerRight("e");
    AnswerRight("f");
    AnswerRight("g");
    ASSERT_TRUE(e().RunUntil([&] { return game->isGameOver; }, 2));
    // Counts right answers over all groups: a, b, e, f and g. The lost "d" adds neither to this
    // count nor to the score, which comes to 90.
    EXPECT_EQ(game->correctAnswers, 5);
    EXPECT_FLOAT_EQ(game->players[0].scoreCount, 10 + 10 + 20 + 20 + 30);
}

TEST_F(GameTest, TheQuestionLimitEndsTheGameAtThePickAfterTheLast) {
    // Sorting is off so that the questions come in the order written, which the checks below name
    // one by one.
    Play({{"questionLimit", 3},
          {"sortQuestions", false},
          {"questions", json::array({Q("1", 1), Q("2", 1), Q("3", 1), Q("4", 1), Q("5", 1)})}});
    ASSERT_TRUE(Asked("1"));
    EXPECT_EQ(TextAt("Canvas/ProgressObject/Text"), "1/3");
    engine::SceneObject* strip = Object("Canvas/ProgressObject");
    ASSERT_EQ(strip->childCount(), 5u) << "the template, the counter and three tabs";
    EXPECT_FALSE(strip->GetChild(0)->activeSelf());
    EXPECT_EQ(TextAt("Canvas/ProgressObject/Text"), "1/3");
    AnswerRight("1");
    // Child 0 is the template and child 1 the counter, so child 2 is the tab of the first
    // question; it turns green on a right answer.
    EXPECT_EQ(strip->GetChild(2)->GetComponent<engine::Image>()->color, (engine::Color{0, 1, 0, 1}));
    AnswerRight("2");
    AnswerRight("3");
    ASSERT_TRUE(e().RunUntil([&] { return Shown("Canvas/Victory"); }, 2));
    // The limit is tested while the next question is being picked, so the fourth question's text
    // and "4/3" are already in place when victory appears. It is never asked, and the victory
    // screen counts 3/3.
    EXPECT_EQ(QuestionText(), "4");
    EXPECT_EQ(TextAt("Canvas/ProgressObject/Text"), "4/3");
    EXPECT_EQ(TextAt("Canvas/Victory/ScoreTexts/TextProgress"), "3/3");
}

TEST_F(GameTest, PastTheLastQuestionTheGameIsWonUnlessQuestionsMustNotRepeat) {
    Play({{"questions", json::array({Q("A", 1), Q("B", 1)})}});
    AnswerRight("A");
    AnswerRight("B");
    ASSERT_TRUE(e().RunUntil([&] { return Shown("Canvas/Victory"); }, 2));
    // One player with two questions of one point each, hence 2 points. Running out of questions
    // counts as a win here because questions may repeat; the next test shows the other setting.
    EXPECT_EQ(TextAt("Canvas/Victory/TextResult"), "P1 wins with 2 points!");
}

TEST_F(GameTest, QuestionsAskedBeforeArePassedOverAndTheListStartsOverWhenAllWereAsked) {
    // The record of an asked question is stored under the question's own text, so this marks "A"
    // as asked in an earlier game and "B" is the only one left.
    prefs->SetInt(PrefSpace::Basic, "A", 1);
    Play({{"dontRepeatQuestions", true}, {"questions", json::array({Q("A", 1), Q("B", 1)})}});
    AnswerRight("B");
    EXPECT_EQ(prefs->GetInt(PrefSpace::Basic, "B"), 1);
    ASSERT_TRUE(e().RunUntil([&] { return QuestionText().starts_with(" All questions"); }, 2));
    EXPECT_EQ(QuestionText(), " All questions in the quiz have been asked, \nResetting questions list... ");
    // The records of this quiz's questions are removed along with the notice, which is what lets
    // "A" be asked again.
    EXPECT_FALSE(prefs->HasKey(PrefSpace::Basic, "A"));
    EXPECT_FALSE(prefs->HasKey(PrefSpace::Basic, "B"));
    // The notice stays for about two seconds: it is still there after 1.9, and "A" must be asked
    // within the next 0.2.
    e().RunFor(1.9);
    EXPECT_TRUE(QuestionText().starts_with(" All questions"));
    ASSERT_TRUE(Asked("A", 0.2));
    EXPECT_FALSE(game->isGameOver);
}

TEST_F(GameTest, VictoryNamesTheWinnerOrTheDraw) {
    struct Case {
        int players;
        // One entry for each turn, and so for each question; with as many turns as players, each
        // player gets one question of 10 points.
        std::vector<bool> right;  // per turn
        std::string result;
        std::vector<bool> winnerIcons;
    } cases[] = {
        {3,
         {true, true, true},
         "It's a draw between P3, P2, and P1, each with 10 points!",
         {true, true, true}},
        {2, {true, false}, "P1 wins with 10 points!", {true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        json questions = json::array();
        for (std::size_t i = 0; i < c.right.size(); ++i) questions.push_back(Q("Q" + std::to_string(i), 10));
        // Each case starts a fresh scene, so scores and rows of the case before do not carry over.
        Play({{"numberOfPlayers", c.players}, {"questions", questions}});
        for (std::size_t i = 0; i < c.right.size(); ++i) {
            if (c.right[i])
                AnswerRight("Q" + std::to_string(i));
            else
                Lose("Q" + std::to_string(i));
        }
        ASSERT_TRUE(e().RunUntil([&] { return Shown("Canvas/Victory"); }, 2));
        EXPECT_EQ(TextAt("Canvas/Victory/TextResult"), c.result);
        for (int i = 0; i < c.players; ++i) {
            std::string row = "Canvas/Victory/ScoreTexts/Players/Row" + std::to_string(i + 1);
            EXPECT_EQ(Shown(row + "/WinnerIcon"), c.winnerIcons[std::size_t(i)]) << row;
            EXPECT_EQ(TextAt(row), "P" + std::to_string(i + 1));
        }
        // The third row may show only when there are three players; for the first case the
        // condition is false whatever the row does.
        EXPECT_FALSE(Shown("Canvas/Victory/ScoreTexts/Players/Row3") && c.players < 3);
    }
}

TEST_F(GameTest, AnExtraLifeTakesBackTheGameOverScoresAndTheNextGameOverShowsOneEach) {
    // A single life makes one lost question enough for game over, before anything has been scored.
    Play({{"lives", 1}, {"questions", json::array({Q("A", 1), Q("B", 10), Q("C", 20)})}});
    Lose("A");
    ASSERT_TRUE(e().RunUntil([&] { return Shown("Canvas/GameOver"); }, 2));
    EXPECT_EQ(TextAt("Canvas/GameOver/ScoreTexts/TextScore"), "Score: 0");
    EXPECT_EQ(TextAt("Canvas/GameOver/ScoreTexts/TextHighScore"), "Best: 0");

    game->ExtraLife();
    EXPECT_FALSE(Shown("Canvas/GameOver"));
    // The extra life takes the number off again and leaves the bare "Score:" label. The next game
    // over can then write "Score: 10" with one number and not two.
    EXPECT_EQ(TextAt("Canvas/GameOver/ScoreTexts/TextScore"), "Score:");
    AnswerRight("B");
    Lose("C");
    ASSERT_TRUE(e().RunUntil([&] { return Shown("Canvas/GameOver"); }, 2));
    EXPECT_EQ(TextAt("Canvas/GameOver/ScoreTexts/TextScore"), "Score: 10");
    EXPECT_EQ(TextAt("Canvas/GameOver/ScoreTexts/TextHighScore"), "Best: 10");
    // The best score is also stored, not only shown.
    EXPECT_FLOAT_EQ(prefs->GetFloat(PrefSpace::Basic, "QuizHighScore"), 10);
}

TEST_F(GameTest, EachVictoryOfOneScreenShowsOneScore) {
    Play({{"questions", json::array({Q("A", 10)})}});
    AnswerRight("A");
    ASSERT_TRUE(e().RunUntil([&] { return Shown("Canvas/Victory"); }, 2));
    EXPECT_EQ(TextAt("Canvas/Victory/ScoreTexts/TextScore"), "Score: 10");

    // The next game of the same screen (the next category of a series) wins again.
    Object("Canvas/Victory")->SetActive(false);
    // StartGame is called on the same controller without reloading the scene. The player's score
    // is kept, so the same 10 point question brings it to 20, and the labels, which already carry
    // the first game's numbers, must show only the new ones.
    game->StartGame();
    e().Frame();
    AnswerRight("A");
    ASSERT_TRUE(e().RunUntil([&] { return Shown("Canvas/Victory"); }, 2));
    EXPECT_EQ(TextAt("Canvas/Victory/ScoreTexts/TextScore"), "Score: 20");
    EXPECT_EQ(TextAt("Canvas/Victory/ScoreTexts/TextHighScore"), "Best: 20");
}

TEST_F(GameTest, AHighScoreAndACompletedCategoryOutliveTheGame) {
    // Above the 10 points this game can bring, so the stored best must survive.
    prefs->SetFloat(PrefSpace::Basic, "QuizHighScore", 15);
    Play({{"questions", json::array({Q("A", 10)})}});
    game->SetCategoryName("Animals");
    AnswerRight("A");
    ASSERT_TRUE(e().RunUntil([&] { return Shown("Canvas/Victory"); }, 2));
    // The record's key is the category's name followed by "Completed", the same form the category
    // grid reads to open the next category.
    EXPECT_EQ(prefs->GetInt(PrefSpace::Basic, "AnimalsCompleted"), 1);
    EXPECT_EQ(TextAt("Canvas/Victory/ScoreTexts/TextHighScore"), "Best: 15");
    EXPECT_FLOAT_EQ(prefs->GetFloat(PrefSpace::Basic, "QuizHighScore"), 15) << "a lower score keeps the best";
    // The name is cleared once the category is won.
    EXPECT_TRUE(game->currentCategory.empty());
}

TEST_F(GameTest, AnAuthoredFollowupWaitsForThePlayerAndAFileQuestionGoesOn) {
    json waits = Q("A", 1);
    // A follow-up that is present but empty differs from one that is missing: the first makes the
    // game wait for a press, the second, used for "C", does not.
    waits["followup"] = "";
    json says = Q("B", 1);
    says["followup"] = "Bees make honey";
    Play({{"sortQuestions", false}, {"questions", json::array({waits, says, Q("C", 1)})}});
    AnswerRight("A");
    e().RunFor(2);
    // Two seconds are well past the one second after which a question without a follow-up would
    // have moved on.
    EXPECT_FALSE(game->askingQuestion) << "an empty follow-up still waits";
    EXPECT_TRUE(game->waitingToGoOn());
    EXPECT_EQ(QuestionText(), "A");
    ASSERT_TRUE(Click("Canvas/Question"));
    EXPECT_FALSE(game->waitingToGoOn()) << "pressed once, the game goes on by itself";
    AnswerRight("B");
    // A follow-up with text replaces the question on screen, while the empty one above left "A" in
    // place.
    EXPECT_EQ(QuestionText(), "Bees make honey");
    ASSERT_TRUE(Click("Canvas/Question"));
    AnswerRight("C");
    EXPECT_FALSE(game->waitingToGoOn());
    // No follow-up at all: the game goes on by itself, after the right answer is shown for half a second
    // and the half second of the reset.
    EXPECT_FALSE(e().RunUntil([&] { return Shown("Canvas/Victory"); }, 0.9));
    EXPECT_TRUE(e().RunUntil([&] { return Shown("Canvas/Victory"); }, 0.2));
}

TEST_F(GameTest, PlayerCountAndItsGuards) {
    Play({{"questionsPerGroup", 3}, {"questions", json::array({Q("A", 1)})}});
    // The start screen is not in the test scene: set its label through a child of the controller.
    engine::SceneObject* startScreen = e().CreateObject("Start", &game->object());
    // The variable is reused to go one level down with each call, building the path
    // NumberOfPlayers/HandleSlideArea/Handle, at whose end the text the controller writes to is
    // placed.
    auto* label = e().CreateObject("NumberOfPlayers", startScreen);
    label = e().CreateObject("HandleSlideArea", label);
    label = e().CreateObject("Handle", label);
    e().CreateObject("Text", label)->AddComponent<engine::Text>();
    // Must be set before SetNumberOfPlayers, which writes the count into a label below this
    // object.
    game->startCanvas = startScreen;
    game->SetNumberOfPlayers(2.5f);
    // The count arrives as a float and its fraction is dropped, 2.5 giving 2.
    EXPECT_EQ(game->numberOfPlayers, 2);
    // The group size grows with the players so that each keeps the same share: 3 questions for
    // each of 2 players make 6.
    EXPECT_EQ(game->questionsPerGroup, 6);
    EXPECT_EQ(TextAt("GameController/Start/NumberOfPlayers/HandleSlideArea/Handle/Text"), "2 PLAYERS");
    EXPECT_TRUE(Shown("Canvas/PlayersObject/Player2"));
    EXPECT_FALSE(Shown("Canvas/PlayersObject/Player3"));
    // Players beyond the chosen number stay in the list, and a score of -1 marks them as not
    // playing.
    EXPECT_FLOAT_EQ(game->players[2].score, -1);
    EXPECT_FLOAT_EQ(game->livesBarWidth, 30) << "the bar's 90 units over 3 lives";
    game->SetNumberOfPlayers(0);
    // At least one player always remains, even when 0 is asked for.
    EXPECT_EQ(game->numberOfPlayers, 1);

    Play({{"players", json::array()}, {"questions", json::array({Q("A", 1)})}});
    EXPECT_TRUE(
        Logged("You cannot play the game without setting up at least one player in the Player Options list"));
    // With no players at all the controller only logs the problem; the second of play shows that
    // running on does not fail.
    e().RunFor(1);
}

TEST_F(GameTest, AnEmptyListOrARightAnswerBeyondTheButtonsKeepsTheGameSane) {
    Play({{"questions", json::array()}});
    e().RunFor(1);
    EXPECT_TRUE(Logged("The quiz has no questions to ask"));
    // Without questions the controller reports it and never starts asking.
    EXPECT_FALSE(game->askingQuestion);

    // The third and fourth arguments are the right answer's index and the number of answers. Index
    // 4 is the fifth answer, while the screen has four buttons.
    Play({{"questions", json::array({Q("Five", 1, 4, 5)})}});
    ASSERT_TRUE(Asked("Five"));
    // The right answer is moved onto the last button, so "Five/4" appears on Answer4 and the
    // question can still be won by tapping it.
    EXPECT_EQ(TextAt("Canvas/Answers/Answer4/Text"), "Five/4");
    EXPECT_TRUE(Logged("beyond the last answer button"));
    ASSERT_TRUE(Tap(3));
    EXPECT_FLOAT_EQ(game->players[0].scoreCount, 1);
}

// Pictures and sounds named by address come from a real server; failures leave them out and the
// timer runs on; a picture that arrives after its question was answered changes nothing.
class MediaTest : public GameTest {
  public:
    void SetUp() override {
        // The base set-up comes first; the route is then registered before the server starts to
        // take requests.
        GameTest::SetUp();
        const std::string media = std::string(QUORREL_ASSETS_DIR) + "/quiz/media/";
        // The pattern matches one file name with one extension and no further path, and matches[1]
        // is that name, such as "apple.png".
        server.http.Get(R"(/media/([\w-]+\.\w+))",
                        [media, this](const httplib::Request& req, httplib::Response& res) {
                            // The delay holds up the server's answer and not the game, which goes
                            // on running while the fetch is open.
                            if (slow) std::this_thread::sleep_for(std::chrono::milliseconds(300));
                            // Anything under "bad-" is bytes that are neither a picture nor a sound.
                            if (req.matches[1].str().starts_with("bad-")) {
                                res.set_content("not a picture, not a sound", "application/octet-stream");
                                return;
                            }
                            auto body = engine::ReadFile(media + req.matches[1].str());
                            if (!body) {
                                res.status = 404;
                                return;
                            }
                            // Good files are sent with the same neutral content type as the bad
                            // ones, so the game has to judge the bytes themselves.
                            res.set_content(*body, "application/octet-stream");
                        });
        server.Start();
    }
    bool FetchesDone() {
        // Call this once the question has been asked: before any fetch has started the count is 0
        // too, and the wait would end at once.
        return PumpUntil([&] { return e().net().activeCount() == 0; });
    }

    platform::testing::LoopbackServer server;
    // Atomic because the test writes it while the server's own thread reads it for each request.
    std::atomic<bool> slow{false};
};

TEST_F(MediaTest, PicturesAndSoundsAreFetchedAndTheTimerRunsAgain) {
    json q = Q("Which is red?", 1);
    q["imageURL"] = server.Url("/media/apple.png");
    q["soundURL"] = server.Url("/media/ding.wav");
    // The server has no such file and answers 404. This is the second answer, so its picture would
    // belong on Answer2.
    q["answers"][1]["imageURL"] = server.Url("/media/missing.png");
    // A file of this machine is never read on a question file's say-so.
    q["answers"][2]["imageURL"] = "file://" + std::string(QUORREL_ASSETS_DIR) + "/quiz/media/http-apple.png";
    Play({{"questions", json::array({q})}});
    ASSERT_TRUE(Asked("Which is red?"));
    EXPECT_FALSE(game->timerRunning) << "fetching stops the timer";
    // The play button stays hidden until the sound has arrived.
    EXPECT_FALSE(Shown("Canvas/Question/ButtonPlaySound"));
    ASSERT_TRUE(FetchesDone());
    // One more frame after the last fetch, so that the results reach the screen before they are
    // checked.
    e().Frame();
    auto* picture = Get<engine::Image>("Canvas/Question/Image");
    ASSERT_TRUE(picture->sprite);
    EXPECT_EQ(picture->sprite->width, 64);
    EXPECT_TRUE(Shown("Canvas/Question/Image"));
    EXPECT_TRUE(game->questions[0].sound);
    EXPECT_TRUE(Shown("Canvas/Question/ButtonPlaySound"));
    EXPECT_FALSE(Shown("Canvas/Answers/Answer2/Image"));
    EXPECT_FALSE(Shown("Canvas/Answers/Answer3/Image"));
    // One log line for each failed answer picture: the missing file, and the file address that is
    // refused without a request.
    EXPECT_TRUE(Logged("could not be loaded: HTTP/1.1 404"));
    EXPECT_TRUE(Logged("only http and https addresses are fetched"));
    // The failures do not hold the timer back; it runs again once the fetches are over.
    EXPECT_TRUE(game->timerRunning);
    EXPECT_TRUE(Get<engine::Button>("Canvas/Question")->enabled()) << "the picture can be enlarged";
    ASSERT_TRUE(Click("Canvas/Question"));
    EXPECT_TRUE(Shown("Canvas/Larger/Image"));
    // The enlarged view shows the same sprite as the question and does not load another.
    EXPECT_EQ(Get<engine::Image>("Canvas/Larger/Image")->sprite, picture->sprite);
}

// Each way a picture or a sound can fail: the log names it, nothing is shown for it, the question
// stays and its timer runs again.
TEST_F(MediaTest, MediaThatFailToLoadAreLoggedAndTheQuestionGoesOn) {
    // Each kind of media fails in two ways: the server answers 404, or it delivers bytes that
    // cannot be decoded.
    struct Case {
        const char* what;
        const char* file;
        const char* logged;
    } cases[] = {
        {"imageURL", "missing.png", "The picture"},
        {"imageURL", "bad-apple.png", "The picture"},
        {"soundURL", "missing.wav", "The sound"},
        {"soundURL", "bad-ding.wav", "The sound"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Moves the start of the log under test to this point, so that messages of an earlier case
        // are not counted for this one.
        logFrom = engine::Log::NextSequence();
        json q = Q("With media", 1);
        q[c.what] = server.Url(std::string("/media/") + c.file);
        Play({{"questions", json::array({q})}});
        // The question is asked although its media are still on the way or will never come.
        ASSERT_TRUE(Asked("With media"));
        ASSERT_TRUE(FetchesDone());
        e().Frame();
        EXPECT_TRUE(Logged(std::string(c.logged) + " " + server.Url(std::string("/media/") + c.file) +
                           " could not be loaded"));
        EXPECT_FALSE(Shown("Canvas/Question/Image"));
        EXPECT_FALSE(Shown("Canvas/Question/ButtonPlaySound"));
        EXPECT_FALSE(game->questions[0].sound);
        EXPECT_TRUE(game->timerRunning);
        EXPECT_TRUE(game->askingQuestion);
        EXPECT_EQ(QuestionText(), "With media");
    }
}

TEST_F(MediaTest, APictureThatArrivesAfterTheAnswerLeavesTheTimerStopped) {
    json q = Q("Late", 1);
    q["imageURL"] = server.Url("/media/planet.png");
    // The empty follow-up keeps the game at "Late" after the answer. Without it the game would go
    // on to "Next", whose own running timer would hide what this test looks for.
    q["followup"] = "";
    // Set before the game starts, since the request goes out with the question. The 300
    // milliseconds leave room for the tap to come before the picture.
    slow = true;
    Play({{"questions", json::array({q, Q("Next", 1)})}});
    ASSERT_TRUE(Asked("Late"));
    ASSERT_TRUE(Tap(0));
    ASSERT_TRUE(FetchesDone());
    e().RunFor(0.5);
    // The end of a fetch normally starts the timer again; here the question is already answered,
    // so it must stay stopped.
    EXPECT_FALSE(game->timerRunning);
    EXPECT_FALSE(game->askingQuestion);
    EXPECT_EQ(QuestionText(), "Late");
}

}  // namespace
}  // namespace quiztest
