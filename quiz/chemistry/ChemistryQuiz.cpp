/*
 * Runs one game of questions on the display component and keeps its score on the board component.
 * The display waits a frame, copies the bank for the current language and draws questions out of
 * that copy; a press goes to Answering, which marks the button, and a timed routine then moves on
 * through ButtonBackToNormal. CurrentQuizzes carries the game forward: once it passes
 * TotalQuizzes, Update shows the board and switches the display off. The two components reach each
 * other through static references.
 */
#include "quiz/chemistry/ChemistryQuiz.h"

#include <fmt/format.h>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/log/Log.h"
#include "engine/reflect/Registry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selection.h"
#include "engine/ui/Text.h"
#include "platform/localisation/Localization.h"
#include "quiz/chemistry/LoadingScreen.h"
#include "quiz/trivia/Numbers.h"

namespace ChemistryQuorrel {

using engine::Ref;
using engine::SceneObject;

namespace {

void Show(const Ref<SceneObject>& o, bool shown) {
    if (o) o->SetActive(shown);
}

void SetInteractable(const Ref<SceneObject>& button, bool on) {
    if (!button) return;
    if (auto* b = button->GetComponent<engine::Button>()) b->SetInteractable(on);
}

// The caller reads the offset before the mark is moved, and it is written back after SetParent, so
// the mark sits at the same local spot on whichever button it is given.
void PutMark(const Ref<SceneObject>& mark, const Ref<SceneObject>& button, engine::Vec3 anchored) {
    if (!mark || !button) return;
    mark->SetParent(button.get());
    mark->transform().localPosition = anchored;
    mark->SetActive(true);
    if (auto* sound = mark->GetComponent<engine::AudioSource>()) sound->Play();
}

engine::Vec3 Anchored(const Ref<SceneObject>& mark) {
    return mark ? mark->transform().localPosition : engine::Vec3{0, 0, 0};
}

}  // namespace

void Choice::Describe(engine::Schema<Choice>& s) {
    s.field("Choices", &Choice::Choices);
}

void Quiz::Describe(engine::Schema<Quiz>& s) {
    s.field("No", &Quiz::No)
        .field("Question", &Quiz::Question)
        .field("choices", &Quiz::choices)
        .field("Answer", &Quiz::Answer);
}

void ChemistryQuiz_Menu::Describe(engine::Schema<ChemistryQuiz_Menu>& s) {
    s.field("quiz", &ChemistryQuiz_Menu::quiz);
}

void ChemistryQuiz_Display::Describe(engine::Schema<ChemistryQuiz_Display>& s) {
    using T = ChemistryQuiz_Display;
    s.field("QuizzesData", &T::QuizzesData)
        .field("QuizzesDataJP", &T::QuizzesDataJP)
        .field("choices1", &T::choices1)
        .field("choices2", &T::choices2)
        .field("choices3", &T::choices3)
        .field("choices4", &T::choices4)
        .field("Question", &T::Question)
        .field("QuestionNo", &T::QuestionNo)
        .field("BoardScore", &T::BoardScore)
        .field("RightAns", &T::RightAns)
        .field("WrongAns", &T::WrongAns)
        .field("WrongAns2", &T::WrongAns2)
        .field("chance", &T::chance)
        .field("CurrentQuizzes", &T::CurrentQuizzes)
        .field("TotalQuizzes", &T::TotalQuizzes)
        .field("Answer", &T::Answer);
    s.op("Answering", &T::Answering);
}

// The first display stays and a later one destroys itself, the reverse of the score board, where
// the newest wins. duplicate_ keeps OnEnable and Update from doing anything on the one being
// destroyed.
void ChemistryQuiz_Display::Awake() {
    if (totalQuiz_ && totalQuiz_.get() != this) {
        duplicate_ = true;
        engine().Destroy(&object());
        return;
    }
    totalQuiz_.Reset(this);
    quizzes.clear();
    choices = {choices1, choices2, choices3, choices4};
    TotalQuizzes = 20;
    CurrentQuizzes = 0;
}

void ChemistryQuiz_Display::OnEnable() {
    if (!duplicate_) StartRoutine(LoadBankOnNextFrame());
}

engine::Routine ChemistryQuiz_Display::LoadBankOnNextFrame() {
    co_await engine::NextFrame{};
    QuizzesDisplaying();
}

// The bank is copied, so the erasing in ChooseQuestion leaves the component's own list whole for
// the next game. A language other than these two, or a missing bank, gives an empty list.
void ChemistryQuiz_Display::QuizzesDisplaying() {
    const std::string& language = platform::Localization::Instance().CurrentLanguage();
    if (language == "English" && QuizzesData)
        quizzes = QuizzesData->quiz;
    else if (language == "Japanese" && QuizzesDataJP)
        quizzes = QuizzesDataJP->quiz;
    else
        quizzes.clear();
    ChooseQuestion();
    CurrentQuizzes = 1;
}

void ChemistryQuiz_Display::ChooseQuestion() {
    locked_ = false;
    if (QuestionNo) QuestionNo->SetText(fmt::format("{:02}", std::max(1, CurrentQuizzes)));
    if (quizzes.empty()) {
        // Nothing to ask: the count still goes on, so the score board comes.
        engine::Log::Warning("The chemistry quiz has no question left to draw");
        locked_ = true;
        return;
    }
    // Range must leave out its upper bound for this to be a valid index: 5 questions left give 0
    // to 4.
    QuizChosen = engine::Random::Range(0, int(quizzes.size()));
    const Quiz& q = quizzes[std::size_t(QuizChosen)];
    if (Question) Question->SetText(q.Question);
    Answer = q.Answer;
    for (std::size_t i = 0; i < q.choices.size() && i < choices.size(); ++i)
        if (choices[i])
            if (auto* text = choices[i]->GetComponentInChildren<engine::Text>(true))
                text->SetText(q.choices[i].Choices);
    // Erased last, because q refers into this list. Taking the question out keeps the same entry
    // from being drawn twice in a game.
    quizzes.erase(quizzes.begin() + QuizChosen);
}

void ChemistryQuiz_Display::Update() {
    if (duplicate_) return;
    // The count goes one past the last question, to 21 in a game of 20, and the upper limit keeps
    // that number off the label.
    if (QuestionNo && CurrentQuizzes >= 1 && CurrentQuizzes <= TotalQuizzes)
        QuestionNo->SetText(fmt::format("{:02}", CurrentQuizzes));
    if (CurrentQuizzes > TotalQuizzes) {
        Show(BoardScore, true);
        object().SetActive(false);
    }
}

// A press counts only when the selected object is one of the four buttons. The button's object
// name, not the text on it, is compared with Answer, so the bank's answers must be spelled like
// the button objects.
void ChemistryQuiz_Display::Answering() {
    if (locked_) return;
    SceneObject* selected = engine::UISelection::Current();
    Ref<SceneObject> button(selected);
    if (!selected || std::find(choices.begin(), choices.end(), button) == choices.end()) return;
    if (selected->name() == Answer) {
        // Locked before the wait, or a second press would score again and start another routine
        // that skips a question.
        locked_ = true;
        PutMark(RightAns, button, Anchored(RightAns));
        for (auto& c : choices) SetInteractable(c, false);
        if (auto* board = ChemistryQuiz_ScoreBoard::score()) board->scoring += 1;
        StartRoutine(After(3, &ChemistryQuiz_Display::CorrectAnswer));
    } else if (chance == 0) {
        // A first miss leaves the question open: only this button goes dead, and chance sends the
        // next miss to the branch below.
        PutMark(WrongAns, button, Anchored(WrongAns));
        SetInteractable(button, false);
        chance = 1;
    } else {
        locked_ = true;
        // The second mark borrows the first one's offset, so both wrong marks sit alike on their
        // buttons.
        PutMark(WrongAns2, button, Anchored(WrongAns));
        for (auto& c : choices) SetInteractable(c, false);
        // Both waits start now, so the right answer appears after 1 second and stays for about 2
        // before the next question.
        StartRoutine(After(1, &ChemistryQuiz_Display::ShowRightAns));
        StartRoutine(After(3, &ChemistryQuiz_Display::WrongAnswer));
    }
}

engine::Routine ChemistryQuiz_Display::After(float seconds, void (ChemistryQuiz_Display::*step)()) {
    co_await engine::Seconds{seconds};
    (this->*step)();
}

void ChemistryQuiz_Display::ShowRightAns() {
    for (auto& c : choices)
        if (c && c->name() == Answer) PutMark(RightAns, c, Anchored(RightAns));
}

// Both outcomes of a question end here. ChooseQuestion also lifts the lock, so the buttons and
// chance are reset before it.
void ChemistryQuiz_Display::ButtonBackToNormal() {
    for (auto& c : choices) SetInteractable(c, true);
    chance = 0;
    ChooseQuestion();
    CurrentQuizzes += 1;
    Show(RightAns, false);
    Show(WrongAns, false);
    Show(WrongAns2, false);
}

void ChemistryQuiz_Display::CorrectAnswer() {
    ButtonBackToNormal();
}

void ChemistryQuiz_Display::WrongAnswer() {
    ButtonBackToNormal();
}

void ChemistryQuiz_ScoreBoard::Describe(engine::Schema<ChemistryQuiz_ScoreBoard>& s) {
    using T = ChemistryQuiz_ScoreBoard;
    s.field("ScoreShow", &T::ScoreShow)
        .field("PercentageShow", &T::PercentageShow)
        .field("WinAudio", &T::WinAudio)
        .field("LoseAudio", &T::LoseAudio)
        .field("ScoreBoard", &T::ScoreBoard)
        .field("scoring", &T::scoring)
        .field("percentage", &T::percentage)
        .field("loadingScreenObj", &T::loadingScreenObj)
        .field("LoadingBar", &T::LoadingBar)
        .field("Percentagetext", &T::Percentagetext)
        .field("scene", &T::scene);
    s.op("HomeScreen", &T::HomeScreen);
}

void ChemistryQuiz_ScoreBoard::Awake() {
    // A new game's board takes over from the one kept since the last game, and scores from zero.
    if (score_ && score_.get() != this) engine().Destroy(score_->object().root());
    score_.Reset(this);
    engine().DontDestroyOnLoad(object().root());
    scoring = 0;
    percentage = 0;
}

// Worked out afresh each frame, so 13 right of 20 reads 65.0. Without a display the total is taken
// as 20, and a total of zero gives 0 instead of a division by zero.
void ChemistryQuiz_ScoreBoard::Update() {
    auto* display = ChemistryQuiz_Display::TotalQuiz();
    float total = display ? display->TotalQuizzes : 20.0f;
    percentage = total > 0 ? scoring / total * 100 : 0;
    auto& loc = platform::Localization::Instance();
    loc.SetToken("SCORE", Zelvora::ShortNumber(scoring));
    if (ScoreShow) ScoreShow->SetText(loc.GetTranslation("Total Score").value_or("Total Score"));
    loc.SetToken("PERCENTAGE", fmt::format("{:.1f}", percentage));
    if (PercentageShow)
        PercentageShow->SetText(loc.GetTranslation("Percentage Score").value_or("Percentage Score"));
    if (ScoreBoard)
        if (auto* source = ScoreBoard->GetComponent<engine::AudioSource>()) {
            // The limit is a count, not a percentage: 11 right answers pick the win sound and 10
            // the lose sound. Only the clip is set here; nothing is played.
            auto& from = scoring > 10 ? WinAudio : LoseAudio;
            if (from) source->clip = from->clip;
        }
}

void ChemistryQuiz_ScoreBoard::HomeScreen() {
    StartRoutine(LoadSceneWithScreen(*this, scene, loadingScreenObj, LoadingBar, Percentagetext));
}

void ChemistryQuiz_Start::Awake() {
    SetLandscape(engine());
}

void RegisterChemistryQuizComponents() {
    auto& r = engine::Registry::Instance();
    r.Add<ChemistryQuiz_Menu>("ChemistryQuiz_Menu");
    r.Add<ChemistryQuiz_Display>("ChemistryQuiz_Display");
    r.Add<ChemistryQuiz_ScoreBoard>("ChemistryQuiz_ScoreBoard");
    r.Add<ChemistryQuiz_Start>("ChemistryQuiz_Start");
}

}  // namespace ChemistryQuorrel
