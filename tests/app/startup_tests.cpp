// Start-up: the first-run popup across starts, the two key spaces, Defines and SavingPath, and that
// every shipped scene loads.
#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/Defines.h"
#include "app/FirstRun.h"
#include "app/GooglePlayDataCollectionFix.h"
#include "app/SavingPath.h"
#include "app/Startup.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/AnalyticsSettings.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/View.h"
#include "tests/app/AppFixture.h"

namespace apptest {
namespace {

using engine::PrefSpace;

// Path of the popup's object in the scene; the tests append child names such as /DoneButton.
// PopupVisible finds the popup by its view names instead.
constexpr const char* kPopup = "Canvas/FirstRunPopup";

// A view that can't be found counts as not visible, so a false result alone doesn't show that the
// popup was loaded and hidden. The tests that expect false therefore check the FirstRun key as
// well.
bool PopupVisible(AppTest& t) {
    engine::View* v = engine::View::Find(t.e(), "Popup", "FirstRun");
    return v && v->isVisible();
}

// Follows the FirstRun key through its three states: absent before the first start, 0 while the
// popup waits to be finished, and 1 once Done has been clicked.
TEST_F(AppTest, FirstRunPopupShowsUntilFinishedAndThenStaysHidden) {
    EXPECT_FALSE(prefs->HasKey(PrefSpace::Basic, "FirstRun"));

    StartOn("StartScene");
    EXPECT_TRUE(PopupVisible(*this));
    EXPECT_EQ(prefs->Get(PrefSpace::Basic, "FirstRun"), engine::PrefValue{0});
    EXPECT_TRUE(Logged("First run"));

    // A second start before finishing: shown again, still 0.
    StartOn("StartScene");
    EXPECT_TRUE(PopupVisible(*this));
    // The default of -1 tells a stored 0 from a missing key; with a default of 0 the two would
    // look the same.
    EXPECT_EQ(prefs->GetInt(PrefSpace::Basic, "FirstRun", -1), 0);
    ASSERT_TRUE(Click(std::string(kPopup) + "/DoneButton"));
    EXPECT_EQ(prefs->GetInt(PrefSpace::Basic, "FirstRun"), 1);
    EXPECT_FALSE(PopupVisible(*this));

    StartOn("StartScene");
    EXPECT_FALSE(PopupVisible(*this));
    EXPECT_EQ(prefs->GetInt(PrefSpace::Basic, "FirstRun"), 1);
    // The flag lives in the basic space only.
    EXPECT_FALSE(prefs->HasKey(PrefSpace::App, "FirstRun"));
}

TEST_F(AppTest, FirstRunFlagInTheAppSpaceDoesNotHideThePopup) {
    // The same key name in the other space must have no effect: the popup still shows, and the
    // basic space gets its own 0.
    prefs->SetInt(PrefSpace::App, "FirstRun", 1);
    StartOn("StartScene");
    EXPECT_TRUE(PopupVisible(*this));
    EXPECT_EQ(prefs->GetInt(PrefSpace::Basic, "FirstRun", -1), 0);
}

TEST_F(AppTest, FirstRunPageButtonsWalkThePagesAndStopAtTheEnds) {
    StartOn("StartScene");
    const std::string popup = kPopup;
    auto* image = Get<engine::Image>(popup + "/Picture");
    auto* text = Get<engine::Text>(popup + "/PageText");
    auto* left = Get<engine::Button>(popup + "/LeftButton");
    auto* right = Get<engine::Button>(popup + "/RightButton");
    auto* firstRun = Get<FirstRun>("FirstRunController");
    ASSERT_TRUE(image && text && left && right && firstRun);
    // Three pages, matching the three rows of the table below, which expectPage indexes by page
    // number.
    ASSERT_EQ(firstRun->_infoContainer.size(), 3u);

    struct Page {
        const char* sprite;
        bool left, right;
    };
    // A button is off only where there is no page to go to: left on page 0 and right on page 2.
    const Page pages[] = {{"Sprites/firstrun_page1", false, true},
                          {"Sprites/firstrun_page2", true, true},
                          {"Sprites/firstrun_page3", true, false}};
    // Checks the page number, picture, text and both buttons together. The ASSERT inside returns
    // from the lambda only, so it guards the sprite access on the next line but does not end the
    // test. n serves as an index and must stay between 0 and 2.
    auto expectPage = [&](int n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(firstRun->instructionNumber, n);
        ASSERT_TRUE(image->sprite);
        EXPECT_EQ(image->sprite->path, pages[n].sprite);
        EXPECT_EQ(text->text, firstRun->_infoContainer[std::size_t(n)].newinfoText);
        EXPECT_EQ(left->interactable, pages[n].left);
        EXPECT_EQ(right->interactable, pages[n].right);
    };

    expectPage(0);
    EXPECT_FALSE(Click(popup + "/LeftButton"));  // not interactable on the first page
    expectPage(0);
    EXPECT_TRUE(Click(popup + "/RightButton"));
    expectPage(1);
    // Despite the method's name the page stays at 1 after this direct call; the step to page 2
    // comes from the button click that follows.
    firstRun->IncrementInstruction();
    expectPage(1);
    EXPECT_TRUE(Click(popup + "/RightButton"));
    expectPage(2);
    EXPECT_FALSE(Click(popup + "/RightButton"));
    expectPage(2);
    EXPECT_TRUE(Click(popup + "/LeftButton"));
    expectPage(1);
}

TEST_F(AppTest, FirstRunWithAPageNumberOutsideTheListLogsAndKeepsThePage) {
    StartOn("StartScene");
    auto* firstRun = Get<FirstRun>("FirstRunController");
    auto* image = Get<engine::Image>(std::string(kPopup) + "/Picture");
    ASSERT_TRUE(firstRun && image && image->sprite);
    const std::string before = image->sprite->path;
    // With pages 0 to 2, the number 7 is past the end. SetInstructionData has to log an error and
    // keep the picture instead of indexing the list with it.
    firstRun->instructionNumber = 7;
    firstRun->SetInstructionData();
    EXPECT_EQ(image->sprite->path, before);
    EXPECT_FALSE(Errors().empty());
}

// The start scene's AudioManager applies the app-space volumes only; the basic space is the volume
// menu's own and never reaches it.
TEST_F(AppTest, StoredVolumesReachTheMixerFromTheAppSpaceOnly) {
    // Each row gives the MusicVol values to store, by space, and the level the mixer must then
    // have. In the last row the spaces disagree, -20 against -35.5, and the app space's value has
    // to win.
    struct Case {
        const char* name;
        std::vector<std::pair<PrefSpace, float>> musicVol;
        float mixerMusic;
    } cases[] = {
        {"empty store keeps the mixer default", {}, 0.0f},
        {"basic space only", {{PrefSpace::Basic, -20.0f}}, 0.0f},
        {"app space", {{PrefSpace::App, -10.0f}}, -10.0f},
        {"both spaces", {{PrefSpace::Basic, -20.0f}, {PrefSpace::App, -35.5f}}, -35.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one store and one mixer cache. Both are emptied first, or a key or level
        // left by the row before could decide this one.
        prefs->DeleteAll(PrefSpace::App);
        prefs->DeleteAll(PrefSpace::Basic);
        engine::AudioMixer::ClearCache();
        for (auto& [space, v] : c.musicVol) prefs->SetFloat(space, "MusicVol", v);
        StartOn("StartScene");
        auto mixer = engine::AudioMixer::Load("Audio/MainMixer");
        ASSERT_TRUE(mixer);
        // No row expects 99, so a GetFloat that reports success without writing a value is still
        // caught.
        float music = 99, master = 99;
        ASSERT_TRUE(mixer->GetFloat("MusicVolume", music));
        ASSERT_TRUE(mixer->GetFloat("MasterVolume", master));
        EXPECT_FLOAT_EQ(music, c.mixerMusic);
        // The row stores no master volume, so this parameter has to stay at the mixer's default.
        EXPECT_FLOAT_EQ(master, 0.0f);
        // Reading never writes the other space.
        for (auto& [space, v] : c.musicVol) EXPECT_FLOAT_EQ(prefs->GetFloat(space, "MusicVol"), v);
    }
}

TEST_F(AppTest, FirstRunWithEmptyStoreReadsSeriesKeysAsEmpty) {
    StartOn("StartScene");
    // The AR scene is opened for the series named by these two keys. Starting the app must not
    // fill them in, and reading them while absent gives an empty string.
    EXPECT_EQ(prefs->GetString(PrefSpace::App, "buttonName"), "");
    EXPECT_EQ(prefs->GetString(PrefSpace::App, "CurrentProductName"), "");
}

TEST_F(AppTest, DefinesSurvivesSceneLoadsAndADuplicateRemovesItself) {
    // Set before the scene loads, because Defines builds its URLs from it. The address has no
    // slash at its end; defaultURL gains one, and contentURL is that plus "version2".
    engine::Settings::Instance().Set("store.url", std::string("http://127.0.0.1:9/store"));
    StartOn("StartScene");
    Defines* first = Defines::instance.get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Defines::defaultURL, "http://127.0.0.1:9/store/");
    EXPECT_EQ(Defines::globalURL, Defines::defaultURL);
    EXPECT_EQ(Defines::contentURL, "http://127.0.0.1:9/store/version2");
    EXPECT_TRUE(Logged("Content URLhttp://127.0.0.1:9/store/version2"));
    EXPECT_EQ(Defines::localPath, engine::Paths::PersistentDataPath() + "/content/");
    EXPECT_TRUE(fs::is_directory(Defines::localPath));

    // Through another scene and back to the start scene, which carries a second Defines.
    ASSERT_TRUE(e().scenes().LoadSceneNow("HomeScene"));
    e().Frame();
    EXPECT_EQ(Defines::instance.get(), first);
    ASSERT_TRUE(e().scenes().LoadSceneNow("StartScene"));
    // The count below needs this frame: the duplicate has to start and remove itself before just
    // one Defines is left.
    e().Frame();
    EXPECT_EQ(e().FindObjectsOfType<Defines>(true).size(), 1u);
    EXPECT_EQ(Defines::instance.get(), first);
    // The URLs are static members, so a duplicate could overwrite or extend them. They must read
    // as they did after the first start.
    EXPECT_EQ(Defines::contentURL, Defines::defaultURL + "version2");
    EXPECT_EQ(Defines::platformName, "Android");
}

TEST_F(AppTest, DefinesGetInstanceMakesOneWhenThereIsNone) {
    Start();
    // Reads the member directly, because GetInstance would make the object whose absence is being
    // checked.
    EXPECT_FALSE(Defines::instance);
    Defines* made = Defines::GetInstance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->object().name(), "Defines");
    // A second call must return the object made by the first; the count of 1 below confirms that
    // no other was made.
    EXPECT_EQ(Defines::GetInstance(), made);
    EXPECT_EQ(e().FindObjectsOfType<Defines>(true).size(), 1u);
}

TEST_F(AppTest, SavingPathFolderWithAndWithoutCustomPath) {
    struct Case {
        // An empty customPath gives the plain folder with no slash at the end; "Family" adds one
        // level below it.
        std::string customPath, folder;
    } cases[] = {{"", "/Recordings"}, {"Family", "/Recordings/Family"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.customPath);
        // Builds a scene with a single SavingPath component carrying this row's customPath, under
        // the name that StartOn then loads. The second row replaces the first row's scene.
        testScenes["Recorder"] =
            nlohmann::json({{"objects",
                             {{{"name", "Saver"},
                               {"components", {{{"type", "SavingPath"}, {"customPath", c.customPath}}}}}}}})
                .dump();
        StartOn("Recorder");
        const std::string expected = engine::Paths::PersistentDataPath() + c.folder;
        EXPECT_EQ(SavingPath::filePath, expected);
        EXPECT_TRUE(fs::is_directory(expected));
    }
}

TEST_F(AppTest, StartAppLoadsTheStartSceneAndSwitchesAnalyticsOff) {
    engine::Engine& engine = Start();
    EXPECT_TRUE(StartApp(engine));
    EXPECT_EQ(engine.scenes().activeSceneName(), "StartScene");
    EXPECT_FALSE(engine::AnalyticsSettings::initializeOnStartup);
    EXPECT_FALSE(engine::AnalyticsSettings::enabled);
    EXPECT_FALSE(engine::AnalyticsSettings::performanceReportingEnabled);
    EXPECT_FALSE(engine::AnalyticsSettings::deviceStatsEnabled);
    EXPECT_FALSE(engine::AnalyticsSettings::limitUserTracking);
    // The load step runs once per process.
    EXPECT_FALSE(GooglePlayDataCollectionFix::OnAppLoad());

    // A scene that doesn't exist makes StartApp return false and log the name, while the scene
    // loaded before stays active.
    EXPECT_FALSE(StartApp(engine, "NoSuchScene"));
    EXPECT_TRUE(Logged("NoSuchScene"));
    EXPECT_EQ(engine.scenes().activeSceneName(), "StartScene");
}

TEST_F(AppTest, EveryShippedSceneLoadsAndRunsWithoutErrors) {
    const fs::path folder = fs::path(QUORREL_ASSETS_DIR) / "scenes";
    std::vector<std::string> names;
    for (auto& entry : fs::directory_iterator(folder)) {
        std::string file = entry.path().filename().string();
        const std::string suffix = ".scene.json";
        // The size test skips a file called just ".scene.json", which would leave an empty name.
        // "HomeScene.scene.json" gives "HomeScene", and build.json doesn't end in the suffix, so
        // it never counts as a scene.
        if (file.size() > suffix.size() && file.ends_with(suffix))
            names.push_back(file.substr(0, file.size() - suffix.size()));
    }
    // Directory iteration has no fixed order, so both lists are sorted before they are compared.
    std::sort(names.begin(), names.end());
    // With no scenes found the loop below would pass without loading anything.
    ASSERT_FALSE(names.empty());

    std::ifstream build(folder / "build.json");
    auto listed = nlohmann::json::parse(build).at("scenes").get<std::vector<std::string>>();
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, names) << "build.json and the scene files disagree";

