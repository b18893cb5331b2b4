// The AR card quiz: matching the cards in view, the answer zone with its hints, the two-try choice and
// the confirm version's retries and score.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Layers.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/reflect/Registry.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/Selection.h"
#include "platform/localisation/Localization.h"
#include "platform/tracking/ImageTarget.h"
#include "platform/tracking/ScriptedBackend.h"
#include "platform/tracking/TrackingController.h"
#include "quiz/chemistry/CardQuiz.h"
#include "quiz/chemistry/LoadingScreen.h"
#include "tests/quiz/QuizFixture.h"

using namespace ChemistryQuorrel;

namespace {

TEST(CardMatches, EachCardInViewAnswersOneNeededCard) {
    auto C = [](std::vector<std::string> names) {
        std::vector<Cards> out;
        for (auto& n : names) out.push_back({n, 1});
        return out;
    };
    struct Case {
        std::vector<std::string> needed, inView;
        int matches;
    } cases[] = {
        {{"H", "O"}, {"H", "O"}, 2},           {{"H", "O"}, {"O", "H"}, 2},
        {{"H", "O"}, {"H", "H"}, 1},  // two H cards do not stand in for the O
        {{"H", "H", "O"}, {"H", "H", "O"}, 3}, {{"H", "H", "O"}, {"H", "H", "H"}, 2},
        {{"H", "H", "O"}, {"O", "O", "H"}, 2}, {{"H"}, {}, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(CountMatches(C(c.needed), C(c.inView)), c.matches);
}

TEST(CardQuizLoading, ProgressInWholePercents) {
    EXPECT_EQ(LoadingLine(0.45f), "Loading now please wait ... 45 %");
    EXPECT_EQ(LoadingLine(0.3f), "Loading now please wait ... 30 %");
    EXPECT_EQ(LoadingLine(1.0f), "Loading now please wait ... 100 %");
}

class AnswerZoneQuiz : public quiztest::QuizTest {
  protected:
    static constexpr const char* kScene = "ARQuiz - AnswerZone";
    InteractiveAR_CameraTrack2* quiz = nullptr;

    void Open() {
        StartOn(kScene);
        e().Frame();
        e().Frame();  // the AR camera starts the tracker, which brings the element cards
        quiz = InteractiveAR_CameraTrack2::Instance();
        ASSERT_NE(quiz, nullptr);
    }
    // The n-th card object named `name` among the dataset's cards.
    engine::SceneObject* CardObject(const std::string& name, int n = 0) {
        for (auto* t : platform::TrackingController::Of(e()).Targets())
            if (t->object().name() == name && n-- == 0) return &t->object();
        return nullptr;
    }
    // The tracker sees the card, in the answer zone or beside it.
    void Place(engine::SceneObject* card, bool inZone) {
        const std::string& target = card->GetComponent<platform::ImageTarget>()->targetName();
        auto* script = platform::TrackingController::Of(e()).scripted();
        script->SetStatus(target, platform::TrackingStatus::Tracked);
        script->SetPosition(target, inZone ? engine::Vec3{0, 0, 0.3f} : engine::Vec3{3, 0, 0.3f});
        e().Frame(0.02f);  // the tracker moves the card
        e().Frame(0.02f);  // the next physics step sees it touch the zone, or leave it
    }
    void Lose(engine::SceneObject* card) {
        const std::string& target = card->GetComponent<platform::ImageTarget>()->targetName();
        platform::TrackingController::Of(e()).scripted()->SetStatus(target, platform::TrackingStatus::NoPose);
        e().Frame(0.02f);
    }
    void Choose(const std::string& name) {
        auto* b = Get<engine::Button>("Canvas/QuizPanel/QuestionPanel/" + name);
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(b->Tap());
        e().Frame();
    }
    engine::Color ColourOf(const std::string& name) {
        return Get<engine::Image>("Canvas/QuizPanel/QuestionPanel/" + name)->color;
    }
    std::string Instruction() { return TextAt("Canvas/Instructions/Box/Instruction"); }
};

TEST_F(AnswerZoneQuiz, HintsThenTheRightCardsInTheZoneShowTheAnswerObject) {
    Open();  // the first question (draws take 0): water, Hydrogen ×2 and Oxygen
    EXPECT_EQ(quiz->CardsHint.size(), 3u);
    EXPECT_EQ(Instruction(), "Put 3 cards in the answer area.");
    // The tracker follows as many cards at once as there are tiles.
    EXPECT_EQ(platform::TrackingController::Of(e()).hint(platform::TrackingHint::MaxSimultaneousImageTargets),
              3);

    // Oxygen, Oxygen, Hydrogen: three cards, but not water.
    Place(CardObject("Oxygen", 0), true);
    Place(CardObject("Oxygen", 1), true);
    Place(CardObject("Hydrogen", 0), true);
    e().Frame();
    EXPECT_EQ(quiz->card.size(), 3u);
    EXPECT_FALSE(quiz->rightAns);
    EXPECT_EQ(Instruction(), "Try again!");

    // One Oxygen taken away (the tracker follows no more cards than there are tiles), a second Hydrogen
    // in: right.
    Lose(CardObject("Oxygen", 1));
    EXPECT_FALSE(quiz->rightAns);
    Place(CardObject("Hydrogen", 1), true);
    e().Frame();
    ASSERT_TRUE(quiz->rightAns);
    EXPECT_TRUE(quiz->CardsHint.empty());
    EXPECT_FALSE(Shown("Canvas/Instructions"));
    EXPECT_EQ(Object("CanvasAnswer")->childCount(), 1u);
    EXPECT_EQ(TextAt("Canvas/QuizPanel/QuestionPanel/ChoiceA/Text"), "Water");
    EXPECT_FALSE(Get<engine::Camera>("ARCamera")->SeesLayer(engine::LayerMask::NameToLayer("Atomic")));

    // The quiz panel waits for the answer object's animation (2 s) to play through.
    e().RunFor(1.0);
    EXPECT_FALSE(Shown("Canvas/QuizPanel"));
    e().RunFor(1.2);
    EXPECT_TRUE(Shown("Canvas/QuizPanel/QuestionPanel"));
}

TEST_F(AnswerZoneQuiz, ALostCardLeavesTheZoneWithoutACheck) {
    Open();
    Place(CardObject("Hydrogen", 0), true);
    Place(CardObject("Hydrogen", 1), true);
    EXPECT_EQ(quiz->card.size(), 2u);
    Lose(CardObject("Hydrogen", 1));
    EXPECT_EQ(quiz->card.size(), 1u);
    EXPECT_TRUE(Logged("Target Lost"));
    // Lost, the card stays where it was seen; found there again, it is back in the zone.
    e().Frame(0.02f);
    EXPECT_EQ(quiz->card.size(), 1u);
    Place(CardObject("Hydrogen", 1), true);
    EXPECT_EQ(quiz->card.size(), 2u);
}

// Two printed cards of one element are two targets whose objects carry the element's name; each card
// of the answer-zone quiz hears the zone through its own trigger.
TEST_F(AnswerZoneQuiz, TheDatasetsCardsAreNamedAfterTheirElements) {
    Open();
    std::vector<std::string> targets, objects;
    for (auto* t : platform::TrackingController::Of(e()).Targets()) {
        targets.push_back(t->targetName());
        objects.push_back(t->object().name());
        EXPECT_NE(t->object().GetComponent<InteractiveAR_TriggerDetect>(), nullptr);
        auto* box = t->object().GetComponent<engine::BoxCollider>();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isTrigger);
        ASSERT_GT(t->object().childCount(), 0u);
        EXPECT_EQ(t->object().GetChild(0)->layer(), engine::LayerMask::NameToLayer("Atomic"));
    }
    EXPECT_EQ(targets, (std::vector<std::string>{"Hydrogen", "Hydrogen2", "Oxygen", "Oxygen2", "Carbon"}));
    EXPECT_EQ(objects, (std::vector<std::string>{"Hydrogen", "Hydrogen", "Oxygen", "Oxygen", "Carbon"}));
}

TEST_F(AnswerZoneQuiz, TwoWrongChoicesLockBothAndRevealTheRightOneLater) {
    Open();
    for (auto [name, n] : {std::pair{"Hydrogen", 0}, {"Hydrogen", 1}, {"Oxygen", 0}})
        Place(CardObject(name, n), true);
    ASSERT_TRUE(quiz->rightAns);
    e().RunFor(2.2);
    ASSERT_TRUE(Shown("Canvas/QuizPanel/QuestionPanel"));
    // Water's right choice is ChoiceA.
    Choose("ChoiceB");
    EXPECT_EQ(quiz->chance, 1);
    EXPECT_EQ(ColourOf("ChoiceB"), (engine::Color{1, 0, 0, 1}));
    EXPECT_TRUE(Shown("Canvas/QuizPanel/QuestionPanel/ChoiceB/WrongAns"));
    EXPECT_TRUE(Get<engine::Button>("Canvas/QuizPanel/QuestionPanel/ChoiceA")->interactable);
    Choose("ChoiceC");
    // Both red, nothing left to press; 1.3 s later the right one is green with the mark.
    EXPECT_EQ(ColourOf("ChoiceC"), (engine::Color{1, 0, 0, 1}));
    EXPECT_TRUE(Shown("Canvas/QuizPanel/QuestionPanel/ChoiceC/WrongAns2"));
    EXPECT_FALSE(Get<engine::Button>("Canvas/QuizPanel/QuestionPanel/ChoiceA")->interactable);
    e().RunFor(1.0);
    EXPECT_FALSE(Shown("Canvas/QuizPanel/QuestionPanel/ChoiceA/RightAns"));
    e().RunFor(0.4);
    EXPECT_EQ(ColourOf("ChoiceA"), (engine::Color{0, 1, 0, 1}));
    EXPECT_TRUE(Shown("Canvas/QuizPanel/QuestionPanel/ChoiceA/RightAns"));
}

TEST_F(AnswerZoneQuiz, NextQuestionCancelsPendingStepsAndTheLastEndsOnTheFinishPanel) {
    Open();
    for (auto [name, n] : {std::pair{"Hydrogen", 0}, {"Hydrogen", 1}, {"Oxygen", 0}})
        Place(CardObject(name, n), true);
    e().RunFor(2.2);
    Choose("ChoiceA");  // right: the narrated panel would follow in 3 s
    EXPECT_TRUE(quiz->QuizrightAns);
    quiz->NextQuestion();
    e().RunFor(3.5);
    EXPECT_FALSE(Shown("Canvas/InformationPanel"));
    EXPECT_EQ(quiz->CardsHint.size(), 3u);  // carbon dioxide: Carbon, Oxygen ×2
    EXPECT_EQ(quiz->checkCard.front().ElementName, "Carbon");
    quiz->NextQuestion();
    EXPECT_TRUE(Shown("Canvas/FinishPanel"));
}

TEST_F(AnswerZoneQuiz, AnotherLanguageLeavesTheQuizWithoutQuestions) {
    platform::Localization::Instance().AddLanguage("Klingon");
    platform::Localization::Instance().SetLanguage("Klingon");
    Open();
    EXPECT_TRUE(quiz->InteractiveARList.empty());
    EXPECT_TRUE(quiz->CardsHint.empty());
    EXPECT_TRUE(Logged("no questions"));
    quiz->NextQuestion();  // nothing to remove: the finish panel shows
    quiz->CheckAnswer();
    EXPECT_TRUE(Shown("Canvas/FinishPanel"));
}

TEST_F(AnswerZoneQuiz, JapaneseUsesTheSecondBank) {
    platform::Localization::Instance().SetLanguage("Japanese");
    Open();
    ASSERT_FALSE(quiz->InteractiveARList.empty());
    EXPECT_EQ(quiz->InteractiveARList.front().Quizzes.front().Choices, "水");
    EXPECT_NE(InteractiveAR_Menu::Menu(), nullptr);
    EXPECT_NE(Object("Bank JA"), nullptr) << "a later bank stays alive";
}

}  // namespace

namespace {

class ConfirmQuiz : public quiztest::QuizTest {
  protected:
    InteractiveAR_CameraTrack* quiz = nullptr;
    std::vector<InteractiveAR_ImageOnTrack*> cards;

