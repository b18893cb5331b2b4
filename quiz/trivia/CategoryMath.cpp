/*
 * Builds a list of arithmetic questions whose signs, number range, bonus and time depend on the
 * position in the quiz. CreateQuestions does the work: for each question it gathers the usable
 * signs, draws two numbers, and computes the result and the wrong answers in whole hundredths,
 * which HundredthsText writes out. quizChanged and createQuestions decide when it runs, at once
 * from Validate or later from Awake. The finished list is also handed to a controller and a
 * category on the same object.
 */
#include "quiz/trivia/CategoryMath.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"
#include "quiz/trivia/Category.h"
#include "quiz/trivia/Numbers.h"
#include "quiz/trivia/QuizRandom.h"
#include "quiz/trivia/ZelGameControllerBase.h"

namespace Zelvora {
namespace {

// The result of `first sign second` in hundredths; a quotient is rounded to two decimals, halves to the
// even neighbour (1 ÷ 8 = 0.125 gives 0.12).
long long ResultInHundredths(int first, int second, std::string_view sign) {
    const long long a = first, b = second;
    if (sign == CategoryMath::kPlus) return (a + b) * 100;
    if (sign == CategoryMath::kMinus) return (a - b) * 100;
    if (sign == CategoryMath::kTimes) return a * b * 100;
    if (b == 0) return 0;
    const long long scaled = a * 100;
    long long quotient = scaled / b, remainder = scaled % b;
    if (remainder < 0) remainder = -remainder;
    const long long twice = 2 * remainder, divisor = b < 0 ? -b : b;
    // The sign comes from the operands because the quotient can be cut to 0: -1 ÷ 150 gives
    // quotient 0 and remainder 100, and rounds to -1 hundredth.
    const bool negative = (scaled < 0) != (b < 0);
    // 3 ÷ 8 gives 37 remainder 4, an exact half; 37 is odd, so it becomes 38, or 0.38. 2 ÷ 3 gives
    // 66 remainder 2, more than half, so 67.
    if (twice > divisor || (twice == divisor && quotient % 2 != 0)) quotient += negative ? -1 : 1;
    return quotient;
}

}  // namespace

std::string HundredthsText(long long hundredths) {
    std::string text = hundredths < 0 ? "-" : "";
    const unsigned long long magnitude = hundredths < 0 ? 0ULL - static_cast<unsigned long long>(hundredths)
                                                        : static_cast<unsigned long long>(hundredths);
    text += std::to_string(magnitude / 100);
    const unsigned fraction = unsigned(magnitude % 100);
    // A trailing zero is dropped but an inner one is kept: 300 gives "3", 250 gives "2.5" and -205
    // gives "-2.05".
    if (fraction != 0) {
        text += '.';
        text += char('0' + fraction / 10);
        if (fraction % 10 != 0) text += char('0' + fraction % 10);
    }
    return text;
}

void CategoryMath::Describe(engine::Schema<CategoryMath>& s) {
    s.field("categoryName", &CategoryMath::categoryName)
        .field("totalLevels", &CategoryMath::totalLevels)
        .field("questionsPerLevel", &CategoryMath::questionsPerLevel);
    s.field("answersPerQuestion", &CategoryMath::answersPerQuestion)
        .field("numbersRange", &CategoryMath::numbersRange)
        .field("numbersRangeIncrease", &CategoryMath::numbersRangeIncrease);
    s.field("bonusPerQuestion", &CategoryMath::bonusPerQuestion)
        .field("bonusIncrease", &CategoryMath::bonusIncrease)
        .field("timePerQuestion", &CategoryMath::timePerQuestion)
        .field("timeIncrease", &CategoryMath::timeIncrease);
    s.field("useAdditionAtLevel", &CategoryMath::useAdditionAtLevel)
        .field("useSubtractionAtLevel", &CategoryMath::useSubtractionAtLevel)
        .field("useMultiplicationAtLevel", &CategoryMath::useMultiplicationAtLevel)
        .field("useDivisionAtLevel", &CategoryMath::useDivisionAtLevel);
    s.field("createQuestions", &CategoryMath::createQuestions)
        .field("questions", &CategoryMath::questions)
        .field("quizChanged", &CategoryMath::quizChanged);
    s.op("CreateQuestions", &CategoryMath::CreateQuestions).op("Validate", &CategoryMath::Validate);
}

void CategoryMath::Awake() {
    if (!quizChanged) return;
    CreateQuestions();
    quizChanged = false;
}

void CategoryMath::Validate() {
    // At least 1, because clamp needs an upper limit no lower than its lower one. With 5 levels of
    // 10 questions a threshold of 80 becomes 50.
    const int last = std::max(1, totalLevels * questionsPerLevel);
    for (int* threshold :
         {&useAdditionAtLevel, &useSubtractionAtLevel, &useMultiplicationAtLevel, &useDivisionAtLevel})
        *threshold = std::clamp(*threshold, 1, last);
    // Left set, this makes the next Awake build the list; a build done right here clears it.
    quizChanged = true;
    if (createQuestions) {
        CreateQuestions();
        createQuestions = false;
        quizChanged = false;
    }
}

void CategoryMath::CreateQuestions() {
    // Each factor is cut at 0 on its own, or two negative settings would multiply to a positive
    // count.
    const int total = std::max(0, totalLevels) * std::max(0, questionsPerLevel);
    const int answers = std::max(1, answersPerQuestion);
    if (answersPerQuestion < 1)
        engine::Log::Warningf("CategoryMath: answersPerQuestion is {}; each question gets one answer",
                              answersPerQuestion);
    bool warnedRange = false, warnedSigns = false;
    std::vector<Question> made;
    made.reserve(std::size_t(total));
    for (int i = 0; i < total; ++i) {
        const int level = questionsPerLevel > 0 ? i / questionsPerLevel : 0;

        possibleOperations.clear();
        int signs = 0;
        const char* usable[4];
        auto offer = [&](int from, const char* sign) {
            // The thresholds count questions from 1 across the whole quiz, not levels: a threshold
            // of 11 lets the sign in at i = 10.
            if (i >= from - 1) {
                usable[signs++] = sign;
                possibleOperations += sign;
            }
        };
        offer(useAdditionAtLevel, kPlus);
        offer(useSubtractionAtLevel, kMinus);
        offer(useMultiplicationAtLevel, kTimes);
        offer(useDivisionAtLevel, kDivide);
        if (signs == 0) {
            if (!warnedSigns)
                engine::Log::Warningf(
                    "CategoryMath: no sign is usable from question {} on; \"+\" is used instead", i + 1);
            warnedSigns = true;
            usable[signs++] = kPlus;
            possibleOperations = kPlus;
        }
        operationsCount = float(signs);

        currentNumbersRange = numbersRange + level * numbersRangeIncrease;
        if (currentNumbersRange < 2) {
            if (!warnedRange)
                engine::Log::Warningf(
                    "CategoryMath: the numbers range {} of question {} holds no operand; 2 is used",
                    currentNumbersRange, i + 1);
            warnedRange = true;
            currentNumbersRange = 2;
        }

        // The upper bound is left out, so a range of 10 draws 1 to 9; starting at 1 keeps the
        // divisor from being zero.
        const int first = QuizRandom::Range(1, currentNumbersRange);
        operation = usable[QuizRandom::Range(0, signs)];
        const int second = QuizRandom::Range(1, currentNumbersRange);
        firstNumber = float(first);
        secondNumber = float(second);
        // Every result and answer is counted in hundredths, so a quotient of two decimals and the wrong
        // answers around it are exact and read as written ("2.18", never "2.1799998").
        const long long hundredths = ResultInHundredths(first, second, operation);
        result = float(double(hundredths) / 100.0);

        Question& q = made.emplace_back();
        q.question = std::to_string(first) + " " + operation + " " + std::to_string(second);
        for (int k = 0; k < answers; ++k) {
            Answer& a = q.answers.emplace_back();
            long long value = hundredths;
            // The k-th wrong answer lies k squared away, so the wrong answers differ from the
            // result and from each other: for 12 they are 11 or 13, then 8 or 16, then 3 or 21.
            const long long step = 100LL * k * k;
            if (k > 0) value = QuizRandom::Range(0, 2) == 0 ? hundredths + step : hundredths - step;
            a.answer = HundredthsText(value);
            // The right answer is always the first in the list; no shuffling happens here.
            a.isCorrect = k == 0;
        }
        q.bonus = float(bonusPerQuestion + level * bonusIncrease);
        q.time = float(timePerQuestion + level * timeIncrease);
    }
    questions = std::move(made);
    if (auto* controller = object().GetComponent<ZelGameController>()) controller->questions = questions;
    // The category gets its own copy, which replaces the questions it had.
    if (auto* category = object().GetComponent<Category>()) category->questions = questions;
}

}  // namespace Zelvora
