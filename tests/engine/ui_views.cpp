// The view framework and the scene loader: showing and hiding by activation, start-hidden views,
// lookups that find hidden views, timed hides on game time, and a loading screen that follows an
// asynchronous load frame by frame.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/reflect/Registry.h"
#include "engine/scene/SceneFile.h"
#include "engine/ui/SceneLoader.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"
#include "engine/ui/View.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// The listeners from MakeView append to events in the order the views fire them, so a test can
// check both how many events came and their order.
struct Views : ::testing::Test {
    void SetUp() override { RegisterUiComponents(); }
    View* MakeView(const char* name, const char* category = "General", SceneObject* parent = nullptr) {
        SceneObject* o = e.CreateObject(name, parent);
        auto* v = o->AddComponent<View>();
        v->category = category;
        // The lambdas keep the name pointer, not a copy of the text, so the name has to outlive
        // the view; the tests pass string literals.
        v->onShow.AddListener([this, name] { events.push_back(std::string("show ") + name); });
        v->onHide.AddListener([this, name] { events.push_back(std::string("hide ") + name); });
        return v;
    }
    Engine e;
    std::vector<std::string> events;
};

TEST_F(Views, ShowAndHideByActivationLeavingParentsAlone) {
    SceneObject* menu = e.CreateObject("Menu");
    View* v = MakeView("Settings", "Popups", menu);
    EXPECT_TRUE(v->isVisible());
    v->Hide();
    EXPECT_FALSE(v->isVisible());
    EXPECT_FALSE(v->object().activeSelf());
    v->Hide();  // already hidden: no second event
    v->Toggle();
    EXPECT_TRUE(v->isVisible());
    EXPECT_EQ(events, (std::vector<std::string>{"hide Settings", "show Settings"}));

    // With the parent inactive, Show can only set the view's own flag. isVisible also depends on
    // the parents, so it stays false although activeSelf is true.
    menu->SetActive(false);
    v->Hide();
    v->Show();
    EXPECT_TRUE(v->object().activeSelf());
    EXPECT_FALSE(menu->activeSelf()) << "showing a view does not activate its parents";
    EXPECT_FALSE(v->isVisible());
}

TEST_F(Views, StartHiddenUnlessToldOtherwiseFirst) {
    View* hidden = MakeView("Hidden");
    hidden->startHidden = true;
    View* early = MakeView("Early");
    early->startHidden = true;
    early->Show();  // before its Start: the explicit call wins
    // Inactive in the file, start-hidden, then shown: its late Start must not hide it again.
    View* late = MakeView("Late");
    late->startHidden = true;
    // An inactive object does not get its Start in the first frame. It comes in the frame after
    // Show, when startHidden could undo the explicit call.
    late->object().SetActive(false);
    e.Frame();
    EXPECT_FALSE(hidden->isVisible());
    EXPECT_TRUE(early->isVisible());
    late->Show();
    e.Frame();
    EXPECT_TRUE(late->isVisible());
    // Hiding through startHidden goes round onHide, so listeners can take "hide" to mean that a
    // shown view was put away.
    EXPECT_EQ(std::count(events.begin(), events.end(), "hide Hidden"), 0)
        << "starting hidden is not an event";
}

TEST_F(Views, LookupsFindHiddenViewsByCategoryAndName) {
    View* a = MakeView("Quiz", "Screens");
    View* b = MakeView("QuizPopup", "Popups");
    // Now two views answer to "Quiz", and the category alone tells them apart. The object name
    // "QuizPopup" no longer finds this one.
    b->viewName = "Quiz";
    View* c = MakeView("Help", "Screens");
    a->Hide();
    b->Hide();
    EXPECT_EQ(View::Find(e, "Screens", "Quiz"), a);
    EXPECT_EQ(View::Find(e, "Popups", "Quiz"), b);
    EXPECT_EQ(View::Find(e, "Popups", "QuizPopup"), nullptr) << "a set view name replaces the object name";

    EXPECT_TRUE(View::ShowView(e, "Popups", "Quiz"));
    EXPECT_TRUE(b->isVisible());
    EXPECT_FALSE(a->isVisible());
    EXPECT_TRUE(View::HideView(e, "Screens", "Help"));
    // Quiz in Screens was hidden at the start and Help just now, which leaves the popup as the
    // sole visible view.
    EXPECT_EQ(View::VisibleViews(e), (std::vector<View*>{b}));
    (void)c;

    // The mark limits the search to lines logged from here on, so the message must come from this
    // failed lookup.
    auto before = Log::NextSequence();
    EXPECT_FALSE(View::ShowView(e, "Screens", "Nowhere"));
    EXPECT_TRUE(Log::Contains("No view 'Nowhere' in category 'Screens'", before));
}

