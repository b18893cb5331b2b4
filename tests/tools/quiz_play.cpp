// The quiz as a player meets it in the front end: the quorrel binary run on the scripts in
// tests/fixtures/play/quiz, one mode of play each, with the embedded store on loopback, a dead address
// for the question files, and one data folder across two starts where what was won must persist.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/config/Settings.h"
#include "engine/storage/Paths.h"
#include "tests/support/Ports.h"
#include "tests/tools/FrontendSupport.h"
#include "tools/quorrel/Player.h"
#include "tools/quorrel/QuizCommands.h"
#include "tools/quorrel/Session.h"

namespace fs = std::filesystem;

namespace {

using PlayRun = frontendtest::Result;

class QuizPlay : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = frontendtest::TestFolder("quorrel-quiz-play");
        data = (dir / "data").string();
    }
    void TearDown() override {
        // The in-process session leaves its settings and data folder behind for the process.
        engine::Paths::ResetOverrides();
        engine::Settings::Reset();
        fs::remove_all(dir);
    }

    // Runs one script from the home screen (or `scene`) against the test's data folder.
    PlayRun Play(const std::string& script, const std::string& settings = "",
                 const std::string& scene = "HomeScene") {
        std::string args = "play --scene " + scene + " --data " + data + " --script " + QUORREL_FIXTURES_DIR +
                           "/play/quiz/" + script;
        if (!settings.empty()) args += " --settings " + settings;
        return frontendtest::RunQuorrel(args);
    }

    // Settings whose question-file address is a loopback port nobody listens on.
    std::string DeadQuestionAddress() {
        const fs::path file = dir / "dead-questions.json";
        std::ofstream(file) << "{ \"quiz.questionsUrl\": \"http://127.0.0.1:"
                            << testsupport::FreeLoopbackPort() << "/quiz/\" }\n";
        return file.string();
    }

    fs::path dir;
    std::string data;
};

TEST_F(QuizPlay, TheStoresQuestionFileThenItsKeptCopyWithTheHighScoreKeptAcrossStarts) {
    PlayRun first = Play("store.play");
    ASSERT_EQ(first.status, 0) << first.output;
    // The kept copy holds the store file's twelve questions, not the eight the scene has of its own.
    std::ifstream kept(fs::path(data) / "CS_Game.xml");
    std::string line;
    int records = 0;
    while (std::getline(kept, line)) records += line == "  <record>";
    EXPECT_EQ(records, 12);

    PlayRun second = Play("kept-copy.play", DeadQuestionAddress(), "CS_StartMenu");
    EXPECT_EQ(second.status, 0) << second.output;
}

TEST_F(QuizPlay, NoQuestionFileAndNoKeptCopyShowTheErrorPanelAndTheScenesQuestionsPlay) {
    PlayRun r = Play("no-copy.play", DeadQuestionAddress());
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_FALSE(fs::exists(fs::path(data) / "CS_Game.xml")) << "a failed fetch keeps no copy";
}

// Files that are not a question list the game can play: each is refused, no copy is kept of it, and the
// scene's own questions play.
TEST_F(QuizPlay, AQuestionFileWithNothingToPlayIsRefusedAndTheScenesQuestionsPlay) {
    const std::pair<const char*, std::string> files[] = {
        {"cut off", "<data-set><record><Question>Cut off"},
        {"empty", "<data-set/>"},
        {"error page", "<html><body><h1>Service unavailable</h1></body></html>"},
        {"not UTF-8",
         "<data-set><record><Question>caf\xE9</Question><Answers><Answer1 correct=\"true\">a"
         "</Answer1></Answers><Time>9</Time></record></data-set>"},
    };
    for (const auto& [name, body] : files) {
        SCOPED_TRACE(name);
        const fs::path folder = dir / "questions";
        fs::create_directories(folder);
        std::ofstream(folder / "trivia_English.xml", std::ios::binary | std::ios::trunc) << body;
        const fs::path settings = dir / "file-questions.json";
        std::ofstream(settings) << "{ \"quiz.questionsUrl\": \"file://" << folder.string() << "/\" }\n";
        PlayRun r = Play("malformed.play", settings.string());
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_FALSE(fs::exists(fs::path(data) / "CS_Game.xml")) << "a refused file keeps no copy";
    }
}