    void Open() {
        testScenes["ConfirmQuiz"] = R"({"objects": [
          {"name": "Camera", "components": [{"type": "Camera"}]},
          {"name": "Water", "active": false, "components": [{"type": "MeshRenderer", "shape": "Sphere"}]},
          {"name": "Bank", "components": [{"type": "InteractiveAR_Menu", "IAR": [
            {"No": 1, "Question": "Make water", "FinalProduct": "Water", "Card": [
              {"ElementName": "Hydrogen"}, {"ElementName": "Hydrogen"}, {"ElementName": "Oxygen"}]}]}]},
          {"name": "QuestionPanel", "children": [{"name": "Question", "components": [{"type": "Text"}]}]},
          {"name": "Chances", "components": [{"type": "Text"}]},
          {"name": "Score", "components": [{"type": "Text"}]},
          {"name": "Panel", "children": [{"name": "RedBox", "active": false}]},
          {"name": "Spawn"}, {"name": "Models", "active": false}, {"name": "ModelPanel", "active": false},
          {"name": "ScoreBoard", "active": false}, {"name": "Confirm", "active": false},
          {"name": "Cards", "children": [
            {"name": "Hydrogen", "components": [{"type": "InteractiveAR_ImageOnTrack"}]},
            {"name": "Hydrogen", "components": [{"type": "InteractiveAR_ImageOnTrack"}]},
            {"name": "Oxygen", "components": [{"type": "InteractiveAR_ImageOnTrack"}]},
            {"name": "Oxygen", "components": [{"type": "InteractiveAR_ImageOnTrack"}]}]},
          {"name": "Quiz", "components": [{"type": "InteractiveAR_CameraTrack", "IARMenu": "Bank",
            "Question": "QuestionPanel/Question", "Chances": "Chances", "Score": "Score", "Panel": "Panel",
            "RedBox": "Panel/RedBox", "SpawnPoint": "Spawn", "RightAnswer3DModel": "Models",
            "RightAnswerPanel": "ModelPanel", "ScoreBoard": "ScoreBoard", "ConfirmButton": "Confirm",
            "Camera": "Camera"}]}]})";
        StartOn("ConfirmQuiz");
        e().Frame();
        quiz = InteractiveAR_CameraTrack::TrackList();
        ASSERT_NE(quiz, nullptr);
        for (auto& c : Object("Cards")->children())
            cards.push_back(c->GetComponent<InteractiveAR_ImageOnTrack>());
    }
    // The point under the card of target `target` that its quantity buttons follow.
    engine::SceneObject* CardPoint(const std::string& target) {
        for (auto* t : platform::TrackingController::Of(e()).Targets())
            if (t->targetName() == target) return t->object().Find("QuantityPoint");
        return nullptr;
    }
    void See(int i, bool seen) {
        cards[std::size_t(i)]->OnStatusChanged(
            seen ? platform::TrackingStatus::NoPose : platform::TrackingStatus::Tracked,
            seen ? platform::TrackingStatus::Tracked : platform::TrackingStatus::NoPose);
        e().Frame();
    }
};

