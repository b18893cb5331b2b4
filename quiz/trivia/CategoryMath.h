#pragma once
// Generated arithmetic questions: two operands and a sign, one right and several wrong numeric answers,
// in levels whose numbers, bonus and time grow, with the signs unlocked one by one as the quiz goes on.
// Sits beside a game controller or a Category and fills its question list.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/reflect/Schema.h"
#include "quiz/trivia/Types.h"

namespace Zelvora {

// A number counted in hundredths, in its shortest decimal form: 700 → "7", -250 → "-2.5", 233 → "2.33".
std::string HundredthsText(long long hundredths);

class CategoryMath : public engine::Component {
  public:
    // The four signs: "+", "-", "×" (U+00D7) and "÷" (U+00F7).
    static constexpr const char* kPlus = "+";
    static constexpr const char* kMinus = "-";
    static constexpr const char* kTimes = "\u00D7";
    static constexpr const char* kDivide = "\u00F7";

    void CreateQuestions();
    // What the scene editor does when a setting changes: the sign thresholds are kept inside the quiz,
    // the quiz is marked changed, and a requested generation runs.
    void Validate();

    // A quiz marked changed is generated when it is loaded; otherwise the stored list is used.
    void Awake() override;
    static void Describe(engine::Schema<CategoryMath>& s);

    Text categoryName;
    int totalLevels = 10;
    int questionsPerLevel = 10;
    int answersPerQuestion = 4;
    int numbersRange = 9;
    int numbersRangeIncrease = 10;
    int bonusPerQuestion = 100;
    int bonusIncrease = 100;
    int timePerQuestion = 5;
    int timeIncrease = 2;
    int useAdditionAtLevel = 1;
    int useSubtractionAtLevel = 10;
    int useMultiplicationAtLevel = 20;
    int useDivisionAtLevel = 30;
    bool createQuestions = false;

    std::vector<Question> questions;
    bool quizChanged = false;
    int currentNumbersRange = 0;
    std::string possibleOperations;
    float operationsCount = 1;
    float firstNumber = 0, secondNumber = 0, result = 0;
    std::string operation;
};

}  // namespace Zelvora