TEST_F(QuizPlay, TheChampionsThePausedPictureQuizAndQuit) {
    PlayRun r = Play("pictures.play");
    EXPECT_EQ(r.status, 0) << r.output;
}

TEST_F(QuizPlay, TwoPlayersTakeTurns) {
    PlayRun r = Play("two-players.play");
    EXPECT_EQ(r.status, 0) << r.output;
}

TEST_F(QuizPlay, ArithmeticGameOverExtraLifeAndVictory) {
    PlayRun r = Play("arithmetic.play");
    EXPECT_EQ(r.status, 0) << r.output;
}

TEST_F(QuizPlay, TheGridsLockChainHoldsAcrossStarts) {
    PlayRun first = Play("grid-first.play");
    ASSERT_EQ(first.status, 0) << first.output;
    PlayRun second = Play("grid-second.play");
    EXPECT_EQ(second.status, 0) << second.output;
}

TEST_F(QuizPlay, TheWheelPlaysASeriesToItsEnd) {
    PlayRun r = Play("wheel.play");
    EXPECT_EQ(r.status, 0) << r.output;
}

TEST_F(QuizPlay, TheQuizCommandsSayWhyTheyCannotAnswer) {
    quorrel::SessionOptions options;
    options.dataFolder = data;
    options.startScene = "HomeScene";
    // Without the question file the quiz plays the scene's own questions, each with a follow-up.
    options.settingsFile = DeadQuestionAddress();
    std::string error;
    auto session = quorrel::Session::Open(options, error);
    ASSERT_TRUE(session) << error;
    quorrel::Player p(*session);
    // A command that waits for what cannot come true gives up after half a second here.
    auto quick = [&p](const char* line) {
        p.expectTimeout = 0.5;
        std::string why = p.Run(line);
        p.expectTimeout = 5;
        return why;
    };
    EXPECT_NE(quick("quiz answer right").find("no quiz game"), std::string::npos);
    for (const char* line : {"quiz", "quiz answer", "quiz answer maybe", "quiz seed", "quiz play right now"})
        EXPECT_NE(p.Run(line).find("usage: quiz answer right|wrong"), std::string::npos) << line;
    EXPECT_NE(p.Run("quiz seed -3").find("not a whole number"), std::string::npos);

    ASSERT_EQ(p.Run("quiz seed 1"), "");
    ASSERT_EQ(p.Run("scene CS_Game"), "");
    ASSERT_EQ(p.Run("tap Start"), "");
    ASSERT_EQ(p.Run("quiz answer right"), "");
    EXPECT_NE(p.Run("quiz answer wrong").find("follow-up"), std::string::npos);
    ASSERT_EQ(p.Run("quiz continue"), "");
    ASSERT_EQ(p.Run("quiz answer wrong"), "");
    EXPECT_NE(quick("quiz continue").find("not waiting"), std::string::npos) << "the question is still open";

    ASSERT_EQ(p.Run("scene CS_Arithmetic"), "");
    EXPECT_NE(quick("quiz answer right").find("no question is being asked"), std::string::npos)
        << "the start screen waits for Start";
    ASSERT_EQ(p.Run("tap Start"), "");
    ASSERT_EQ(p.Run("quiz answer right"), "");
    EXPECT_NE(quick("quiz continue").find("not waiting"), std::string::npos)
        << "generated questions have no follow-up";
    ASSERT_EQ(p.Run("quiz play right"), "");
    EXPECT_NE(p.Run("quiz answer wrong").find("the game is over"), std::string::npos);
}

}  // namespace