TEST_F(ConfirmQuiz, ConfirmShowsWithAsManyCardsAsNeededAndFourWrongConfirmsReveal) {
    Open();
    EXPECT_EQ(TextAt("QuestionPanel/Question"), "Make water");
    EXPECT_EQ(Object("Panel")->childCount(), 4u);  // the template and three red boxes
    EXPECT_EQ(TextAt("Chances"), "You still have 3 chances.");
    // Hydrogen, Oxygen, Oxygen: three cards, so the confirm shows; a visible status reported twice
    // counts the card once.
    See(0, true);
    See(0, true);
    EXPECT_EQ(quiz->card.size(), 1u);
    See(2, true);
    See(3, true);
    EXPECT_EQ(quiz->card.size(), 3u);
    See(3, false);
    See(1, true);
    EXPECT_TRUE(Shown("Confirm"));
    See(1, false);
    EXPECT_FALSE(Shown("Confirm"));
    // Two H cards and nothing else do not make water: keep [H, O] plus a second H missing.
    See(1, true);
    quiz->card = {{"Oxygen", 0}, {"Oxygen", 0}, {"Hydrogen", 0}};
    for (int tries = 3; tries > 0; --tries) {
        quiz->CheckTrackingButton();
        e().Frame();
        EXPECT_EQ(TextAt("Chances"), fmt::format("You still have {} chances.", tries - 1));
        EXPECT_FALSE(quiz->rightAnswer);
    }
    quiz->CheckTrackingButton();  // the fourth: shown all the same, and scored
    EXPECT_TRUE(quiz->rightAnswer);
    EXPECT_EQ(quiz->Scoring, 1);
    EXPECT_TRUE(Shown("Models"));
    ASSERT_EQ(Object("Models")->childCount(), 1u);
    EXPECT_EQ(Object("Models")->GetChild(0)->layer(), 5);
    EXPECT_FALSE(Get<engine::Camera>("Camera")->SeesLayer(engine::LayerMask::NameToLayer("Atomic")));
    quiz->NextQuestion();
    EXPECT_EQ(TextAt("Score"), "Score: 1 /10");
    EXPECT_TRUE(Shown("ScoreBoard"));
}

