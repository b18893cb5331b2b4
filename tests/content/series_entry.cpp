// The series-entry screen as the user meets it, against the embedded store on loopback: the camera
// prompt, the download size, the download with its bar, and the AR scene; a second start with the pack
// cached; denied permission, no connection, a failed download and a verifier that has not answered yet.
#include <condition_variable>
#include <mutex>

#include "content/PermissionsHandler.h"
#include "engine/ui/Slider.h"
#include "platform/content/ContentSystem.h"
#include "platform/permissions/PermissionPrompt.h"
#include "tests/content/ContentAppFixture.h"

namespace contentapp {
namespace {

// Paths of the panel's children are built by appending to this, as in kPanel + "/ResponseText".
constexpr const char* kPanel = "Canvas/ConfirmationPanel";

class SeriesEntryTest : public ContentAppTest {
  protected:
    void SetUp() override {
        // The base set-up runs first, and the stand-alone AR scene is then added to the scenes the
        // fixture offers.
        ContentAppTest::SetUp();
        // Only its name matters here; the AR scene itself is the AR subsystem's.
        testScenes["ARScene - Quorrel"] = R"({"objects": [{"name": "ARCamera"}]})";
    }
    engine::Engine& OpenSeries(const std::string& label) {
        // The screen learns which product to open from this key, so it is stored before the scene
        // starts.
        Prefs().SetString(engine::PrefSpace::App, "CurrentProductName", label);
        return StartOn("SeriesMenu");
    }
    std::string Response() { return TextOf(std::string(kPanel) + "/ResponseText"); }
    // Returns false when the button is missing or refuses the click. The extra frame lets the
    // screen react before the caller looks at it.
    bool TapDownload() {
        auto* b = Get<engine::Button>(std::string(kPanel) + "/DownloadButton");
        bool clicked = b && b->Click();
        e().Frame();
        return clicked;
    }
    DlcManager* Dlc() { return Get<DlcManager>("SeriesEntry"); }
    PermissionsHandler* Permission() { return Get<PermissionsHandler>("SeriesEntry"); }
};

TEST_F(SeriesEntryTest, AllowedCameraShowsTheSizeDownloadsThePackAndOpensTheArScene) {
    OpenSeries("qw_dinosaurs");
    EXPECT_TRUE(Visible("Canvas/CameraPrompt")) << "the device asks for the camera first";
    EXPECT_EQ(TextOf("Canvas/PermissionPanel/Status"), "Verifying camera permission...");
    // A third of a second without an answer to the prompt, enough for a size query that did not
    // wait to bring up the panel.
    Pump(20);
    EXPECT_FALSE(Visible(kPanel)) << "no size is asked for before the camera may be used";

    platform::Permissions::Instance().Answer("camera", true);
    ASSERT_TRUE(PumpUntil([&] { return Visible(kPanel); }));
    EXPECT_FALSE(Visible("Canvas/CameraPrompt"));
    // qw_dinosaurs (63,593 bytes, its models and series object included) and the shared sounds it needs
    // (26,463): 90,056 bytes.
    EXPECT_TRUE(LoggedError("Download Size:90056"));
    // 90,056 bytes rounded to two decimals is 0.09 MB. The localization token below holds the same
    // figure without its unit.
    EXPECT_EQ(Response(), "Download Size: 0.09 MB");
    EXPECT_EQ(platform::Localization::Instance().GetToken("MB"), "0.09");
    EXPECT_FALSE(Object(std::string(kPanel) + "/ProgressBar")->activeSelf());

    // Waits for the connectivity check, so that the tap starts the download directly instead of
    // being held until the answer comes.
    ASSERT_TRUE(PumpUntil([] { return DlcManager::connectionExist; }));
    ASSERT_TRUE(TapDownload());
    std::vector<std::string> shown;
    bool sawComplete = false;
    // The scene is tested first because the panel exists only in the screen being left. The
    // completion text is latched, as it may be gone again by the last poll.
    ASSERT_TRUE(PumpUntil([&] {
        if (SceneIs("ARScene - Quorrel")) return true;
        if (Object(kPanel)) {
            shown.push_back(TextOf(std::string(kPanel) + "/ProgressText"));
            sawComplete = sawComplete || Response() == "Download Complete";
        }
        return false;
    }));
    EXPECT_TRUE(sawComplete);
    EXPECT_TRUE(Logged("Downloader Complete"));
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), "100% (0/0) MB") << "the bar ends full; 0.09 MB is 0 whole megabytes";
    platform::ContentSystem& content = platform::ContentSystem::Of(e());
    // Checks the bundles the catalog lists for the pack one by one, so a failure names the bundle
    // that was not cached.
    for (const auto* bundle : content.catalog()->BundlesFor("qw_dinosaurs"))
        EXPECT_TRUE(content.IsBundleCached(*bundle)) << bundle->name;
}

