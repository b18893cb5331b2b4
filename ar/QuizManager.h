#pragma once
// The step-by-step quiz of a series' models. Each model has questions that unlock one after another:
// only the current question's button can be pressed, a right answer unlocks the next, and after the
// last a reset button starts the chain again. Opening a question fills the answer slots with copies of
// its answer templates (QuizAnswerHandler on each), in a random order when asked.
// EnableQuizCategory places the quiz of the chosen series; EnableNextQuiz shows a "next" indicator
// while a question's button can be pressed.
#include <memory>
#include <string>
#include <vector>

#include "ar/ModelScriptableObject.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reflect/Schema.h"

namespace engine {
class Animator;
class AudioClip;
class AudioSource;
class Button;
class Image;
class Text;
class View;
struct Sprite;
}  // namespace engine

class QuizManager : public engine::Component {
  public:
    static void Describe(engine::Schema<QuizManager>& s);
    void Awake() override;
    void Start() override;

    void OpenQuiz(int itemNumber);
    void GenerateQuestion();
    void NextQuestion();
    bool IsQuizAnswered(int questionNo) const;
    void ResetQuestion();
    // Empties the question line, the footer and every answer slot at once.
    void CleanAnswers();

    engine::Ref<engine::AudioSource> mainQuizAudio;
    std::shared_ptr<engine::AudioClip> correctSound, wrongSound;
    std::shared_ptr<engine::Sprite> correctSpriteIcon, wrongSpriteIcon;
    engine::Ref<engine::View> quizView;
    engine::Ref<engine::SceneObject> resetQuestionButton;
    engine::Ref<engine::Text> questionText;
    engine::Ref<engine::Image> questionImageFooter;
    bool isRandomSort = false;
    std::vector<engine::Ref<engine::SceneObject>> answerParentHolder;
    std::vector<ModelObject> modelObject;
    int currentQuestionIndex = 0;
    int currentQuestionModelObject = 0;

  private:
    ModelObject* OpenModel();
    void Lock(QuizItems& item, bool locked);
};

class QuizAnswerHandler : public engine::Component {
  public:
    static void Describe(engine::Schema<QuizAnswerHandler>& s);
    void Start() override;
    void OnClickAnswer();

    engine::Ref<engine::Image> answerStatusIcon;
    engine::Ref<engine::Animator> animatorStatus;  // states "CorrectAnim" and "Cross shake"
    int answerForQuestionNo = 0;
    bool isAnswerCorrect = false;
    engine::Ref<engine::Button> button;
};

class EnableQuizCategory : public engine::Component {
  public:
    static void Describe(engine::Schema<EnableQuizCategory>& s);
    void Start() override;

    engine::Ref<engine::SceneObject> spaceQuiz, dinosourQuiz, fourLandAnimalsQuiz;
    std::string titleSelected;  // the series label the quiz was chosen by
    std::string productTitle;   // the label used when isDebug
    bool isDebug = false;
};

class EnableNextQuiz : public engine::Component {
  public:
    static void Describe(engine::Schema<EnableNextQuiz>& s);
    void Start() override;
    void Update() override;

    engine::Ref<engine::Button> QuestionObject;
    engine::Ref<engine::SceneObject> NextQuestionObject;
};

void RegisterQuizManagerComponents();
