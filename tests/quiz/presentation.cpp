// The small components the quiz screens are built from: the orientation grid, music across scenes,
// the sound toggle, pause, delayed loading, the locked menu button, the real-time intro, colour cycling
// and the ranking list; the lines that join a label and a number for a screen drawn as text.
#include <nlohmann/json.hpp>

#include "engine/anim/Animation.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "quiz/UIRanking.h"
#include "quiz/trivia/UIPictureName.h"
#include "quiz/trivia/UITextLine.h"
#include "platform/localisation/Localization.h"
#include "quiz/trivia/ZelAnimateColors.h"
#include "quiz/trivia/ZelAnimateUI.h"
#include "quiz/trivia/ZelDynamicGrid.h"
#include "quiz/trivia/ZelGameControllerBase.h"
#include "quiz/trivia/ZelGlobalMusic.h"
#include "quiz/trivia/ZelLoadLevel.h"
#include "quiz/trivia/ZelLockLevelButton.h"
#include "quiz/trivia/ZelPause.h"
#include "quiz/trivia/ZelToggleSound.h"
#include "tests/quiz/QuizFixture.h"

namespace quiztest {
namespace {

using namespace Zelvora;
using engine::PrefSpace;
using nlohmann::json;

// Wraps a list of objects in the top-level "objects" key and turns it into text, the form in which
// testScenes holds a scene. The nested braces at the call sites follow the json library's rule: a
// list made up only of pairs that start with a string becomes an object, and other lists become
// arrays. One pair of braces too few or too many therefore changes the shape of a scene without a
// compile error.
std::string Scene(const json& objects) {
    return json{{"objects", objects}}.dump();
}

TEST_F(QuizTest, TheGridFollowsTheScreenOrientation) {
    // Each case gives a screen size and the cell size and column count expected for it. The square
    // screen sits on the boundary and counts as landscape. The screen with height 0 checks that no
    // division by zero happens and that it is laid out like the portrait one.
    struct Case {
        int width, height;
        engine::Vec2 cell;
        int columns;
    } cases[] = {{1080, 1920, {180, 80}, 1},
                 {1920, 1080, {260, 120}, 3},
                 {1000, 1000, {260, 120}, 3},
                 {800, 0, {180, 80}, 1}};
    testScenes["Grid"] = Scene(
        {{{"name", "Grid"}, {"components", {{{"type", "GridLayoutGroup"}}, {{"type", "ZelDynamicGrid"}}}}}});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        // The size is set before the scene loads, so the grid already finds it in its first frame.
        // Each round loads the scene again, which is why the components are looked up anew inside
        // the loop.
        Start().screen().SetResolution(c.width, c.height, true);
        ASSERT_TRUE(e().scenes().LoadSceneNow("Grid"));
        e().Frame();
        auto* grid = Get<engine::GridLayoutGroup>("Grid");
        EXPECT_EQ(grid->cellSize, c.cell);
        EXPECT_EQ(grid->constraintCount, c.columns);
        // The expected ratio is a whole-number division that is converted to float afterwards:
        // 1080 / 1920 gives 0, 1920 / 1080 gives 1 and not 1.78, and 1000 / 1000 gives 1. A height
        // of 0 is caught before the division and expects 0.
        EXPECT_FLOAT_EQ(Get<ZelDynamicGrid>("Grid")->currentAspectRatio,
                        c.height > 0 ? float(c.width / c.height) : 0);
    }
}

// Adds three scenes to the common fixture, each with one looping source on an object tagged Music.
// SongA and SongAgain share a clip while SongB has another, so going from SongA to one of the
// others covers the two cases: same music and new music.
class MusicTest : public QuizTest {
  public:
    void SetUp() override {
        QuizTest::SetUp();
        // The first entry names the pair type and the two bare ones take it over, so a new entry
        // needs only its scene and clip.
        for (auto [scene, clip] :
             {std::pair{"SongA", "Sounds/ding"}, {"SongAgain", "Sounds/ding"}, {"SongB", "Sounds/chime"}})
            testScenes[scene] = Scene({{{"name", "Music"},
                                        {"tag", "Music"},
                                        {"components",
                                         {{{"type", "AudioSource"}, {"clip", clip}, {"loop", true}},
                                          {{"type", "ZelGlobalMusic"}}}}}});
    }
    // Collects the audio sources of the objects tagged Music, whether or not they are sounding at
    // the moment. A test that cares about sound has to ask isPlaying() as well, and the size of
    // the list tells how many music objects are alive.
    std::vector<engine::AudioSource*> Playing() {
        std::vector<engine::AudioSource*> out;
        for (auto* o : e().FindObjectsWithTag("Music"))
            if (auto* s = o->GetComponent<engine::AudioSource>()) out.push_back(s);
        return out;
    }
};

TEST_F(MusicTest, TheSameSongKeepsPlayingAcrossScenes) {
    StartOn("SongA");
    e().RunFor(1);
    // A Ref is held here because it turns false once its object is destroyed, as the cross-fade
    // test relies on. A plain pointer kept over a scene change could dangle. The call at(0) throws
    // if the scene has no music, rather than reading past the end.
    engine::Ref<engine::AudioSource> first = Playing().at(0);
    ASSERT_TRUE(first->isPlaying());
    e().scenes().LoadScene("SongAgain");
    e().RunFor(0.2);
    auto now = Playing();
    // The new scene brings its own Music object, so for a moment there can be two. After 0.2
    // seconds one must be left, and the next check makes sure that it is the old one.
    ASSERT_EQ(now.size(), 1u);
    EXPECT_EQ(now[0], first.get()) << "the music already playing stays; the new one goes";
    EXPECT_TRUE(first->isPlaying());
}

TEST_F(MusicTest, ADifferentSongCrossFadesOverASecond) {
    StartOn("SongA");
    e().RunFor(1);
    engine::Ref<engine::AudioSource> old = Playing().at(0);
    e().scenes().LoadScene("SongB");
    // Halfway through a fade of one second the old source should be at 1 - 0.5 = 0.5. The
    // tolerance of 0.05 leaves room for the fade moving in whole frames. Both sources must exist
    // at this point, or it would be a cut and not a cross-fade.
    e().RunFor(0.5);
    auto both = Playing();
    ASSERT_EQ(both.size(), 2u);
    EXPECT_NEAR(old->volume, 0.5f, 0.05f);
    // Together with the first half second this makes 1.1 seconds, just past the end of the fade.
    // By then the old object is destroyed, the Ref to it is false, and the remaining source plays
    // the new clip at full volume.
    e().RunFor(0.6);
    auto now = Playing();
    ASSERT_EQ(now.size(), 1u);
    EXPECT_FALSE(old);
    EXPECT_EQ(now[0]->clip->resourcePath, "Sounds/chime");
    EXPECT_FLOAT_EQ(now[0]->volume, 1);
}

TEST_F(QuizTest, TheSoundToggleStoresItsStateAndDimsItsButton) {
    // The toggle and the source it changes sit on different objects, and the scene sets no link
    // between them. The Image is on the button itself, where the toggle dims it.
    testScenes["Toggle"] = Scene(
        {{{"name", "GameController"}, {"tag", "GameController"}, {"components", {{{"type", "AudioSource"}}}}},
         {{"name", "SoundButton"}, {"components", {{{"type", "Image"}}, {{"type", "ZelToggleSound"}}}}}});
    StartOn("Toggle");
    auto* toggle = Get<ZelToggleSound>("SoundButton");
    auto* source = Get<engine::AudioSource>("GameController");
    toggle->ToggleSound();
    EXPECT_FLOAT_EQ(source->volume, 0);
    // The fallback of -1 is neither of the two stored states, so a key that was never written
    // fails the check instead of passing as "off" or "on".
    EXPECT_FLOAT_EQ(prefs->GetFloat(PrefSpace::Basic, "SoundVolume", -1), 0);
    EXPECT_FLOAT_EQ(Get<engine::Image>("SoundButton")->color.a, 0.5f);
    toggle->ToggleSound();
    EXPECT_FLOAT_EQ(source->volume, 1);
    EXPECT_FLOAT_EQ(prefs->GetFloat(PrefSpace::Basic, "SoundVolume", -1), 1);
    EXPECT_FLOAT_EQ(Get<engine::Image>("SoundButton")->color.a, 1);

    // The preference is changed behind the toggle's back and the scene is started again. The
    // source in the scene has no volume of its own set, so the 0 found afterwards can only come
    // from the stored value. The components are looked up again because the earlier pointers
    // belong to the previous start.
    prefs->SetFloat(PrefSpace::Basic, "SoundVolume", 0);
    StartOn("Toggle");
    EXPECT_FLOAT_EQ(Get<engine::AudioSource>("GameController")->volume, 0)
        << "the stored state wins at the next start";
}

TEST_F(QuizTest, PauseTwiceThenResumeUnfreezesAndRestartWaitsItsDelayInGameTime) {
    testScenes["Paused"] =
        Scene({{{"name", "Menu"},
                {"components", {{{"type", "ZelPause"}}, {{"type", "ZelLoadLevel"}, {"loadDelay", 1}}}}}});
    StartOn("Paused");
    auto* pause = Get<ZelPause>("Menu");
    // The scene is already frozen when it starts, without a call from the test. The Pause() that
    // follows is therefore the second one, and the single Resume() after it must still bring the
    // scale back to 1: pauses are not counted.
    EXPECT_FLOAT_EQ(e().time().timeScale, 0);
    pause->Pause();
    pause->Resume();
    EXPECT_FLOAT_EQ(e().time().timeScale, 1);

    pause->Pause();
    // The reloaded scene has a Menu object too, so looking it up by name could not tell the old
    // one from the new one. The Ref can: it stays true until the object of the first load is
    // destroyed.
    engine::Ref<engine::SceneObject> before = Object("Menu");
    Get<ZelLoadLevel>("Menu")->RestartLevel();
    // Restarting from a paused screen has to set the scale back at once. The delay of 1 runs in
    // game time, which stands still at scale 0, so the reload would otherwise never come. The two
    // runs below end at 0.9 and 1.1 seconds, one on each side of the delay.
    EXPECT_FLOAT_EQ(e().time().timeScale, 1);
    e().RunFor(0.9);
    EXPECT_TRUE(before) << "not reloaded before the delay";
    e().RunFor(0.2);
    EXPECT_FALSE(before);
    EXPECT_EQ(e().scenes().activeSceneName(), "Paused");
}

TEST_F(QuizTest, LeavingAPausedScreenGivesTheTimeBack) {
    testScenes["Paused"] = Scene({{{"name", "Pause"}, {"components", {{{"type", "ZelPause"}}}}}});
    testScenes["Next"] = Scene({{{"name", "Menu"}}});
    StartOn("Paused");
    EXPECT_FLOAT_EQ(e().time().timeScale, 0);
    // The scene is left without a call to Resume(). The time scale belongs to the engine and not
    // to the scene, so it would stay at 0 unless the pause component gives it back when it goes
    // away.
    ASSERT_TRUE(e().scenes().LoadSceneNow("Next"));
    e().Frame();
    EXPECT_FLOAT_EQ(e().time().timeScale, 1) << "the next screen must not start frozen";
}

TEST_F(QuizTest, TheStartButtonTellsTheGameControllerToStart) {
    testScenes["Start"] = Scene({{{"name", "GameController"},
                                  {"tag", "GameController"},
                                  {"components",
                                   {{{"type", "ZelGameController"},
                                     {"startCanvas", "StartScreen"},
                                     {"players", {json::object()}},
                                     {"questions", {{{"question", "Q"}, {"answers", json::array()}}}}}}}},
                                 {{"name", "StartScreen"}, {"components", {{{"type", "ZelLoadLevel"}}}}}});
    StartOn("Start");
    auto* game = Get<ZelGameController>("GameController");
    // Half a second passes without a start, which shows that the game waits for the button.
    // Without this check the test could pass on a game that starts by itself.
    e().RunFor(0.5);
    EXPECT_FALSE(game->askingQuestion);
    Get<ZelLoadLevel>("StartScreen")->StartGame();
    EXPECT_TRUE(e().RunUntil([&] { return game->askingQuestion; }, 1));
}

TEST_F(QuizTest, AMenuButtonUnlocksAtTheHighScore) {
    testScenes["Menu"] =
        Scene({{{"name", "TwoPlayers"},
                {"components", {{{"type", "Button"}}, {{"type", "ZelLockLevelButton"}}}},
                {"children",
                 {{{"name", "Text"}, {"components", {{{"type", "Text"}, {"text", "Two players"}}}}}}}}});
    // The two scores lie on either side of the limit and show that reaching 1000 exactly is
    // enough. The scene gives no limit of its own, so 1000 is what the component uses without one.
    for (auto [score, locked] : {std::pair{999.0f, true}, {1000.0f, false}}) {
        SCOPED_TRACE(score);
        prefs->SetFloat(PrefSpace::Basic, "CS_GameHighScore", score);
        StartOn("Menu");
        EXPECT_EQ(Get<engine::Button>("TwoPlayers")->interactable, !locked);
        // While locked, the button's child text is replaced by the condition for unlocking it.
        // Once unlocked, the text written in the scene has to be left as it is.
        EXPECT_EQ(TextAt("TwoPlayers/Text"), locked ? "Get 1000 points in Single Player" : "Two players");
    }
}

TEST_F(QuizTest, TheIntroPlaysOnRealTimeWhileTheGameIsPaused) {
    // ZelPause holds the time scale at 0, and playAutomatically is off so that the animation does
    // not start on its own. What moves it here is ZelAnimateUI, which must count real time.
    testScenes["Intro"] =
        Scene({{{"name", "Title"},
                {"components",
                 {{{"type", "ZelPause"}},
                  {{"type", "Animation"}, {"playAutomatically", false}},
                  {{"type", "ZelAnimateUI"}, {"introAnimation", {{"name", "Intro"}, {"length", 1.0}}}}}}}});
    StartOn("Intro");
    EXPECT_FLOAT_EQ(e().time().timeScale, 0);
    auto* intro = Get<ZelAnimateUI>("Title");
    EXPECT_TRUE(intro->isAnimating);
    e().RunFor(0.5);
    EXPECT_NEAR(Get<engine::Animation>("Title")->time(), 0.5f, 0.05f);
    // The total is now 1.1 seconds for a clip of length 1.0. The intro must have ended, with the
    // animation resting exactly on its last moment and not beyond it.
    e().RunFor(0.6);
    EXPECT_FALSE(intro->isAnimating);
    EXPECT_FLOAT_EQ(Get<engine::Animation>("Title")->time(), 1.0f);
}

TEST_F(QuizTest, ColoursCycleThroughTheListAndPauseOnTheFirst) {
    // The speed is set very high so that the text arrives at each new colour within the frame of
    // the change. That is what allows the checks below to compare exact colours instead of a blend
    // of two.
    testScenes["Colours"] = Scene({{{"name", "Label"},
                                    {"components",
                                     {{{"type", "Text"}},
                                      {{"type", "ZelAnimateColors"},
                                       {"changeSpeed", 1000},
                                       {"changeTime", 1},
                                       {"colorList", {{1, 0, 0, 1}, {0, 1, 0, 1}}}}}}}});
    StartOn("Colours");
    auto* text = Get<engine::Text>("Label");
    // The count starts run out, so the first change comes with the first frame.
    EXPECT_EQ(text->color, (engine::Color{0, 1, 0, 1}));
    // With changes at about 0, 1 and 2 seconds, 1.05 seconds is just after the second one. The
    // index goes from 1 back to 0, which is red. A further second brings the third change, to
    // green again.
    e().RunFor(1.05);
    EXPECT_EQ(text->color, (engine::Color{1, 0, 0, 1})) << "the list loops";
    e().RunFor(1.0);
    EXPECT_EQ(text->color, (engine::Color{0, 1, 0, 1})) << "one change per second";
    // The pause comes while green is showing, so a component that merely stopped where it was
    // would fail the check for red.
    Get<ZelAnimateColors>("Label")->Pause(true);
    e().Frame();
    EXPECT_EQ(text->color, (engine::Color{1, 0, 0, 1})) << "paused on the first colour";
}

TEST_F(QuizTest, TheRankingListIsBuiltFromItsDataEachTimeItIsShown) {
    // The template row names its own parts by their full paths. Each copy must end up writing to
    // its own children and not to the template's, which the checks on "Ann" and on rank "2" would
    // reveal.
    json row = {{"name", "Row"},
                {"components",
                 {{{"type", "UIRankingSlot"},
                   {"m_TextRanking", "Ranking/List/Row/Rank"},
                   {"m_TextDriver", "Ranking/List/Row/Driver"},
                   {"m_TextScore", "Ranking/List/Row/Score"},
                   {"m_Flag", "Ranking/List/Row/Flag"},
                   {"m_WinListRoot", "Ranking/List/Row/Wins"}}}},
                {"children",
                 {{{"name", "Rank"}, {"components", {{{"type", "Text"}}}}},
                  {{"name", "Driver"}, {"components", {{{"type", "Text"}}}}},
                  {{"name", "Score"}, {"components", {{{"type", "Text"}}}}},
                  {{"name", "Flag"}, {"components", {{{"type", "Image"}}}}},
                  {{"name", "Wins"}}}}};
    // The win template lies beside the list and not inside it, so it is not among the children
    // that are counted as rows.
    json win = {
        {"name", "Win"},
        {"components", {{{"type", "Text"}}, {{"type", "UIRankingWinSlot"}, {"m_Text", "Ranking/Win"}}}}};
    // The second driver has no "win" entry at all, so a missing list must be accepted as well as a
    // filled one.
    json data = {
        {"m_Items",
         {{{"ranking", 1}, {"driver", "Ann"}, {"score", 25}, {"country", "fi"}, {"win", {"Spa", "Monza"}}},
          {{"ranking", 2}, {"driver", "Bo"}, {"score", 18}, {"country", "gb"}}}}};
    testScenes["Ranking"] = Scene({{{"name", "Ranking"},
                                    {"components",
                                     {{{"type", "UIRanking"},
                                       {"m_ListRoot", "Ranking/List"},
                                       {"m_SlotTemplate", "Ranking/List/Row"},
                                       {"m_WinSlotTemplate", "Ranking/Win"},
                                       {"m_RankingData", data}}}},
                                    {"children", {{{"name", "List"}, {"children", {row}}}, win}}}});
    StartOn("Ranking");
    auto* list = Object("Ranking/List");
    // Returns the rows a player would see, in child order. The hidden template is a child of the
    // same list, and rows that are already marked for destruction may still be there, so both are
    // skipped.
    auto rows = [&] {
        std::vector<engine::SceneObject*> out;
        for (auto& c : list->children())
            if (c->activeSelf() && !c->destroyPending()) out.push_back(c.get());
        return out;
    };
    ASSERT_EQ(rows().size(), 2u);
    EXPECT_FALSE(Object("Ranking/List/Row")->activeSelf()) << "the template is hidden";
    engine::SceneObject* first = rows()[0];
    EXPECT_EQ(first->Find("Driver")->GetComponent<engine::Text>()->text, "Ann");
    EXPECT_EQ(first->Find("Score")->GetComponent<engine::Text>()->text, "25");
    ASSERT_EQ(first->Find("Wins")->childCount(), 2u);
    EXPECT_EQ(first->Find("Wins")->GetChild(1)->GetComponent<engine::Text>()->text, "Monza");
    EXPECT_EQ(rows()[1]->Find("Rank")->GetComponent<engine::Text>()->text, "2");

    // Hiding and showing the object builds the list a second time. If the old rows were kept there
    // would be 2 + 2 = 4 of them.
    Object("Ranking")->SetActive(false);
    Object("Ranking")->SetActive(true);
    e().Frame();
    EXPECT_EQ(rows().size(), 2u) << "the rows of the last showing are replaced";
}

TEST_F(QuizTest, AScreenLineJoinsItsLabelWithTheTextsTheGameWrites) {
    // Makes a source object that is inactive. It is not drawn itself, but the line must still be
    // able to read its text.
    auto text = [](const char* name, const char* value) {
        return json{{"name", name}, {"components", {{{"type", "Text"}, {"text", value}}}}, {"active", false}};
    };
    testScenes["Lines"] =
        Scene({text("Name", "Player 2"),
               text("Score", "12.5"),
               text("Empty", ""),
               {{"name", "Line"},
                {"components",
                 {{{"type", "Text"}}, {{"type", "UITextLine"}, {"sources", {"Name", "Score", "Empty"}}}}}}});
    StartOn("Lines");
    auto* line = Get<UITextLine>("Line");
    // In the second case source 2 appears twice and gives "12.512.5", and source 3 is empty and
    // gives nothing. The other braces stay as written: {4} and {123} are beyond the three sources,
    // {0} is below the first number, which is 1, and {x} and {} are not numbers.
    struct Case {
        const char* format;
        const char* shown;
    } cases[] = {
        {"{1} · score {2}", "Player 2 · score 12.5"},
        {"{2}{2} {3}|{4}|{0}|{x}|{}|{123}", "12.512.5 ||{0}|{x}|{}|{123}"},
        {"unclosed {1", "unclosed {1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        line->format = c.format;
        e().Frame();
        EXPECT_EQ(TextAt("Line"), c.shown);
    }
    // A line with a term takes its label from the current language's table; without a phrase there, the
    // format stays.
    line->format = "{1} · score {2}";
    // The phrases from the table also show the third source, which the format does not mention. It
    // is empty here, so both expected texts end in a space, and they cannot be confused with the
    // text the format itself would give.
    line->term = "Quiz/PlayerLine";
    struct Language {
        const char* name;
        const char* shown;
    } languages[] = {{"Japanese", "Player 2 · スコア 12.5 · ライフ "}, {"English", "Player 2 · score 12.5 · lives "}};
    for (const Language& l : languages) {
        platform::Localization::Instance().SetLanguage(l.name);
        e().Frame();
        EXPECT_EQ(TextAt("Line"), l.shown) << l.name;
    }
    line->term = "Quiz/NoSuchTerm";
    e().Frame();
    EXPECT_EQ(TextAt("Line"), "Player 2 · score 12.5");
    // The term must be cleared before the next part, which tests the format on its own again.
    line->term.clear();

    // A line whose sources are all empty stays empty (the timer's while no question is asked), and
    // shows what the game writes into them in the next frame.
    line->format = "time {1} s";
    // The list of sources is replaced by a single one, so {1} now means the Empty object and no
    // longer the name.
    line->sources = {Get<engine::Text>("Empty")};
    line->emptyWithSources = true;
    e().Frame();
    EXPECT_EQ(TextAt("Line"), "");
    Get<engine::Text>("Empty")->text = "9";
    e().Frame();
    EXPECT_EQ(TextAt("Line"), "time 9 s");
}

TEST_F(QuizTest, APictureNameNamesTheShownPictureOnly) {
    // The short name drops folders, the query after the question mark and the extension. A name
    // that is nothing but an extension is kept whole, since cutting it would leave an empty name.
    for (auto [path, name] : {std::pair{"Images/apple", "apple"},
                              {"http://127.0.0.1:9/quiz/media/star.png?v=2", "star"},
                              {"leaf.png", "leaf"},
                              {".hidden", ".hidden"}})
        EXPECT_EQ(UIPictureName::ShortName(path), name) << path;

    testScenes["Picture"] =
        Scene({{{"name", "Image"}, {"components", {{{"type", "Image"}, {"sprite", "Images/apple"}}}}},
               {{"name", "Caption"},
                {"components", {{{"type", "Text"}}, {{"type", "UIPictureName"}, {"image", "Image"}}}}}});
    StartOn("Picture");
    e().Frame();
    EXPECT_EQ(TextAt("Caption"), "(picture: apple)");
    // The picture is still assigned to the Image, but its object is hidden. The caption follows
    // what is on the screen, so it must become empty.
    Object("Image")->SetActive(false);
    e().Frame();
    EXPECT_EQ(TextAt("Caption"), "");
}

}  // namespace
}  // namespace quiztest