TEST_F(SeriesEntryTest, ASecondStartWithThePackCachedOpensTheArSceneWithoutAskingAgain) {
    OpenSeries("qw_dinosaurs");
    platform::Permissions::Instance().Answer("camera", true);
    ASSERT_TRUE(PumpUntil([&] { return Visible(kPanel) && DlcManager::connectionExist; }));
    ASSERT_TRUE(TapDownload());
    ASSERT_TRUE(PumpUntil([&] { return SceneIs("ARScene - Quorrel"); }));

    // The grant is remembered by the device; the pack by the content cache.
    OpenSeries("qw_dinosaurs");
    // Remembers whether the panel was visible at some poll. Looking once at the end would miss a
    // panel that came and went, and by then the screen is gone.
    bool panelShown = false;
    ASSERT_TRUE(PumpUntil([&] {
        if (SceneIs("ARScene - Quorrel")) return true;
        if (Object(kPanel)) panelShown = panelShown || Visible(kPanel);
        return false;
    }));
    EXPECT_FALSE(panelShown);
    // Nothing is left to fetch, so the size is 0. The first start's "Download Size:90056" cannot
    // match this text, since a 9 follows the colon.
    EXPECT_TRUE(LoggedError("Download Size:0"));
}

TEST_F(SeriesEntryTest, AnyAnswerButExactlyTrueLeavesThePermissionPanelUp) {
    OpenSeries("qw_dinosaurs");
    // The comparison is exact and case-sensitive: "True" and "TRUE" count as refusals just like
    // "false" and an empty answer.
    for (const char* answer : {"True", "false", "TRUE", ""}) {
        SCOPED_TRACE(answer);
        // Hands the answer straight to the handler, so the device prompt opened at the start stays
        // unanswered for now.
        Permission()->HandlePermissionResult(answer);
        Pump(3);
        EXPECT_TRUE(Visible("Canvas/PermissionPanel"));
        EXPECT_EQ(TextOf("Canvas/PermissionPanel/Status"),
                  "Please enable camera access under: Settings > Quorrel > Camera");
        // The button has to remain usable after a refusal, because it is how the user asks again
        // from this screen.
        EXPECT_TRUE(Get<engine::Button>("Canvas/PermissionPanel/AllowButton")->interactable);
    }
    EXPECT_FALSE(Logged("Download Size:")) << "a denied camera starts no size check";

    // The allow button asks the device again; this time the user allows it.
    platform::Permissions::Instance().Answer("camera", false);
    // Lets the refusal of the first prompt take effect, so that the prompt seen after the click is
    // a new one.
    Pump(2);
    ASSERT_TRUE(Get<engine::Button>("Canvas/PermissionPanel/AllowButton")->Click());
    e().Frame();
    EXPECT_TRUE(Visible("Canvas/CameraPrompt"));
    platform::Permissions::Instance().Answer("camera", true);
    ASSERT_TRUE(PumpUntil([&] { return Visible(kPanel); }));
    EXPECT_FALSE(Visible("Canvas/PermissionPanel"));
}

TEST_F(SeriesEntryTest, ThePeriodicTableOpensTheSceneInsideItsPack) {
    OpenSeries("qw_periodictable");
    platform::Permissions::Instance().Answer("camera", true);
    ASSERT_TRUE(PumpUntil([&] { return Visible(kPanel) && DlcManager::connectionExist; }));
    ASSERT_TRUE(TapDownload());
    // Both are latched during polling, because the loading view lasts only until the pack's scene
    // opens.
    bool loadingShown = false, barHidden = false;
    ASSERT_TRUE(PumpUntil([&] {
        if (SceneIs("ARScene - PeriodicTable")) return true;
        // The panel is looked up first: once the screen is being replaced there is no response
        // text to read.
        if (Object(kPanel) && Response() == "Loading Scene") {
            loadingShown = loadingShown || Visible("Canvas/Loading/Screen");
            barHidden = barHidden || !Object(std::string(kPanel) + "/ProgressBar")->activeSelf();
        }
        return false;
    }));
    EXPECT_TRUE(loadingShown);
    EXPECT_TRUE(barHidden);

    // Cached: no panel, the loading view, the same scene.
    OpenSeries("qw_periodictable");
    bool panelShown = false;
    // Cleared for the second start; the value left from the first would make the last check pass
    // by itself.
    loadingShown = false;
    ASSERT_TRUE(PumpUntil([&] {
        if (SceneIs("ARScene - PeriodicTable")) return true;
        // Unlike the first start, this does not wait for the "Loading Scene" text, since the panel
        // that carries it is expected to stay hidden.
        if (Object(kPanel)) {
            panelShown = panelShown || Visible(kPanel);
            loadingShown = loadingShown || Visible("Canvas/Loading/Screen");
        }
        return false;
    }));
    EXPECT_FALSE(panelShown);
    EXPECT_TRUE(loadingShown);
}

