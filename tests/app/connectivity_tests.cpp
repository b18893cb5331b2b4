// Connectivity against a real server on loopback, and the screen-rotation set-up.
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "app/AllowScreenAutoRotate.h"
#include "app/InternetChecker.h"
#include "app/OpenOtherApp.h"
#include "tests/app/AppFixture.h"
#include "tests/support/Ports.h"

namespace apptest {
namespace {

using nlohmann::json;
using platform::ConnectionKind;
using Status = platform::ReachabilityVerifier::Status;

using testsupport::ClosedPort;

// Runs a small HTTP server on its own thread beside the app, so the probe makes real requests
// without leaving the machine.
class InternetCheckerTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        // One request per connection, so stopping never waits for an idle keep-alive to time out.
        server.set_keep_alive_max_count(1);
        server.Get("/", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("ok", "text/plain");
        });
        // Binding comes before the thread starts, so the port is known here and Url can use it.
        port = server.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        thread = std::thread([this] { server.listen_after_bind(); });
        // Waits up to about 5 s, in 1 ms sleeps, for the thread to begin serving; a probe sent
        // earlier might fail for the wrong reason.
        for (int i = 0; i < 5000 && !server.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(server.is_running());
    }
    void TearDown() override {
        // Stopping makes listen_after_bind return, which lets the join finish. The thread may not
        // be joinable, because TearDown also runs when an assertion in SetUp has failed before the
        // thread was started.
        server.stop();
        if (thread.joinable()) thread.join();
        AppTest::TearDown();
    }

    // The start scene's checker, probing `probeUrl` over a network of the given kind.
    InternetChecker* Checker(ConnectionKind kind, const std::string& probeUrl) {
        // Set before the scene starts, since the first frame already sends a probe to this
        // address.
        engine::Settings::Instance().Set("reachability.probeUrl", probeUrl);
        StartOn("StartScene");
        InternetChecker* checker = InternetChecker::instance.get();
        if (!checker) {
            // ASSERT macros return no value and so cannot be used in this function; the failure is
            // recorded here and callers assert on the null pointer.
            ADD_FAILURE() << "the start scene has no live InternetChecker";
            return nullptr;
        }
        checker->SetNetworkInfo(std::make_unique<platform::FixedNetworkInfo>(kind));
        return checker;
    }
    bool ProbeEnded(InternetChecker* checker) {
        return PumpUntil([&] {
            Status s = checker->verifier().status();
            // Not probing is not enough, as that could also hold before a probe has begun; the
            // status must also be one of the two final ones.
            return !checker->verifier().probing() && (s == Status::Verified || s == Status::Failed);
        });
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port) + "/"; }

    httplib::Server server;
    std::thread thread;
    int port = 0;
};

