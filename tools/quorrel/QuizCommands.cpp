/*
 * Plays the quizzes on screen for a script: it finds a button that holds a right or a wrong
 * answer, presses it and runs a frame so that the game can react. The command line is split into
 * two words that choose a handler, and the handler waits in game time until a press is possible or
 * a reason to fail is known. The trivia game is driven through its controller; when there is none,
 * the choice buttons of the chemistry or card quiz are used. Frames run between polls, so game
 * objects are looked up anew in each poll rather than kept.
 */
#include "tools/quorrel/QuizCommands.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>

#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Selection.h"
#include "engine/ui/Text.h"
#include "quiz/chemistry/CardQuiz.h"
#include "quiz/chemistry/ChemistryQuiz.h"
#include "quiz/trivia/QuizRandom.h"
#include "quiz/trivia/ZelGameControllerBase.h"
#include "tools/quorrel/Player.h"

namespace quorrel {
namespace {

using Zelvora::ZelGameControllerBase;

ZelGameControllerBase* ActiveGame(Player& p) {
    return p.engine().FindObjectOfType<ZelGameControllerBase>();
}

// Why the game takes no answer now; "" when it does.
std::string WhyNoAnswer(ZelGameControllerBase* game) {
    if (!game) return "there is no quiz game in this scene";
    if (game->isGameOver) return "the game is over";
    // Answer compares this exact text to tell a pause, which it waits out, from a reason to give
    // up at once, so the wording must stay the same in both places.
    if (!game->askingQuestion || !game->askedQuestion()) return "no question is being asked";
    return "";
}

// The answer button of the asked question that holds a right (or a wrong, still open) answer.
engine::Button* AnswerButton(ZelGameControllerBase& game, bool right, std::string& answerText) {
    const Zelvora::Question* q = game.askedQuestion();
    if (!q) return nullptr;
    // Answer i belongs to answer object i, so the loop stops at the shorter list: with four
    // answers and three objects, the fourth answer is never looked at.
    const std::size_t shown = std::min(q->answers.size(), game.answerObjects.size());
    for (std::size_t i = 0; i < shown; ++i) {
        if (q->answers[i].isCorrect != right) continue;
        engine::SceneObject* o = game.answerObjects[i].get();
        auto* b = o && o->activeInHierarchy() ? o->GetComponent<engine::Button>() : nullptr;
        // A button that takes no press is passed over and the search goes on, so a wrong answer
        // whose button has closed gives way to the next one still open.
        if (!b || !engine::Interactable(*b)) continue;
        answerText = q->answers[i].answer.value_or("");
        return b;
    }
    return nullptr;
}

// The question panel's button while the game waits for the player to go on from a follow-up.
engine::Button* ContinueButton(ZelGameControllerBase& game) {
    engine::SceneObject* panel = game.questionObject.get();
    auto* b = panel && panel->activeInHierarchy() ? panel->GetComponent<engine::Button>() : nullptr;
    if (!b || !game.waitingToGoOn() || !engine::Interactable(*b)) return nullptr;
    return b;
}

// The choice buttons of the chemistry quiz, or of the card quiz once its choice is shown, with the
// name of the right one.
bool ChoiceQuiz(Player& p, std::vector<engine::Ref<engine::SceneObject>>& buttons, std::string& answer) {
    // The chemistry display wins when both quizzes are present. When false is returned, both
    // outputs are left as they were.
    if (auto* display = p.engine().FindObjectOfType<ChemistryQuorrel::ChemistryQuiz_Display>()) {
        buttons = display->choices;
        answer = display->Answer;
        return true;
    }
    if (auto* cards = p.engine().FindObjectOfType<ChemistryQuorrel::InteractiveAR_CameraTrack2>())
        if (cards->QuizPanel && cards->QuizPanel->activeInHierarchy()) {
            buttons = cards->Choices;
            answer = cards->Answer;
            return true;
        }
    return false;
}

// Taps the right choice, or a wrong one still open, as a finger would (selected, then clicked).
std::string AnswerChoice(Player& p, bool right) {
    engine::Button* pick = nullptr;
    p.Poll(
        [&] {
            std::vector<engine::Ref<engine::SceneObject>> buttons;
            std::string answer;
            // The button found by an earlier poll may be gone after the frame in between, so each
            // poll starts with no pick.
            pick = nullptr;
            if (!ChoiceQuiz(p, buttons, answer)) return false;
            for (auto& o : buttons) {
                auto* b = o && o->activeInHierarchy() ? o->GetComponent<engine::Button>() : nullptr;
                // The name of the choice's object is compared with the answer, not its label. With
                // right false, the first open choice whose name differs is taken.
                if (b && engine::Interactable(*b) && (o->name() == answer) == right) {
                    pick = b;
                    break;
                }
            }
            return pick != nullptr;
        },
        p.expectTimeout);
    if (!pick)
        return right ? "no right choice is open to be pressed" : "no wrong choice is left open to be pressed";
    engine::Text* label = pick->Label();
    fmt::print("  (answers \"{}\")\n", label ? label->text : pick->object().name());
    pick->Tap();
    p.RunFrames(1);
    return "";
}

std::string Answer(Player& p, bool right) {
    if (!ActiveGame(p)) {
        std::vector<engine::Ref<engine::SceneObject>> buttons;
        std::string answer;
        // A card quiz whose panel is still closed goes this way too, because AnswerChoice waits
        // for the choices to open; the trivia path below would fail at once for want of a game.
        if (ChoiceQuiz(p, buttons, answer) ||
            p.engine().FindObjectOfType<ChemistryQuorrel::InteractiveAR_CameraTrack2>())
            return AnswerChoice(p, right);
    }
    // Like an expectation, the command waits for the next question to be asked (the pause after an
    // answer or a question file being fetched come first). A follow-up waits for the player instead.
    std::string why;
    p.Poll(
        [&] {
            ZelGameControllerBase* game = ActiveGame(p);
            why = WhyNoAnswer(game);
            if (game && why == "no question is being asked" && ContinueButton(*game))
                why = "the game shows a follow-up and waits to go on (quiz continue)";
            // Only the pause between questions keeps the poll running. The follow-up text set
            // above differs from it, so that case ends the wait and is returned as the error.
            return why.empty() || why != "no question is being asked";
        },
        p.expectTimeout);
    if (!why.empty()) return why;
    // An empty reason means that the last poll saw a game with an asked question, and no frame has
    // run since, so the pointer cannot be null here.
    ZelGameControllerBase& game = *ActiveGame(p);
    std::string text;
    engine::Button* b = AnswerButton(game, right, text);
    if (!b)
        return right ? "the question on screen has no right answer on an open button"
                     : "the question on screen has no wrong answer left on an open button";
    fmt::print("  (answers \"{}\")\n", text);
    b->Click();
    p.RunFrames(1);
    return "";
}

std::string Continue(Player& p) {
    engine::Button* b = nullptr;
    p.Poll(
        [&] {
            ZelGameControllerBase* game = ActiveGame(p);
            b = game ? ContinueButton(*game) : nullptr;
            return b != nullptr;
        },
        p.expectTimeout);
    if (!b) return "the quiz is not waiting to go on from a follow-up";
    b->Click();
    p.RunFrames(1);
    return "";
}

// Answers every question until the game ends in victory or game over; goes on from follow-ups.
std::string PlayToTheEnd(Player& p, bool right) {
    constexpr double kLongestGame = 600;  // seconds of game time
    int answered = 0;
    std::string why;
    // The condition does the playing: it presses at most one button per poll and then returns
    // false, so a frame runs before the game is looked at again.
    bool ended = p.Poll(
        [&] {
            ZelGameControllerBase* game = ActiveGame(p);
            if (!game) {
                why = "there is no quiz game in this scene";
                // True here only ends the wait early; the text in why tells this case from a
                // finished game.
                return true;
            }
            if (game->isGameOver) return true;
            std::string text;
            if (game->askingQuestion) {
                if (engine::Button* b = AnswerButton(*game, right, text)) {
                    b->Click();
                    ++answered;
                }
            } else if (engine::Button* b = ContinueButton(*game)) {
                b->Click();
            }
            return false;
        },
        kLongestGame);
    if (!why.empty()) return why;
    if (!ended) return fmt::format("the game did not end within {} seconds", kLongestGame);
    fmt::print("  ({} {} given)\n", answered, answered == 1 ? "answer" : "answers");
    p.RunFrames(1);
    return "";
}

std::string Seed(Player&, const std::string& value) {
    char* end = nullptr;
    unsigned long n = std::strtoul(value.c_str(), &end, 10);
    // strtoul would take "-1" and wrap it to a huge value, hence the test of the sign. For "12x"
    // it stops at the x, so *end is not zero and the word is refused.
    if (value.empty() || *end || value.front() == '-')
        return fmt::format("'{}' is not a whole number", value);
    Zelvora::QuizRandom::Seed(std::uint32_t(n));
    return "";
}

constexpr const char* kUsage =
    "quiz answer right|wrong · quiz continue · quiz play right|wrong · quiz seed <n>";

std::string Quiz(Player& p, const std::string& rest) {
    std::string words = rest;
    const std::string what = TakeWord(words);
    const std::string how = TakeWord(words);
    if (!words.empty()) return fmt::format("usage: {}", kUsage);
    if ((what == "answer" || what == "play") && (how == "right" || how == "wrong"))
        return what == "answer" ? Answer(p, how == "right") : PlayToTheEnd(p, how == "right");
    // The second word must be empty here, so `quiz continue now` gets the usage text.
    if (what == "continue" && how.empty()) return Continue(p);
    if (what == "seed" && !how.empty()) return Seed(p, how);
    return fmt::format("usage: {}", kUsage);
}

}  // namespace

void AddQuizCommands() {
    // The initialiser of a static local runs on the first call only, so later calls register
    // nothing.
    static bool added = [] {
        Player::AddCommand("quiz", kUsage, Quiz);
        return true;
    }();
    (void)added;
}

}  // namespace quorrel