TEST_F(SeriesEntryTest, OfflineTheDownloadButtonShowsNoConnectionUntilThePollFindsOne) {
    OpenSeries("qw_dinosaurs");
    auto* checker = Get<InternetChecker>("ScriptsContainer");
    // The network is taken away before the camera is allowed, so the first connectivity check
    // already finds the device offline.
    checker->SetNetworkInfo(std::make_unique<platform::FixedNetworkInfo>(platform::ConnectionKind::None));
    platform::Permissions::Instance().Answer("camera", true);
    // connectionAttempt tells that a check has finished, whatever it found. connectionExist alone
    // could not tell offline from not yet asked.
    ASSERT_TRUE(PumpUntil([&] { return Visible(kPanel) && DlcManager::connectionAttempt; }));
    EXPECT_TRUE(Logged("Returned internet status: Offline"));
    ASSERT_TRUE(TapDownload());
    EXPECT_TRUE(Visible("Canvas/NoConnection"));
    EXPECT_NE(Response(), "Downloading content...");

    checker->SetNetworkInfo(
        std::make_unique<platform::FixedNetworkInfo>(platform::ConnectionKind::LocalArea));
    // The notice is closed by hand, so if it is visible after the second tap, that tap raised it.
    Get<engine::View>("Canvas/NoConnection")->Hide();
    ASSERT_TRUE(PumpUntil([] { return DlcManager::connectionExist; }))
        << "the 5-second poll finds the connection";
    ASSERT_TRUE(TapDownload());
    Pump(1);
    EXPECT_FALSE(Visible("Canvas/NoConnection"));
    ASSERT_TRUE(PumpUntil([&] { return SceneIs("ARScene - Quorrel"); }));
}

