// The periodic table's quizzes as a player meets them in the front end: `quiz answer` taps the
// chemistry quiz's choices, `expect field` reads the display's and the board's state, and `card` shows
// the element cards to the card quizzes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/tools/FrontendSupport.h"

namespace fs = std::filesystem;

namespace {

TEST(ChemistryPlay, TwoWrongThenElevenRightWinTheBoard) {
    fs::path dir = frontendtest::TestFolder("quorrel-chemistry-play");
    auto r = frontendtest::RunQuorrel("play --scene HomeScene --data " + (dir / "data").string() +
                                      " --script " + QUORREL_FIXTURES_DIR + "/play/chemistry/win.play");
    EXPECT_EQ(r.status, 0) << r.output;
    fs::remove_all(dir);
}

// The card quizzes played with the scripted tracker's cards: the confirm quiz to its score board, the
// answer-zone quiz through its hint tiles, the answer area and the two-try choice, and both reached with
// the chemistry quiz from the home screen through the periodic table, a second game after the first.
TEST(ChemistryPlay, TheCardQuizzesArePlayedWithTheElementCards) {
    for (const char* script : {"confirm.play", "answer-zone.play", "menus.play"}) {
        fs::path dir = frontendtest::TestFolder("quorrel-card-quiz-play");
        auto r = frontendtest::RunQuorrel("play --data " + (dir / "data").string() + " --script " +
                                          QUORREL_FIXTURES_DIR + "/play/chemistry/" + script);
        EXPECT_EQ(r.status, 0) << script << "\n" << r.output;
        fs::remove_all(dir);
    }
}

// The answer-zone quiz with printed cards before the camera: photographs of the element cards lying
// side by side, made by `quorrel dataset frames --still`. Hydrogen and Oxygen are found (each with its
// atom) but are two cards of three; a second Hydrogen card beside them is, and the choice follows.
TEST(ChemistryPlay, PrintedCardsSeenByTheCameraAnswerTheAnswerZoneQuiz) {
    fs::path dir = frontendtest::TestFolder("quorrel-card-quiz-camera");
    const std::vector<std::pair<std::string, std::string>> views = {
        {"ho", "--card Hydrogen --card Oxygen"}, {"hho", "--card Hydrogen --card Hydrogen2 --card Oxygen"}};
    for (const auto& [name, cards] : views) {
        auto made = frontendtest::RunQuorrel("dataset frames --still --count 120 " + cards + " --out " +
                                             (dir / name).string());
        ASSERT_EQ(made.status, 0) << made.output;
    }
    const fs::path script = dir / "camera.play";
    std::ofstream(script) << "seed 2\n"
                             "scene ARQuiz - AnswerZone\n"
                             "expect text \"hint tiles: Hydrogen, Hydrogen, Oxygen\"\n"
                             "camera "
                          << (dir / "ho").string()
                          << "\n"
                             "expect text \"in the answer area: Hydrogen, Oxygen\"\n"
                             "expect active \"Hydrogen/Atom\"\n"
                             "expect text \"Put 3 cards in the answer area.\"\n"
                             "camera "
                          << (dir / "hho").string()
                          << "\n"
                             "expect text \"Card quiz · choosing\"\n"
                             "expect text \"What did your cards make?\"\n";
    auto r =
        frontendtest::RunQuorrel("play --data " + (dir / "data").string() + " --script " + script.string());
    EXPECT_EQ(r.status, 0) << r.output;
    fs::remove_all(dir);
}

TEST(ChemistryPlay, FieldsAndKeysAreCheckedByName) {
    fs::path dir = frontendtest::TestFolder("quorrel-chemistry-keys");
    fs::path script = dir / "keys.play";
    struct Case {
        const char* line;
        const char* failure;  // "" when the line passes
    } cases[] = {
        {"expect field ChemistryQuiz_Display TotalQuizzes 20", ""},
        {"expect field ChemistryQuiz_Display NoSuchField 1",
         "ChemistryQuiz_Display has no field NoSuchField"},
        {"expect field NoSuchType x 1", "no component type NoSuchType"},
        {"key Return", ""},
        {"key 7", ""},
        {"key F13", "'F13' is not a key"},
    };
    for (const auto& c : cases) {
        std::ofstream(script) << "scene Quizes\n" << c.line << "\n";
        auto r = frontendtest::RunQuorrel("play --data " + (dir / "data").string() + " --script " +
                                          script.string());
        if (*c.failure) {
            EXPECT_EQ(r.status, 1) << c.line;
            EXPECT_NE(r.output.find(c.failure), std::string::npos) << r.output;
        } else {
            EXPECT_EQ(r.status, 0) << c.line << "\n" << r.output;
        }
    }
    fs::remove_all(dir);
}

}  // namespace