TEST_F(Views, TimedHideDeactivatesAfterItsDurationOfGameTime) {
    View* v = MakeView("Panel");
    v->hideDuration = 0.5f;
    e.Frame();
    v->Hide();
    EXPECT_FALSE(v->isVisible()) << "hidden from the moment Hide is called";
    EXPECT_TRUE(v->object().activeSelf()) << "but still active while the hide plays";
    EXPECT_TRUE(v->isAnimating());
    // 0.4 s of the 0.5 s have passed here, so the object is still active; the next 0.2 s bring it
    // to 0.6 s and past the end.
    e.RunFor(0.4, 0.1f);
    EXPECT_TRUE(v->object().activeSelf());
    e.RunFor(0.2, 0.1f);
    EXPECT_FALSE(v->object().activeSelf());
    EXPECT_FALSE(v->isAnimating());

    // Shown again in the middle of a hide: the hide is called off.
    v->Show();
    v->Hide();
    // Stops 0.2 s into a 0.5 s hide. The full second run after Show goes well past the point where
    // the old hide would have deactivated the object.
    e.RunFor(0.2, 0.1f);
    v->Show();
    e.RunFor(1, 0.1f);
    EXPECT_TRUE(v->isVisible());
    // One event for each call and none when the time runs out: onHide fires as Hide is called, not
    // when the object is deactivated.
    EXPECT_EQ(events, (std::vector<std::string>{"hide Panel", "show Panel", "hide Panel", "show Panel"}));

    // Paused game time holds the hide.
    v->Hide();
    // At scale 0 a full second of frames adds no game time, so the 0.5 s hide makes no progress.
    // It has to wait for the 0.6 s run at scale 1.
    e.time().timeScale = 0;
    e.RunFor(1, 0.1f);
    EXPECT_TRUE(v->object().activeSelf());
    e.time().timeScale = 1;
    e.RunFor(0.6, 0.1f);
    EXPECT_FALSE(v->object().activeSelf());
}

TEST_F(Views, ParentDeactivatedDuringATimedHideFinishesTheHide) {
    SceneObject* root = e.CreateObject("Root");
    View* v = MakeView("Panel", "General", root);
    v->hideDuration = 1;
    // With a duration of one second and no frame run, the hide is still at its beginning when the
    // parent goes inactive.
    v->Hide();
    root->SetActive(false);  // kills the hide's routine
    root->SetActive(true);
    EXPECT_FALSE(v->object().activeSelf()) << "it does not come back half hidden";
    EXPECT_FALSE(v->isVisible());
    v->Show();
    EXPECT_TRUE(v->isVisible());
}

// ---- the scene loader ----

const char* kMenuScene = R"({ "objects": [
  { "name": "Menu", "components": [ { "type": "SceneLoader", "loadingScreen": "Loading",
        "progressBar": "Loading/Bar", "progressText": "Loading/Percent" } ] },
  { "name": "Loading", "active": false, "children": [
      { "name": "Bar", "components": [ { "type": "Slider" } ] },
      { "name": "Percent", "components": [ { "type": "Text" } ] } ] }
] })";

// Each test starts in the Menu scene, loaded from files written to a folder of its own. The Ref
// members turn null when their objects are destroyed, which lets the tests see whether the loader
// and its screen outlived a scene change.
struct Loader : ::testing::Test {
    void SetUp() override {
        RegisterUiComponents();
        dir = fs::temp_directory_path() / ("quorrel-ui-loader-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        std::ofstream(dir / "Menu.scene.json") << kMenuScene;
        std::ofstream(dir / "Game.scene.json") << R"({ "objects": [ { "name": "Board" } ] })";
        // Valid JSON with a component type that does not exist, so this scene can be read but not
        // built.
        std::ofstream(dir / "Broken.scene.json")
            << R"({ "objects": [ { "name": "X", "components": [ { "type": "Nope" } ] } ] })";
        // Build numbers index this list from 0: 0 is Menu, 1 is Game, and 7 lies outside. Broken
        // is not listed and is loaded by name.
        std::ofstream(dir / "build.json") << R"({"scenes": ["Menu", "Game"]})";
        e.scenes().SetScenesFolder(dir.string());
        ASSERT_TRUE(e.scenes().LoadSceneNow("Menu"));
        loader = e.FindObjectOfType<SceneLoader>();
        ASSERT_TRUE(loader.get());
        // Loading is the second root in kMenuScene, so changing the order of the objects there
        // would pick the wrong screen.
        screen = e.Find("Menu")->scene()->roots()[1].get();
        // The scene file gives these as paths such as "Loading/Percent"; by now the loader holds
        // them as references to the components.
        text = loader->progressText;
        bar = loader->progressBar;
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
    Engine e;
    Ref<SceneLoader> loader;
    Ref<SceneObject> screen;
    Ref<Text> text;
    Ref<Slider> bar;
};

TEST_F(Loader, ProgressAcrossTheFramesOfAnAsyncLoad) {
    EXPECT_FALSE(screen->activeSelf());
    loader->LoadSceneAsyncByNumber(1);
    EXPECT_TRUE(loader->loading());
    EXPECT_TRUE(screen->activeInHierarchy());
    // The first reading is taken before any frame has run: the call itself shows the screen and
    // resets the text to "0%".
    std::vector<std::string> seen{text->text};
    std::vector<float> bars{bar->value};
    for (int i = 0; i < 2; ++i) {
        e.Frame();
        // A scene switched too early would destroy both and leave the references null, so they are
        // checked before they are read.
        ASSERT_TRUE(text && bar);
        seen.push_back(text->text);
        bars.push_back(bar->value);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"0%", "33%", "67%"}));
    // bars[0] is the value at the call, so bars[1] belongs to the first frame, where the text says
    // "33%".
    EXPECT_NEAR(bars[1], 1 / 3.0f, 1e-5);
    EXPECT_EQ(e.scenes().activeSceneName(), "Menu");

