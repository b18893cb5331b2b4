#pragma once
// The periodic table's multiple-choice quiz: twenty questions drawn at random from the bank of the
// current language, four answer buttons, two tries per question with marks, and a score board with the
// total and the percentage that picks a win or a lose sound. The board is kept across scene changes
// until a later game's board replaces it; each game scores from zero.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reflect/Schema.h"

namespace engine {
class AudioSource;
class Image;
class Text;
}  // namespace engine

namespace ChemistryQuorrel {

struct Choice {
    std::string Choices;
    static void Describe(engine::Schema<Choice>& s);
};

struct Quiz {
    int No = 0;
    std::string Question;
    std::vector<Choice> choices;
    std::string Answer;
    static void Describe(engine::Schema<Quiz>& s);
};

// A question bank.
class ChemistryQuiz_Menu : public engine::Component {
  public:
    static void Describe(engine::Schema<ChemistryQuiz_Menu>& s);
    std::vector<Quiz> quiz;
};

class ChemistryQuiz_ScoreBoard;

class ChemistryQuiz_Display : public engine::Component {
  public:
    static void Describe(engine::Schema<ChemistryQuiz_Display>& s);
    static ChemistryQuiz_Display* TotalQuiz() { return totalQuiz_.get(); }
    void Awake() override;
    void OnEnable() override;
    void Update() override;

    void QuizzesDisplaying();
    void ChooseQuestion();
    void Answering();
    void CorrectAnswer();
    void WrongAnswer();
    void ShowRightAns();
    void ButtonBackToNormal();

    engine::Ref<ChemistryQuiz_Menu> QuizzesData, QuizzesDataJP;
    std::vector<Quiz> quizzes;
    engine::Ref<engine::SceneObject> choices1, choices2, choices3, choices4;
    std::vector<engine::Ref<engine::SceneObject>> choices;
    engine::Ref<engine::Text> Question, QuestionNo;
    int chance = 0;
    int QuizChosen = 0;
    int CurrentQuizzes = 0;
    float TotalQuizzes = 20;
    std::string Answer;
    engine::Ref<engine::SceneObject> BoardScore, RightAns, WrongAns, WrongAns2;

  private:
    engine::Routine LoadBankOnNextFrame();
    engine::Routine After(float seconds, void (ChemistryQuiz_Display::*step)());
    static inline engine::Ref<ChemistryQuiz_Display> totalQuiz_;
    bool duplicate_ = false;
    bool locked_ = false;  // the question is decided: presses do nothing until the next one
};

class ChemistryQuiz_ScoreBoard : public engine::Component {
  public:
    static void Describe(engine::Schema<ChemistryQuiz_ScoreBoard>& s);
    static ChemistryQuiz_ScoreBoard* score() { return score_.get(); }
    void Awake() override;
    void Update() override;
    void HomeScreen();

    engine::Ref<engine::Text> ScoreShow, PercentageShow;
    engine::Ref<engine::AudioSource> WinAudio, LoseAudio;
    engine::Ref<engine::SceneObject> ScoreBoard;
    float scoring = 0;
    float percentage = 0;
    engine::Ref<engine::SceneObject> loadingScreenObj;
    engine::Ref<engine::Image> LoadingBar;
    engine::Ref<engine::Text> Percentagetext;
    std::string scene = "PeriodicTable";

  private:
    static inline engine::Ref<ChemistryQuiz_ScoreBoard> score_;
};

class ChemistryQuiz_Start : public engine::Component {
  public:
    static void Describe(engine::Schema<ChemistryQuiz_Start>&) {}
    void Awake() override;
};

void RegisterChemistryQuizComponents();

}  // namespace ChemistryQuorrel