TEST_F(ConfirmQuiz, TheRightCardsSolveAtTheFirstConfirm) {
    Open();
    See(0, true);
    See(1, true);
    See(2, true);
    quiz->CheckTrackingButton();
    EXPECT_TRUE(quiz->rightAnswer);
    EXPECT_EQ(quiz->ConfirmAnswer, 3);
}

// In the confirm quiz's own scene, a card's quantity buttons follow the card across the screen, below
// it, and stay whole on screen when the card is near an edge or beyond it.
TEST_F(ConfirmQuiz, TheQuantityButtonsFollowTheirCardsScreenPoint) {
    StartOn("ARQuiz - CameraTrack");
    e().Frame();
    e().Frame();  // the AR camera starts the tracker, which brings the element cards
    auto* script = platform::TrackingController::Of(e()).scripted();
    ASSERT_NE(script, nullptr);
    auto* camera = engine::Camera::Main(e());
    ASSERT_NE(camera, nullptr);
    const engine::UiRect screen = camera->pixelRect();
    struct Case {
        const char* name;
        float x;       // the card's sideways place, in front of the camera
        bool onRight;  // the buttons' centre is right of the screen's middle
    };
    for (const Case c :
         {Case{"left", -0.04f, false}, Case{"right", 0.04f, true}, Case{"far right", 5.0f, true}}) {
        script->SetStatus("Hydrogen", platform::TrackingStatus::Tracked);
        script->SetPosition("Hydrogen", {c.x, 0.05f, 0.3f});
        e().Frame();
        e().Frame();
        engine::SceneObject* buttons = Object("Canvas/Quantities/Hydrogen quantity");
        ASSERT_NE(buttons, nullptr) << c.name;
        ASSERT_TRUE(buttons->activeSelf()) << c.name;
        engine::UiRect r;
        ASSERT_TRUE(engine::ScreenRectOf(*buttons, r)) << c.name;
        const float centre = r.x + r.width / 2;
        EXPECT_EQ(centre > screen.x + screen.width / 2, c.onRight) << c.name;
        EXPECT_GE(r.x, screen.x - 0.5f) << c.name;
        EXPECT_LE(r.x + r.width, screen.x + screen.width + 0.5f) << c.name;
        EXPECT_GE(r.y, screen.y - 0.5f) << c.name;
        EXPECT_LE(r.y + r.height, screen.y + screen.height + 0.5f) << c.name;
        // Below the card: the buttons' top edge is the card's lower edge on screen.
        if (c.x < 1) {
            engine::SceneObject* point = CardPoint("Hydrogen");
            ASSERT_NE(point, nullptr);
            engine::Vec3 p = camera->WorldToScreenPoint(point->transform().position());
            EXPECT_NEAR(r.y, p.y, 1.0f) << c.name;
            EXPECT_NEAR(centre, p.x, 1.0f) << c.name;
        }
    }
}

}  // namespace

