/*
 * Runs a question chain for the chosen model: currentQuestionModelObject picks the model and
 * currentQuestionIndex the one question that is open. OpenQuiz sets both, GenerateQuestion puts
 * copies of the open question's templates into the slots, and a click on the correct copy comes
 * back through QuizAnswerHandler to NextQuestion, which marks the question answered and unlocks
 * its successor. The answered flags live in the model's own items, so a model opened again resumes
 * where it stopped until ResetQuestion clears them. Two small components place the quiz for a
 * stored series label and mirror a button's state onto another object.
 */
#include "ar/QuizManager.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/log/Log.h"
#include "engine/reflect/Registry.h"
#include "engine/scene/SceneFile.h"
#include "engine/storage/PrefStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "engine/ui/View.h"
#include "platform/localisation/Localization.h"

void QuizItems::Describe(engine::Schema<QuizItems>& s) {
    s.field("question", &QuizItems::question)
        .field("questionButton", &QuizItems::questionButton)
        .field("lockAnimation", &QuizItems::lockAnimation)
        .field("questionString", &QuizItems::questionString)
        .field("questionFooterSprite", &QuizItems::questionFooterSprite)
        .field("answerItems", &QuizItems::answerItems)
        .field("isAnswered", &QuizItems::isAnswered);
}

namespace {

// Does nothing without an animator or when the animator lacks the state, so a question or an
// answer can go without its animation.
void PlayState(const engine::Ref<engine::Animator>& a, const char* state) {
    if (a && a->HasState(state)) a->Play(state);
}

// Sets both flags together: interactable gates the press, while enabled is what EnableNextQuiz
// polls for its indicator. Setting only one would let the two disagree.
void SetUsable(const engine::Ref<engine::Button>& b, bool usable) {
    if (!b) return;
    b->SetEnabled(usable);
    b->SetInteractable(usable);
}

QuizManager* ManagerAbove(engine::SceneObject& o) {
    // The answer copies sit in the manager's slots; a manager elsewhere in the scene serves as well.
    if (auto* m = o.GetComponentInParent<QuizManager>()) return m;
    return o.engine().FindObjectOfType<QuizManager>();
}

}  // namespace

void QuizManager::Describe(engine::Schema<QuizManager>& s) {
    using T = QuizManager;
    s.field("correctSound", &T::correctSound)
        .field("wrongSound", &T::wrongSound)
        .field("correctSpriteIcon", &T::correctSpriteIcon)
        .field("wrongSpriteIcon", &T::wrongSpriteIcon)
        .field("quizView", &T::quizView)
        .field("resetQuestionButton", &T::resetQuestionButton)
        .field("questionText", &T::questionText)
        .field("questionImageFooter", &T::questionImageFooter)
        .field("isRandomSort", &T::isRandomSort)
        .field("answerParentHolder", &T::answerParentHolder)
        .field("modelObject", &T::modelObject)
        .field("currentQuestionIndex", &T::currentQuestionIndex)
        .field("currentQuestionModelObject", &T::currentQuestionModelObject);
    // OpenQuiz, GenerateQuestion and ResetQuestion have no direct caller here and are offered by
    // name; NextQuestion is also called by QuizAnswerHandler.
    s.op("OpenQuiz", &T::OpenQuiz)
        .op("GenerateQuestion", &T::GenerateQuestion)
        .op("NextQuestion", &T::NextQuestion)
        .op("ResetQuestion", &T::ResetQuestion);
}

void QuizManager::Awake() {
    mainQuizAudio.Reset(object().GetComponent<engine::AudioSource>());
}

// Gives null for an index outside modelObject, such as -1, or 3 with three models, so callers must
// check. The pointer refers into the vector and goes stale if modelObject is resized.
ModelObject* QuizManager::OpenModel() {
    if (currentQuestionModelObject < 0 || currentQuestionModelObject >= int(modelObject.size()))
        return nullptr;
    return &modelObject[std::size_t(currentQuestionModelObject)];
}

void QuizManager::Lock(QuizItems& item, bool locked) {
    PlayState(item.lockAnimation, locked ? "Lock Anim" : "Unlock Anim");
    SetUsable(item.questionButton, !locked);
}

void QuizManager::Start() {
    if (resetQuestionButton) resetQuestionButton->SetActive(false);
    if (ModelObject* model = OpenModel()) {
        for (auto& item : model->quizItems) Lock(item, true);
        // Has to follow the loop, since Lock would switch this button off again.
        if (currentQuestionIndex >= 0 && currentQuestionIndex < int(model->quizItems.size()))
            SetUsable(model->quizItems[std::size_t(currentQuestionIndex)].questionButton, true);
    }
    CleanAnswers();
}

