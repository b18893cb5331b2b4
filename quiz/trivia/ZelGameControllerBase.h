#pragma once
// The trivia game controller: players and turns, questions ordered into bonus groups and asked one at
// a time, a per-question or whole-game timer, scores, lives, follow-ups, game over, victory and a high
// score per scene. ZelGameController (the plain one, which question files and generated quizzes fill)
// and ZelGameControllerCustom (with authored question assets) share everything here; they differ only
// where IsCustom() is asked.
//
// Scene objects found by name: "TimerIcon" ("Bar", "Text"), "TimerAnimated", "PlayersObject",
// "ProgressObject" ("Tab", "Text") and "Answers" (its children are the answer buttons). The question
// panel has "Text", "Image", "Video", "ButtonPlaySound" and "ButtonContinue".
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reflect/Schema.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "quiz/trivia/Types.h"

namespace Zelvora {

class ZelDynamicXML;

class ZelGameControllerBase : public engine::Component {
  public:
    // Operations for buttons, sliders and other components.
    void StartGame();
    void SetNumberOfPlayers(float setValue);
    void ChooseAnswer(engine::SceneObject* answerSource);
    void SkipQuestion();
    void PlayQuestionSound();
    void PlayAnswerSound(int answerIndex);
    void ShowLargerImage(engine::SceneObject* canvas);
    void ExtraLife();
    void Restart();
    void MainMenu();
    void SetQuestions(std::vector<Question> setValue);
    void SetCategoryName(std::string setValue);
    bool LoadXml(std::string_view xmlPath, bool append);
    std::string SaveXml() const;
    // LoadXml into another list, by this controller's rules (its answer buttons, its timers).
    bool ReadXmlInto(std::vector<Question>& list, std::string_view xmlPath, bool append);
    // A game has started and its questions are being asked: a question file that arrives now is kept
    // for the next game, never swapped into this one.
    bool AcceptsQuestions() const { return !playing_; }

    // Steps of the game, public for the components that take part in it.
    void ShowResult(bool isCorrectAnswer);
    void Updatelives();
    void UpdateScore();
    void UpdatePlayers();
    engine::Routine LoadImageFromURL(std::string imageURL, engine::Ref<engine::Image> targetImage,
                                     bool enlargeButton);
    // `answerIndex` -1 fetches the question's own sound; `followup` fetches the follow-up sound instead.
    engine::Routine LoadSoundFromURL(std::string soundURL, int questionIndex, int answerIndex,
                                     bool followup = false);

    int answerButtonCount() const { return int(answerObjects.size()); }
    const Question* askedQuestion() const;
    // A follow-up is shown and the game waits for the question panel to be pressed (SkipQuestion).
    bool waitingToGoOn() const { return waitingToGoOn_ && !isGameOver; }

    void Start() override;
    void Update() override;
    static void Describe(engine::Schema<ZelGameControllerBase>& s);

    // Settings.
    std::vector<Player> players;
    int numberOfPlayers = 4;
    bool playInTurns = true;
    float lives = 3;
    float livesBarWidth = 128;
    std::vector<Question> questions;
    int firstQuestion = 1;
    bool randomizeQuestions = true;
    bool randomizeAnswers = true;
    bool sortQuestions = true;
    bool dontRepeatQuestions = true;
    int questionsPerGroup = 2;
    int questionLimit = 0;
    int maximumMistakes = 2;
    float timeLeft = 10;
    float globalTime = 0;
    float timeLoss = 0;
    float timeBonus = 0;
    float bonusLoss = 0.5f;
    float scoreToVictory = 0;
    bool showCorrectAnswer = true;
    float imageCloseupZoom = 0;
    std::string quizFollowup;
    Picture quizFollowupImage;
    Clip quizFollowupSound;
    float quizTime = 0;
    float quizBonus = 0;
    engine::Ref<engine::SceneObject> questionObject;
    engine::Ref<engine::SceneObject> bonusObject;
    engine::Ref<engine::SceneObject> startCanvas;
    engine::Ref<engine::SceneObject> gameOverCanvas;
    engine::Ref<engine::SceneObject> victoryCanvas;
    engine::Ref<engine::SceneObject> largerImageCanvas;
    std::string mainMenuLevelName = "CS_StartMenu";
    AnimClip animationShow, animationHide, animationCorrect, animationWrong, animationQuestion;
    Clip soundQuestion, soundCorrect, soundWrong, soundTimeUp, soundGameOver, soundVictory;
    std::string soundSourceTag = "Sound";
    engine::Ref<ZelDynamicXML> dynamicXML;