namespace {

class ElementCardsLoad : public quiztest::QuizTest {};

// A dataset that is missing is logged and makes no cards; a card that stands for no element is logged
// and left as the tracker made it.
TEST_F(ElementCardsLoad, AMissingDatasetOrAnUnlistedCardIsLogged) {
    struct Case {
        const char* dataSet;
        const char* logged;
        std::size_t dressed;  // cards named after an element
    } cases[] = {
        {"NoSuchCards", "The element cards 'NoSuchCards' could not be loaded", 0},
        {"ElementCards", "The card 'Oxygen' stands for no element", 2},
    };
    for (const auto& c : cases) {
        testScenes["Cards"] = fmt::format(R"({{"objects": [
          {{"name": "ARCamera", "components": [{{"type": "TrackingCamera"}}, {{"type": "Camera"}}]}},
          {{"name": "Loader", "components": [{{"type": "ElementCardLoader", "dataSetName": "{}", "cards": [
            {{"target": "Hydrogen", "element": "Hydrogen"}}, {{"target": "Hydrogen2", "element": "Hydrogen"}}]}}]}}]}})",
                                          c.dataSet);
        StartOn("Cards");
        e().Frame();
        EXPECT_TRUE(Logged(c.logged)) << c.dataSet;
        std::size_t dressed = 0;
        for (auto* t : platform::TrackingController::Of(e()).Targets())
            if (t->object().name() == "Hydrogen") {
                ++dressed;
                EXPECT_NE(t->object().GetComponent<InteractiveAR_ImageOnTrack2>(), nullptr);
            }
        EXPECT_EQ(dressed, c.dressed) << c.dataSet;
    }
}

