// The chemistry quiz as a player meets it in the front end: `quiz answer` taps the choices, `expect
// field` reads the display's and the board's state.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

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