void QuizManager::OpenQuiz(int itemNumber) {
    if (itemNumber < 0 || itemNumber >= int(modelObject.size())) {
        engine::Log::Warningf("The quiz has no model {}", itemNumber);
        return;
    }
    if (quizView) quizView->Show();
    for (auto& m : modelObject)
        if (m.viewableModel) m.viewableModel->SetActive(false);
    currentQuestionModelObject = itemNumber;
    ModelObject& model = modelObject[std::size_t(itemNumber)];
    if (model.viewableModel) model.viewableModel->SetActive(true);
    // The new model's chain: locked except its first question not yet answered.
    CleanAnswers();
    // The scan stops at the first unanswered question. With flags true, true, false, false it ends
    // at 2: buttons 0 and 1 go off, 2 goes on and 3 is locked. With all four answered it ends at
    // 4, past the last item, which makes GenerateQuestion and NextQuestion return early and brings
    // up the reset button below.
    currentQuestionIndex = 0;
    while (currentQuestionIndex < int(model.quizItems.size()) &&
           model.quizItems[std::size_t(currentQuestionIndex)].isAnswered)
        ++currentQuestionIndex;
    for (std::size_t i = 0; i < model.quizItems.size(); ++i) {
        auto& item = model.quizItems[i];
        if (int(i) == currentQuestionIndex)
            SetUsable(item.questionButton, true);
        else if (!item.isAnswered)
            Lock(item, true);
        else
            SetUsable(item.questionButton, false);
    }
    // A model without questions also passes the first test, as 0 >= 0, so the second one keeps the
    // reset button hidden for it.
    if (resetQuestionButton)
        resetQuestionButton->SetActive(currentQuestionIndex >= int(model.quizItems.size()) &&
                                       !model.quizItems.empty());
}

void QuizManager::CleanAnswers() {
    if (questionText) questionText->SetText("");
    if (questionImageFooter) questionImageFooter->sprite = nullptr;
    // Immediate destruction matters: GenerateQuestion tests childCount right after this call, and
    // a child still waiting to be destroyed would make it skip the slot.
    for (auto& slot : answerParentHolder)
        if (slot && slot->childCount() > 0) engine().DestroyImmediate(slot->GetChild(0));
}

void QuizManager::GenerateQuestion() {
    ModelObject* model = OpenModel();
    if (!model || currentQuestionIndex < 0 || currentQuestionIndex >= int(model->quizItems.size())) return;
    CleanAnswers();
    // The slots are shuffled, not the templates, and the new order stays in answerParentHolder.
    // Template i then goes to slot i, so with 2 templates and 4 slots the empty places vary too;
    // templates beyond the slot count are not shown.
    if (isRandomSort) engine::Random::Shuffle(answerParentHolder);
    QuizItems& item = model->quizItems[std::size_t(currentQuestionIndex)];
    for (std::size_t i = 0; i < item.answerItems.size() && i < answerParentHolder.size(); ++i) {
        auto& slot = answerParentHolder[i];
        if (!slot || slot->childCount() > 0) continue;
        if (!item.answerItems[i]) {
            engine::Log::Warningf("Question {} has no answer template {}", currentQuestionIndex, i);
            continue;
        }
        if (engine::SceneObject* copy = engine::CloneObject(*item.answerItems[i], slot.get()))
            copy->SetActive(true);
    }
    // The question names its phrase; a question without one is shown as written.
    if (questionText)
        questionText->SetText(
            platform::Localization::Instance().Phrase(item.questionString, item.questionString));
    if (questionImageFooter) questionImageFooter->sprite = item.questionFooterSprite;
    // Keeps the question from being opened again while its answers are out. NextQuestion leaves
    // the button off; OpenQuiz or ResetQuestion can turn it back on.
    SetUsable(item.questionButton, false);
}

void QuizManager::NextQuestion() {
    ModelObject* model = OpenModel();
    if (!model || currentQuestionIndex < 0 || currentQuestionIndex >= int(model->quizItems.size())) return;
    model->quizItems[std::size_t(currentQuestionIndex)].isAnswered = true;
    // On the last question the index stays put: with three questions and index 2, 2 + 1 reaches
    // the size, so the reset button appears and nothing is unlocked.
    if (currentQuestionIndex + 1 >= int(model->quizItems.size())) {
        if (resetQuestionButton) resetQuestionButton->SetActive(true);
        return;
    }
    ++currentQuestionIndex;
    Lock(model->quizItems[std::size_t(currentQuestionIndex)], false);
}

// questionNo counts from 0 within the open model; a number out of range, or no open model, counts
// as not answered.
bool QuizManager::IsQuizAnswered(int questionNo) const {
    if (currentQuestionModelObject < 0 || currentQuestionModelObject >= int(modelObject.size())) return false;
    const auto& items = modelObject[std::size_t(currentQuestionModelObject)].quizItems;
    return questionNo >= 0 && questionNo < int(items.size()) && items[std::size_t(questionNo)].isAnswered;
}