// The server answers in all three cases, so the probe is Verified even for ConnectionKind::None.
// The expected Offline there can come only from the connection kind.
TEST_F(InternetCheckerTest, StatusFollowsTheConnectionKindOnceTheProbeAnswers) {
    struct Case {
        ConnectionKind kind;
        const char* status;
    } cases[] = {
        {ConnectionKind::LocalArea, "Wifi"},
        {ConnectionKind::Carrier, "Data"},
        {ConnectionKind::None, "Offline"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        // Starts the start scene afresh for each case, so no status carries over from the one
        // before.
        InternetChecker* checker = Checker(c.kind, Url());
        ASSERT_TRUE(checker);
        ASSERT_TRUE(ProbeEnded(checker));
        EXPECT_EQ(checker->verifier().status(), Status::Verified);
        EXPECT_EQ(checker->CheckStatus(), c.status);
        EXPECT_EQ(checker->status, c.status);
    }
}

TEST_F(InternetCheckerTest, NetworkUpButNotYetVerifiedIsOffline) {
    InternetChecker* checker = Checker(ConnectionKind::LocalArea, Url());
    ASSERT_TRUE(checker);
    // The first frame has started the probe; its answer is not in yet.
    ASSERT_NE(checker->verifier().status(), Status::Verified);
    // Asked without pumping any frames in between. If the probe had already been verified, this
    // would show nothing, hence the assertion above.
    EXPECT_EQ(checker->CheckStatus(), "Offline");
}

// Swaps the network kind after the failed probe and runs on for 0.2 s without calling CheckStatus,
// so the stored status must still be the old answer.
TEST_F(InternetCheckerTest, DeadServerIsOfflineAndTheLastAnswerIsKept) {
    InternetChecker* checker =
        Checker(ConnectionKind::LocalArea, "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/");
    ASSERT_TRUE(checker);
    ASSERT_TRUE(ProbeEnded(checker));
    EXPECT_EQ(checker->verifier().status(), Status::Failed);
    EXPECT_EQ(checker->CheckStatus(), "Offline");
    // Only CheckStatus recomputes the answer.
    checker->SetNetworkInfo(std::make_unique<platform::FixedNetworkInfo>(ConnectionKind::Carrier));
    e().RunFor(0.2);
    EXPECT_EQ(checker->status, "Offline");
}

// The page address is the setting, the app's id and a language suffix joined together. The launch
// hook's list must stay empty, which shows that no app was started on the way.
TEST_F(AppTest, OpenAppFallsBackToTheStorePage) {
    engine::Settings::Instance().Set("appStore.detailsUrl", std::string("https://apps.test/details?id="));
    StartOn("StartScene");
    OpenOtherApp* open = e().CreateObject("Links")->AddComponent<OpenOtherApp>();
    open->OpenApp("com.example.notinstalled");
    EXPECT_EQ(opened,
              (std::vector<std::string>{"https://apps.test/details?id=com.example.notinstalled&hl=en"}));
    EXPECT_TRUE(launched.empty());
}

class RotationTest : public AppTest {
  protected:
    engine::Screen& Load(json fields) {
        // The given fields are merged over the type, so {"landscapeLeft", false} yields a
        // component with just that field changed and the others at their defaults. The scene text
        // is stored under its name before it is loaded.
        json component = {{"type", "AllowScreenAutoRotate"}};
        component.update(fields);
        testScenes["Rotate"] =
            json({{"objects", {{{"name", "Screen"}, {"components", {component}}}}}}).dump();
        Start();
        EXPECT_TRUE(e().scenes().LoadSceneNow("Rotate"));
        return e().screen();
    }
};

TEST_F(RotationTest, PortraitForAMomentThenAutoRotationWithoutLandscapeLeft) {
    engine::Screen& screen = Load({{"landscapeLeft", false}});
    e().Frame(0.1f);  // Start
    EXPECT_EQ(screen.orientation, engine::ScreenOrientation::Portrait);
    // Together with the first frame this makes about 1.2 s, still portrait; 0.2 s more brings
    // auto-rotation, so the change has to fall between about 1.2 s and 1.4 s.
    e().RunFor(1.1, 0.1f);
    EXPECT_EQ(screen.orientation, engine::ScreenOrientation::Portrait);
    e().RunFor(0.2, 0.1f);
    EXPECT_EQ(screen.orientation, engine::ScreenOrientation::AutoRotation);
    EXPECT_FALSE(screen.autorotateToLandscapeLeft);
    EXPECT_TRUE(screen.autorotateToLandscapeRight);
    EXPECT_TRUE(screen.autorotateToPortrait);
    EXPECT_TRUE(screen.autorotateToPortraitUpsideDown);
}

TEST_F(RotationTest, LandscapeLeftFirstWhenAllowed) {
    engine::Screen& screen = Load({{"portraitUpsideDown", false}});
    // Starts from another orientation, so LandscapeLeft after one frame must have been set by the
    // component.
    screen.orientation = engine::ScreenOrientation::Portrait;
    e().Frame(0.1f);
    EXPECT_EQ(screen.orientation, engine::ScreenOrientation::LandscapeLeft);
    e().RunFor(1.5, 0.1f);
    EXPECT_EQ(screen.orientation, engine::ScreenOrientation::AutoRotation);
    EXPECT_FALSE(screen.autorotateToPortraitUpsideDown);
}

TEST_F(RotationTest, DisabledRotationLocksTheCurrentOrientation) {
    engine::Screen& screen = Load({{"disableRotation", true}});
    screen.orientation = engine::ScreenOrientation::Portrait;
    // Two seconds is well past the moment when the other tests see auto-rotation begin, so a late
    // switch would be caught.
    e().RunFor(2.0, 0.1f);
    EXPECT_EQ(screen.orientation, engine::ScreenOrientation::Portrait);
    EXPECT_FALSE(screen.autorotateToLandscapeLeft || screen.autorotateToLandscapeRight ||
                 screen.autorotateToPortrait || screen.autorotateToPortraitUpsideDown);
}

TEST_F(RotationTest, ButtonsSetTheOrientation) {
    engine::Screen& screen = Load({{"landscapeRight", false}, {"disableRotation", true}});
    auto* rotate = Get<AllowScreenAutoRotate>("Screen");
    ASSERT_TRUE(rotate);
    rotate->SetOrientationPortrait();
    EXPECT_EQ(screen.orientation, engine::ScreenOrientation::Portrait);
    // Landscape is asked for through auto-rotation with the allowed sides narrowed: left is on,
    // right stays off because its field is false, and both portraits are off.
    rotate->SetOrientationLandscapeLeft();
    EXPECT_EQ(screen.orientation, engine::ScreenOrientation::AutoRotation);
    EXPECT_TRUE(screen.autorotateToLandscapeLeft);
    EXPECT_FALSE(screen.autorotateToLandscapeRight);
    EXPECT_FALSE(screen.autorotateToPortrait || screen.autorotateToPortraitUpsideDown);
    // Brings back the sides that the fields allow, so landscapeRight stays off. The buttons act
    // even though disableRotation is set.
    rotate->SetDefault();
    EXPECT_TRUE(screen.autorotateToPortrait && screen.autorotateToPortraitUpsideDown &&
                screen.autorotateToLandscapeLeft);
    EXPECT_FALSE(screen.autorotateToLandscapeRight);
}

}  // namespace
}  // namespace apptest