class NormalModeStart : public quiztest::QuizTest {};

// Leaving a paused, silent scene restores time and sound; a scene that fails to load ends the wait
// and hides the loading screen.
TEST_F(NormalModeStart, LoadsTheQuizzesWithTimeAndSoundBackAndSurvivesAMissingScene) {
    struct Case {
        const char* scene;
        const char* active;  // the scene active afterwards
    } cases[] = {{"ARQuiz - AnswerZone", "ARQuiz - AnswerZone"}, {"No Such Scene", "Normal"}};
    for (const auto& c : cases) {
        testScenes["Normal"] = std::string(R"({"objects": [
          {"name": "Canvas", "children": [{"name": "Instruction", "active": false},
            {"name": "Loading", "active": false, "children": [{"name": "Bar", "components": [{"type": "Image"}]},
              {"name": "Text", "components": [{"type": "Text"}]}]}]},
          {"name": "Start", "components": [{"type": "NormalMode_Start", "scene": ")") +
                               c.scene + R"(",
            "NormalCanvas": "Canvas", "Intruction": "Canvas/Instruction", "loadingScreenObj": "Canvas/Loading",
            "LoadingBar": "Canvas/Loading/Bar", "Percentagetext": "Canvas/Loading/Text"}]}]})";
        StartOn("Normal");
        EXPECT_EQ(e().time().timeScale, 0);
        EXPECT_EQ(engine::AudioListener::volume, 0);
        EXPECT_TRUE(Shown("Canvas/Instruction"));
        ASSERT_TRUE(
            engine::Registry::Instance().Call(*Get<NormalMode_Start>("Start"), "LoadScreenExample", nullptr));
        e().RunUntil([&] { return e().scenes().activeSceneName() == c.active && !e().scenes().loading(); },
                     2);
        e().RunFor(0.2);
        EXPECT_EQ(e().scenes().activeSceneName(), c.active) << c.scene;
        if (std::string(c.active) == "Normal") {
            EXPECT_FALSE(Shown("Canvas/Loading"));
            EXPECT_TRUE(Logged("No Such Scene"));
        } else {
            EXPECT_EQ(e().time().timeScale, 1);
            EXPECT_EQ(engine::AudioListener::volume, 1);
        }
        engine::AudioListener::volume = 1;
    }
}

}  // namespace

namespace {

TEST(AnswerViewer, PinchScalesWithinItsLimitsAndAFingerTurns) {
    engine::Engine e;
    auto* viewer = e.CreateObject("Viewer")->AddComponent<Interactive_RotAnsObject>();
    viewer->Atomic = e.CreateObject("Atom");
    viewer->Object = e.CreateObject("Answer");
    viewer->zoomOutMin = 0.5f;
    viewer->zoomOutMax = 2;
    auto pinch = [&](float spread) {  // both fingers move apart by `spread` points this frame
        e.input().QueueTouches({{0, {100 - spread, 0}, {-spread, 0}, engine::TouchPhase::Moved},
                                {1, {200 + spread, 0}, {spread, 0}, engine::TouchPhase::Moved}});
        e.Frame();
    };
    pinch(25);  // 100 → 150 points apart: +0.5
    EXPECT_NEAR(viewer->scale, 1.5f, 1e-4f);
    EXPECT_NEAR(viewer->Object->transform().localScale.x, 1.5f, 1e-4f);
    pinch(100);
    EXPECT_EQ(viewer->scale, 2.0f) << "held at the largest";
    pinch(-45);  // 100 → 10 points apart: -0.9
    EXPECT_NEAR(viewer->scale, 1.1f, 1e-4f);
    pinch(-45);
    EXPECT_EQ(viewer->scale, 0.5f) << "held at the smallest";

    e.input().QueueTouches({{0, {10, 10}, {1, 0}, engine::TouchPhase::Moved}});
    e.Frame();
    // One point to the right turns it 20 degrees about its up axis, the other way round.
    EXPECT_NEAR(viewer->Atomic->transform().localEulerAngles().y, 340, 1e-2f);
}

}  // namespace