// Each way a size query or a download fails is told in words a parent understands, with a way to try
// again; nothing opens, and the log names the address that failed.
TEST_F(SeriesEntryTest, FailuresSayWhatWentWrongAndOfferToTryAgain) {
    const fs::path bundle = storeRoot / "packs" / "bundles" / "qw_dinosaurs.zip";
    // Read before the loop, because two of the cases delete or overwrite this file.
    const std::string good = *engine::ReadFile(bundle);
    Loopback failing;
    failing.http.Get(".*", [](const httplib::Request&, httplib::Response& res) { res.status = 500; });
    failing.Start();
    // Port 1 on loopback has no server of this test behind it, so the connection fails without an
    // HTTP answer, unlike the 500 case.
    const std::string closed = "http://127.0.0.1:1/packs/";
    struct Case {
        const char* what;
        std::function<void()> arrange;
        // False when the size query itself fails, before there is anything to tap; true when the
        // size arrives and the tapped download then fails.
        bool duringDownload;
        const char* response;
        std::string logged;  // the address the error names
    } cases[] = {
        {"the catalog answers 500",
         [&] { engine::Settings::Instance().Set("contentPacks.url", failing.Url("/packs/")); }, false,
         "The store could not give this content just now. Please try again later.",
         failing.Url("/packs/catalog.json")},
        {"nothing answers", [&] { engine::Settings::Instance().Set("contentPacks.url", closed); }, false,
         "Could not reach the store. Check the internet connection, then try again.",
         closed + "catalog.json"},
        {"the pack is gone from the store", [&] { fs::remove(bundle); }, true,
         "The store could not give this content just now. Please try again later.",
         "bundles/qw_dinosaurs.zip"},
        {"the pack arrives damaged", [&] { WriteFile(bundle, std::string(good.size(), 'x')); }, true,
         "The download was damaged. Please try again.", "bundles/qw_dinosaurs.zip"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        logFrom = engine::Log::NextSequence();
        engine::Settings::Instance().Set("contentPacks.url", store.url() + "packs/");
        // Address and bundle are restored first and then arrange spoils one of them. The damaged
        // bundle keeps its length, so its size alone does not give it away.
        WriteFile(bundle, good);
        c.arrange();
        OpenSeries("qw_dinosaurs");
        platform::Permissions::Instance().Answer("camera", true);
        if (c.duringDownload) {
            ASSERT_TRUE(PumpUntil([&] { return Visible(kPanel) && DlcManager::connectionExist; }));
            ASSERT_TRUE(TapDownload());
        }
        const std::string retry = std::string(kPanel) + "/RetryButton";
        // The retry button becoming active is the sign that the failure has been handled, in both
        // the size query and the download.
        ASSERT_TRUE(PumpUntil([&] { return Object(retry)->activeSelf(); }));
        EXPECT_EQ(Response(), c.response);
        EXPECT_TRUE(Visible(kPanel));
        EXPECT_FALSE(Visible("Canvas/NoConnection"));
        // Retry takes the place of the download button, so there is one way forward and one way
        // out.
        EXPECT_FALSE(Object(std::string(kPanel) + "/DownloadButton")->activeSelf());
        EXPECT_TRUE(Object(std::string(kPanel) + "/CancelButton")->activeSelf()) << "the user can leave";
        EXPECT_TRUE(LoggedError(c.logged));
        Pump(30);
        EXPECT_TRUE(SceneIs("SeriesMenu"));
        EXPECT_FALSE(Logged("Download Complete"));

        // Put right, "Try again" goes on from where it failed and the AR scene opens.
        engine::Settings::Instance().Set("contentPacks.url", store.url() + "packs/");
        // The content system is already running for this screen, so it is given the good address
        // directly in addition to the setting.
        platform::ContentSystem::Of(e()).SetHost(store.url() + "packs/");
        WriteFile(bundle, good);
        ASSERT_TRUE(Get<engine::Button>(retry)->Click());
        // A failed size query resumes at the query, and the user still has to tap download. A
        // failed download resumes by itself after the retry.
        if (!c.duringDownload) {
            ASSERT_TRUE(PumpUntil([&] { return Response() == "Download Size: 0.09 MB"; })) << Response();
            ASSERT_TRUE(TapDownload());
        }
        ASSERT_TRUE(PumpUntil([&] { return SceneIs("ARScene - Quorrel"); })) << Response();
        // Without this the next case would find the pack cached, report size 0 and open the AR
        // scene before its failure could occur.
        platform::ContentSystem::Of(e()).ClearDependencyCache("qw_dinosaurs");
    }
}

TEST_F(SeriesEntryTest, AVerifierStillProbingDelaysTheFirstConnectivityCheck) {
    // These three are declared before the server because its handler refers to them: locals are
    // destroyed in reverse order, so the server goes first.
    std::mutex m;
    std::condition_variable cv;
    bool release = false;
    Loopback probe;
    probe.http.Get("/", [&](const httplib::Request&, httplib::Response& res) {
        std::unique_lock lock(m);
        // Holds the probe's answer until release is set. The ten-second cap keeps a test that
        // fails early from leaving the server's thread waiting without end.
        cv.wait_for(lock, std::chrono::seconds(10), [&] { return release; });
        res.set_content("ok", "text/plain");
    });
    probe.Start();
    // Set before the screen starts, so that the first probe already goes to the server that holds
    // its answer back.
    engine::Settings::Instance().Set("reachability.probeUrl", probe.Url("/"));
    OpenSeries("qw_dinosaurs");
    platform::Permissions::Instance().Answer("camera", true);
    ASSERT_TRUE(PumpUntil([&] { return Visible(kPanel); }));
    // Two seconds with the probe unanswered. The check must neither report a result nor count as
    // attempted.
    Pump(120);
    EXPECT_FALSE(DlcManager::connectionAttempt);
    EXPECT_FALSE(Logged("Returned internet status"));
    // A tap before the answer waits for it: it is not taken for offline.
    ASSERT_TRUE(TapDownload());
    Pump(2);
    EXPECT_FALSE(Visible("Canvas/NoConnection"));
    {
        // Changed under the mutex the handler waits with, so the wake-up cannot slip in between
        // its test of release and its sleep.
        std::lock_guard lock(m);
        release = true;
    }
    cv.notify_all();
    // The tap made earlier is still pending here. Once the answer arrives it carries on to the
    // download without a second tap.
    ASSERT_TRUE(PumpUntil([] { return DlcManager::connectionAttempt; }));
    EXPECT_TRUE(Logged("Returned internet status: Wifi"));
    EXPECT_TRUE(DlcManager::connectionExist);
    ASSERT_TRUE(PumpUntil([&] { return SceneIs("ARScene - Quorrel"); })) << "the waiting tap downloads";
    e().scenes().LoadSceneNow("HomeScene");  // no request of the probe left for the server to wait on
    e().Frame();
}

}  // namespace
}  // namespace contentapp