    // Run-time state.
    int currentPlayer = 0;
    int currentQuestion = -1;
    int questionCount = 0;
    int defaultQuestionsPerGroup = 2;
    bool askingQuestion = false;
    std::vector<engine::Ref<engine::SceneObject>> answerObjects;
    float bonus = 0;
    int mistakeCount = 0;
    bool timerRunning = false;
    int questionLimitCount = 0;
    int correctAnswers = 0;
    float highScore = 0;
    std::string currentCategory;
    bool isGameOver = false;
    bool keyboardControls = false;
    float soundPlayTime = 0;
    engine::Ref<engine::SceneObject> soundSource;
    engine::Ref<engine::SceneObject> timerIcon;
    engine::Ref<engine::Image> timerBar;
    engine::Ref<engine::Text> timerText;
    engine::Ref<engine::SceneObject> timerAnimated;
    engine::Ref<engine::SceneObject> progressObject;
    engine::Ref<engine::SceneObject> progressTabObject;
    engine::Ref<engine::SceneObject> progressTextObject;
    float progressTabSize = 0;
    engine::Ref<engine::SceneObject> playersObject;
    engine::Ref<engine::SceneObject> imageObject;
    engine::Ref<engine::SceneObject> videoObject;

  protected:
    virtual bool IsCustom() const = 0;
    // The custom controller's authored questions; none for the plain one.
    virtual const std::vector<CustomQuestion>* CustomQuestions() const { return nullptr; }

  private:
    engine::Routine StartGameRoutine();
    engine::Routine AskQuestion();
    engine::Routine ResetQuestion(float delay);
    engine::Routine GameOver(float delay);
    engine::Routine Victory(float delay);
    engine::Routine RevealPicture();
    // Fetches stop the timer; it runs again when the last fetch of the same question ends, if it ran.
    bool BeginFetch(std::uint64_t serial);
    void EndFetch(std::uint64_t serial);
    void ShowLargerImageOfPanel();
    void ShowQuestion(Question& q);
    void UpdateTimer(float dt);
    void NextPlayer();
    void CheckLives();
    void SettleScores();
    void SetBonusText();
    void PlayOneShot(const Clip& clip);
    void PlayOnTagged(const Clip& clip);
    void ShowQuestionText(const std::string& text);
    void SetProgressTabColour(const engine::Color& colour);
    void SetProgressText();
    engine::Button* PanelButton(bool addWhenMissing);
    void OfferLargerImage();
    void SelectFirstInteractableAnswer();
    Player* CurrentPlayer();
    std::string HighScoreKey() const;
    void AppendScore(engine::SceneObject* canvas, const char* path, float value, bool remember);
    void RemoveAppendedScores();

    std::vector<engine::Ref<engine::SceneObject>> progressTabs_;
    // Counts questions shown, so a fetch that ends after its question has gone leaves the next alone.
    std::uint64_t askSerial_ = 0;
    // The texts appended to the game-over score labels, so an extra life takes exactly them away.
    std::vector<std::pair<engine::Ref<engine::Text>, std::string>> appended_;
    int fetchesPending_ = 0;
    bool resumeTimer_ = false;
    engine::Vec2 lastMouse_{0, 0};
    float previousBonus_ = 0;
    bool hasPreviousBonus_ = false;
    bool warnedGroupSize_ = false;
    bool waitingToGoOn_ = false;
    bool playing_ = false;
};

// The plain controller: the one question files and generated quizzes fill.
class ZelGameController : public ZelGameControllerBase {
  public:
    static void Describe(engine::Schema<ZelGameController>& s) { s.base<ZelGameControllerBase>(); }

  protected:
    bool IsCustom() const override { return false; }
};

// With authored question assets (`cq`); its first question takes the first asset's question text.
class ZelGameControllerCustom : public ZelGameControllerBase {
  public:
    static void Describe(engine::Schema<ZelGameControllerCustom>& s);

    std::vector<CustomQuestion> cq;

  protected:
    bool IsCustom() const override { return true; }
    const std::vector<CustomQuestion>* CustomQuestions() const override { return &cq; }
};

}  // namespace Zelvora
