// Taps at screen points reach the drawn screens' controls through the UI's hit test: the first-run
// screen's buttons, where the pictures show them on the 540 x 960 phone screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/tools/FrontendSupport.h"

namespace fs = std::filesystem;

TEST(FrontendTouch, TapsOnTheDrawnButtonsChooseTheLanguage) {
    fs::path dir = frontendtest::TestFolder("quorrel-touch");
    fs::path script = dir / "touch.play";
    // "Let's go!" closes the first-run pages; "日本語 (Japanese)" is the language panel's second button.
    std::ofstream(script) << "expect text Let's go!\n"
                             "touch 270 703\n"
                             "touch 270 543\n"
                             "expect text Quorrelへようこそ\n"
                             "quit\n";
    auto r = frontendtest::RunQuorrel("play --script " + script.string() + " --data " +
                                      (dir / "data").string() + " --render " + (dir / "screens").string());
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output.find("no visible text"), std::string::npos) << r.output;
    fs::remove_all(dir);
}
