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
    const int last = std::max(1, totalLevels * questionsPerLevel);
    for (int* threshold :
         {&useAdditionAtLevel, &useSubtractionAtLevel, &useMultiplicationAtLevel, &useDivisionAtLevel})
        *threshold = std::clamp(*threshold, 1, last);
    quizChanged = true;
    if (createQuestions) {
        CreateQuestions();
        createQuestions = false;
        quizChanged = false;
    }
}

void CategoryMath::CreateQuestions() {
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

        firstNumber = float(QuizRandom::Range(1, currentNumbersRange));
        operation = usable[QuizRandom::Range(0, signs)];
        secondNumber = float(QuizRandom::Range(1, currentNumbersRange));
        if (operation == kPlus)
            result = firstNumber + secondNumber;
        else if (operation == kMinus)
            result = firstNumber - secondNumber;
        else if (operation == kTimes)
            result = firstNumber * secondNumber;
        else
            result = float(RoundHalfEven(double(firstNumber / secondNumber * 100.0f))) / 100.0f;

        Question& q = made.emplace_back();
        q.question = ShortNumber(firstNumber) + " " + operation + " " + ShortNumber(secondNumber);
        for (int k = 0; k < answers; ++k) {
            Answer& a = q.answers.emplace_back();
            float value = result;
            if (k > 0) value = QuizRandom::Range(0, 2) == 0 ? result + float(k * k) : result - float(k * k);
            a.answer = ShortNumber(value);
            a.isCorrect = k == 0;
        }
        q.bonus = float(bonusPerQuestion + level * bonusIncrease);
        q.time = float(timePerQuestion + level * timeIncrease);
    }
    questions = std::move(made);
    if (auto* controller = object().GetComponent<ZelGameController>()) controller->questions = questions;
    if (auto* category = object().GetComponent<Category>()) category->questions = questions;
}

}  // namespace Zelvora
