// The chemistry quiz: drawing twenty questions, two tries with marks, and the score board's phrases and
// sound.
#include <gtest/gtest.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Button.h"
#include "quiz/chemistry/ChemistryQuiz.h"
#include "tests/quiz/QuizFixture.h"

using namespace ChemistryQuorrel;

namespace {

// The tests play through the real "Quizes" scene by pressing its buttons and read the right choice
// from the display itself, so they work whichever questions are drawn.
class ChemistryQuiz : public quiztest::QuizTest {
  protected:
    ChemistryQuiz_Display* display = nullptr;

    void Open() {
        StartOn("Quizes");
        e().Frame();
        // The display is looked up again after each scene start, because the pointer from an
        // earlier scene no longer applies.
        display = ChemistryQuiz_Display::TotalQuiz();
        ASSERT_NE(display, nullptr);
    }
    void Press(const std::string& name) {
        // A missing button ends only this helper, with a failure recorded; the calling test goes
        // on.
        auto* b = Get<engine::Button>("Canvas/Display/" + name);
        ASSERT_NE(b, nullptr);
        b->Tap();
        e().Frame();
    }
    std::string WrongFor(const std::string& answer) { return answer == "Choice1" ? "Choice2" : "Choice1"; }
    // Gives a choice that differs from both the answer and WrongFor, so the second press lands on
    // a fresh button. For Choice1 the pair is Choice2 and Choice3; for Choice3 it is Choice1 and
    // Choice2.
    std::string OtherWrongFor(const std::string& answer) {
        for (auto n : {"Choice1", "Choice2", "Choice3", "Choice4"})
            if (n != answer && n != WrongFor(answer)) return n;
        return "";
    }
    // Answers the twenty questions, the first `right` of them correctly, the rest wrong twice.
    void Play(int right) {
        for (int i = 0; i < 20; ++i) {
            // Copied before pressing, since the display's answer changes with the next question.
            std::string answer = display->Answer;
            if (i < right) {
                Press(answer);
            } else {
                Press(WrongFor(answer));
                Press(OtherWrongFor(answer));
            }
            // Just past the three seconds after which the next question comes up.
            e().RunFor(3.1);
        }
        e().Frame();
    }
    std::string BoardClip() {
        // A missing source or clip gives an empty name, which fails the comparison instead of
        // crashing.
        auto* source = Get<engine::AudioSource>("Board/Panel");
        return source && source->clip ? source->clip->name : "";
    }
};

TEST_F(ChemistryQuiz, ElevenRightWinAndTenLose) {
    struct Case {
        int right;
        // Eleven is the lowest winning score out of twenty, so the two cases sit on either side of
        // the limit.
        const char* clip;
    } cases[] = {{11, "chime"}, {10, "low"}};
    for (const auto& c : cases) {
        Open();
        Play(c.right);
        EXPECT_TRUE(Shown("Board/Panel")) << c.right;
        EXPECT_FALSE(Shown("Canvas/Display"));
        EXPECT_EQ(ChemistryQuiz_ScoreBoard::score()->scoring, float(c.right));
        EXPECT_EQ(BoardClip(), c.clip) << c.right;
    }
}

TEST_F(ChemistryQuiz, FifteenRightReadFifteenAndSeventyFivePercent) {
    Open();
    Play(15);
    EXPECT_EQ(TextAt("Board/Panel/Total"), "Total Score: 15");
    // 15 of 20 is 75 percent, shown with one decimal.
    EXPECT_EQ(TextAt("Board/Panel/Percentage"), "Score: 75.0%");
}

TEST_F(ChemistryQuiz, TwoWrongShowTheRightMarkAtOneSecondAndMoveOnAtThree) {
    Open();
    EXPECT_EQ(display->CurrentQuizzes, 1);
    std::string answer = display->Answer;
    std::string question = TextAt("Canvas/Display/Question");
    Press(WrongFor(answer));
    EXPECT_TRUE(Shown("Canvas/Display/" + WrongFor(answer) + "/WrongAns"));
    Press(OtherWrongFor(answer));
    EXPECT_TRUE(Shown("Canvas/Display/" + OtherWrongFor(answer) + "/WrongAns2"));
    EXPECT_FALSE(Get<engine::Button>("Canvas/Display/" + answer)->interactable);
    // Counted from the second wrong press, the checks fall at about 0.9, 1.1, 2.9 and 3.1 seconds,
    // on both sides of the one and three second marks.
    e().RunFor(0.9);
    EXPECT_FALSE(Shown("Canvas/Display/" + answer + "/RightAns"));
    e().RunFor(0.2);
    EXPECT_TRUE(Shown("Canvas/Display/" + answer + "/RightAns"));
    e().RunFor(1.8);
    EXPECT_EQ(display->CurrentQuizzes, 1);
    e().RunFor(0.2);
    EXPECT_EQ(display->CurrentQuizzes, 2);
    EXPECT_NE(TextAt("Canvas/Display/Question"), question);
    EXPECT_FALSE(Shown("Canvas/Display/RightAns"));
    EXPECT_EQ(ChemistryQuiz_ScoreBoard::score()->scoring, 0);
    // The old answer's button, disabled by the second mistake, can be pressed again for the new
    // question.
    EXPECT_TRUE(Get<engine::Button>("Canvas/Display/" + answer)->interactable);
}

TEST_F(ChemistryQuiz, ASecondGameStartsFromZeroOnItsOwnBoard) {
    Open();
    Play(12);
    ASSERT_TRUE(Shown("Board/Panel"));
    ASSERT_TRUE(e().scenes().LoadSceneNow("Quizes"));
    e().Frame();
    e().Frame();
    display = ChemistryQuiz_Display::TotalQuiz();
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(ChemistryQuiz_ScoreBoard::score()->scoring, 0);
    EXPECT_FALSE(Shown("Board/Panel"));
    EXPECT_TRUE(Shown("Canvas/Display"));
    int boards = 0;
    // Boards already marked for destruction are left out, so one kept from the first game would
    // make the count two.
    e().ForEachObject([&](engine::SceneObject& o) { boards += o.name() == "Board" && !o.destroyPending(); });
    EXPECT_EQ(boards, 1);
    EXPECT_EQ(display->CurrentQuizzes, 1);
}

TEST_F(ChemistryQuiz, BanksHoldMoreThanAGameAndAnEmptyOneStillEnds) {
    Open();
    // One more than the twenty questions a game asks.
    EXPECT_GE(Get<ChemistryQuiz_Menu>("Bank EN")->quiz.size(), 21u);
    EXPECT_GE(Get<ChemistryQuiz_Menu>("Bank JA")->quiz.size(), 21u);
    display->quizzes.clear();
    // With no questions left, twenty steps onward must still reach the score board.
    for (int i = 0; i < 20; ++i) display->ButtonBackToNormal();
    e().Frame();
    EXPECT_TRUE(Shown("Board/Panel"));
}

}  // namespace
