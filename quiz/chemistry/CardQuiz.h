#pragma once
// The AR card quiz of the periodic table: a child answers each compound by showing its element cards.
//
// InteractiveAR_CameraTrack shows the cards in view and takes a confirm with three retries; the model of
// the compound follows, and a score out of ten ends the run. InteractiveAR_CameraTrack2 wants the cards
// placed in the answer zone (a trigger collider on layer "AnswerZone"): hint tiles name the cards, and
// when the zone holds the right ones the compound's answer object animates, a two-try choice follows and
// a narrated panel explains the compound. Both draw their questions at random from a bank
// (InteractiveAR_Menu) without repeating one in a run.
//
// A card object's name is its element's name, so two printed cards of one element are two targets
// whose objects carry the same name.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/reflect/Schema.h"
#include "platform/tracking/TrackingEventHandler.h"

namespace engine {
class AudioSource;
class Camera;
class Image;
class RectTransform;
class Text;
}  // namespace engine

namespace ChemistryQuorrel {

struct Cards {
    std::string ElementName;
    int ElementQuantity = 0;
    static void Describe(engine::Schema<Cards>& s);
    bool operator==(const Cards&) const = default;
};

struct Question {
    std::string Choices;
    static void Describe(engine::Schema<Question>& s);
};

struct InteractiveAR {
    int No = 0;
    std::vector<Cards> Card;
    engine::Ref<engine::SceneObject> FinalProduct;
    std::string Question;
    std::vector<ChemistryQuorrel::Question> Quizzes;
    std::string Answer;
    static void Describe(engine::Schema<InteractiveAR>& s);
};

// A question bank. The first bank is the class-wide one; later banks stay usable by whoever names them.
class InteractiveAR_Menu : public engine::Component {
  public:
    static void Describe(engine::Schema<InteractiveAR_Menu>& s);
    void Awake() override;
    static InteractiveAR_Menu* Menu() { return menu_.get(); }

    std::vector<InteractiveAR> IAR;

  private:
    static inline engine::Ref<InteractiveAR_Menu> menu_;
};

// How many of `cardsInView` answer `needed`, each card in view counted at most once.
int CountMatches(const std::vector<Cards>& needed, std::vector<Cards> cardsInView);

// ---- the confirm version ----

class InteractiveAR_CameraTrack : public engine::Component {
  public:
    static void Describe(engine::Schema<InteractiveAR_CameraTrack>& s);
    static InteractiveAR_CameraTrack* TrackList() { return trackList_.get(); }
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void Update() override;

    void ShowQuestion();
    void CheckTrackingButton();
    void NextQuestion();
    void BackHomeScene();

    engine::Ref<InteractiveAR_Menu> IARMenu;
    std::vector<InteractiveAR> InteractiveARList;
    int QuestionNo = 0;
    engine::Ref<engine::Text> Question, Chances, Score;
    engine::Ref<engine::SceneObject> Panel, RedBox;
    std::vector<engine::Ref<engine::SceneObject>> RedBoxs;
    bool rightAnswer = false;
    engine::Ref<engine::SceneObject> FinalProduct;
    engine::Ref<engine::SceneObject> SpawnPoint, RightAnswer3DModel, RightAnswerPanel;
    std::vector<Cards> checkCard;
    std::vector<Cards> card;
    int ElementNumber = 0;
    int ConfirmAnswer = 3;
    int Scoring = 0;
    engine::Ref<engine::SceneObject> ScoreBoard, ConfirmButton;
    engine::Ref<engine::Camera> Camera;

  private:
    void Solve();
    engine::Routine FillOnNextFrame();
    static inline engine::Ref<InteractiveAR_CameraTrack> trackList_;
    bool duplicate_ = false;
};

class InteractiveAR_ImageOnTrack : public platform::TrackingEventHandler {
  public:
    static void Describe(engine::Schema<InteractiveAR_ImageOnTrack>& s);
    void Start() override;
    void Update() override;
    void OnStatusChanged(platform::TrackingStatus previous, platform::TrackingStatus current) override;
    void IncreaseElement() { ++quantity; }
    void DecreaseElement() { quantity = std::max(0, quantity - 1); }

    Cards cardinfo;
    int quantity = 1;
    engine::Ref<engine::Text> showQuantity, ElementNum;
    engine::Ref<engine::SceneObject> Atomic, AdjustQuantity, AdjustQuantityPosition;

  private:
    // Puts the quantity buttons' pivot on the card's screen point, held in so they stay on screen.
    static void FollowScreenPoint(engine::RectTransform& rect, engine::Vec2 point);
    bool counted_ = false;  // this card's entry is among the quiz's cards in view
};

// ---- the answer-zone version ----

class InteractiveAR_CameraTrack2 : public engine::Component {
  public:
    static void Describe(engine::Schema<InteractiveAR_CameraTrack2>& s);
    static InteractiveAR_CameraTrack2* Instance() { return instance_.get(); }
    void Awake() override;
    void Start() override;
    void Update() override;

