// Menus and scene changes: the series choice, the loading screen's bar and percentage, the back key,
// the options screen and the web links.
#include <nlohmann/json.hpp>

#include "app/LinkWebsite.h"
#include "app/LoadingScreen.h"
#include "app/SeriesTitle.h"
#include "app/SimpleSceneLoader.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "tests/app/AppFixture.h"

namespace apptest {
namespace {

using engine::PrefSpace;
using nlohmann::json;

// Without a stored series the loading screen reports an error and starts no load. The scene name
// is checked after half a second because a load takes effect some frames after the call, and an
// immediate check would pass either way.
TEST_F(AppTest, OpenSeriesMenuWithoutAStoredSeriesStaysPut) {
    StartOn("HomeScene");
    auto* loading = Get<LoadingScreen>("HomeMenu");
    ASSERT_TRUE(loading);
    loading->OpenSeriesMenu();
    e().RunFor(0.5);
    EXPECT_EQ(e().scenes().activeSceneName(), "HomeScene");
    EXPECT_FALSE(Errors().empty());
}

// Both ways a series button can remember its series, then the series menu opens and names it.
TEST_F(AppTest, SeriesButtonsStoreTheSeriesAndOpenTheSeriesMenu) {
    // The fields are the path to click, the value expected under "buttonName", the value expected
    // under "CurrentProductName", and the name shown to the user. The last can differ from the
    // first preference, as "Land Animals" does from "LandAnimals".
    struct Case {
        const char *button, *buttonName, *label, *shown;
    } cases[] = {
        {"Canvas/Series/Dinosaurs", "Dinosaurs", "qw_dinosaurs", "Dinosaurs"},  // ButtonNames on the button
        {"Canvas/Series/LandAnimals", "LandAnimals", "qw_landanimals",
         "Land Animals"},  // LoadingScreen with an argument
        {"Canvas/Series/RubberStampGalaxy", "RubberStampGalaxy", "vy_rs_galaxy", "Galaxy Stamps"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        StartOn("HomeScene");
        ASSERT_TRUE(Click(c.button));
        EXPECT_EQ(prefs->GetString(PrefSpace::App, "buttonName"), c.buttonName);
        EXPECT_EQ(prefs->GetString(PrefSpace::App, "CurrentProductName"), c.label);
        ASSERT_TRUE(e().RunUntil([&] { return e().scenes().activeSceneName() == "SeriesMenu"; }, 2.0));
        // One more frame after the scene change, so that the new scene's components have run
        // before the title is read.
        e().Frame();
        auto* title = Get<engine::Text>("Canvas/SeriesTitle");
        ASSERT_TRUE(title);
        // The title joins the shown name and the product, for example "Land Animals
        // (qw_landanimals)".
        EXPECT_EQ(title->text, std::string(c.shown) + " (" + c.label + ")");
    }
}

TEST_F(AppTest, EverySeriesButtonCarriesALabelAndOpensTheSeriesMenu) {
    StartOn("HomeScene");
    engine::SceneObject* series = e().Find("Canvas/Series");
    ASSERT_TRUE(series);
    std::vector<std::string> names;
    // The names are copied out because StartOn in the loop below loads the scene afresh, and the
    // child objects seen here do not outlive that.
    for (auto& child : series->children()) names.push_back(child->name());
    // Has to be changed when a series button is added or removed. It also keeps the loop from
    // passing over an empty or partly built list.
    ASSERT_EQ(names.size(), 11u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // Clears what the previous button stored. Otherwise a button that stores no product would
        // pass on its predecessor's value.
        prefs->DeleteAll(PrefSpace::App);
        StartOn("HomeScene");
        auto* label = Get<engine::Button>("Canvas/Series/" + name)->Label();
        ASSERT_TRUE(label);
        EXPECT_FALSE(label->text.empty());
        ASSERT_TRUE(Click("Canvas/Series/" + name));
        // The stored value equals the object's name in the scene, so renaming a button object
        // changes what is stored and breaks this check.
        EXPECT_EQ(prefs->GetString(PrefSpace::App, "buttonName"), name);
        const std::string product = prefs->GetString(PrefSpace::App, "CurrentProductName");
        EXPECT_TRUE(product.starts_with("qw_") || product.starts_with("vy_")) << product;
        EXPECT_TRUE(e().RunUntil([&] { return e().scenes().activeSceneName() == "SeriesMenu"; }, 2.0));
    }
}

// Follows one load through three stages: the canvas appears at 0%, the bar fills while the old
// scene is still up, and then the scene changes.
TEST_F(AppTest, StartButtonShowsTheLoadingProgressFromZeroToFull) {
    StartOn("StartScene");
    auto* slider = Get<engine::Slider>("Canvas/LoadingCanvas/ProgressBar");
    auto* text = Get<engine::Text>("Canvas/LoadingCanvas/ProgressText");
    engine::SceneObject* canvas = Object("Canvas/LoadingCanvas");
    ASSERT_TRUE(slider && text && canvas);
    EXPECT_FALSE(canvas->activeSelf());

    // No frame is run between this click and the checks below, so they see the state the click
    // itself set up and not the first progress report.
    Get<engine::Button>("Canvas/StartButton")->Click();
    EXPECT_TRUE(canvas->activeSelf());
    EXPECT_EQ(text->text, "0%");
    EXPECT_FLOAT_EQ(slider->value, 0.0f);
    EXPECT_TRUE(Logged("Loading scene"));
    EXPECT_TRUE(Logged("Progress0"));

    // The load reports 0.9 while the start scene is still up: a full bar.
    ASSERT_TRUE(e().RunUntil([&] { return slider->value >= 1.0f; }, 1.0));
    // The slider and the text belong to StartScene, so they have to be read before the change.
    // This line makes sure that the wait stopped in time.
    EXPECT_EQ(e().scenes().activeSceneName(), "StartScene");
    EXPECT_EQ(text->text, "100%");
    ASSERT_TRUE(e().RunUntil([&] { return e().scenes().activeSceneName() == "HomeScene"; }, 1.0));
}

// A loader kept across the load (as a persistent loading screen would be) hides its canvas when the
// load ends, whether it succeeded or not.
TEST_F(AppTest, LoadingCanvasIsHiddenWhenTheLoadEnds) {
    // The canvas, the bar and the percentage are all children of the object with the loader.
    // Keeping that one object across the load therefore keeps everything the loader refers to. The
    // canvas starts inactive, so its appearance is the loader's doing.
    testScenes["Loader"] = json({{"objects",
                                  {{{"name", "Loader"},
                                    {"components",
                                     {{{"type", "SimpleSceneLoader"},
                                       {"loadingCanvas", "Loader/Canvas"},
                                       {"slider", "Loader/Canvas/Bar"},
                                       {"progressText", "Loader/Canvas/Percent"}}}},
                                    {"children",
                                     {{{"name", "Canvas"},
                                       {"active", false},
                                       {"children",
                                        {{{"name", "Bar"}, {"components", {{{"type", "Slider"}}}}},
                                         {{"name", "Percent"}, {"components", {{{"type", "Text"}}}}}}}}}}}}}})
                               .dump();
    // The scene column holds a name or, with byNumber, a build number written as text: "2" loads
    // SeriesMenu and "99" does not exist. After a failed load the scene that was active before,
    // Loader, has to stay active.
    struct Case {
        const char* scene;
        bool byNumber;
        const char* activeAfter;
        bool error;
    } cases[] = {
        {"SeriesMenu", false, "SeriesMenu", false},
        {"NoSuchScene", false, "Loader", true},
        {"2", true, "SeriesMenu", false},
        {"99", true, "Loader", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        // Set before the scene starts, so that the error of an earlier case does not count in this
        // one.
        logFrom = engine::Log::NextSequence();
        StartOn("Loader");
        engine::SceneObject* root = e().Find("Loader");
        // Must come before the load. Otherwise the loader and its canvas would go with the old
        // scene, and the canvas pointer used below would no longer be valid.
        e().DontDestroyOnLoad(root);
        auto* loader = root->GetComponent<SimpleSceneLoader>();
        if (c.byNumber)
            loader->LoadSceneNumberWithLoading(std::stoi(c.scene));
        else
            loader->LoadSceneNameWithLoading(c.scene);
        engine::SceneObject* canvas = root->Find("Canvas");
        // A build number that does not exist fails at once; everything else shows the canvas first.
        if (!c.error) {
            EXPECT_TRUE(canvas->activeSelf());
        }
        // Where the load fails at once the canvas is already hidden, and the wait ends straight
        // away. The other cases need frames to finish.
        EXPECT_TRUE(e().RunUntil([&] { return !canvas->activeSelf(); }, 3.0));
        EXPECT_EQ(e().scenes().activeSceneName(), c.activeAfter);
        EXPECT_EQ(!Errors().empty(), c.error);
    }
}

TEST_F(AppTest, BackKeyQuitsOrReturnsAsTheFlagsSay) {
    // Builds a scene with a single exit component. Both flag combinations name HomeScene as the
    // target, so a load that should not happen would show as a change of scene.
    auto exitScene = [](bool app, bool toScene) {
        return json({{"objects",
                      {{{"name", "Exit"},
                        {"components",
                         {{{"type", "AndroidApplicationExit"},
                           {"directExitApp", app},
                           {"directExitToScene", toScene},
                           {"sceneName", "HomeScene"}}}}}}}})
            .dump();
    };
    testScenes["BothFlags"] = exitScene(true, true);
    testScenes["NoFlags"] = exitScene(false, false);
    // The first two rows use the scenes built above to cover both flags and neither. The others
    // check the settings in the shipped scenes: StartScene quits, HomeScene goes back to
    // StartScene, and SeriesMenu goes back to HomeScene.
    struct Case {
        const char* scene;
        bool quits;
        const char* after;
    } cases[] = {
        {"BothFlags", true, "BothFlags"},  // quitting wins; the scene is not loaded
        {"NoFlags", false, "NoFlags"},      {"StartScene", true, "StartScene"},
        {"HomeScene", false, "StartScene"}, {"SeriesMenu", false, "HomeScene"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        StartOn(c.scene);
        // The key is queued and not handled at once; the next Frame delivers it to the components.
        e().input().QueueKeyDown(engine::Key::Escape);
        e().Frame();
        // Quitting is a request that the engine records. The test drives the frames itself and can
        // go on running them afterwards to see which scene is active.
        EXPECT_EQ(e().quitRequested(), c.quits);
        // Two further frames give a requested scene change time to take effect, and give an
        // unwanted one time to show itself.
        e().Frame();
        e().Frame();
        EXPECT_EQ(e().scenes().activeSceneName(), c.after);
    }
}

// The counterpart of the test above: it shows that the quit request there came from the key and
// not from the scene running by itself.
TEST_F(AppTest, BackKeyDoesNothingWithoutTheKey) {
    StartOn("StartScene");
    e().RunFor(0.5);
    EXPECT_FALSE(e().quitRequested());
}

TEST_F(AppTest, OptionsScreenOpensAndCloses) {
    StartOn("HomeScene");
    engine::SceneObject* options = Object("Canvas/Options");
    ASSERT_TRUE(options);
    // Checked through the hierarchy, which is false as well when a parent is inactive, so it tells
    // whether the screen can really be seen.
    EXPECT_FALSE(options->activeInHierarchy());
    ASSERT_TRUE(Click("Canvas/OptionsButton"));
    EXPECT_TRUE(options->activeInHierarchy());
    ASSERT_TRUE(Click("Canvas/Options/CloseButton"));
    EXPECT_FALSE(options->activeInHierarchy());

    // The options lead to the downloaded-content screen.
    ASSERT_TRUE(Click("Canvas/OptionsButton"));
    ASSERT_TRUE(Click("Canvas/Options/DownloadsButton"));
    EXPECT_TRUE(e().RunUntil([&] { return e().scenes().activeSceneName() == "Settings"; }, 2.0));
}

TEST_F(AppTest, WebsiteLinksOpenTheMakersPagesAndTheChosenAddress) {
    // The addresses come from the settings, so the test supplies its own. Names under .test are
    // reserved and belong to no real site.
    engine::Settings& settings = engine::Settings::Instance();
    settings.Set("maker.privacyPolicyUrl", std::string("https://maker.test/privacy"));
    settings.Set("maker.websiteUrl", std::string("https://maker.test/"));
    settings.Set("maker.storeUrl", std::string("https://maker.test/shop"));
    StartOn("HomeScene");

    ASSERT_TRUE(Click("Canvas/Links/PrivacyButton"));
    ASSERT_TRUE(Click("Canvas/Links/WebsiteButton"));
    ASSERT_TRUE(Click("Canvas/Links/ShopButton"));
    // The whole list is compared, so the order of the clicks counts and an address opened twice
    // would fail.
    EXPECT_EQ(opened, (std::vector<std::string>{"https://maker.test/privacy", "https://maker.test/",
                                                "https://maker.test/shop"}));
    EXPECT_EQ(prefs->GetString(PrefSpace::App, "Website"), "Veltrane");

    // What OpenWebsite opens for each stored choice.
    auto* link = e().Find("HomeMenu")->GetComponent<LinkWebsite>();
    ASSERT_TRUE(link);
    // Two of the values are keywords that stand for an address from the settings. Another value is
    // taken as the address itself and opened if it is a web address, so the file: row expects an
    // empty list.
    struct Case {
        const char* website;
        std::vector<std::string> opens;
    } cases[] = {
        {"Policy", {"https://maker.test/privacy"}},
        {"Veltrane", {"https://maker.test/"}},
        {"https://cards.example/new", {"https://cards.example/new"}},
        {"file:///etc/passwd", {}},  // the launcher opens web addresses only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.website);
        // The list still holds the addresses from the clicks or from the previous row, and the
        // comparison below covers all of it.
        opened.clear();
        link->setWebsitePref(c.website);
        link->OpenWebsite();
        EXPECT_EQ(opened, c.opens);
    }
    EXPECT_TRUE(Logged("Custom Website Link"));
}

TEST_F(AppTest, LaunchButtonPlaysOnceAndComesBackWhenTheSoundEnds) {
    // One object plays every part: its button calls the LaunchSequence beside it, which drives the
    // Animator and the AudioSource on the same object. Component, operation and field names in the
    // scene are matched as text, so their spelling has to stay as it is.
    testScenes["Launch"] =
        json({{"objects",
               {{{"name", "Rocket"},
                 {"components",
                  {{{"type", "Animator"}, {"states", {"idleLaunch", "ShuttleAnim"}}},
                   {{"type", "Button"},
                    {"onClick",
                     {{{"target", "Rocket"}, {"component", "LaunchSequence"}, {"op", "PlayAudioSequece"}}}}},
                   {{"type", "AudioSource"}, {"playOnAwake", false}},
                   {{"type", "LaunchSequence"}, {"lauchAnim", "Rocket"}}}}}}}})
            .dump();
    StartOn("Launch");
    auto* animator = Get<engine::Animator>("Rocket");
    auto* button = Get<engine::Button>("Rocket");
    auto* audio = Get<engine::AudioSource>("Rocket");
    ASSERT_TRUE(animator && button && audio);
    // The length of this clip sets the length of the launch: 8000 samples at 8000 per second. It
    // is assigned before the click, since the sequence ends when the sound does.
    audio->clip = engine::AudioClip::Create("countdown", 8000, 1, 8000);  // one second
    e().Frame();
    EXPECT_EQ(animator->currentState(), "idleLaunch");

    ASSERT_TRUE(Click("Rocket"));
    EXPECT_EQ(animator->currentState(), "ShuttleAnim");
    // The button is locked for as long as the sound plays, which is what keeps a second tap from
    // starting the sequence again.
    EXPECT_FALSE(button->interactable);
    EXPECT_FALSE(button->Click());  // a second tap while it plays does nothing
    e().RunFor(0.5);
    EXPECT_EQ(animator->currentState(), "ShuttleAnim");
    // 0.5 and 0.7 seconds make 1.2, which is past the end of the one-second clip. The check before
    // it, at 0.5, falls in the middle of the sound.
    e().RunFor(0.7);
    EXPECT_EQ(animator->currentState(), "idleLaunch");
    EXPECT_TRUE(button->interactable);
}

}  // namespace
}  // namespace apptest
