// Generated arithmetic quizzes: levels, signs unlocked by question number, operand ranges, answers,
// and the lists handed to the controller and the category beside the generator.
#include <cmath>
#include <optional>
#include <set>

#include "quiz/trivia/Category.h"
#include "quiz/trivia/CategoryMath.h"
#include "quiz/trivia/ZelGameControllerBase.h"
#include "tests/quiz/QuizFixture.h"

namespace quiztest {
namespace {

using namespace Zelvora;

// Drives the generator with draws fixed in advance, so that its questions can be predicted or
// recomputed. A test starts the fixture, makes a generator, sets the random source and any fields
// that differ from the defaults, and then calls CreateQuestions, which works from both.
// ParseQuestion splits a question's text back into this struct, and expected results are worked
// out from those numbers. The last test loads a scene instead, where the generator runs beside its
// controller and category.
struct Parsed {
    int first = 0, second = 0;
    std::string sign;
};

// Cuts at the first and last space, so "7 ÷ 3" gives 7, "÷" and 3. The sign is a string because ×
// and ÷ take more than one byte in UTF-8.
Parsed ParseQuestion(const std::string& text) {
    Parsed p;
    auto a = text.find(' '), b = text.rfind(' ');
    p.first = std::stoi(text.substr(0, a));
    p.sign = text.substr(a + 1, b - a - 1);
    p.second = std::stoi(text.substr(b + 1));
    return p;
}

CategoryMath* MakeGenerator(engine::Engine& e) {
    return e.CreateObject("Math")->AddComponent<CategoryMath>();
}

TEST_F(QuizTest, DefaultLevelsGrowAndUnlockTheSignsInTurn) {
    Start();
    // 11 picks the last usable sign whether one, two, three or four are usable.
    QuizRandom::SetSource([] { return 11u; });
    auto* math = MakeGenerator(e());
    math->CreateQuestions();
    ASSERT_EQ(math->questions.size(), 100u);
    for (int i = 0; i < 100; ++i) {
        SCOPED_TRACE(i);
        const Question& q = math->questions[std::size_t(i)];
        const int level = i / 10;
        EXPECT_FLOAT_EQ(q.bonus, 100.0f + 100.0f * float(level));
        EXPECT_FLOAT_EQ(q.time, 5.0f + 2.0f * float(level));
        Parsed p = ParseQuestion(*q.question);
        // Thresholds count questions from 1 while i counts from 0, so the sign unlocked at
        // question 10 already shows at i = 9, still in level 0.
        const char* expected = i < 9 ? "+" : i < 19 ? "-" : i < 29 ? "\u00D7" : "\u00F7";
        EXPECT_EQ(p.sign, expected);
        const int bound = 9 + 10 * level;  // exclusive
        EXPECT_GE(p.first, 1);
        EXPECT_LT(p.first, bound);
        EXPECT_GE(p.second, 1);
        EXPECT_LT(p.second, bound);

        ASSERT_EQ(q.answers.size(), 4u);
        // Quotients are rounded to hundredths in float, and nearbyint sends halves to the even
        // neighbour in the default rounding mode: 3 ÷ 8 is 37.5 hundredths and becomes 0.38.
        double result = p.sign == "+"   ? p.first + p.second
                        : p.sign == "-" ? p.first - p.second
                        : p.sign == "\u00D7"
                            ? p.first * p.second
                            : std::nearbyint(float(p.first) / float(p.second) * 100.0f) / 100.0;
        EXPECT_TRUE(q.answers[0].isCorrect);
        EXPECT_NEAR(std::stod(*q.answers[0].answer), result, 1e-4);
        std::set<std::string> seen;
        for (std::size_t k = 0; k < q.answers.size(); ++k) {
            EXPECT_EQ(q.answers[k].isCorrect, k == 0);
            EXPECT_TRUE(seen.insert(*q.answers[k].answer).second)
                << "answers repeat: " << *q.answers[k].answer;
            // Wrong answer k lies k * k above or below the right one. The distances 1, 4 and 9 all
            // differ, so two answers cannot coincide.
            EXPECT_NEAR(std::fabs(std::stod(*q.answers[k].answer) - result), double(k * k), 1e-4);
        }
        EXPECT_FALSE(q.followup) << "a generated question goes on without a follow-up";
    }
}

TEST_F(QuizTest, TheOperandRangeOfEachLevelIsUsedToItsEnds) {
    Start();
    auto* math = MakeGenerator(e());
    // One question per level makes questions[1] the first of level 1. An operand is its draw plus
    // 1, so 7 and 17 reach the upper ends, 8 and 18.
    math->totalLevels = 2;
    math->questionsPerLevel = 1;
    // Level 0: operands 1…8; level 1: 1…18. Draws: first, sign, second, then one per wrong answer.
    ScriptRandom({7, 0, 0, 0, 0, 0, /* level 1 */ 17, 0, 0});
    math->CreateQuestions();
    EXPECT_EQ(math->questions[0].question, "8 + 1");
    EXPECT_EQ(math->questions[1].question, "18 + 1");
}

TEST_F(QuizTest, ExactAnswersForEachSign) {
    struct Case {
        const char* sign;
        std::vector<std::uint32_t> draws;  // first - 1, sign, second - 1, one per wrong answer
        const char* question;
        // The right answer comes first. For the wrong ones a draw of 0 adds the distance and 1
        // subtracts it: from -5, the draws 0, 1, 0 give -4, -9 and 4.
        std::vector<std::string> answers;
    } cases[] = {
        {"\u00F7", {6, 0, 2, 0, 0, 0}, "7 \u00F7 3", {"2.33", "3.33", "6.33", "11.33"}},
        // 1 ÷ 8 is 12.5 hundredths, which goes to the even neighbour, 12.
        {"\u00F7", {0, 0, 7, 1, 1, 1}, "1 \u00F7 8", {"0.12", "-0.88", "-3.88", "-8.88"}},
        {"-", {2, 0, 7, 0, 1, 0}, "3 - 8", {"-5", "-4", "-9", "4"}},
        {"\u00D7", {6, 0, 7, 1, 0, 1}, "7 \u00D7 8", {"56", "55", "60", "47"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.question);
        Start();
        auto* math = MakeGenerator(e());
        math->totalLevels = 1;
        math->questionsPerLevel = 1;
        math->numbersRange = 10;
        // Only the wanted sign is usable from the first question on.
        math->useAdditionAtLevel = math->useSubtractionAtLevel = math->useMultiplicationAtLevel =
            math->useDivisionAtLevel = 2;
        // With a single question a threshold of 2 is never reached, so lowering one to 1 leaves
        // just that sign for the sign draw.
        if (std::string(c.sign) == "-")
            math->useSubtractionAtLevel = 1;
        else if (std::string(c.sign) == "\u00D7")
            math->useMultiplicationAtLevel = 1;
        else
            math->useDivisionAtLevel = 1;
        ScriptRandom(c.draws);
        math->CreateQuestions();
        ASSERT_EQ(math->questions.size(), 1u);
        EXPECT_EQ(math->questions[0].question, c.question);
        std::vector<std::string> answers;
        for (auto& a : math->questions[0].answers) answers.push_back(*a.answer);
        EXPECT_EQ(answers, c.answers);
    }
}

TEST_F(QuizTest, EveryDivisionAnswerShowsAtMostTwoDecimalsAndTheRightOneIsTheRoundedQuotient) {
    Start();
    auto* math = MakeGenerator(e());
    math->totalLevels = 1;
    math->questionsPerLevel = 3000;
    math->numbersRange = 100;
    // One past the last question number, which keeps these three signs locked throughout.
    math->useAdditionAtLevel = math->useSubtractionAtLevel = math->useMultiplicationAtLevel = 3001;
    math->useDivisionAtLevel = 1;
    std::uint32_t state = 12345;
    QuizRandom::SetSource([&state] { return state = state * 1664525u + 1013904223u; });
    math->CreateQuestions();
    ASSERT_EQ(math->questions.size(), 3000u);
    // In hundredths; none when the text is not a number with at most two decimals.
    auto hundredths = [](const std::string& text) -> std::optional<long long> {
        // i steps over a leading minus; a later one is rejected below, as is the e of a form such
        // as 1e-05.
        std::size_t i = text[0] == '-' ? 1 : 0, point = text.find('.');
        if (point != std::string::npos && text.size() - point - 1 > 2) return std::nullopt;
        if (text.find_first_not_of("0123456789.", i) != std::string::npos) return std::nullopt;
        // Truncating would lose a hundredth where the product falls just short: 0.29 * 100 gives
        // 28.999999999999996.
        return std::llround(std::stod(text) * 100);
    };
    for (const Question& q : math->questions) {
        SCOPED_TRACE(*q.question);
        Parsed p = ParseQuestion(*q.question);
        const auto right = hundredths(*q.answers[0].answer);
        ASSERT_TRUE(right) << *q.answers[0].answer;
        // A quotient halfway between two hundredths is off by exactly 0.5 after rounding; the 1e-9
        // absorbs error in the double arithmetic.
        EXPECT_LE(std::fabs(double(*right) - 100.0 * p.first / p.second), 0.5 + 1e-9);
        for (std::size_t k = 1; k < q.answers.size(); ++k) {
            const auto wrong = hundredths(*q.answers[k].answer);
            ASSERT_TRUE(wrong) << *q.answers[k].answer;
            EXPECT_EQ(std::llabs(*wrong - *right), 100LL * long(k * k)) << *q.answers[k].answer;
        }
    }
}

TEST_F(QuizTest, EmptyRangesAndMissingSignsAreClampedAndLogged) {
    Start();
    auto* math = MakeGenerator(e());
    math->totalLevels = 1;
    math->questionsPerLevel = 2;
    // The range is exclusive and operands start at 1, so 1 leaves none, and the replacement 2
    // leaves just the operand 1 whatever the draw.
    math->numbersRange = 1;
    math->numbersRangeIncrease = 0;
    // Out of reach in a quiz of two questions, so addition is used as the fallback.
    math->useAdditionAtLevel = 5;
    QuizRandom::SetSource([] { return 1234567u; });
    math->CreateQuestions();
    ASSERT_EQ(math->questions.size(), 2u);
    for (auto& q : math->questions) EXPECT_EQ(q.question, "1 + 1");
    EXPECT_TRUE(Logged("holds no operand; 2 is used"));
    EXPECT_TRUE(Logged("no sign is usable from question 1 on"));
    // Both questions meet both problems, so a warning per question would make four.
    EXPECT_EQ(Logs(engine::LogLevel::Warning).size(), 2u) << "each problem is told once per generation";
}

TEST_F(QuizTest, AGeneratedQuizFillsTheControllerAndCategoryBesideIt) {
    testScenes["MathQuiz"] = R"({"objects": [
      {"name": "GameController", "components": [
        {"type": "ZelGameController", "startCanvas": "Start", "players": [{}]},
        {"type": "Category", "categoryName": "Sums"},
        {"type": "CategoryMath", "categoryName": "Sums", "totalLevels": 2, "questionsPerLevel": 3,
         "useSubtractionAtLevel": 99, "quizChanged": true}]},
      {"name": "Start", "active": false}]})";
    StartOn("MathQuiz");
    auto* math = Get<CategoryMath>("GameController");
    EXPECT_FALSE(math->quizChanged);
    ASSERT_EQ(math->questions.size(), 6u);
    EXPECT_EQ(Get<ZelGameController>("GameController")->questions.size(), 6u);
    EXPECT_EQ(Get<Category>("GameController")->questions.size(), 6u);

    // A one-shot request: Validate rebuilds the quiz from the current fields, passes the new list
    // to the controller and clears the flag.
    math->createQuestions = true;
    math->totalLevels = 1;
    math->Validate();
    // The quiz now has 1 * 3 questions, so the scene's 99 is pulled down to the last question
    // number.
    EXPECT_EQ(math->useSubtractionAtLevel, 3) << "thresholds stay inside the quiz";
    EXPECT_EQ(math->useAdditionAtLevel, 1);
    EXPECT_FALSE(math->createQuestions);
    EXPECT_FALSE(math->quizChanged);
    EXPECT_EQ(Get<ZelGameController>("GameController")->questions.size(), 3u);
}

}  // namespace
}  // namespace quiztest