// Clears the answered flags of the open model only; the other models keep their progress.
void QuizManager::ResetQuestion() {
    CleanAnswers();
    currentQuestionIndex = 0;
    if (ModelObject* model = OpenModel()) {
        for (auto& item : model->quizItems) {
            Lock(item, true);
            item.isAnswered = false;
        }
        if (!model->quizItems.empty()) SetUsable(model->quizItems.front().questionButton, true);
    }
    if (resetQuestionButton) resetQuestionButton->SetActive(false);
}

void QuizAnswerHandler::Describe(engine::Schema<QuizAnswerHandler>& s) {
    using T = QuizAnswerHandler;
    s.field("answerStatusIcon", &T::answerStatusIcon)
        .field("animatorStatus", &T::animatorStatus)
        .field("answerForQuestionNo", &T::answerForQuestionNo)
        .field("isAnswerCorrect", &T::isAnswerCorrect);
    s.op("OnClickAnswer", &T::OnClickAnswer);
}

void QuizAnswerHandler::Start() {
    button.Reset(object().GetComponent<engine::Button>());
    if (button) button->onClick.AddListener([this] { OnClickAnswer(); });
}

void QuizAnswerHandler::OnClickAnswer() {
    QuizManager* manager = ManagerAbove(object());
    if (!manager) return;
    // Wrong copies still in the slots after the right answer do not react, as their question is
    // already marked answered. For this, answerForQuestionNo must hold the 0-based index of the
    // question the template belongs to.
    if (!isAnswerCorrect && manager->IsQuizAnswered(answerForQuestionNo)) return;
    if (answerStatusIcon) {
        answerStatusIcon->object().SetActive(true);
        answerStatusIcon->sprite = isAnswerCorrect ? manager->correctSpriteIcon : manager->wrongSpriteIcon;
    }
    PlayState(animatorStatus, isAnswerCorrect ? "CorrectAnim" : "Cross shake");
    if (manager->mainQuizAudio)
        manager->mainQuizAudio->PlayOneShot(isAnswerCorrect ? manager->correctSound : manager->wrongSound);
    // Only the pressed copy is switched off, so after a wrong choice the other answers can still
    // be tried.
    if (button) button->SetInteractable(false);
    if (isAnswerCorrect) manager->NextQuestion();
}

void EnableQuizCategory::Describe(engine::Schema<EnableQuizCategory>& s) {
    using T = EnableQuizCategory;
    s.field("spaceQuiz", &T::spaceQuiz)
        .field("dinosourQuiz", &T::dinosourQuiz)
        .field("fourLandAnimalsQuiz", &T::fourLandAnimalsQuiz)
        .field("titleSelected", &T::titleSelected)
        .field("productTitle", &T::productTitle)
        .field("isDebug", &T::isDebug);
}

// The copy becomes a sibling of this object. An unknown label places nothing, yet titleSelected
// still records it.
void EnableQuizCategory::Start() {
    std::string label =
        isDebug ? productTitle : engine().prefs().GetString(engine::PrefSpace::App, "CurrentProductName");
    engine::Ref<engine::SceneObject> templ;
    if (label == "qw_galaxy")
        templ = spaceQuiz;
    else if (label == "qw_landanimals")
        templ = fourLandAnimalsQuiz;
    else if (label == "qw_dinosaurs")
        templ = dinosourQuiz;
    else
        engine::Log::Info("No Quiz Detected");
    if (templ) {
        if (engine::SceneObject* quiz = engine::CloneObject(*templ, object().parent())) quiz->SetActive(true);
    }
    titleSelected = label;
}

void EnableNextQuiz::Describe(engine::Schema<EnableNextQuiz>& s) {
    s.field("QuestionObject", &EnableNextQuiz::QuestionObject)
        .field("NextQuestionObject", &EnableNextQuiz::NextQuestionObject);
}

void EnableNextQuiz::Start() {
    if (NextQuestionObject) NextQuestionObject->SetActive(false);
}

// Polling every frame lets the indicator follow SetUsable without being told; a missing
// QuestionObject keeps it hidden.
void EnableNextQuiz::Update() {
    if (NextQuestionObject) NextQuestionObject->SetActive(QuestionObject && QuestionObject->enabled());
}

void RegisterQuizManagerComponents() {
    auto& r = engine::Registry::Instance();
    r.Add<QuizManager>("QuizManager");
    r.Add<QuizAnswerHandler>("QuizAnswerHandler");
    r.Add<EnableQuizCategory>("EnableQuizCategory");
    r.Add<EnableNextQuiz>("EnableNextQuiz");
}