    // Nothing on loopback answers the default store address; the reachability probe may say so.
    engine::Settings::Instance().Set("store.url", std::string("http://127.0.0.1:9/"));
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        if (name == "ARScene - Quorrel") {
            // The AR scene opens for a chosen series whose cards are on the device; without them it
            // rightly reports the missing datasets and the unreachable store.
            prefs->SetString(PrefSpace::App, "buttonName", "LandAnimals");
            prefs->SetString(PrefSpace::App, "CurrentProductName", "qw_landanimals");
            fs::create_directories(dir / "data" / "datasets");
            for (const char* file : {"tandrel.xml", "tandrel.dat"})
                fs::copy_file(fs::path(QUORREL_ASSETS_DIR) / "store/Tandrel/datasets" / file,
                              dir / "data" / "datasets" / file, fs::copy_options::overwrite_existing);
        }
        // Moves the log mark forward for each scene, so that an error is reported under the scene
        // that caused it and not again under the next.
        logFrom = engine::Log::NextSequence();
        engine::Engine& engine = Start();
        ASSERT_TRUE(engine.scenes().LoadSceneNow(name));
        // Half a second of frames brings in errors from starting and updating the objects, not
        // just from reading the scene.
        engine.RunFor(0.5);
        for (auto& error : Errors()) {
            // Its series content comes from the unreachable store: the scene says so and waits for it.
            if (name == "ARScene - Quorrel" &&
                (error.message.find("127.0.0.1:9/") != std::string::npos ||
                 error.message.find("LoadAddressablePrefab: the series content") != std::string::npos))
                continue;
            // The media screen's versioned video writes where it will keep its copy to the error log.
            if (name == "Media" && error.message.starts_with("Path To Save")) continue;
            // A non-fatal failure, so the scene's other errors and the remaining scenes are still
            // reported in the same run.
            ADD_FAILURE() << error.message;
        }
    }
}

}  // namespace
}  // namespace apptest
