/*
 * Runs a quiz screen from set-up to the final scores, as a chain of routines over one question
 * list. StartGameRoutine settles the list and starts AskQuestion, which picks an index and hands
 * it to ShowQuestion; ChooseAnswer or an expired timer leads to ShowResult, then ResetQuestion,
 * which starts AskQuestion again. The chain ends when Victory or GameOver sets isGameOver, which
 * the steps test again after their waits. currentQuestion, askingQuestion and timerRunning tie the
 * routines to the per-frame Update, and askSerial_ separates downloads of the question on screen
 * from those of earlier ones.
 */
#include "quiz/trivia/ZelGameControllerBase.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/Animation.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/net/WebRequest.h"
#include "engine/storage/PrefStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Selectable.h"
#include "quiz/trivia/Category.h"
#include "quiz/trivia/CategoryMath.h"
#include "quiz/trivia/Numbers.h"
#include "quiz/trivia/PictureDecoder.h"
#include "quiz/trivia/QuestionFile.h"
#include "quiz/trivia/QuizRandom.h"
#include "quiz/trivia/SceneTools.h"
#include "quiz/trivia/UIRect.h"
#include "engine/ui/Selection.h"
#include "quiz/trivia/ZelDynamicXML.h"

namespace Zelvora {
namespace {

using engine::PrefSpace;
using engine::SceneObject;

const engine::Color kTabCorrect{0, 1, 0, 1};
const engine::Color kTabWrong{1, 0, 0, 1};

// Interpolation as the screens use it: the factor is kept inside [0, 1].
float MoveTowards(float from, float to, float factor) {
    // Callers pass the frame time times a speed, so the value eases towards its target. From 0 to
    // 100 with factor 0.16 gives 16; a slow frame with factor 5 is cut to 1 and lands on the
    // target instead of shooting past it.
    return engine::Lerp(from, to, engine::Clamp01(factor));
}

engine::Text* TextOf(const SceneObject* o) {
    return o ? o->GetComponent<engine::Text>() : nullptr;
}

void SetText(engine::Text* t, const std::string& value) {
    if (t) t->text = value;
}

// One object can carry several Animation components, so the clip name decides which is returned.
// The result is null when the object or the clip is missing, and callers test for that.
engine::Animation* AnimationNamed(const SceneObject* o, std::string_view clip) {
    if (!o) return nullptr;
    for (auto* a : o->GetComponents<engine::Animation>())
        if (a->clipName == clip) return a;
    return nullptr;
}

// An address counts as a picture before anything has been downloaded, so ShowQuestion takes its
// picture branch at once.
bool HasPicture(const Question& q) {
    return q.image || HasText(q.imageURL);
}

// The optional fields count as soon as they hold a value, even an empty text. ShowResult relies on
// this: a present but empty followupImageURL is its signal to hide the picture.
bool HasFollowup(const Question& q) {
    return q.followup.has_value() || q.followupImage || q.followupImageURL.has_value() || q.followupSound ||
           q.followupSoundURL.has_value();
}

// Pictures and sounds named by a question file are fetched from the web only: a file from a server
// must not make the game read files of this machine ("file:///…/http.png" holds "http" too).
bool IsWebAddress(std::string_view address) {
    auto startsWith = [&](std::string_view scheme) {
        if (address.size() < scheme.size()) return false;
        for (std::size_t i = 0; i < scheme.size(); ++i) {
            char c = address[i];
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
            if (c != scheme[i]) return false;
        }
        return true;
    };
    return startsWith("http://") || startsWith("https://");
}

// The question's own text is the preference key, and ShowQuestion stores 1 under it. Two questions
// with the same text therefore share one mark, and a question without text never counts as asked.
bool AskedBefore(engine::PrefStore& prefs, const Question& q) {
    return q.question && !q.question->empty() && prefs.GetInt(PrefSpace::Basic, *q.question, 0) == 1;
}

}  // namespace

// Each member is registered under a name spelled out as a string, separately from the C++ member,
// so renaming a member here does not by itself change the name the schema knows.
void ZelGameControllerBase::Describe(engine::Schema<ZelGameControllerBase>& s) {
    using C = ZelGameControllerBase;
    s.field("players", &C::players)
        .field("numberOfPlayers", &C::numberOfPlayers)
        .field("playInTurns", &C::playInTurns);
    s.field("lives", &C::lives).field("livesBarWidth", &C::livesBarWidth).field("questions", &C::questions);
    s.field("firstQuestion", &C::firstQuestion)
        .field("randomizeQuestions", &C::randomizeQuestions)
        .field("randomizeAnswers", &C::randomizeAnswers);
    s.field("sortQuestions", &C::sortQuestions)
        .field("dontRepeatQuestions", &C::dontRepeatQuestions)
        .field("questionsPerGroup", &C::questionsPerGroup);
    s.field("questionLimit", &C::questionLimit)
        .field("maximumMistakes", &C::maximumMistakes)
        .field("timeLeft", &C::timeLeft);
    s.field("globalTime", &C::globalTime).field("timeLoss", &C::timeLoss).field("timeBonus", &C::timeBonus);
    s.field("bonusLoss", &C::bonusLoss)
        .field("scoreToVictory", &C::scoreToVictory)
        .field("showCorrectAnswer", &C::showCorrectAnswer);
    s.field("imageCloseupZoom", &C::imageCloseupZoom)
        .field("quizFollowup", &C::quizFollowup)
        .field("quizFollowupImage", &C::quizFollowupImage);
    s.field("quizFollowupSound", &C::quizFollowupSound)
        .field("quizTime", &C::quizTime)
        .field("quizBonus", &C::quizBonus);
    s.field("questionObject", &C::questionObject)
        .field("bonusObject", &C::bonusObject)
        .field("startCanvas", &C::startCanvas);
    s.field("gameOverCanvas", &C::gameOverCanvas)
        .field("victoryCanvas", &C::victoryCanvas)
        .field("largerImageCanvas", &C::largerImageCanvas);
    s.field("mainMenuLevelName", &C::mainMenuLevelName)
        .field("animationShow", &C::animationShow)
        .field("animationHide", &C::animationHide);
    s.field("animationCorrect", &C::animationCorrect)
        .field("animationWrong", &C::animationWrong)
        .field("animationQuestion", &C::animationQuestion);
    s.field("soundQuestion", &C::soundQuestion)
        .field("soundCorrect", &C::soundCorrect)
        .field("soundWrong", &C::soundWrong);
    s.field("soundTimeUp", &C::soundTimeUp)
        .field("soundGameOver", &C::soundGameOver)
        .field("soundVictory", &C::soundVictory);
    s.field("soundSourceTag", &C::soundSourceTag).field("dynamicXML", &C::dynamicXML);

    s.op("StartGame", &C::StartGame)
        .op("SetNumberOfPlayers", &C::SetNumberOfPlayers)
        .op("SkipQuestion", &C::SkipQuestion);
    s.op("PlayQuestionSound", &C::PlayQuestionSound).op("PlayAnswerSound", &C::PlayAnswerSound);
    // The registered ShowLargerImage is the variant without a parameter, which supplies
    // largerImageCanvas itself.
    s.op("ShowLargerImage", &C::ShowLargerImageOfPanel).op("ExtraLife", &C::ExtraLife);
    s.op("Restart", &C::Restart).op("MainMenu", &C::MainMenu);
    s.op("SetQuestions", &C::SetQuestions)
        .op("SetCategoryName", &C::SetCategoryName)
        .op("SaveXml", &C::SaveXml);
    s.op("Updatelives", &C::Updatelives);
}

void ZelGameControllerCustom::Describe(engine::Schema<ZelGameControllerCustom>& s) {
    s.base<ZelGameControllerBase>();
    s.field("cq", &ZelGameControllerCustom::cq);
}

// ---- set-up ----

void ZelGameControllerBase::Start() {
    engine::Engine& e = engine();
    // Only the text of the first question is taken over; its answers, picture and time stay those
    // of the existing entry.
    if (IsCustom()) {
        const auto* custom = CustomQuestions();
        if (custom && !custom->empty()) {
            if (questions.empty())
                engine::Log::Warning(
                    "ZelGameControllerCustom: there is no first question to take the first custom question's "
                    "text");
            else
                questions.front().question = custom->front().question;
        }
        // Handhelds would switch off the keyboard-and-mouse input here; this build has no handheld input.
    }
    e.input().multiTouchEnabled = false;

    SetShown(gameOverCanvas.get(), false);
    SetShown(victoryCanvas.get(), false);
    SetShown(largerImageCanvas.get(), false);

    // The key contains the scene name, so each scene keeps its own record.
    highScore = e.prefs().GetFloat(PrefSpace::Basic, HighScoreKey(), 0.0f);

    timerIcon = e.Find("TimerIcon");
    timerBar = ComponentAt<engine::Image>(timerIcon.get(), "Bar");
    timerText = ComponentAt<engine::Text>(timerIcon.get(), "Text");
    timerAnimated = e.Find("TimerAnimated");
    playersObject = e.Find("PlayersObject");
    progressObject = e.Find("ProgressObject");
    if (!soundSourceTag.empty()) soundSource = e.FindWithTag(soundSourceTag);
    // A positive globalTime means one clock for the whole game. It is filled here once, and
    // ShowQuestion then leaves timeLeft alone.
    if (globalTime > 0) timeLeft = globalTime;

    // Must be saved before SetNumberOfPlayers, which overwrites questionsPerGroup with a product.
    // Working from the saved value keeps repeated calls from compounding: with a default of 2,
    // three players give 6 and a later change to two gives 4, not 12.
    defaultQuestionsPerGroup = questionsPerGroup;
    SetNumberOfPlayers(float(numberOfPlayers));

    SetText(ComponentAt<engine::Text>(bonusObject.get(), "Text"), "");
    SceneObject* panel = questionObject.get();
    SetText(ComponentAt<engine::Text>(panel, "Text"), "");
    SetShown(ChildAt(panel, "ButtonContinue"), false);
    SetShown(ChildAt(panel, "ButtonPlaySound"), false);
    imageObject = ChildAt(panel, "Image");
    videoObject = ChildAt(panel, "Video");
    SetShown(imageObject.get(), false);
    SetShown(videoObject.get(), false);
    if (engine::Button* b = PanelButton(false)) b->SetEnabled(false);

    answerObjects.clear();
    if (SceneObject* answers = e.Find("Answers")) {
        engine::Ref<ZelGameControllerBase> self(this);
        // The buttons are stored in child order, so position i here matches the sibling index that
        // ChooseAnswer reads from the clicked button. Reordering the children or this list on its
        // own would score the wrong answer.
        for (const auto& child : answers->children()) {
            SceneObject* button = child.get();
            answerObjects.emplace_back(button);
            if (auto* b = button->GetComponent<engine::Button>()) {
                engine::Ref<SceneObject> source(button);
                // The listener holds Refs instead of raw pointers and tests self before the call;
                // ChooseAnswer returns on a null source.
                b->onClick.AddListener([self, source] {
                    if (self) self->ChooseAnswer(source.get());
                });
            }
            SetText(ComponentAt<engine::Text>(button, "Text"), "");
            SetShown(ChildAt(button, "Image"), false);
            button->SetActive(false);
        }
    }

    // With a start canvas the game waits until StartGame is called; without one it begins straight
    // away.
    if (startCanvas)
        startCanvas->SetActive(true);
    else
        StartGame();
}

// Takes a float and rounds it to a whole number. The group size grows with the number of players:
// two players with a default of 3 need 6 correct answers before the next bonus group.
void ZelGameControllerBase::SetNumberOfPlayers(float setValue) {
    numberOfPlayers = int(RoundHalfEven(setValue));
    questionsPerGroup = numberOfPlayers * defaultQuestionsPerGroup;
    SetText(ComponentAt<engine::Text>(startCanvas.get(), "NumberOfPlayers/HandleSlideArea/Handle/Text"),
            std::to_string(numberOfPlayers) + " PLAYERS");
    UpdatePlayers();
}

void ZelGameControllerBase::UpdatePlayers() {
    // The upper bound comes first and the lower bound is skipped for an empty list, so without any
    // players the count ends at no more than 0 and the error below is reported.
    if (numberOfPlayers > int(players.size())) numberOfPlayers = int(players.size());
    if (numberOfPlayers < 1 && !players.empty()) {
        // Logged before the value is replaced, so the message shows the number that was asked for.
        engine::Log::Warningf("The game needs at least one player; {} was asked for, one plays",
                              numberOfPlayers);
        numberOfPlayers = 1;
    }
    if (SceneObject* strip = playersObject.get()) {
        for (std::size_t i = 0; i < players.size(); ++i) {
            bool playing = int(i) < numberOfPlayers;
            // A player who sits out gets -1, below the 0 that a playing one starts from. Since a
            // score only counts upwards, the sort in Victory puts those who sit out behind those
            // who play.
            players[i].score = playing ? 0.0f : -1.0f;
            SetShown(strip->GetChild(i), playing);
        }
    }
    if (players.empty()) {
        engine::Log::Error(
            "You cannot play the game without setting up at least one player in the Player Options list");
        return;
    }
    // UpdateScore works on currentPlayer, so the loop moves that index through the playing players
    // to reset each one's score text, lives and name. The first player is made current again
    // afterwards.
    for (int i = numberOfPlayers - 1; i >= 0; --i) {
        currentPlayer = i;
        Player& p = players[std::size_t(i)];
        UpdateScore();
        p.lives = lives;
        if (engine::Text* name = p.nameText.get()) {
            name->text = p.name;
            name->color = p.color;
        }
    }
    currentPlayer = 0;
    Player& first = players.front();
    if (engine::Image* bar = first.livesBar.get()) {
        // Turns the drawn width of the bar into a width per life, which Updatelives multiplies
        // back: a bar of 300 with 3 lives gives 100 each. The test for lives above 0 avoids a
        // division by zero.
        auto* rect = bar->object().GetComponent<UIRect>();
        if (rect && first.lives > 0) livesBarWidth = rect->size.x / first.lives;
    }
}

// ---- the game ----

void ZelGameControllerBase::StartGame() {
    StartRoutine(StartGameRoutine());
}

engine::Routine ZelGameControllerBase::StartGameRoutine() {
    // Until the question-file loader has had its time, a question file may still replace the list.
    playing_ = false;
    // Score labels still carry the numbers added at the end of the previous game, so these are cut
    // off first.
    RemoveAppendedScores();
    isGameOver = false;
    waitingToGoOn_ = false;
    questionCount = 0;
    // firstQuestion counts from 1 and AskQuestion steps forward before it reads, hence minus 2. A
    // firstQuestion of 3 gives 1 here, becomes 2 in AskQuestion, and index 2 is the third
    // question.
    currentQuestion = firstQuestion - 2;
    hasPreviousBonus_ = false;
    // A limit of 0 is valid and means no limit: AskQuestion counts questions against it only when
    // it is at least 1.
    questionLimit = std::clamp(questionLimit, 0, int(questions.size()));

    if (SceneObject* progress = progressObject.get()) {
        if (SceneObject* tab = progress->Find("Tab")) {
            // A new game of the same screen (the next category of a series) starts a fresh strip.
            for (auto& old : progressTabs_)
                if (old) engine().Destroy(old.get());
            progressTabs_.clear();
            // The child named Tab serves as a template. It is cloned once per question up to the
            // limit and then hidden, while progressTabs_ keeps the clones in order so that
            // SetProgressTabColour can find one by number.
            progressTabObject = tab;
            for (int i = 0; i < questionLimit; ++i) {
                SceneObject* copy = CloneObject(*tab, progress);
                if (!copy) break;
                copy->transform().localScale = engine::kVecOne;
                copy->SetActive(true);
                SetText(ComponentAt<engine::Text>(copy, "Text"), std::to_string(i + 1));
                progressTabs_.emplace_back(copy);
            }
            // The cell width is the distance Update moves the strip for each question.
            if (auto* grid = progress->GetComponent<engine::GridLayoutGroup>())
                progressTabSize = grid->cellSize.x;
            tab->SetActive(false);
        }
        progressTextObject = progress->Find("Text");
        if (progressTextObject) {
            questionLimitCount = 0;
            SetProgressText();
        }
    }

    // A Category on this object takes precedence over a CategoryMath, and either one replaces the
    // whole question list. Its name is kept for the "Completed" mark that Victory stores.
    if (auto* category = object().GetComponent<Category>()) {
        questions = category->questions;
        currentCategory = TextOr(category->categoryName);
    } else if (auto* math = object().GetComponent<CategoryMath>()) {
        questions = math->questions;
        currentCategory = TextOr(math->categoryName);
    }

    co_await engine::NextFrame{};

    // An assigned loader is used as it is; otherwise the scene is searched. The full timeout is
    // then waited out, even if the loader has finished sooner.
    if (!dynamicXML) dynamicXML = engine().FindObjectOfType<ZelDynamicXML>();
    if (ZelDynamicXML* loader = dynamicXML.get()) {
        loader->GetXMLFromAddress(AddressTypeName(loader->addressType));
        co_await engine::Seconds{loader->xmlLoadTimeout};
    }

    playing_ = true;
    // Quiz-wide settings overwrite those of the single questions. This has to follow the wait for
    // the loader, or questions read from a file would keep their own values. Empty, null or zero
    // settings leave the question's value alone.
    for (Question& q : questions) {
        if (!quizFollowup.empty()) q.followup = quizFollowup;
        if (quizFollowupImage) q.followupImage = quizFollowupImage;
        if (quizFollowupSound) q.followupSound = quizFollowupSound;
        if (quizTime > 0) q.time = quizTime;
        if (quizBonus > 0) q.bonus = quizBonus;
    }

    // Shuffling comes before sorting because the stable sort keeps the order of equal elements:
    // questions end up by rising bonus, yet in random order within one bonus. Without sorting, the
    // whole list is made a single group.
    if (randomizeQuestions) QuizRandom::Shuffle(questions);
    if (sortQuestions)
        std::stable_sort(questions.begin(), questions.end(),
                         [](const Question& a, const Question& b) { return a.bonus < b.bonus; });
    else
        questionsPerGroup = int(questions.size());

    StartRoutine(AskQuestion());
}

// The index can stand before the first or past the last question, so the result may be null. The
// pointer goes into the questions vector and must not be kept across a co_await, during which
// SetQuestions could replace the list.
const Question* ZelGameControllerBase::askedQuestion() const {
    if (currentQuestion < 0 || currentQuestion >= int(questions.size())) return nullptr;
    return &questions[std::size_t(currentQuestion)];
}

// Picks the next index in a loop, then shows that question or starts Victory when the index has
// run past the end. A correct-answer count that has filled the group jumps to a higher bonus;
// otherwise the index moves on by one.
engine::Routine ZelGameControllerBase::AskQuestion() {
    engine::PrefStore& prefs = engine().prefs();
    // A pick that was asked in an earlier game is passed over: the next one is tried at once.
    for (;;) {
        if (isGameOver) co_return;
        if (questions.empty()) {
            engine::Log::Error("The quiz has no questions to ask");
            askingQuestion = false;
            co_return;
        }
        askingQuestion = true;
        bool used = false;
        // A size of 0 would make the group count as done before a single correct answer. It is
        // raised to 1, and warnedGroupSize_ keeps the warning to one occurrence.
        if (questionsPerGroup < 1) {
            if (!warnedGroupSize_)
                engine::Log::Warningf(
                    "questionsPerGroup is {}; each bonus group ends after one correct answer",
                    questionsPerGroup);
            warnedGroupSize_ = true;
            questionsPerGroup = 1;
        }
        const int count = int(questions.size());
        // questionCount rises with correct answers in ChooseAnswer, not with questions asked, so
        // wrongly answered questions do not bring the group nearer to its end.
        if (questionCount >= questionsPerGroup) {
            // The group is done: on to the first question with a higher bonus.
            const float startBonus = currentQuestion >= 0 && currentQuestion < count
                                         ? questions[std::size_t(currentQuestion)].bonus
                                         : -INFINITY;
            // Walks forward until the bonus rises. With bonuses 100, 100, 100, 200 and index 0, it
            // passes 1 and 2 and stops at 3. If no later bonus is higher, the index reaches count,
            // which leads to Victory below when nothing on the way was marked as used.
            for (;;) {
                ++currentQuestion;
                if (currentQuestion >= count) break;
                // A negative index is stepped over here, before it could be used to read the
                // vector.
                if (currentQuestion < 0) continue;
                const Question& reached = questions[std::size_t(currentQuestion)];
                if (dontRepeatQuestions && AskedBefore(prefs, reached)) used = true;
                if (reached.bonus > startBonus) break;
            }
            // Waits for half of the clip, so the new question replaces the old one midway through
            // the animation. There is no wait when PlayClip reports false.
            if (animationQuestion.set() && PlayClip(questionObject.get(), animationQuestion))
                co_await engine::Seconds{animationQuestion.length * 0.5f};
            questionCount = 0;
        } else {
            ++currentQuestion;
            // Reached when firstQuestion is 0 or less: 0 gives -2 at the start of the game and -1
            // after the step above.
            if (currentQuestion < 0) {
                engine::Log::Warningf("firstQuestion {} is before the first question; the quiz starts at 1",
                                      firstQuestion);
                currentQuestion = 0;
            }
            if (dontRepeatQuestions && currentQuestion >= count) {
                // Deletes the marks of the questions in this list and starts over at index 0.
                // Because that question's mark is now gone, the check below does not find it used
                // again and the outer loop comes to an end.
                for (const Question& q : questions)
                    if (q.question && !q.question->empty()) prefs.DeleteKey(PrefSpace::Basic, *q.question);
                ShowQuestionText(
                    " All questions in the quiz have been asked, \nResetting questions list... ");
                co_await engine::Seconds{2};
                // The game can end during the two seconds of the message, so the flag is tested
                // again before the routine goes on.
                if (isGameOver) co_return;
                currentQuestion = 0;
            }
            if (dontRepeatQuestions && currentQuestion < int(questions.size()) &&
                AskedBefore(prefs, questions[std::size_t(currentQuestion)]))
                used = true;
            // A question that is passed over plays no animation and causes no wait, so a run of
            // used questions is skipped within the same frame.
            if (!used && animationQuestion.set() && PlayClip(questionObject.get(), animationQuestion))
                co_await engine::Seconds{animationQuestion.length * 0.5f};
        }
        if (isGameOver) co_return;
        if (!used) break;
    }

    if (currentQuestion >= int(questions.size())) {
        StartRoutine(Victory(0));
    } else {
        ShowQuestion(questions[std::size_t(currentQuestion)]);
    }

    // Counts the questions asked so far. With a limit of 10 the eleventh round raises the count to
    // 11 and starts Victory. If the end of the list has already set isGameOver, this block is
    // skipped.
    if (!isGameOver && questionLimit >= 1) {
        ++questionLimitCount;
        SetProgressText();
        if (questionLimitCount > questionLimit) StartRoutine(Victory(0));
    }
}

// Takes a mutable question because the answers are shuffled and swapped in place. From then on
// answer i belongs to button i, which ChooseAnswer, ShowResult and ResetQuestion all rely on.
void ZelGameControllerBase::ShowQuestion(Question& q) {
    engine::Engine& e = engine();
    // A new serial makes running downloads of earlier questions stale: their results are dropped
    // and EndFetch ignores them. The pending count can therefore start at zero here without being
    // lowered by an old download later.
    ++askSerial_;
    waitingToGoOn_ = false;
    fetchesPending_ = 0;
    resumeTimer_ = false;
    const int index = currentQuestion;
    SceneObject* panel = questionObject.get();

    ShowQuestionText(TextOr(q.question));
    // The question is marked when it is shown, not when it is answered, and also while
    // dontRepeatQuestions is off.
    if (q.question && !q.question->empty()) e.prefs().SetInt(PrefSpace::Basic, *q.question, 1);

    if (globalTime <= 0) timeLeft = q.time;
    // Has to be set before the downloads below are started, because BeginFetch remembers this
    // value to know whether the clock should run again afterwards.
    timerRunning = true;

    if (SceneObject* playSound = ChildAt(panel, "ButtonPlaySound")) {
        // The address is used only while there is no clip. LoadSoundFromURL stores the clip in the
        // question, so asking it again needs no second download.
        if (HasText(q.soundURL) && !q.sound) {
            StartRoutine(LoadSoundFromURL(*q.soundURL, index, -1));
        } else {
            playSound->SetActive(bool(q.sound));
            // AskQuestion raises the count after this method. With a limit of 10 the tenth
            // question still sees 9 and plays its sound, while the round past the limit sees 10
            // and stays silent.
            if (q.sound && (questionLimitCount < questionLimit || questionLimit == 0)) PlayQuestionSound();
        }
    }

    engine::Image* picture = imageObject ? imageObject->GetComponent<engine::Image>() : nullptr;
    if (HasPicture(q)) {
        SetShown(videoObject.get(), false);
        if (picture) {
            // For pictures the address wins even when a sprite is set, unlike the sounds above,
            // where an existing clip wins.
            if (HasText(q.imageURL)) {
                StartRoutine(LoadImageFromURL(*q.imageURL, picture, true));
            } else {
                picture->sprite = q.image;
                imageObject->SetActive(true);
                OfferLargerImage();
            }
            // Pushes the edges of the picture outwards: a zoom of 50 gives offsets of -50 and 50.
            // RevealPicture eases them back to 0 once the question is over.
            if (imageCloseupZoom > 0)
                if (auto* rect = imageObject->GetComponent<UIRect>()) {
                    rect->offsetMin = {-imageCloseupZoom, -imageCloseupZoom};
                    rect->offsetMax = {imageCloseupZoom, imageCloseupZoom};
                }
        }
    } else {
        SetShown(imageObject.get(), false);
        SetShown(videoObject.get(), false);
        if (engine::Button* b = PanelButton(false)) b->SetEnabled(false);
    }

    for (auto& ref : answerObjects) {
        SetText(ComponentAt<engine::Text>(ref.get(), "Text"), "");
        SetShown(ChildAt(ref.get(), "Image"), false);
    }
    // Shuffled before the answers are matched to buttons and before the check for answers without
    // a button, since both depend on the final order.
    if (randomizeAnswers) QuizRandom::Shuffle(q.answers);

    const std::size_t shown = std::min(q.answers.size(), answerObjects.size());
    if (shown > 0 && q.answers.size() > shown) {
        // A right answer moved past the last button could never be chosen: it takes the last button.
        auto isCorrect = [](const Answer& a) { return a.isCorrect; };
        auto first = q.answers.begin();
        auto beyond = first + std::ptrdiff_t(shown);
        // Nothing moves if a right answer already has a button. With 6 answers, 4 buttons and the
        // only right answer at index 5, it changes places with index 3.
        if (std::none_of(first, beyond, isCorrect))
            if (auto extra = std::find_if(beyond, q.answers.end(), isCorrect); extra != q.answers.end()) {
                std::iter_swap(extra, beyond - 1);
                engine::Log::Warningf(
                    "The right answer of \"{}\" was beyond the last answer button; it takes the last one",
                    TextOr(q.question));
            }
    }
    for (std::size_t i = 0; i < answerObjects.size(); ++i) {
        SceneObject* button = answerObjects[i].get();
        if (!button) continue;
        if (i >= shown) {
            // Buttons left over from a question with more answers would offer nothing.
            button->SetActive(false);
            continue;
        }
        const Answer& a = q.answers[i];
        button->SetActive(true);
        PlayClip(button, animationShow);
        // Wrong choices and ShowResult disable buttons, so each one shown is enabled again for the
        // new question.
        if (auto* b = button->GetComponent<engine::Button>()) b->SetInteractable(true);
        engine::UISelection::Select(button);
        SetText(ComponentAt<engine::Text>(button, "Text"), TextOr(a.answer));
        if (SceneObject* playSound = ChildAt(button, "ButtonPlaySound")) {
            // Passes the question index and the button index along, so the routine can find the
            // answer that receives the clip once the download is done.
            if (HasText(a.soundURL) && !a.sound)
                StartRoutine(LoadSoundFromURL(*a.soundURL, index, int(i)));
            else
                playSound->SetActive(bool(a.sound));
        }
        if (SceneObject* imageChild = ChildAt(button, "Image")) {
            if (auto* image = imageChild->GetComponent<engine::Image>();
                image && (a.image || HasText(a.imageURL))) {
                if (HasText(a.imageURL)) {
                    StartRoutine(LoadImageFromURL(*a.imageURL, image, false));
                } else {
                    image->sprite = a.image;
                    imageChild->SetActive(true);
                }
            }
        }
    }
    if (q.answers.size() > answerObjects.size())
        engine::Log::Warningf(
            "\"{}\" has {} answers and the screen {} answer buttons; the rest are not shown",
            TextOr(q.question), q.answers.size(), answerObjects.size());

    // A drop in bonus means a lower group has begun, so its correct answers are counted from zero.
    // The flag keeps the first question of a game from being compared with the previous game.
    if (hasPreviousBonus_ && previousBonus_ > q.bonus) questionCount = 0;
    previousBonus_ = q.bonus;
    hasPreviousBonus_ = true;
    // A working copy that mistakes reduce; the bonus in the question stays as it was for the group
    // comparison in AskQuestion.
    bonus = q.bonus;
    if (auto* animation = bonusObject ? bonusObject->GetComponent<engine::Animation>() : nullptr) {
        // A negative speed plays the clip backwards. ChooseAnswer plays the same clip forwards
        // after a correct answer.
        animation->speed = -1;
        animation->Play();
    }
    SetBonusText();

    // Arrow keys need a selected button to start from; with a mouse or touch no answer is
    // highlighted.
    if (keyboardControls && !answerObjects.empty())
        engine::UISelection::Select(answerObjects.front().get());
    else
        engine::UISelection::Clear();
    PlayOneShot(soundQuestion);
}

// Handles a click on an answer. A right one ends the question at once; a wrong one lowers the
// stakes and leaves the question open until maximumMistakes is reached. Clicks between questions
// or after the end are ignored.
void ZelGameControllerBase::ChooseAnswer(SceneObject* answerSource) {
    if (!askingQuestion || isGameOver || !answerSource) return;
    Question* q = currentQuestion >= 0 && currentQuestion < int(questions.size())
                      ? &questions[std::size_t(currentQuestion)]
                      : nullptr;
    if (!q) return;
    // The position among the siblings is used as the index into the answers, which holds because
    // Start lists the buttons in child order.
    const int index = answerSource->SiblingIndex();
    if (index < 0 || index >= int(q->answers.size())) {
        engine::Log::Warningf("The answer button '{}' has no answer of the current question",
                              answerSource->Path());
        return;
    }
    Player* player = CurrentPlayer();
    if (q->answers[std::size_t(index)].isCorrect) {
        ++correctAnswers;
        ++questionCount;
        PlayClip(answerSource, animationCorrect);
        SetProgressTabColour(kTabCorrect);
        if (auto* animation = bonusObject ? bonusObject->GetComponent<engine::Animation>() : nullptr) {
            animation->speed = 1;
            animation->Play();
        }
        // The bonus goes to scoreCount, the target; Update then counts the displayed score up to
        // it.
        if (player) player->scoreCount += bonus;
        if (globalTime > 0) {
            timeLeft += timeBonus;
            // Raises the total along with the time left, so the bar's share never exceeds 1 here.
            // With 58 of 60 seconds left and a bonus of 5, both become 63.
            if (globalTime < timeLeft) globalTime = timeLeft;
        }
        PlayOneShot(soundCorrect);
        ShowResult(true);
        return;
    }
    PlayClip(answerSource, animationWrong);
    // A wrong answer cannot be clicked a second time, so one button costs at most one mistake per
    // question.
    if (auto* b = answerSource->GetComponent<engine::Button>()) b->SetInteractable(false);
    if (!engine::UISelection::Current() && keyboardControls) SelectFirstInteractableAnswer();
    SetProgressTabColour(kTabWrong);
    // The loss multiplies with each mistake: with a factor of 0.5, a bonus of 100 falls to 50 and
    // then to 25.
    bonus *= bonusLoss;
    // The time may drop below zero here. If the question stays open, UpdateTimer notices on its
    // next run and handles it as time running out.
    timeLeft -= timeLoss;
    SetBonusText();
    ++mistakeCount;
    // Mistakes are counted per question, across players who take turns. With a maximum of 2, the
    // first mistake passes the same question to the next player and the second costs the player
    // who made it a life. No NextPlayer is needed in this branch, as ResetQuestion does it.
    if (mistakeCount >= maximumMistakes) {
        bonus = 0;
        SetBonusText();
        if (player) player->lives -= 1;
        CheckLives();
        ShowResult(false);
    } else if (playInTurns) {
        NextPlayer();
    }
    PlayOneShot(soundWrong);
}

// Closes the question, then either moves on after a short delay or shows the follow-up and waits
// for a press on the panel.
void ZelGameControllerBase::ShowResult(bool /*isCorrectAnswer*/) {
    // Must come before the sound further down: PlayQuestionSound picks the follow-up sound only
    // once askingQuestion is false. It also makes ChooseAnswer ignore further clicks.
    askingQuestion = false;
    timerRunning = false;
    mistakeCount = 0;
    SetShown(largerImageCanvas.get(), false);
    if (engine::Button* b = PanelButton(false)) b->SetEnabled(false);
    if (imageCloseupZoom > 0) StartRoutine(RevealPicture());

    const int index = currentQuestion;
    Question* q = index >= 0 && index < int(questions.size()) ? &questions[std::size_t(index)] : nullptr;
    if (!q) {
        StartRoutine(ResetQuestion(0.5f));
        return;
    }
    const std::size_t shown = std::min(q->answers.size(), answerObjects.size());
    for (std::size_t i = 0; i < shown; ++i) {
        SceneObject* button = answerObjects[i].get();
        if (!button) continue;
        // Right answers stay enabled and are selected when they are to be shown; a click on them
        // has no effect because the question is already closed.
        if (q->answers[i].isCorrect && showCorrectAnswer)
            engine::UISelection::Select(button);
        else if (auto* b = button->GetComponent<engine::Button>())
            b->SetInteractable(false);
    }

    if (!HasFollowup(*q)) {
        StartRoutine(ResetQuestion(0.5f));
        return;
    }
    if (HasText(q->followup)) ShowQuestionText(*q->followup);
    engine::Image* picture = imageObject ? imageObject->GetComponent<engine::Image>() : nullptr;
    if (q->followupImage || HasText(q->followupImageURL)) {
        if (HasText(q->followupImageURL)) {
            // The enlarge option is off because the panel button is about to become the button
            // that continues the quiz.
            if (picture) StartRoutine(LoadImageFromURL(*q->followupImageURL, picture, false));
        } else if (picture) {
            picture->sprite = q->followupImage;
            imageObject->SetActive(true);
        }
    } else if (!q->image && q->followupImageURL && q->followupImageURL->empty()) {
        SetShown(imageObject.get(), false);
    }
    if (SceneObject* playSound = ChildAt(questionObject.get(), "ButtonPlaySound")) {
        if (!q->followupSound && HasText(q->followupSoundURL)) {
            StartRoutine(LoadSoundFromURL(*q->followupSoundURL, index, -1, true));
        } else {
            playSound->SetActive(bool(q->followupSound));
            if (q->followupSound) PlayQuestionSound();
        }
    }

    // The panel button may still open the larger picture. Its old bindings and listeners are
    // removed first, or one press would enlarge the picture and continue the quiz.
    if (engine::Button* b = PanelButton(true)) {
        b->SetEnabled(true);
        b->onClick.bindings.clear();
        b->onClick.RemoveAllListeners();
        engine::Ref<ZelGameControllerBase> self(this);
        b->onClick.AddListener([self] {
            if (self) self->SkipQuestion();
        });
        waitingToGoOn_ = true;
    }
    engine::UISelection::Select(questionObject.get());
}

// Clears the panel button before the next step starts, so a second press on it cannot start a
// second ResetQuestion and skip a question.
void ZelGameControllerBase::SkipQuestion() {
    waitingToGoOn_ = false;
    if (engine::Button* b = PanelButton(false)) {
        b->onClick.bindings.clear();
        b->onClick.RemoveAllListeners();
    }
    StartRoutine(ResetQuestion(0.5f));
}

// Hides the wrong answers at once, lets the right ones stand out for half a second each, and then
// waits for the delay. One right answer and a delay of 0.5 make one second before the next
// question.
engine::Routine ZelGameControllerBase::ResetQuestion(float delay) {
    const Question* q = askedQuestion();
    // Right buttons are collected before the first wait, because the question pointer is not used
    // after it: the list may have been replaced by then.
    std::vector<engine::Ref<SceneObject>> correct;
    if (q) {
        const std::size_t shown = std::min(q->answers.size(), answerObjects.size());
        for (std::size_t i = 0; i < shown; ++i) {
            SceneObject* button = answerObjects[i].get();
            if (!q->answers[i].isCorrect || !showCorrectAnswer)
                PlayClip(button, animationHide);
            else
                correct.emplace_back(button);
        }
    }
    if (showCorrectAnswer)
        for (auto& button : correct) {
            engine::UISelection::Select(button.get());
            co_await engine::Seconds{0.5f};
            PlayClip(button.get(), animationHide);
        }
    co_await engine::Seconds{delay};
    // Once the game is over the source is left alone, since the closing sound is played on the
    // same one.
    if (!isGameOver)
        if (auto* source = soundSource ? soundSource->GetComponent<engine::AudioSource>() : nullptr)
            source->Stop();
    // PlayQuestionSound refuses to start while this is above zero, so the next question's sound
    // would stay silent without the reset.
    soundPlayTime = 0;
    if (playInTurns && !players.empty()) NextPlayer();
    engine::UISelection::Clear();
    // Started even after the end of the game; AskQuestion returns at once when isGameOver is set.
    StartRoutine(AskQuestion());
}

engine::Routine ZelGameControllerBase::RevealPicture() {
    UIRect* rect = imageObject ? imageObject->GetComponent<UIRect>() : nullptr;
    if (!rect) co_return;
    engine::Ref<UIRect> target(rect);
    // Eases the zoom out over about one second of game time. Starting at 50, a frame of 0.016
    // seconds gives a factor of 0.16 and leaves 42. Each step covers only part of the rest, so the
    // exact 0 is set after the loop.
    for (float t = 0; t < 1.0f; t += engine().time().deltaTime) {
        // The picture can be gone after a wait, so the reference is tested on each round.
        if (!target) co_return;
        const float factor = engine().time().deltaTime * 10;
        target->offsetMin = {MoveTowards(target->offsetMin.x, 0, factor),
                             MoveTowards(target->offsetMin.y, 0, factor)};
        target->offsetMax = {MoveTowards(target->offsetMax.x, 0, factor),
                             MoveTowards(target->offsetMax.y, 0, factor)};
        co_await engine::NextFrame{};
        // A paused game (time scale 0) would otherwise hold the reveal here for ever.
        if (engine().time().deltaTime <= 0) break;
    }
    if (!target) co_return;
    target->offsetMin = {0, 0};
    target->offsetMax = {0, 0};
}

// ---- every frame ----

void ZelGameControllerBase::Update() {
    engine::Engine& e = engine();
    const float dt = e.time().deltaTime;
    // The clock stands still once the game is over, which also keeps an expired whole-game timer
    // from starting GameOver again.
    if (!isGameOver) UpdateTimer(dt);

    if (SceneObject* progress = progressObject.get()) {
        auto& p = progress->transform().localPosition;
        // Moves the strip so that the current tab takes the fixed place: with cells 100 wide, the
        // first question aims at -50 and the third at -250.
        p.x = MoveTowards(p.x, progressTabSize * (0.5f - float(questionLimitCount)), dt * 10);
    }
    Player* player = CurrentPlayer();
    if (player && playersObject && player->nameText && bonusObject) {
        // Moves the players' strip until the current name is level with the bonus display. The
        // target shifts by 200 per player: -100 for the first, -300 for the second.
        if (player->nameText->object().transform().position().x != bonusObject->transform().position().x) {
            auto& p = playersObject->transform().localPosition;
            p.x = MoveTowards(p.x, -200.0f * float(currentPlayer) - 100.0f, dt * 10);
        }
    }
    if (player && player->score < player->scoreCount) {
        // Rounding up makes the count-up finish. With whole scores, 99 on the way to 100 gives
        // 99.16 and becomes 100, where plain easing would only creep closer.
        player->score = std::ceil(MoveTowards(player->score, player->scoreCount, dt * 10));
        UpdateScore();
    }
    Updatelives();

    const engine::Input& input = e.input();
    using engine::Key;
    if (input.GetKeyDown(Key::Left) || input.GetKeyDown(Key::Right) || input.GetKeyDown(Key::Up) ||
        input.GetKeyDown(Key::Down)) {
        keyboardControls = true;
        if (askingQuestion && !engine::UISelection::Current()) SelectFirstInteractableAnswer();
    }
    const engine::Vec2 mouse = input.mousePosition();
    // Tested after the arrow keys, so the pointer wins when both are used in the same frame.
    if (mouse != lastMouse_ || input.GetMouseButtonDown() || input.touchCount() > 0) keyboardControls = false;
    lastMouse_ = mouse;

    if (soundPlayTime > 0) soundPlayTime -= dt;
}

// Advances the clock and draws it, then acts when it runs out. The share shown is that of the
// whole game or of the current question, depending on globalTime.
void ZelGameControllerBase::UpdateTimer(float dt) {
    const Question* q = askedQuestion();
    const float questionTime = q ? q->time : 0.0f;
    if (timerRunning && timeLeft > 0) timeLeft -= dt;
    const bool wholeGame = globalTime > 0;
    const float total = wholeGame ? globalTime : questionTime;

    if (engine::Image* bar = timerBar.get()) {
        // Between questions a per-question bar eases back to full, while a whole-game bar keeps
        // showing the time left. A question time of 0 gives an empty bar instead of a division by
        // zero.
        if (wholeGame)
            bar->SetFillAmount(timeLeft / globalTime);
        else if (timerRunning)
            bar->SetFillAmount(questionTime > 0 ? timeLeft / questionTime : 0.0f);
        else
            bar->SetFillAmount(MoveTowards(bar->fillAmount, 1, dt * 10));
    }
    if (engine::Text* text = timerText.get()) {
        if (timerRunning || wholeGame)
            text->text = std::to_string((long long)RoundHalfEven(std::max(0.0f, timeLeft)));
        else
            text->text.clear();
    }
    // The clip is used as a gauge: its time is set by hand while it is not playing. With 3 of 12
    // seconds left it stands at 0.75 of its length.
    if (engine::Animation* progress = AnimationNamed(timerAnimated.get(), "TimerAnimatedProgress");
        progress && !progress->isPlaying()) {
        if (timerRunning || wholeGame)
            progress->SetTime((1 - (total > 0 ? timeLeft / total : 0.0f)) * progress->clipLength);
        else
            progress->SetTime(MoveTowards(progress->time(), 1.0f, dt * 10));
    }

    // For a single question, ShowResult clears timerRunning, so the timeout fires once. It costs a
    // life regardless of the number of mistakes made, and the life is taken before CheckLives
    // looks at it.
    if (timeLeft <= 0 && timerRunning) {
        if (wholeGame) {
            StartRoutine(GameOver(1));
        } else {
            if (Player* p = CurrentPlayer()) p->lives -= 1;
            CheckLives();
            ShowResult(false);
        }
        if (auto* icon = timerIcon ? timerIcon->GetComponent<engine::Animation>() : nullptr) icon->Play();
        if (engine::Animation* timeUp = AnimationNamed(timerAnimated.get(), "TimerAnimatedTimeUp"))
            timeUp->Play();
        PlayOneShot(soundTimeUp);
    }
}

void ZelGameControllerBase::UpdateScore() {
    Player* p = CurrentPlayer();
    if (!p) return;
    SetText(p->scoreText.get(), ShortNumber(p->score));
    // Compares the displayed score, not scoreCount, so the victory comes when the count-up on
    // screen reaches the target.
    if (scoreToVictory > 0 && p->score >= scoreToVictory && !isGameOver) StartRoutine(Victory(0));
}

void ZelGameControllerBase::Updatelives() {
    const float dt = engine().time().deltaTime;
    const int playing = std::min(numberOfPlayers, int(players.size()));
    for (int i = 0; i < playing; ++i) {
        Player& p = players[std::size_t(i)];
        engine::Image* bar = p.livesBar.get();
        if (!bar) continue;
        // A bar with a Text child shows the number of lives and keeps its width; without one, the
        // width itself shows them, at livesBarWidth per life. Negative lives are drawn as 0.
        if (auto* count = ComponentAt<engine::Text>(&bar->object(), "Text")) {
            count->text = ShortNumber(std::max(0.0f, p.lives));
        } else if (auto* rect = bar->object().GetComponent<UIRect>()) {
            rect->size.x = MoveTowards(rect->size.x, std::max(0.0f, p.lives) * livesBarWidth, dt * 8);
        }
    }
}

// Call it after taking the life. A player without a livesBar cannot lose the game this way,
// whatever the number of lives.
void ZelGameControllerBase::CheckLives() {
    Player* p = CurrentPlayer();
    if (p && p->livesBar && p->lives <= 0) StartRoutine(GameOver(1));
}

void ZelGameControllerBase::NextPlayer() {
    // Guards the remainder below against a division by zero. With three players the index runs 0,
    // 1, 2 and back to 0.
    if (numberOfPlayers < 1) return;
    currentPlayer = (currentPlayer + 1) % numberOfPlayers;
}

// ---- the end ----

engine::Routine ZelGameControllerBase::GameOver(float delay) {
    // Set before the wait, so clicks, the clock and the next question are already blocked during
    // the delay.
    isGameOver = true;
    if (delay > 0) co_await engine::Seconds{delay};
    // An extra life given during the wait has already continued the game.
    if (!isGameOver) co_return;
    SceneObject* canvas = gameOverCanvas.get();
    if (!canvas) co_return;
    canvas->SetActive(true);
    // Has to come before the score is read: points still being counted up would otherwise be
    // missing from the result and the high score.
    SettleScores();
    RemoveAppendedScores();
    Player* p = CurrentPlayer();
    const float score = p ? p->score : 0.0f;
    AppendScore(canvas, "ScoreTexts/TextScore", score, true);
    // The record is updated before its label is written, so a new best shows in both places. An
    // equal score stores nothing.
    if (score > highScore) {
        highScore = score;
        engine().prefs().SetFloat(PrefSpace::Basic, HighScoreKey(), highScore);
    }
    AppendScore(canvas, "ScoreTexts/TextHighScore", highScore, true);
    PlayOneShot(soundGameOver);
}

void ZelGameControllerBase::ExtraLife() {
    if (Player* p = CurrentPlayer()) p->lives += 1;
    CheckLives();
    const bool wasOver = isGameOver;
    isGameOver = false;
    if (SceneObject* canvas = gameOverCanvas.get()) {
        // Takes the added numbers back before hiding the canvas, so the next game over starts from
        // the plain labels.
        RemoveAppendedScores();
        canvas->SetActive(false);
    }
    // A life given in the middle of a question keeps that question; only a lost game goes on.
    if (wasOver) StartRoutine(AskQuestion());
}

engine::Routine ZelGameControllerBase::Victory(float delay) {
    // Lets only the first ending through. AskQuestion can ask for Victory both at the end of the
    // list and at the question limit.
    if (questions.empty() || isGameOver) co_return;
    isGameOver = true;
    engine::PrefStore& prefs = engine().prefs();
    if (!currentCategory.empty()) {
        // The name is cleared after the mark is stored, so a later victory writes no mark unless a
        // category has been set again.
        prefs.SetInt(PrefSpace::Basic, currentCategory + "Completed", 1);
        currentCategory.clear();
    }
    if (delay > 0) co_await engine::Seconds{delay};
    SceneObject* canvas = victoryCanvas.get();
    if (!canvas) co_return;
    canvas->SetActive(true);
    SettleScores();

    if (ChildAt(canvas, "ScoreTexts/TextScore") && ChildAt(canvas, "ScoreTexts/TextHighScore")) {
        // The numbers an earlier victory of this screen added are taken back first, as a game over's are.
        RemoveAppendedScores();
        // The current player's score has to be read before the sort below: currentPlayer is a
        // position in the list, and the sort puts other players there.
        Player* p = CurrentPlayer();
        const float score = p ? p->score : 0.0f;
        AppendScore(canvas, "ScoreTexts/TextScore", score, true);
        if (score > highScore) {
            highScore = score;
            prefs.SetFloat(PrefSpace::Basic, HighScoreKey(), highScore);
        }
        AppendScore(canvas, "ScoreTexts/TextHighScore", highScore, true);
    }

    if (SceneObject* rows = ChildAt(canvas, "ScoreTexts/Players")) {
        // Sorts the real player list, not a copy, so that row i shows the player in place i. Equal
        // scores keep their earlier order.
        std::stable_sort(players.begin(), players.end(),
                         [](const Player& a, const Player& b) { return a.score > b.score; });
        const int playing = std::min(numberOfPlayers, int(players.size()));
        // The pointers stay valid because the list is not changed again after the sort.
        std::vector<const Player*> winners;
        for (int i = 0; i < playing; ++i)
            if (players[std::size_t(i)].score == players.front().score)
                winners.push_back(&players[std::size_t(i)]);
        for (int i = 0; i < int(rows->childCount()); ++i) {
            SceneObject* row = rows->GetChild(std::size_t(i));
            if (i >= playing) {
                if (int(players.size()) > numberOfPlayers) row->SetActive(false);
                continue;
            }
            const Player& p = players[std::size_t(i)];
            const bool winner = std::find(winners.begin(), winners.end(), &p) != winners.end();
            // The score must be above 0, so a game in which nobody scored shows no winner icon.
            SetShown(row->Find("WinnerIcon"), winner && p.score > 0);
            if (auto* name = row->GetComponent<engine::Text>()) {
                name->text = p.name;
                name->color = p.color;
            }
            if (row->childCount() > 0) SetText(TextOf(row->GetChild(0)), ShortNumber(p.score));
        }
        if (auto* result = ComponentAt<engine::Text>(canvas, "TextResult"); result && !winners.empty()) {
            const std::string top = ShortNumber(winners.front()->score);
            if (winners.size() == 1) {
                result->text = winners.front()->name + " wins with " + top + " points!";
            } else {
                std::string text = "It's a draw between ";
                // Counts down to 1 and leaves the front winner for the end: A, B and C become "C,
                // B, and A". Stopping at 1 also keeps the unsigned index from wrapping below zero.
                for (std::size_t i = winners.size() - 1; i >= 1; --i) text += winners[i]->name + ", ";
                text += "and " + winners.front()->name + ", each with " + top + " points!";
                result->text = text;
            }
        }
    }
    SetText(ComponentAt<engine::Text>(canvas, "ScoreTexts/TextProgress"),
            std::to_string(correctAnswers) + "/" + std::to_string(questionLimit));
    PlayOneShot(soundVictory);
}

// A score still counting up on screen is the score the game ends with once it is over.
void ZelGameControllerBase::SettleScores() {
    const int playing = std::min(numberOfPlayers, int(players.size()));
    for (int i = 0; i < playing; ++i) {
        Player& p = players[std::size_t(i)];
        // Brings the score level with its target, so Update has nothing left to count up on the
        // closing screen.
        if (p.score < p.scoreCount) p.score = p.scoreCount;
        SetText(p.scoreText.get(), ShortNumber(p.score));
    }
}

// Adds the value behind the label's own text and remembers the exact addition, so that
// RemoveAppendedScores can restore the label. A label "SCORE" with the value shown as 7 becomes
// "SCORE 7".
void ZelGameControllerBase::AppendScore(SceneObject* canvas, const char* path, float value, bool remember) {
    engine::Text* text = ComponentAt<engine::Text>(canvas, path);
    if (!text) return;
    const std::string suffix = " " + ShortNumber(value);
    text->text += suffix;
    if (remember) appended_.emplace_back(text, suffix);
}

void ZelGameControllerBase::RemoveAppendedScores() {
    for (auto& [ref, suffix] : appended_) {
        engine::Text* text = ref.get();
        // Cuts only if the label still ends in the remembered text; a label that was changed in
        // the meantime is left as it is.
        if (text && text->text.size() >= suffix.size() && text->text.ends_with(suffix))
            text->text.erase(text->text.size() - suffix.size());
    }
    appended_.clear();
}

// ---- media ----

bool ZelGameControllerBase::BeginFetch(std::uint64_t serial) {
    // Stops the clock while media of the current question are on the way. A false result tells the
    // caller not to call EndFetch, since nothing was counted.
    if (serial != askSerial_) return false;
    // Only the first of several overlapping downloads records whether the clock was running; a
    // second one would already find it stopped and record false.
    if (fetchesPending_ == 0) resumeTimer_ = timerRunning;
    ++fetchesPending_;
    timerRunning = false;
    return true;
}

void ZelGameControllerBase::EndFetch(std::uint64_t serial) {
    if (serial != askSerial_ || fetchesPending_ == 0) return;
    // The clock runs again after the last pending download, and only if the question is still
    // open. Follow-up media start with the clock stopped, so they do not set it going.
    if (--fetchesPending_ == 0 && resumeTimer_ && askingQuestion && !isGameOver) timerRunning = true;
}

// Takes the address by value because the routine outlives the call, and the target as a Ref
// because the image may be gone when the data arrives.
engine::Routine ZelGameControllerBase::LoadImageFromURL(std::string imageURL,
                                                        engine::Ref<engine::Image> targetImage,
                                                        bool enlargeButton) {
    const std::uint64_t serial = askSerial_;
    const bool counted = BeginFetch(serial);
    if (engine::Image* image = targetImage.get()) image->object().SetActive(false);
    if (!IsWebAddress(imageURL)) {
        engine::Log::Errorf("The picture {} could not be loaded: only http and https addresses are fetched",
                            imageURL);
        // Every way out after a counted BeginFetch has to call EndFetch, or the pending count
        // would keep the clock stopped for the rest of the question.
        if (counted) EndFetch(serial);
        co_return;
    }
    auto request = engine::WebRequest::Get(imageURL);
    request->Send(engine().net());
    // Named: g++ 12 destroys a temporary awaited object twice.
    engine::Until arrived1{[request] { return request->IsDone(); }};
    co_await arrived1;
    if (request->Result() != engine::WebResult::Success) {
        engine::Log::Errorf("The picture {} could not be loaded: {}", imageURL, request->Error());
    } else if (serial == askSerial_) {
        std::string error;
        Picture sprite = DecodePicture(request->Bytes(), imageURL, error);
        if (!sprite) {
            engine::Log::Errorf("The picture {} could not be loaded: {}", imageURL, error);
        } else if (engine::Image* image = targetImage.get()) {
            image->sprite = sprite;
            image->object().SetActive(true);
            // The larger view is offered only once the picture is there, as ShowLargerImage copies
            // the sprite on display.
            if (enlargeButton) OfferLargerImage();
        }
    }
    if (counted) EndFetch(serial);
}

// A negative answerIndex means the question itself, and followup selects its follow-up sound. The
// clip is stored in the question list, not only played.
engine::Routine ZelGameControllerBase::LoadSoundFromURL(std::string soundURL, int questionIndex,
                                                        int answerIndex, bool followup) {
    const std::uint64_t serial = askSerial_;
    const bool counted = BeginFetch(serial);
    // Looks the button up anew on each call, as it is needed both before and after the download.
    auto buttonOf = [this, answerIndex]() -> SceneObject* {
        SceneObject* owner = answerIndex < 0 ? questionObject.get()
                             : answerIndex < int(answerObjects.size())
                                 ? answerObjects[std::size_t(answerIndex)].get()
                                 : nullptr;
        return ChildAt(owner, "ButtonPlaySound");
    };
    SetShown(buttonOf(), false);
    if (!IsWebAddress(soundURL)) {
        engine::Log::Errorf("The sound {} could not be loaded: only http and https addresses are fetched",
                            soundURL);
        if (counted) EndFetch(serial);
        co_return;
    }
    auto request = engine::WebRequest::Get(soundURL);
    request->Send(engine().net());
    // Named: g++ 12 destroys a temporary awaited object twice.
    engine::Until arrived2{[request] { return request->IsDone(); }};
    co_await arrived2;
    if (request->Result() != engine::WebResult::Success) {
        engine::Log::Errorf("The sound {} could not be loaded: {}", soundURL, request->Error());
    } else if (serial == askSerial_ && questionIndex >= 0 && questionIndex < int(questions.size())) {
        // The list may have become shorter during the wait, which is why the index was tested
        // again before this access.
        Question& q = questions[std::size_t(questionIndex)];
        Clip clip = engine::DecodeAudioClip(request->Bytes(), soundURL);
        if (!clip)
            engine::Log::Errorf("The sound {} could not be loaded: it is not a sound file this app can read",
                                soundURL);
        if (clip) {
            if (followup)
                q.followupSound = clip;
            else if (answerIndex < 0)
                q.sound = clip;
            else if (answerIndex < int(q.answers.size()))
                q.answers[std::size_t(answerIndex)].sound = clip;
            SetShown(buttonOf(), true);
            // ShowResult has already cleared askingQuestion at this point, so PlayQuestionSound
            // picks the clip just stored as the follow-up.
            if (followup)
                PlayQuestionSound();
            else if (answerIndex < 0 && (questionLimitCount < questionLimit || questionLimit == 0))
                PlayQuestionSound();
        }
    }
    if (counted) EndFetch(serial);
}

// ---- sounds ----

void ZelGameControllerBase::PlayQuestionSound() {
    // One question or answer sound at a time: a further request is dropped, not queued, until
    // Update has counted soundPlayTime down.
    if (soundPlayTime > 0 || soundSourceTag.empty()) return;
    const Question* q = askedQuestion();
    if (!q) return;
    PlayOnTagged(askingQuestion ? q->sound : q->followupSound);
}

void ZelGameControllerBase::PlayAnswerSound(int answerIndex) {
    if (soundPlayTime > 0 || soundSourceTag.empty()) return;
    const Question* q = askedQuestion();
    // The index refers to the order after shuffling, which is the same as the order of the
    // buttons.
    if (!q || answerIndex < 0 || answerIndex >= int(q->answers.size())) return;
    PlayOnTagged(q->answers[std::size_t(answerIndex)].sound);
}

void ZelGameControllerBase::PlayOnTagged(const Clip& clip) {
    if (!clip) return;
    SceneObject* tagged = engine().FindWithTag(soundSourceTag);
    auto* source = tagged ? tagged->GetComponent<engine::AudioSource>() : nullptr;
    if (!source) return;
    source->PlayOneShot(clip);
    // Only sounds played through here block one another. PlayOneShot leaves this time alone, so
    // effects such as the one for a correct answer do not hold back a question's sound.
    soundPlayTime = clip->length();
}

void ZelGameControllerBase::PlayOneShot(const Clip& clip) {
    if (!clip || !soundSource) return;
    if (auto* source = soundSource->GetComponent<engine::AudioSource>()) source->PlayOneShot(clip);
}

// ---- small steps ----

void ZelGameControllerBase::ShowLargerImage(SceneObject* canvas) {
    if (canvas) canvas->SetActive(true);
    const Question* q = askedQuestion();
    if (!canvas || !q || !HasPicture(*q)) return;
    SetShown(canvas->Find("Video"), false);
    if (SceneObject* image = canvas->Find("Image")) {
        image->SetActive(true);
        auto* large = image->GetComponent<engine::Image>();
        auto* shown = imageObject ? imageObject->GetComponent<engine::Image>() : nullptr;
        // Copies the sprite from the picture on display, so a downloaded picture appears without a
        // second request.
        if (large && shown) large->sprite = shown->sprite;
    }
}

void ZelGameControllerBase::ShowLargerImageOfPanel() {
    ShowLargerImage(largerImageCanvas.get());
}

// Turns the question panel itself into the button for the larger picture. Earlier listeners are
// removed, as they would otherwise pile up from question to question.
void ZelGameControllerBase::OfferLargerImage() {
    engine::Button* b = PanelButton(true);
    if (!b) return;
    b->onClick.bindings.clear();
    b->onClick.RemoveAllListeners();
    engine::Ref<ZelGameControllerBase> self(this);
    b->onClick.AddListener([self] {
        if (self) self->ShowLargerImage(self->largerImageCanvas.get());
    });
    b->SetEnabled(true);
}

// Callers that only want to disable or clear the button pass false and get null if there is none;
// those that need it pass true and have it added.
engine::Button* ZelGameControllerBase::PanelButton(bool addWhenMissing) {
    SceneObject* panel = questionObject.get();
    if (!panel) return nullptr;
    auto* b = panel->GetComponent<engine::Button>();
    if (!b && addWhenMissing) b = panel->AddComponent<engine::Button>();
    return b;
}

// Goes through the buttons in order and passes over disabled ones, so answers already tried and
// found wrong are not selected.
void ZelGameControllerBase::SelectFirstInteractableAnswer() {
    for (auto& ref : answerObjects) {
        SceneObject* button = ref.get();
        auto* b = button ? button->GetComponent<engine::Button>() : nullptr;
        if (b && engine::Interactable(*b)) {
            engine::UISelection::Select(button);
            return;
        }
    }
}

void ZelGameControllerBase::ShowQuestionText(const std::string& text) {
    SetText(ComponentAt<engine::Text>(questionObject.get(), "Text"), text);
}

void ZelGameControllerBase::SetBonusText() {
    SetText(ComponentAt<engine::Text>(bonusObject.get(), "Text"), ShortNumber(bonus));
}

void ZelGameControllerBase::SetProgressTabColour(const engine::Color& colour) {
    // The count starts at 1 and the tabs at index 0, so question 1 colours tab 0. A count of 0 or
    // one beyond the tabs changes nothing.
    if (questionLimitCount < 1 || questionLimitCount > int(progressTabs_.size())) return;
    SceneObject* tab = progressTabs_[std::size_t(questionLimitCount - 1)].get();
    if (auto* image = tab ? tab->GetComponent<engine::Image>() : nullptr) image->color = colour;
}

void ZelGameControllerBase::SetProgressText() {
    if (engine::Text* text = TextOf(progressTextObject.get()))
        text->text = std::to_string(questionLimitCount) + "/" + std::to_string(questionLimit);
}

// Returns null when the index is outside the list, as with no players set up; callers test for
// that.
Player* ZelGameControllerBase::CurrentPlayer() {
    if (currentPlayer < 0 || currentPlayer >= int(players.size())) return nullptr;
    return &players[std::size_t(currentPlayer)];
}

std::string ZelGameControllerBase::HighScoreKey() const {
    return engine().scenes().activeSceneName() + "HighScore";
}

void ZelGameControllerBase::Restart() {
    engine().scenes().LoadScene(engine().scenes().activeSceneName());
}

void ZelGameControllerBase::MainMenu() {
    engine().scenes().LoadScene(mainMenuLevelName);
}

// Replaces the list at once without restarting the round; currentQuestion keeps its value and then
// points into the new list.
void ZelGameControllerBase::SetQuestions(std::vector<Question> setValue) {
    questions = std::move(setValue);
}

void ZelGameControllerBase::SetCategoryName(std::string setValue) {
    currentCategory = std::move(setValue);
}

bool ZelGameControllerBase::LoadXml(std::string_view xmlPath, bool append) {
    return ReadXmlInto(questions, xmlPath, append);
}

// Reads into the list it is given, which need not be the controller's own; LoadXml passes the live
// question list.
bool ZelGameControllerBase::ReadXmlInto(std::vector<Question>& list, std::string_view xmlPath, bool append) {
    int buttons = int(answerObjects.size());
    // Read before the game has set up its buttons (a question file fetched early): count them here.
    if (buttons == 0)
        if (SceneObject* answers = engine().Find("Answers")) buttons = int(answers->childCount());
    // A whole-game timer or a quiz-wide time stands in for each question's own.
    const bool needsTime = globalTime <= 0 && quizTime <= 0;
    return LoadQuestionsInto(list, xmlPath, append, buttons, needsTime,
                             object().name() + " (" + TypeName() + ")");
}

std::string ZelGameControllerBase::SaveXml() const {
    // Hands over the list as it stands, so after a game has started it carries the shuffled or
    // sorted order and the quiz-wide settings.
    return WriteQuestionFile(questions, QuestionFileStyle::Controller);
}

}  // namespace Zelvora
