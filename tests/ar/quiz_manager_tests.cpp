// The card-answer quiz of a series' models: the chain of locked questions, answer slots filled from
// templates, the reset button, and the quiz chosen by the series label.
#include <gtest/gtest.h>

#include "ar/QuizManager.h"
#include "engine/anim/Animator.h"
#include "engine/core/Random.h"
#include "engine/scene/SceneFile.h"
#include "engine/storage/PrefStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "tests/ar/ArFixture.h"

namespace {

// References inside the document start at "Quiz/", while the tests search below the root and leave
// that part out. The templates sit under an inactive parent, so only their copies in the slots
// take part. Right comes first in each answer list, and the third question has an empty second
// template on purpose.
constexpr const char* kQuiz = R"({"objects": [{"name": "Quiz", "components": [{"type": "AudioSource"},
  {"type": "QuizManager", "resetQuestionButton": "Quiz/Reset", "questionText": "Quiz/Question",
   "answerParentHolder": ["Quiz/Slot0", "Quiz/Slot1", "Quiz/Slot2"],
   "modelObject": [
     {"modelName": "Tyrannosaurus", "viewableModel": "Quiz/Tyrannosaurus", "quizItems": [
       {"question": "teeth", "questionButton": "Quiz/Q0", "lockAnimation": "Quiz/Q0", "questionString": "Which one eats meat?",
        "answerItems": ["Quiz/Templates/Right", "Quiz/Templates/Wrong", "Quiz/Templates/Wrong"]},
       {"question": "size", "questionButton": "Quiz/Q1", "lockAnimation": "Quiz/Q1", "questionString": "Which is biggest?",
        "answerItems": ["Quiz/Templates/Right", "Quiz/Templates/Wrong"]},
       {"question": "age", "questionButton": "Quiz/Q2", "lockAnimation": "Quiz/Q2", "questionString": "Which is oldest?",
        "answerItems": ["Quiz/Templates/Right", ""]}]},
     {"modelName": "Stegosaurus", "viewableModel": "Quiz/Stegosaurus", "quizItems": [
       {"question": "plates", "questionButton": "Quiz/S0", "lockAnimation": "Quiz/S0", "questionString": "Plates?",
        "answerItems": ["Quiz/Templates/Right"]}]}]}],
  "children": [
    {"name": "Reset"}, {"name": "Question", "components": [{"type": "Text"}]},
    {"name": "Slot0"}, {"name": "Slot1"}, {"name": "Slot2"},
    {"name": "Tyrannosaurus"}, {"name": "Stegosaurus", "active": false},
    {"name": "Q0", "components": [{"type": "Button"}, {"type": "Animator", "states": ["Lock Anim", "Unlock Anim"]}]},
    {"name": "Q1", "components": [{"type": "Button"}, {"type": "Animator", "states": ["Lock Anim", "Unlock Anim"]}]},
    {"name": "Q2", "components": [{"type": "Button"}, {"type": "Animator", "states": ["Lock Anim", "Unlock Anim"]}]},
    {"name": "S0", "components": [{"type": "Button"}, {"type": "Animator", "states": ["Lock Anim", "Unlock Anim"]}]},
    {"name": "Templates", "active": false, "children": [
      {"name": "Right", "components": [{"type": "Button"},
        {"type": "QuizAnswerHandler", "isAnswerCorrect": true, "answerStatusIcon": "Quiz/Templates/Right/Icon"}],
       "children": [{"name": "Icon", "active": false, "components": [{"type": "Image"}]}]},
      {"name": "Wrong", "components": [{"type": "Button"},
        {"type": "QuizAnswerHandler", "answerStatusIcon": "Quiz/Templates/Wrong/Icon"}],
       "children": [{"name": "Icon", "active": false, "components": [{"type": "Image"}]}]}]}]}]})";

class QuizManagerTest : public artest::ArTest {
  protected:
    // Both pointers are null until Build has succeeded, and the helpers below use root without a
    // check.
    QuizManager* quiz = nullptr;
    engine::SceneObject* root = nullptr;
    // Instantiates the document and runs one frame, so that the quiz has set up its locks before a
    // test looks at them. A failed ASSERT leaves only this helper, not the calling test.
    void Build(const char* text = kQuiz) {
        std::string error;
        auto doc = engine::ParseSceneDocument(text, "quiz.template.json", error);
        ASSERT_TRUE(doc) << error;
        root = engine::Instantiate(e(), *doc);
        ASSERT_NE(root, nullptr);
        e().Frame();
        quiz = root->GetComponent<QuizManager>();
    }
    // The path is relative to the root and must name an existing object with a Button; neither is
    // checked.
    engine::Button* Button(const std::string& path) {
        return root->Find(path)->GetComponent<engine::Button>();
    }
    // A locked question may fail either condition, so both are needed to call its button usable.
    bool Usable(const std::string& path) { return Button(path)->enabled() && Button(path)->interactable; }
    // Clicks the answer copy in slot `slot`.
    void Answer(int slot) {
        e().Frame();  // the copies start
        engine::SceneObject* s = root->Find("Slot" + std::to_string(slot));
        // An empty slot ends the helper here, before GetChild(0) is reached.
        ASSERT_GT(s->childCount(), 0u);
        s->GetChild(0)->GetComponent<engine::Button>()->Click();
        e().Frame();
    }
    // Copies keep the template's name without a suffix, so the result compares directly with
    // "Right" or "Wrong". An empty slot gives an empty string.
    std::string SlotAnswer(int slot) {
        engine::SceneObject* s = root->Find("Slot" + std::to_string(slot));
        return s->childCount() ? s->GetChild(0)->name() : "";
    }
};