    void ShowQuestion();
    void CheckAnswer();
    void Answering();
    void ShowRightAns();
    void InformationShow();
    void ReplayAnimation();
    void ButtonBackToNormal();
    void NextQuestion();
    void BackHome();

    // The card handlers and trigger components report here.
    void CardEntered(engine::SceneObject& card);
    void CardLeft(engine::SceneObject& card, bool check);
    // The answer object's animation has played through once (or has none).
    bool AnswerAnimationDone() const;

    engine::Ref<InteractiveAR_Menu> IARMenu, IARMenuJP;
    std::vector<InteractiveAR> InteractiveARList;
    engine::Ref<engine::Camera> Camera;
    int QuestionNo = 0;
    engine::Ref<engine::SceneObject> CardHintPanel, CardHint;
    std::vector<engine::Ref<engine::SceneObject>> CardsHint;
    std::vector<Cards> checkCard;
    std::vector<engine::Ref<engine::SceneObject>> card;
    std::vector<Cards> CheckAns;
    int RightAnsCount = 0;
    engine::Ref<engine::SceneObject> AnswerObject;
    engine::Vec3 AnswerObjectPosition{0, 0, 0}, AnswerObjectScale{1, 1, 1};
    engine::Ref<engine::SceneObject> SpawnRightAnswerObject;
    engine::Ref<engine::Text> Instruction;
    engine::Ref<engine::SceneObject> CanvasAnswer, QuizPanel, QuestionPanel, InfoPanel, InformationPanel,
        FinishPanel;
    std::vector<engine::Ref<engine::SceneObject>> Choices;
    std::string Information;
    std::string Answer;
    engine::Ref<engine::SceneObject> RightAns, WrongAns, WrongAns2;
    int chance = 0;
    bool rightAns = false;
    bool QuizrightAns = false;
    engine::Ref<engine::SceneObject> loadingScreenObj;
    engine::Ref<engine::Image> LoadingBar;
    engine::Ref<engine::Text> Percentagetext;
    std::string scene;

  private:
    void CardsRight();
    void StopPending();
    engine::Routine After(float seconds, void (InteractiveAR_CameraTrack2::*step)());
    static inline engine::Ref<InteractiveAR_CameraTrack2> instance_;
    bool duplicate_ = false;
    bool playedThrough_ = false;
    std::vector<engine::RoutineId> pending_;
};

class InteractiveAR_ImageOnTrack2 : public platform::TrackingEventHandler {
  public:
    static void Describe(engine::Schema<InteractiveAR_ImageOnTrack2>& s);
    void OnStatusChanged(platform::TrackingStatus previous, platform::TrackingStatus current) override;
    bool inView() const { return inView_; }

  private:
    bool inView_ = false;
};

// A card lost inside the answer zone stays where it was last seen, so finding it there again starts no
// new contact: while it touches the zone, a card back in view that the zone does not hold enters it.
class InteractiveAR_TriggerDetect : public engine::Component {
  public:
    static void Describe(engine::Schema<InteractiveAR_TriggerDetect>&) {}
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerStay(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
};

// The normal-mode cards of the same scenes ignore tracking altogether.
class NormalMode_ImageTrack : public platform::TrackingEventHandler {
  public:
    static void Describe(engine::Schema<NormalMode_ImageTrack>& s);
    void OnStatusChanged(platform::TrackingStatus, platform::TrackingStatus) override {}
};

// The start of the periodic table's AR scene in normal mode: the game waits paused and silent behind
// its instruction until Unmute; from here the card quizzes and the chemistry quiz are loaded.
class NormalMode_Start : public engine::Component {
  public:
    static void Describe(engine::Schema<NormalMode_Start>& s);
    void Start() override;
    void Mute();
    void Unmute();
    void ChangeQuizScene();
    void ChangeIARScene();
    void LoadScreenExample();

    engine::Ref<engine::SceneObject> loadingScreenObj;
    engine::Ref<engine::Image> LoadingBar;
    engine::Ref<engine::Text> Percentagetext;
    std::string scene;  // the AR quiz scene LoadScreenExample opens
    engine::Ref<engine::SceneObject> NormalCanvas, Intruction;
};

// The pinch-and-turn viewer of an answer object.
class Interactive_RotAnsObject : public engine::Component {
  public:
    static void Describe(engine::Schema<Interactive_RotAnsObject>& s);
    void Awake() override;
    void Update() override;

    engine::Ref<engine::SceneObject> Atomic, Object;
    float rotSpeed = 20;
    float zoomOutMin = 0.5f, zoomOutMax = 3;
    float scale = 1;

  private:
    engine::Vec2 lastPointer_{0, 0};
};

void RegisterCardQuizComponents();

}  // namespace ChemistryQuorrel