    e.Frame();  // ready: the full bar shows for one frame
    EXPECT_EQ(text->text, "100%");
    EXPECT_FLOAT_EQ(bar->value, 1.0f);
    EXPECT_EQ(e.scenes().activeSceneName(), "Menu");
    e.Frame();  // activated
    EXPECT_EQ(e.scenes().activeSceneName(), "Game");
    EXPECT_FALSE(loader.get()) << "the loader went with its scene";
    EXPECT_FALSE(screen.get());
    EXPECT_TRUE(e.Find("Board"));
    e.RunFor(0.1);  // nothing of the loader is left to run
}

TEST_F(Loader, ALoaderKeptAcrossTheLoadFinishesAtFullAndHidesItsScreen) {
    // Menu and Loading are separate roots, so each has to be kept by itself. The text and the bar
    // are children of Loading and survive with it.
    e.DontDestroyOnLoad(e.Find("Menu"));
    e.DontDestroyOnLoad(screen.get());
    loader->LoadSceneAsync("Game");
    e.RunFor(0.1);
    EXPECT_EQ(e.scenes().activeSceneName(), "Game");
    ASSERT_TRUE(loader && text && screen);
    // The loader outlives the scene it was started from, so it must end the load itself: loading
    // turns false and the screen goes away, with the text left at its last value.
    EXPECT_FALSE(loader->loading());
    EXPECT_EQ(text->text, "100%");
    EXPECT_FALSE(screen->activeSelf());
}

TEST_F(Loader, FailedLoadsHideTheScreenAndAreLogged) {
    struct Case {
        std::function<void(SceneLoader&)> start;
        const char* logged;
    };
    // Three ways to fail: no such file, a file that cannot be built, and a build number outside
    // the list. The loader is the same throughout, so each failure must also leave it ready for
    // the next load.
    for (const Case& c : std::vector<Case>{
             {[](SceneLoader& l) { l.LoadSceneAsync("Missing"); }, "Scene loader: loading 'Missing' failed"},
             {[](SceneLoader& l) { l.LoadSceneAsync("Broken"); }, "unknown component type 'Nope'"},
             {[](SceneLoader& l) { l.LoadSceneAsyncByNumber(7); },
              "Scene loader: loading build number 7 failed"},
         }) {
        SCOPED_TRACE(c.logged);
        auto before = Log::NextSequence();
        c.start(*loader);
        e.RunFor(0.2);
        EXPECT_FALSE(loader->loading());
        EXPECT_FALSE(screen->activeSelf());
        EXPECT_EQ(e.scenes().activeSceneName(), "Menu");
        EXPECT_TRUE(Log::Contains(c.logged, before));
    }
}

TEST_F(Loader, ASecondLoadWhileLoadingIsRefusedAndTheScreenCanBeAView) {
    // With a View on the screen object the loader shows and hides it through the view, so
    // hideDuration applies. Without one, as in the other tests, the object is switched off at
    // once.
    auto* view = screen->AddComponent<View>();
    view->hideDuration = 0.5f;
    // A load of Broken does not fail at the call, only when it activates, so it is still under way
    // when Game is asked for.
    loader->LoadSceneAsync("Broken");
    EXPECT_TRUE(view->isVisible());
    auto before = Log::NextSequence();
    loader->LoadSceneAsync("Game");
    EXPECT_TRUE(Log::Contains("already loading 'Broken'; not loading 'Game'", before));
    // Four frames as in the progress test: 33%, 67%, 100%, then activation, which is where this
    // load fails.
    e.Frame();
    e.Frame();
    e.Frame();
    e.Frame();  // Broken fails as it activates
    EXPECT_FALSE(view->isVisible());
    EXPECT_TRUE(screen->activeSelf()) << "hidden through the view, with its animation";
    // 0.6 s covers the 0.5 s hide, after which the view deactivates the screen.
    e.RunFor(0.6);
    EXPECT_FALSE(screen->activeSelf());
    EXPECT_EQ(e.scenes().activeSceneName(), "Menu");
}

}  // namespace