TEST_F(QuizManagerTest, QuestionsUnlockOneAfterAnotherAndTheLastShowsTheReset) {
    Build();
    EXPECT_FALSE(root->Find("Reset")->activeSelf());
    EXPECT_TRUE(Usable("Q0"));
    EXPECT_FALSE(Usable("Q1"));
    EXPECT_EQ(root->Find("Q1")->GetComponent<engine::Animator>()->currentState(), "Lock Anim");
    // Round 0 opens Q0, answers it and frees Q1; round 1 does the same for Q2. Round 2 has no
    // successor, so it brings up the reset button instead.
    for (int q = 0; q < 3; ++q) {
        quiz->GenerateQuestion();
        EXPECT_FALSE(Usable("Q" + std::to_string(q)));
        // Without random order, template 0 goes to slot 0, which is the right answer for these
        // three questions.
        EXPECT_EQ(SlotAnswer(0), "Right");
        Answer(0);
        if (q < 2) {
            EXPECT_TRUE(Usable("Q" + std::to_string(q + 1)));
            EXPECT_EQ(
                root->Find("Q" + std::to_string(q + 1))->GetComponent<engine::Animator>()->currentState(),
                "Unlock Anim");
        }
    }
    EXPECT_TRUE(root->Find("Reset")->activeSelf());
    // The index stays on the last question, 2, and does not run past the end of the list of three.
    EXPECT_EQ(quiz->currentQuestionIndex, 2) << "nothing further unlocks";
    // The number counts from zero: the list is Right, then an empty entry, so entry 1 is the one
    // reported.
    EXPECT_TRUE(Logged("no answer template 1")) << "question 3's empty template is told, not copied";

    // A reset locks the chain again from the first question, forgets the answers given and empties
    // the slots.
    quiz->ResetQuestion();
    EXPECT_FALSE(root->Find("Reset")->activeSelf());
    EXPECT_TRUE(Usable("Q0"));
    EXPECT_FALSE(Usable("Q2"));
    EXPECT_FALSE(quiz->IsQuizAnswered(0));
    EXPECT_EQ(SlotAnswer(0), "");
}

TEST_F(QuizManagerTest, AWrongAnswerOnAnAnsweredQuestionDoesNothing) {
    Build();
    quiz->GenerateQuestion();
    Answer(1);  // wrong while open: marked and locked
    // A wrong answer shows its icon and locks only its own button. The question stays open, which
    // is why slot 0 can still be answered next.
    auto* wrong = root->Find("Slot1")->GetChild(0);
    EXPECT_TRUE(wrong->Find("Icon")->activeSelf());
    EXPECT_FALSE(wrong->GetComponent<engine::Button>()->interactable);
    Answer(0);
    ASSERT_TRUE(quiz->IsQuizAnswered(0));
    // The first question fills three slots, so slot 2 holds a wrong answer that has not been
    // touched.
    auto* other = root->Find("Slot2")->GetChild(0);
    // Called directly, not through the button, so the handler itself has to notice that the
    // question is already answered.
    other->GetComponent<QuizAnswerHandler>()->OnClickAnswer();
    EXPECT_FALSE(other->Find("Icon")->activeSelf());
    EXPECT_TRUE(other->GetComponent<engine::Button>()->interactable);
}

