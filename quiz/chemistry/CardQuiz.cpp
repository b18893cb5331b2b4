/*
 * Runs two versions of a quiz answered with tracked cards, a start screen, and the turning and
 * zooming of a model. In the confirm version, card handlers add themselves to the quiz's list when
 * found and leave it when lost, and a button compares that list with the cards needed. In the
 * answer-zone version, cards entering or leaving a zone trigger the check; a right set leads to an
 * animation, then a multiple-choice question, then an information panel. Each quiz is reached
 * through a class-wide reference taken by its first instance, and removes asked questions from its
 * own copy of the bank.
 */
#include "quiz/chemistry/CardQuiz.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/core/Random.h"
#include "engine/log/Log.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/Registry.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneFile.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/Selection.h"
#include "engine/ui/Text.h"
#include "platform/localisation/Localization.h"
#include "platform/tracking/TrackingController.h"
#include "quiz/chemistry/ElementCards.h"
#include "quiz/chemistry/LoadingScreen.h"

namespace ChemistryQuorrel {

using engine::Log;
using engine::Ref;
using engine::SceneObject;
using platform::TrackingStatus;

namespace {

const engine::Color kGreen{0, 1, 0, 1}, kRed{1, 0, 0, 1}, kWhite{1, 1, 1, 1};

// An unset reference is skipped, so callers need not check which panels a scene has.
void Show(const Ref<SceneObject>& o, bool shown) {
    if (o) o->SetActive(shown);
}

// Three states count as in view, so a change from one of them to another reports "found" again.
// The handlers have to cope with such repeats.
bool Found(TrackingStatus s) {
    return s == TrackingStatus::Detected || s == TrackingStatus::Tracked ||
           s == TrackingStatus::ExtendedTracked;
}

// The answer screens draw every layer but the atoms of the cards.
int AnswerLayers() {
    // The atoms are on the layer "Atomic". The answer-zone quiz adds that layer back to this mask
    // for its next question; the confirm version goes back to drawing every layer.
    return engine::LayerMask::GetMask({"TransparentFX", "Default", "Ignore Raycast", "Water", "UI"});
}

// Both quizzes call this on every Update with the number of cards they wait for, so each limit is
// compared first and sent to the tracker only when it differs. The answer-zone count falls to 0
// once its hint tiles are gone, and the last limit then stays in force.
void SetHints(engine::Engine& engine, int value) {
    if (value < 1) return;  // the tracker wants at least one target
    auto& tracking = platform::TrackingController::Of(engine);
    if (tracking.hint(platform::TrackingHint::MaxSimultaneousImageTargets) != value)
        tracking.SetHint(platform::TrackingHint::MaxSimultaneousImageTargets, value);
    if (tracking.hint(platform::TrackingHint::MaxSimultaneousObjectTargets) != value)
        tracking.SetHint(platform::TrackingHint::MaxSimultaneousObjectTargets, value);
}

void Paint(const Ref<SceneObject>& button, engine::Color c) {
    if (!button) return;
    if (auto* image = button->GetComponent<engine::Image>()) image->color = c;
}

void SetInteractable(const Ref<SceneObject>& button, bool on) {
    if (!button) return;
    if (auto* b = button->GetComponent<engine::Button>()) b->SetInteractable(on);
}

// A mark goes onto a button at the same anchored position it had, shown, with its sound.
void PutMark(const Ref<SceneObject>& mark, const Ref<SceneObject>& button, engine::Vec3 anchored) {
    if (!mark || !button) return;
    // The position is relative to the parent, so it is written after the move. A mark that stood
    // at (40, 0, 0) on one button then stands at (40, 0, 0) on the next.
    mark->SetParent(button.get());
    mark->transform().localPosition = anchored;
    mark->SetActive(true);
    if (auto* sound = mark->GetComponent<engine::AudioSource>()) sound->Play();
}

std::string Translated(const char* term) {
    // A term without a translation is shown as it is, so the player reads "Try Again" and not an
    // empty line.
    return platform::Localization::Instance().GetTranslation(term).value_or(term);
}

}  // namespace

void Cards::Describe(engine::Schema<Cards>& s) {
    s.field("ElementName", &Cards::ElementName).field("ElementQuantity", &Cards::ElementQuantity);
}

void Question::Describe(engine::Schema<Question>& s) {
    s.field("Choices", &Question::Choices);
}

void InteractiveAR::Describe(engine::Schema<InteractiveAR>& s) {
    s.field("No", &InteractiveAR::No)
        .field("Card", &InteractiveAR::Card)
        .field("FinalProduct", &InteractiveAR::FinalProduct)
        .field("Question", &InteractiveAR::Question)
        .field("Quizzes", &InteractiveAR::Quizzes)
        .field("Answer", &InteractiveAR::Answer);
}

void InteractiveAR_Menu::Describe(engine::Schema<InteractiveAR_Menu>& s) {
    s.field("IAR", &InteractiveAR_Menu::IAR);
}

void InteractiveAR_Menu::Awake() {
    // A later bank stays alive (a scene holds one per language); it just is not the class-wide one.
    if (!menu_) menu_.Reset(this);
}

// Pairs needed cards with cards in view by name. The second list is taken by value because matched
// cards are erased from it: needing H, H, O with H, O in view gives 2, since the one H cannot
// answer twice. Surplus cards do not lower the result.
int CountMatches(const std::vector<Cards>& needed, std::vector<Cards> cardsInView) {
    int matches = 0;
    for (const auto& n : needed) {
        auto it = std::find_if(cardsInView.begin(), cardsInView.end(),
                               [&](const Cards& c) { return c.ElementName == n.ElementName; });
        if (it == cardsInView.end()) continue;
        ++matches;
        cardsInView.erase(it);  // each card in view answers one needed card
    }
    return matches;
}

// ---- the confirm version ----

void InteractiveAR_CameraTrack::Describe(engine::Schema<InteractiveAR_CameraTrack>& s) {
    using T = InteractiveAR_CameraTrack;
    s.field("IARMenu", &T::IARMenu)
        .field("Question", &T::Question)
        .field("Chances", &T::Chances)
        .field("Score", &T::Score)
        .field("Panel", &T::Panel)
        .field("RedBox", &T::RedBox)
        .field("SpawnPoint", &T::SpawnPoint)
        .field("RightAnswer3DModel", &T::RightAnswer3DModel)
        .field("RightAnswerPanel", &T::RightAnswerPanel)
        .field("ScoreBoard", &T::ScoreBoard)
        .field("ConfirmButton", &T::ConfirmButton)
        .field("Camera", &T::Camera)
        .field("ConfirmAnswer", &T::ConfirmAnswer)
        .field("Scoring", &T::Scoring)
        .field("rightAnswer", &T::rightAnswer);
    s.op("CheckTrackingButton", &T::CheckTrackingButton)
        .op("NextQuestion", &T::NextQuestion)
        .op("BackHomeScene", &T::BackHomeScene);
}

// The first instance to wake becomes the class-wide one, which the card handlers reach through
// TrackList(). A later one destroys its whole object, and duplicate_ keeps its Start, OnEnable and
// Update from doing anything should they still run.
void InteractiveAR_CameraTrack::Awake() {
    if (trackList_ && trackList_.get() != this) {
        duplicate_ = true;
        engine().Destroy(&object());
        return;
    }
    trackList_.Reset(this);
}

void InteractiveAR_CameraTrack::Start() {
    if (duplicate_) return;
    SetLandscape(engine());
    rightAnswer = false;
    // Wrong confirmations count this down 3, 2, 1, 0; the next wrong one, at 0, shows the answer.
    ConfirmAnswer = 3;
}

void InteractiveAR_CameraTrack::OnEnable() {
    if (!duplicate_) StartRoutine(FillOnNextFrame());
}

engine::Routine InteractiveAR_CameraTrack::FillOnNextFrame() {
    co_await engine::NextFrame{};
    // A copy, so that NextQuestion can erase asked questions without emptying the bank itself. An
    // unset bank gives an empty list, which ShowQuestion reports.
    InteractiveARList = IARMenu ? IARMenu->IAR : std::vector<InteractiveAR>{};
    ShowQuestion();
}

void InteractiveAR_CameraTrack::ShowQuestion() {
    if (InteractiveARList.empty()) {
        Log::Warning("The card quiz has no questions to ask");
        return;
    }
    // The index is kept because Solve reads the same question again and NextQuestion erases it. It
    // holds only as long as the list is not changed.
    QuestionNo = engine::Random::Range(0, int(InteractiveARList.size()));
    const auto& q = InteractiveARList[std::size_t(QuestionNo)];
    if (Question) Question->SetText(q.Question);
    for (const auto& c : q.Card) {
        // Needed cards are appended, so NextQuestion clears the list before it calls this method.
        // Without a box template or a panel the card is still needed; it just gets no box.
        checkCard.push_back(c);
        if (RedBox && Panel) {
            SceneObject* box = engine::CloneObject(*RedBox, Panel.get());
            if (box) {
                box->transform().SetPosition(transform().position());
                box->transform().SetRotation(transform().rotation());
                box->SetActive(true);
                RedBoxs.emplace_back(box);
            }
        }
    }
}

void InteractiveAR_CameraTrack::Update() {
    if (duplicate_) return;
    SetHints(engine(), int(checkCard.size()));
    // Compares numbers, not names: when two cards are needed, two cards of any kind in view bring
    // up the button, and pressing it decides whether they are the right ones. The red boxes show
    // whenever the numbers differ. With no needed cards the button stays hidden.
    bool allInView = !checkCard.empty() && card.size() == checkCard.size();
    Show(ConfirmButton, allInView && !rightAnswer);
    for (auto& box : RedBoxs) Show(box, !allInView);
    if (Chances) Chances->SetText(fmt::format("You still have {} chances.", ConfirmAnswer));
}

void InteractiveAR_CameraTrack::CheckTrackingButton() {
    // Once solved, another press must not run Solve again, which would add a second model and
    // raise Scoring once more.
    if (rightAnswer || InteractiveARList.empty()) return;
    ElementNumber = CountMatches(checkCard, card);
    // CountMatches cannot return more than the number of needed cards, so equality means that each
    // of them found its partner.
    if (ElementNumber == int(checkCard.size())) {
        Solve();
    } else if (ConfirmAnswer > 0) {
        --ConfirmAnswer;
        ElementNumber = 0;
    } else {
        Solve();  // out of retries: the answer is shown all the same
    }
}

// Switches from asking to showing the answer. It reads the question at QuestionNo, so it must run
// before NextQuestion erases that entry.
void InteractiveAR_CameraTrack::Solve() {
    for (auto& box : RedBoxs)
        if (box) engine().DestroyImmediate(box.get());
    RedBoxs.clear();
    const auto& q = InteractiveARList[std::size_t(QuestionNo)];
    if (q.FinalProduct && RightAnswer3DModel) {
        SceneObject* model = engine::CloneObject(*q.FinalProduct, RightAnswer3DModel.get());
        if (model) {
            if (SpawnPoint) model->transform().SetPosition(SpawnPoint->transform().position());
            model->transform().localScale = {400, 400, 400};
            // "UI" is among the layers of AnswerLayers, so the camera still draws the model's
            // object after the mask is narrowed below.
            model->SetLayer(engine::LayerMask::NameToLayer("UI"));
            model->SetActive(true);
            // Kept so that NextQuestion can destroy the model before the next one is made.
            FinalProduct.Reset(model);
        }
    }
    Show(RightAnswer3DModel, true);
    Show(RightAnswerPanel, true);
    ++Scoring;
    Show(ConfirmButton, false);
    // The text is hidden through its parent, so whatever else stands under that parent disappears
    // with it. NextQuestion shows the same parent again.
    if (Question && Question->object().parent()) Question->object().parent()->SetActive(false);
    if (Chances) Chances->object().SetActive(false);
    rightAnswer = true;
    if (Camera) Camera->cullingMask = AnswerLayers();
}

void InteractiveAR_CameraTrack::NextQuestion() {
    if (InteractiveARList.empty()) return;
    if (Question && Question->object().parent()) Question->object().parent()->SetActive(true);
    if (Chances) Chances->object().SetActive(true);
    rightAnswer = false;
    // Takes out the question just asked, so it cannot be drawn twice. This has to come before
    // ShowQuestion, which picks a new index for the shortened list.
    InteractiveARList.erase(InteractiveARList.begin() + QuestionNo);
    if (!InteractiveARList.empty()) {
        if (FinalProduct) engine().DestroyImmediate(FinalProduct.get());
        checkCard.clear();
        Show(RightAnswer3DModel, false);
        Show(RightAnswerPanel, false);
        ConfirmAnswer = 3;
        ShowQuestion();
    } else {
        if (Score) Score->SetText(fmt::format("Score: {} /10", Scoring));
        Show(ScoreBoard, true);
    }
    if (Camera) Camera->cullingMask = engine::LayerMask::kEverything;
}

void InteractiveAR_CameraTrack::BackHomeScene() {
    engine().scenes().LoadScene("HomeScene");
}

void InteractiveAR_ImageOnTrack::Describe(engine::Schema<InteractiveAR_ImageOnTrack>& s) {
    using T = InteractiveAR_ImageOnTrack;
    s.base<platform::TrackingEventHandler>();
    s.field("quantity", &T::quantity)
        .field("showQuantity", &T::showQuantity)
        .field("ElementNum", &T::ElementNum)
        .field("Atomic", &T::Atomic)
        .field("AdjustQuantity", &T::AdjustQuantity)
        .field("AdjustQuantityPosition", &T::AdjustQuantityPosition);
    s.op("IncreaseElement", &T::IncreaseElement).op("DecreaseElement", &T::DecreaseElement);
}

void InteractiveAR_ImageOnTrack::Start() {
    // This Start takes the place of the base class's, so the base's own start-up has to be called
    // by hand.
    TrackingEventHandler::Start();
    quantity = 1;
}

void InteractiveAR_ImageOnTrack::Update() {
    // The scene object's name is the card's identity: it is compared with the ElementName of the
    // needed cards, so renaming the object changes which card it stands for.
    cardinfo.ElementName = object().name();
    if (showQuantity) showQuantity->SetText(std::to_string(quantity));
    if (ElementNum) ElementNum->SetText(std::to_string(quantity));
    if (!AdjustQuantity) return;
    // The quantity buttons belong to a card in view, until an answer is shown.
    bool shown = counted_ && engine().FindWithTag("Answer") == nullptr;
    AdjustQuantity->SetActive(shown);
    if (!shown || !AdjustQuantityPosition) return;
    engine::Camera* cam = engine::Camera::Main(engine());
    auto* rect = AdjustQuantity->GetComponent<engine::RectTransform>();
    if (!cam || !rect) return;
    engine::Vec3 p = cam->WorldToScreenPoint(AdjustQuantityPosition->transform().position());
    if (p.z <= 0) return;  // behind the camera: the buttons stay where they were last
    FollowScreenPoint(*rect, {p.x, p.y});
}

void InteractiveAR_ImageOnTrack::FollowScreenPoint(engine::RectTransform& rect, engine::Vec2 point) {
    // Kept whole on screen: the point is held in so far that the buttons' rect stays inside their
    // parent's (anchors together, so the size is the rect's own).
    engine::SceneObject* parent = rect.object().parent();
    engine::UiRect area;
    float scale = 1;
    if (!parent || !engine::ScreenRectOf(*parent, area, &scale)) return;
    const float w = rect.sizeDelta.x * scale, h = rect.sizeDelta.y * scale;
    // When the buttons are larger than the area, the lower limit passes the upper one, a case
    // std::clamp does not allow. The middle is used then: limits 60 and 40 give 50.
    auto hold = [](float v, float lo, float hi) { return lo > hi ? (lo + hi) / 2 : std::clamp(v, lo, hi); };
    // The pivot splits the width into a part on each side of the point. With area.x 0, area width
    // 540, w 100 and pivot 0.5, x is held between 50 and 490.
    point.x = hold(point.x, area.x + rect.pivot.x * w, area.x + area.width - (1 - rect.pivot.x) * w);
    // Vertically the shares are swapped: the part of the height above the pivot, 1 - pivot.y,
    // faces the edge at area.y. With area.y 0, h 80 and pivot 1 the limits are 0 and the area's
    // height minus 80.
    point.y = hold(point.y, area.y + (1 - rect.pivot.y) * h, area.y + area.height - rect.pivot.y * h);
    engine::MoveToScreenPoint(rect, point);
}

void InteractiveAR_ImageOnTrack::OnStatusChanged(TrackingStatus, TrackingStatus current) {
    auto* quiz = InteractiveAR_CameraTrack::TrackList();
    // Set here as well as in Update, so that the entry added below has its name even if no Update
    // has run yet.
    cardinfo.ElementName = object().name();
    if (Found(current)) {
        Log::Info("Target Found");
        // Every visible status change reports "found": this card counts once.
        if (quiz && !counted_) {
            quiz->card.push_back(cardinfo);
            counted_ = true;
        }
        Show(Atomic, true);
    } else {
        Log::Info("Target Lost");
        if (quiz && counted_) {
            // Removes one equal entry, not all of them: with two cards of the same element in
            // view, losing one leaves the other counted.
            auto it = std::find(quiz->card.begin(), quiz->card.end(), cardinfo);
            if (it != quiz->card.end()) quiz->card.erase(it);
        }
        // Cleared even when there is no quiz, so that the next "found" counts the card again and
        // Update hides the quantity buttons meanwhile.
        counted_ = false;
        Show(Atomic, false);
    }
}

// ---- the answer-zone version ----

void InteractiveAR_CameraTrack2::Describe(engine::Schema<InteractiveAR_CameraTrack2>& s) {
    using T = InteractiveAR_CameraTrack2;
    s.field("IARMenu", &T::IARMenu)
        .field("IARMenuJP", &T::IARMenuJP)
        .field("Camera", &T::Camera)
        .field("CardHintPanel", &T::CardHintPanel)
        .field("CardHint", &T::CardHint)
        .field("Instruction", &T::Instruction)
        .field("CanvasAnswer", &T::CanvasAnswer)
        .field("QuizPanel", &T::QuizPanel)
        .field("QuestionPanel", &T::QuestionPanel)
        .field("InfoPanel", &T::InfoPanel)
        .field("InformationPanel", &T::InformationPanel)
        .field("FinishPanel", &T::FinishPanel)
        .field("Choices", &T::Choices)
        .field("RightAns", &T::RightAns)
        .field("WrongAns", &T::WrongAns)
        .field("WrongAns2", &T::WrongAns2)
        .field("loadingScreenObj", &T::loadingScreenObj)
        .field("LoadingBar", &T::LoadingBar)
        .field("Percentagetext", &T::Percentagetext)
        .field("scene", &T::scene)
        .field("Answer", &T::Answer)
        .field("Information", &T::Information)
        .field("chance", &T::chance)
        .field("rightAns", &T::rightAns)
        .field("QuizrightAns", &T::QuizrightAns)
        .field("RightAnsCount", &T::RightAnsCount);
    s.op("Answering", &T::Answering)
        .op("ReplayAnimation", &T::ReplayAnimation)
        .op("NextQuestion", &T::NextQuestion)
        .op("BackHome", &T::BackHome)
        .op("ButtonBackToNormal", &T::ButtonBackToNormal);
}

// Same rule as in the confirm version: the first instance stays, and a later one marks itself and
// destroys its object.
void InteractiveAR_CameraTrack2::Awake() {
    if (instance_ && instance_.get() != this) {
        duplicate_ = true;
        engine().Destroy(&object());
        return;
    }
    instance_.Reset(this);
}

void InteractiveAR_CameraTrack2::Start() {
    if (duplicate_) return;
    SetLandscape(engine());
    rightAns = QuizrightAns = false;
    RightAnsCount = 0;
    chance = 0;
    InteractiveARList.clear();
    checkCard.clear();
    card.clear();
    // Children of the panel other than the template are not listed in CardsHint, so the later
    // clean-ups would not reach them and they would stand among the new tiles.
    if (CardHintPanel)
        for (auto& child : CardHintPanel->children())
            if (child.get() != CardHint.get()) engine().Destroy(child.get());
    // The bank is chosen here and copied, so a change of language does not affect a quiz already
    // running. Another language, or an unset bank, leaves the list empty and ShowQuestion warns.
    const std::string& language = platform::Localization::Instance().CurrentLanguage();
    if (language == "English" && IARMenu)
        InteractiveARList = IARMenu->IAR;
    else if (language == "Japanese" && IARMenuJP)
        InteractiveARList = IARMenuJP->IAR;
    ShowQuestion();
}

void InteractiveAR_CameraTrack2::ShowQuestion() {
    if (InteractiveARList.empty()) {
        Log::Warning("The card quiz has no questions to ask");
        return;
    }
    QuestionNo = engine::Random::Range(0, int(InteractiveARList.size()));
    const auto& q = InteractiveARList[std::size_t(QuestionNo)];
    AnswerObject = q.FinalProduct;
    Information.clear();
    if (AnswerObject) {
        // The answer object from the bank carries its own text and narration. The clip is lent to
        // the information panel's audio source, which InformationShow plays later.
        if (auto* text = AnswerObject->GetComponentInChildren<engine::Text>(true)) Information = text->text;
        if (InformationPanel)
            if (auto* narration = InformationPanel->GetComponent<engine::AudioSource>())
                if (auto* own = AnswerObject->GetComponentInChildren<engine::AudioSource>(true))
                    narration->clip = own->clip;
        // Remembered from the bank's object: CardsRight puts its copy at this position, and
        // ReplayAnimation gives the copy this scale back.
        AnswerObjectPosition = AnswerObject->transform().localPosition;
        AnswerObjectScale = AnswerObject->transform().localScale;
    }
    Answer = q.Answer;
    checkCard.clear();
    for (const auto& c : q.Card) {
        checkCard.push_back(c);
        // One tile per single card: Hydrogen 2 and Oxygen 1 make three tiles. The size of
        // CardsHint is therefore the number of cards asked for, and CheckAnswer and Update compare
        // the cards in the zone with it.
        for (int i = 0; i < c.ElementQuantity && CardHint && CardHintPanel; ++i) {
            CardHintPanel->transform().localRotation = engine::QuatIdentity();
            SceneObject* tile = engine::CloneObject(*CardHint, CardHintPanel.get());
            CardHintPanel->transform().localRotation = engine::QuatIdentity();
            if (!tile) continue;
            tile->SetName(c.ElementName);
            if (auto* text = tile->GetComponentInChildren<engine::Text>(true)) text->SetText(c.ElementName);
            tile->SetActive(true);
            CardsHint.emplace_back(tile);
        }
    }
    CheckAns.assign(checkCard.size(), Cards{});
}

// Enter and stay events can both report the same card, so it is listed once. After a right answer
// the list is frozen until NextQuestion clears it.
void InteractiveAR_CameraTrack2::CardEntered(SceneObject& cardObject) {
    if (rightAns) return;
    if (std::find(card.begin(), card.end(), &cardObject) == card.end()) card.emplace_back(&cardObject);
    CheckAnswer();
}

// With check true the card has left the zone and the rest is judged anew; with false the tracker
// has lost it and it is just taken off the list. Empty references are dropped on the way.
void InteractiveAR_CameraTrack2::CardLeft(SceneObject& cardObject, bool check) {
    if (rightAns) return;
    std::erase_if(card, [&](const Ref<SceneObject>& c) { return !c || c.get() == &cardObject; });
    if (check) CheckAnswer();
}

// Counts the listed cards by name for each needed element; every count must match exactly. Needing
// Hydrogen 2 and Oxygen 1, the cards H, H, O give 2 and 1 and are right, while H, O, O give 1 and
// 2 and fail at the first element.
void InteractiveAR_CameraTrack2::CheckAnswer() {
    if (rightAns || checkCard.empty()) return;
    std::erase_if(card, [](const Ref<SceneObject>& c) { return !c; });
    CheckAns.resize(checkCard.size());
    for (std::size_t i = 0; i < checkCard.size(); ++i) {
        CheckAns[i] = {checkCard[i].ElementName, 0};
        // With too few or too many cards the quantities stay 0, so a right set with an extra card
        // beside it is not accepted.
        if (card.size() != CardsHint.size()) continue;
        for (auto& c : card)
            if (c->name() == CheckAns[i].ElementName) ++CheckAns[i].ElementQuantity;
    }
    RightAnsCount = 0;
    for (std::size_t i = 0; i < checkCard.size(); ++i) {
        if (CheckAns[i].ElementQuantity != checkCard[i].ElementQuantity) break;
        ++RightAnsCount;
    }
    if (RightAnsCount == int(checkCard.size())) {
        // Set before CardsRight, because from here on CardEntered, CardLeft and CheckAnswer must
        // leave the solved question alone.
        rightAns = true;
        CardsRight();
    } else {
        RightAnsCount = 0;
    }
}

void InteractiveAR_CameraTrack2::CardsRight() {
    if (AnswerObject && CanvasAnswer) {
        // The bank's object is copied rather than shown itself, so that NextQuestion can destroy
        // the copy. Update takes the presence of this copy as the sign that the answer is on show.
        SceneObject* shown = engine::CloneObject(*AnswerObject, CanvasAnswer.get());
        if (shown) {
            shown->transform().localPosition = AnswerObjectPosition;
            shown->transform().localRotation = engine::QuatIdentity();
            shown->SetActive(true);
            SpawnRightAnswerObject.Reset(shown);
        }
    }
    playedThrough_ = false;
    if (Instruction && Instruction->object().parent() && Instruction->object().parent()->parent())
        Instruction->object().parent()->parent()->SetActive(false);
    for (auto& tile : CardsHint)
        if (tile) engine().DestroyImmediate(tile.get());
    CardsHint.clear();
    if (Camera) Camera->cullingMask = AnswerLayers();
    const auto& q = InteractiveARList[std::size_t(QuestionNo)];
    // Stops at the shorter list: four answers on three buttons fill three. Only the label changes
    // here; Answering judges a button by its object's name, not by this text.
    for (std::size_t i = 0; i < q.Quizzes.size() && i < Choices.size(); ++i)
        if (Choices[i])
            if (auto* text = Choices[i]->GetComponentInChildren<engine::Text>(true))
                text->SetText(q.Quizzes[i].Choices);
}

// The animator is expected at a fixed place, on the first child of the first child of the shown
// copy. A model built in another way gives null.
static engine::Animator* AnswerAnimator(const Ref<SceneObject>& shown) {
    if (!shown) return nullptr;
    SceneObject* child = shown->GetChild(0);
    SceneObject* grandchild = child ? child->GetChild(0) : nullptr;
    return grandchild ? grandchild->GetComponent<engine::Animator>() : nullptr;
}

bool InteractiveAR_CameraTrack2::AnswerAnimationDone() const {
    engine::Animator* a = AnswerAnimator(SpawnRightAnswerObject);
    // An answer without an animator counts as finished at once, so its question appears without a
    // wait.
    return !a || a->NormalizedTime() >= 1.0f;
}

void InteractiveAR_CameraTrack2::Update() {
    if (duplicate_) return;
    SetHints(engine(), int(CardsHint.size()));
    if (!rightAns && Instruction) {
        auto& loc = platform::Localization::Instance();
        // Too few cards asks for the full number, and the token is set before the text that uses
        // it is fetched. Enough cards with rightAns still false means a wrong set. With too many
        // cards the last text stays.
        if (card.size() < CardsHint.size()) {
            loc.SetToken("CARDHINT", std::to_string(CardsHint.size()));
            Instruction->SetText(Translated("Hints Info"));
        } else if (card.size() == CardsHint.size()) {
            Instruction->SetText(Translated("Try Again"));
        }
    }
    if (!SpawnRightAnswerObject) {
        Show(QuizPanel, false);
        return;
    }
    bool done = AnswerAnimationDone();
    if (!QuizrightAns) {
        // The question opens the first time the animation ends. After that playedThrough_ keeps it
        // open, so replaying the animation before answering does not hide it.
        if (done && !playedThrough_) {
            playedThrough_ = true;
            Show(QuizPanel, true);
            Show(QuestionPanel, true);
        } else if (!playedThrough_) {
            Show(QuizPanel, false);
        }
    } else {
        // Once the right answer is marked, both panels follow the animation: a replay hides them
        // until it has ended again.
        Show(QuizPanel, done);
        Show(InfoPanel, done);
    }
}

void InteractiveAR_CameraTrack2::Answering() {
    if (QuizrightAns) return;
    // The pressed button is found through the UI's current selection, so one method can serve all
    // the choices. A selected object that is not a choice is ignored.
    SceneObject* selected = engine::UISelection::Current();
    if (!selected) return;
    Ref<SceneObject> button(selected);
    if (std::find(Choices.begin(), Choices.end(), button) == Choices.end()) return;
    if (selected->name() == Answer) {
        PutMark(RightAns, button, RightAns ? RightAns->transform().localPosition : engine::Vec3{});
        Paint(button, kGreen);
        Show(InfoPanel, true);
        for (auto& c : Choices) SetInteractable(c, false);
        QuizrightAns = true;
        // The step is remembered so that NextQuestion and BackHome can stop it. Otherwise the
        // information panel could open over the next question.
        pending_.push_back(StartRoutine(After(3, &InteractiveAR_CameraTrack2::InformationShow)));
    } else if (chance == 0) {
        // chance is 0 before a wrong choice and 1 after it. The first wrong choice closes just its
        // own button, and the others stay open for a second try.
        chance = 1;
        PutMark(WrongAns, button, WrongAns ? WrongAns->transform().localPosition : engine::Vec3{});
        Paint(button, kRed);
        SetInteractable(button, false);
    } else {
        // The second wrong mark takes its position from the first one, so both sit at the same
        // place on their buttons.
        PutMark(WrongAns2, button, WrongAns ? WrongAns->transform().localPosition : engine::Vec3{});
        Paint(button, kRed);
        // A second wrong choice ends the choosing: nothing more can be pressed.
        for (auto& c : Choices) SetInteractable(c, false);
        // The red mark is left to be seen for 1.3 seconds before ShowRightAns points out the right
        // button.
        pending_.push_back(StartRoutine(After(1.3f, &InteractiveAR_CameraTrack2::ShowRightAns)));
    }
}

// Waits, then calls the given method on this object. A routine stopped during the wait never
// reaches the call, which is what StopPending relies on.
engine::Routine InteractiveAR_CameraTrack2::After(float seconds, void (InteractiveAR_CameraTrack2::*step)()) {
    co_await engine::Seconds{seconds};
    (this->*step)();
}

void InteractiveAR_CameraTrack2::ShowRightAns() {
    for (auto& c : Choices) SetInteractable(c, false);
    for (auto& c : Choices)
        if (c && c->name() == Answer) {
            PutMark(RightAns, c, RightAns ? RightAns->transform().localPosition : engine::Vec3{});
            Paint(c, kGreen);
        }
    Show(InfoPanel, true);
    // Means that the right answer is on show, whether the player found it or not: Answering
    // ignores further presses, and Update ties the panels to the animation.
    QuizrightAns = true;
    pending_.push_back(StartRoutine(After(3, &InteractiveAR_CameraTrack2::InformationShow)));
}

void InteractiveAR_CameraTrack2::InformationShow() {
    Show(QuestionPanel, false);
    Show(InformationPanel, true);
    if (InformationPanel)
        if (auto* narration = InformationPanel->GetComponent<engine::AudioSource>()) narration->Play();
}

void InteractiveAR_CameraTrack2::ReplayAnimation() {
    if (InformationPanel)
        if (auto* narration = InformationPanel->GetComponent<engine::AudioSource>()) narration->Stop();
    Show(InformationPanel, false);
    if (engine::Animator* a = AnswerAnimator(SpawnRightAnswerObject)) a->Play(a->currentState());
    // Undoes any turning or zooming of the shown copy, so the replay starts from the same view as
    // the first showing.
    if (SpawnRightAnswerObject) {
        SpawnRightAnswerObject->transform().localRotation = engine::QuatIdentity();
        SpawnRightAnswerObject->transform().localScale = AnswerObjectScale;
    }
}

void InteractiveAR_CameraTrack2::ButtonBackToNormal() {
    // Gives back both tries; the loop below also reopens the buttons that Answering or
    // ShowRightAns closed.
    chance = 0;
    Show(InfoPanel, false);
    Show(RightAns, false);
    Show(WrongAns, false);
    Show(WrongAns2, false);
    for (auto& c : Choices) {
        Paint(c, kWhite);
        SetInteractable(c, true);
    }
}

// The list may still hold steps that have already run, since nothing takes them out earlier. It is
// emptied here as a whole.
void InteractiveAR_CameraTrack2::StopPending() {
    for (auto id : pending_) StopRoutine(id);
    pending_.clear();
}

void InteractiveAR_CameraTrack2::NextQuestion() {
    // Done before the state is reset, so that a delayed step of the old question cannot mark
    // buttons or open a panel in the new one.
    StopPending();
    if (InformationPanel)
        if (auto* narration = InformationPanel->GetComponent<engine::AudioSource>()) narration->Stop();
    if (SpawnRightAnswerObject) engine().DestroyImmediate(SpawnRightAnswerObject.get());
    RightAnsCount = 0;
    rightAns = QuizrightAns = false;
    chance = 0;
    if (Instruction && Instruction->object().parent() && Instruction->object().parent()->parent())
        Instruction->object().parent()->parent()->SetActive(true);
    Show(InformationPanel, false);
    ButtonBackToNormal();
    Show(QuizPanel, false);
    // The atoms on the cards are drawn again while the player is looking for the next set.
    if (Camera) Camera->cullingMask = AnswerLayers() | engine::LayerMask::GetMask({"Atomic"});
    checkCard.clear();
    // Cards still lying in the zone raise no new enter event; OnTriggerStay puts them back on the
    // list while they are in view.
    card.clear();
    for (auto& tile : CardsHint)
        if (tile) engine().DestroyImmediate(tile.get());
    CardsHint.clear();
    // QuestionNo still points at the question just finished, so it must be erased before
    // ShowQuestion picks a new index.
    if (!InteractiveARList.empty()) InteractiveARList.erase(InteractiveARList.begin() + QuestionNo);
    if (InteractiveARList.empty()) {
        Show(FinishPanel, true);
        return;
    }
    ShowQuestion();
}

void InteractiveAR_CameraTrack2::BackHome() {
    // Stops the delayed panels first, as they would otherwise still open while the other scene is
    // loading.
    StopPending();
    InteractiveARList.clear();
    if (SpawnRightAnswerObject) engine().DestroyImmediate(SpawnRightAnswerObject.get());
    Show(FinishPanel, false);
    StartRoutine(LoadSceneWithScreen(*this, "PeriodicTable", loadingScreenObj, LoadingBar, Percentagetext));
}

void InteractiveAR_ImageOnTrack2::Describe(engine::Schema<InteractiveAR_ImageOnTrack2>& s) {
    s.base<platform::TrackingEventHandler>();
}

void InteractiveAR_ImageOnTrack2::OnStatusChanged(TrackingStatus, TrackingStatus current) {
    auto* quiz = InteractiveAR_CameraTrack2::Instance();
    auto* trigger = object().GetComponent<InteractiveAR_TriggerDetect>();
    // Stored before anything else, because OnTriggerStay asks inView() and must not put a lost
    // card back on the list.
    inView_ = Found(current);
    // The card's atom stands on it while the camera sees it.
    if (engine::SceneObject* atom = object().Find("Atom")) atom->SetActive(inView_);
    if (inView_) {
        Log::Info("Target Found");
        if (trigger && !(quiz && quiz->rightAns)) trigger->SetEnabled(true);
    } else {
        Log::Info("Target Lost");
        if (quiz) quiz->CardLeft(object(), false);
        if (trigger) trigger->SetEnabled(false);
    }
}

namespace {
// The zone is recognised by its layer, so a collider on any other layer, such as another card's,
// is ignored by the three trigger methods.
bool IsAnswerZone(const engine::Collider& other) {
    return other.object().layer() == engine::LayerMask::NameToLayer("AnswerZone");
}
}  // namespace

void InteractiveAR_TriggerDetect::OnTriggerEnter(engine::Collider& other) {
    if (!IsAnswerZone(other)) return;
    if (auto* quiz = InteractiveAR_CameraTrack2::Instance()) quiz->CardEntered(object());
}

void InteractiveAR_TriggerDetect::OnTriggerStay(engine::Collider& other) {
    if (!IsAnswerZone(other)) return;
    auto* quiz = InteractiveAR_CameraTrack2::Instance();
    auto* handler = object().GetComponent<InteractiveAR_ImageOnTrack2>();
    // Brings back a card that lies in the zone but is not on the list, for instance after
    // NextQuestion has cleared it or after the camera lost and found it again. The view test
    // matters because a lost card can still overlap the zone.
    if (!quiz || quiz->rightAns || !handler || !handler->inView()) return;
    if (std::find(quiz->card.begin(), quiz->card.end(), Ref<SceneObject>(&object())) == quiz->card.end())
        quiz->CardEntered(object());
}

void InteractiveAR_TriggerDetect::OnTriggerExit(engine::Collider& other) {
    if (!IsAnswerZone(other)) return;
    if (auto* quiz = InteractiveAR_CameraTrack2::Instance()) quiz->CardLeft(object(), true);
}

void NormalMode_ImageTrack::Describe(engine::Schema<NormalMode_ImageTrack>& s) {
    s.base<platform::TrackingEventHandler>();
}

void NormalMode_Start::Describe(engine::Schema<NormalMode_Start>& s) {
    using T = NormalMode_Start;
    s.field("loadingScreenObj", &T::loadingScreenObj)
        .field("LoadingBar", &T::LoadingBar)
        .field("Percentagetext", &T::Percentagetext)
        .field("scene", &T::scene)
        .field("NormalCanvas", &T::NormalCanvas)
        .field("Intruction", &T::Intruction);
    s.op("Mute", &T::Mute)
        .op("Unmute", &T::Unmute)
        .op("ChangeQuizScene", &T::ChangeQuizScene)
        .op("ChangeIARScene", &T::ChangeIARScene)
        .op("LoadScreenExample", &T::LoadScreenExample);
}

void NormalMode_Start::Start() {
    // Sound and game time stand still while the instructions are shown, until Unmute is called.
    Mute();
    Show(NormalCanvas, true);
    Show(Intruction, true);
}

void NormalMode_Start::Mute() {
    engine::AudioListener::volume = 0;
    engine().time().timeScale = 0;
}

// Sets both values to 1, not to what they were before Mute. Volume is class-wide and the time
// scale belongs to the engine, so both reach beyond this object.
void NormalMode_Start::Unmute() {
    engine::AudioListener::volume = 1;
    engine().time().timeScale = 1;
}

void NormalMode_Start::ChangeQuizScene() {
    StartRoutine(LoadSceneWithScreen(*this, "Quizes", loadingScreenObj, LoadingBar, Percentagetext));
}

// Loads no scene: the quiz is in the current one, and hiding the canvas uncovers it.
void NormalMode_Start::ChangeIARScene() {
    Show(NormalCanvas, false);
}

void NormalMode_Start::LoadScreenExample() {
    // The scene's name comes from the component's own field, so each object can lead to a
    // different scene.
    StartRoutine(LoadSceneWithScreen(*this, scene, loadingScreenObj, LoadingBar, Percentagetext));
}

void Interactive_RotAnsObject::Describe(engine::Schema<Interactive_RotAnsObject>& s) {
    using T = Interactive_RotAnsObject;
    s.field("Atomic", &T::Atomic)
        .field("Object", &T::Object)
        .field("rotSpeed", &T::rotSpeed)
        .field("zoomOutMin", &T::zoomOutMin)
        .field("zoomOutMax", &T::zoomOutMax)
        .field("scale", &T::scale);
}

void Interactive_RotAnsObject::Awake() {
    engine().input().multiTouchEnabled = true;  // the answer object is pinched
}

void Interactive_RotAnsObject::Update() {
    auto& input = engine().input();
    if (input.touchCount() == 2) {
        const auto& a = input.GetTouch(0);
        const auto& b = input.GetTouch(1);
        // A position minus its movement is where the finger was one frame ago. Fingers 150 apart
        // before and 200 now add 50 * 0.01 = 0.5 to the scale, which is then held between
        // zoomOutMin and zoomOutMax.
        float previous = glm::length((a.position - a.deltaPosition) - (b.position - b.deltaPosition));
        float now = glm::length(a.position - b.position);
        scale = std::clamp(scale + (now - previous) * 0.01f, zoomOutMin, zoomOutMax);
        if (Object) Object->transform().localScale = {scale, scale, scale};
    } else if (Atomic) {
        // One finger, or the mouse held down, turns the object by how far it moved this frame.
        engine::Vec2 d{0, 0};
        // For the mouse, the frame of the press is left out, since the movement up to that frame
        // was made before the button was held.
        if (input.touchCount() == 1)
            d = input.GetTouch(0).deltaPosition;
        else if (input.GetMouseButton() && !input.GetMouseButtonDown())
            d = input.mousePosition() - lastPointer_;
        // Sideways movement turns about the y axis and vertical movement about the x axis. The new
        // turns are multiplied on the right, so they go about the object's own axes and not the
        // parent's.
        if (d != engine::Vec2{0, 0})
            Atomic->transform().localRotation = Atomic->transform().localRotation *
                                                engine::AngleAxis(-d.x * rotSpeed, {0, 1, 0}) *
                                                engine::AngleAxis(d.y * rotSpeed, {1, 0, 0});
    }
    // Updated on every frame, pressed or not, so that a new drag starts from where the pointer is
    // and the object does not jump.
    lastPointer_ = input.mousePosition();
}

void RegisterCardQuizComponents() {
    auto& r = engine::Registry::Instance();
    // The element cards are registered along with the quiz, so the caller needs just this one
    // function for both.
    RegisterElementCardComponents();
    r.Add<InteractiveAR_Menu>("InteractiveAR_Menu");
    r.Add<InteractiveAR_CameraTrack>("InteractiveAR_CameraTrack");
    r.Add<InteractiveAR_ImageOnTrack>("InteractiveAR_ImageOnTrack");
    r.Add<InteractiveAR_CameraTrack2>("InteractiveAR_CameraTrack2");
    r.Add<InteractiveAR_ImageOnTrack2>("InteractiveAR_ImageOnTrack2");
    r.Add<InteractiveAR_TriggerDetect>("InteractiveAR_TriggerDetect");
    r.Add<NormalMode_ImageTrack>("NormalMode_ImageTrack");
    r.Add<NormalMode_Start>("NormalMode_Start");
    r.Add<Interactive_RotAnsObject>("Interactive_RotAnsObject");
}

}  // namespace ChemistryQuorrel