TEST_F(QuizManagerTest, ReopeningRebuildsTheSlotsAndShufflesThemWholly) {
    Build();
    quiz->GenerateQuestion();
    // Marks and locks the copy in slot 1. If that button is interactable after reopening, it must
    // belong to a fresh copy.
    Answer(1);
    engine::SceneObject* before = root->Find("Slot1")->GetChild(0);
    // The reference turns false once the object is destroyed. The plain pointer cannot tell, and
    // must not be used after the rebuild.
    engine::Ref<engine::SceneObject> old(before);
    quiz->GenerateQuestion();
    EXPECT_FALSE(old) << "the old copy is gone at once";
    // No frame has run since GenerateQuestion. If removal waited for one, the old and the new copy
    // would both be counted here.
    EXPECT_EQ(root->Find("Slot1")->childCount(), 1u);
    EXPECT_TRUE(root->Find("Slot1")->GetChild(0)->GetComponent<engine::Button>()->interactable);

    // Random order: every draw takes the last of its range, so the slots turn round.
    quiz->isRandomSort = true;
    // A constant source makes the shuffle repeatable. It is shared by the whole program, so it is
    // put back straight after the call, before it can affect other tests.
    engine::Random::SetSource([] { return 0xFFFFFFFFu; });
    quiz->GenerateQuestion();
    engine::Random::SetSource(nullptr);
    std::vector<std::string> order;
    for (auto& s : quiz->answerParentHolder) order.push_back(s->name());
    // Sorting discards the order on purpose: the comparison shows only that no slot was lost or
    // doubled, not which order came out.
    std::sort(order.begin(), order.end());
    EXPECT_EQ(order, (std::vector<std::string>{"Slot0", "Slot1", "Slot2"})) << "a permutation, nothing lost";
    // The shuffle reorders answerParentHolder itself, and the answers are then dealt in list
    // order. The right answer is therefore in the first holder of the list, whichever slot that is
    // now.
    EXPECT_EQ(quiz->answerParentHolder.front()->GetChild(0)->name(), "Right");
}

TEST_F(QuizManagerTest, OpeningAnotherModelLocksItsChainAndAWrongNumberIsRefused) {
    Build();
    quiz->OpenQuiz(1);
    EXPECT_TRUE(root->Find("Stegosaurus")->activeSelf());
    EXPECT_FALSE(root->Find("Tyrannosaurus")->activeSelf());
    EXPECT_TRUE(Usable("S0"));
    // The document has two models, so 7 is out of range. The call is logged and model 1 stays
    // current.
    quiz->OpenQuiz(7);
    EXPECT_EQ(quiz->currentQuestionModelObject, 1);
    EXPECT_TRUE(Logged("no model 7"));
    // Back on the first model after answering its first question: its second question is the current.
    quiz->OpenQuiz(0);
    quiz->GenerateQuestion();
    Answer(0);
    // Leaving and coming back must keep the progress: question 0 of the first model stays answered
    // and locked, and the index returns to 1, not to 0.
    quiz->OpenQuiz(1);
    quiz->OpenQuiz(0);
    EXPECT_EQ(quiz->currentQuestionIndex, 1);
    EXPECT_FALSE(Usable("Q0"));
    EXPECT_TRUE(Usable("Q1"));
}

TEST_F(QuizManagerTest, TheSeriesLabelChoosesTheQuiz) {
    struct Case {
        const char* label;
        const char* made;  // "" for none
    } cases[] = {{"qw_dinosaurs", "DinoQuiz"},
                 {"qw_galaxy", "SpaceQuiz"},
                 {"qw_landanimals", "LandQuiz"},
                 {"qw_prepositions", ""}};
    for (const auto& c : cases) {
        // Stored before the document is instantiated, so that the chooser finds the label when it
        // starts.
        e().prefs().SetString(engine::PrefSpace::App, "CurrentProductName", c.label);
        std::string error;
        auto doc = engine::ParseSceneDocument(R"({"objects": [{"name": "Holder", "children": [
            {"name": "Chooser", "components": [{"type": "EnableQuizCategory", "spaceQuiz": "Holder/SpaceQuiz",
              "dinosourQuiz": "Holder/DinoQuiz", "fourLandAnimalsQuiz": "Holder/LandQuiz"}]},
            {"name": "SpaceQuiz", "active": false}, {"name": "DinoQuiz", "active": false},
            {"name": "LandQuiz", "active": false}]}]})",
                                              "chooser.template.json", error);
        ASSERT_TRUE(doc) << error;
        // Limits the log search to this pass, so a message from an earlier label cannot count.
        auto from = engine::Log::NextSequence();
        engine::SceneObject* holder = engine::Instantiate(e(), *doc);
        e().Frame();
        int copies = 0;
        // The quizzes in the document are inactive, so an active child other than the chooser is
        // one that the chooser brought up.
        for (auto& child : holder->children()) copies += child->activeSelf() && child->name() != "Chooser";
        // The first character of made is zero for the empty string, so that label expects no
        // active quiz and the others expect one.
        EXPECT_EQ(copies, *c.made ? 1 : 0) << c.label;
        EXPECT_EQ(holder->Find("Chooser")->GetComponent<EnableQuizCategory>()->titleSelected, c.label);
        // The message has to appear exactly when no quiz is expected; logging it beside a chosen
        // quiz fails as well.
        EXPECT_EQ(engine::Log::Contains("No Quiz Detected", from), !*c.made) << c.label;
        // Removes this pass's objects before the next one builds another "Holder", since the
        // chooser's references are looked up by that name.
        e().Destroy(holder);
        e().Frame();
    }
}

}  // namespace
