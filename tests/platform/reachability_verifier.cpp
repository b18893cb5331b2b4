/*
 * Checks how the platform layer decides whether a server can be reached and over what kind of
 * connection. The first group drives a verifier against a loopback server: a probe starts by hand
 * or from Poll, runs while net is polled, and ends in a status with a matching callback. Poll is
 * handed the time as a number, so the period is tested without waiting. The second group writes
 * small interface trees to a temporary folder and has them classified. The probe address links the
 * two, because an address on this machine counts as reachable even with no interface up.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/config/Settings.h"
#include "engine/net/Net.h"
#include "platform/reachability/Reachability.h"
#include "tests/platform/PlatformTestSupport.h"

namespace platform {
namespace {
using namespace platform::testing;
using Status = ReachabilityVerifier::Status;

// Runs a real HTTP server for the verifier. It is held by pointer so that a test can take it down
// halfway with reset().
class ReachabilityTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Settings::Reset();
        server = std::make_unique<LoopbackServer>();
        server->http.Get("/ping", [this](const httplib::Request&, httplib::Response& res) {
            ++hits;
            res.set_content("pong", "text/plain");
        });
        // One request per connection: a server taken down mid-test has no idle connection to wait out.
        server->http.set_keep_alive_max_count(1);
        server->Start();
    }
    void TearDown() override { engine::Settings::Reset(); }

    // A failed ASSERT returns from this helper alone; the calling test goes on to its own checks.
    void Settle(ReachabilityVerifier& verifier) {
        ASSERT_TRUE(PollUntil(net, [&] { return !verifier.probing(); }));
    }

    // Counted in the server's request handler and read by the test, hence atomic. It is declared
    // before the server so that it outlives the handler that increments it.
    std::atomic<int> hits{0};
    std::unique_ptr<LoopbackServer> server;
    engine::Net net;  // goes first, closing its connections, so the server need not wait them out
};

TEST_F(ReachabilityTest, AnyHttpAnswerVerifiesAndARefusedConnectionFails) {
    struct Case {
        std::string url;
        Status status;
    };
    const Case cases[] = {
        {server->Url("/ping"), Status::Verified},
        {server->Url("/no-such-page"), Status::Verified},  // a 404 still proves the server is there
        {"http://127.0.0.1:" + std::to_string(ClosedPort()) + "/", Status::Failed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        ReachabilityVerifier verifier(c.url);
        std::vector<Status> changes;
        // Set before Probe, because the change to Verifying is reported as well and is expected as
        // the first entry.
        verifier.on_status_changed = [&](Status s) { changes.push_back(s); };
        EXPECT_EQ(verifier.status(), Status::NotVerified);
        verifier.Probe(net);
        EXPECT_EQ(verifier.status(), Status::Verifying);
        Settle(verifier);
        EXPECT_EQ(verifier.status(), c.status);
        EXPECT_EQ(changes, (std::vector<Status>{Status::Verifying, c.status}));
        EXPECT_EQ(verifier.lastError().empty(), c.status == Status::Verified) << verifier.lastError();
    }
}

TEST_F(ReachabilityTest, ReprobesEveryPeriodKeepingTheLastAnswerMeanwhile) {
    engine::Settings::Instance().Set("reachability.probeUrl", server->Url("/ping"));
    ReachabilityVerifier verifier;  // address from the setting
    // The first Poll starts a probe at once, without waiting for a period to pass.
    verifier.Poll(net, 0.0);
    EXPECT_TRUE(verifier.probing());
    Settle(verifier);
    EXPECT_EQ(verifier.status(), Status::Verified);
    EXPECT_EQ(hits, 1);

    // The period is 10 and runs from the last probe's start at 0.0: 9.9 is too early, and exactly
    // 10.0 is due.
    verifier.Poll(net, 9.9);
    EXPECT_FALSE(verifier.probing());
    verifier.Poll(net, 10.0);
    EXPECT_TRUE(verifier.probing());
    EXPECT_EQ(verifier.status(), Status::Verified);  // not back to Verifying while it re-probes
    Settle(verifier);
    EXPECT_EQ(hits, 2);

    // The server goes away: the next period's probe finds out.
    server.reset();
    // The last probe started at 10.0, so 15.0 is halfway through the period and 20.0 is the next
    // one due.
    verifier.Poll(net, 15.0);
    EXPECT_FALSE(verifier.probing());
    verifier.Poll(net, 20.0);
    Settle(verifier);
    EXPECT_EQ(verifier.status(), Status::Failed);
}

TEST_F(ReachabilityTest, AProbeStartedByHandCountsTowardsThePeriod) {
    ReachabilityVerifier verifier(server->Url("/ping"));
    verifier.Probe(net);
    verifier.Poll(net, 100.0);  // gives the running probe its time; no second probe
    Settle(verifier);
    // Probe is given no time, so the Poll at 100.0 supplied it. That makes 105.0 too early and
    // 110.0 due.
    verifier.Poll(net, 105.0);
    EXPECT_FALSE(verifier.probing());
    EXPECT_EQ(hits, 1);
    verifier.Poll(net, 110.0);
    EXPECT_TRUE(verifier.probing());
}

TEST_F(ReachabilityTest, DestroyingTheVerifierMidProbeIsSafe) {
    auto verifier = std::make_unique<ReachabilityVerifier>(server->Url("/ping"));
    bool called = false;
    // Probe itself reports Verifying before the verifier is destroyed, so that change is ignored;
    // a result arriving afterwards would set the flag.
    verifier->on_status_changed = [&](Status s) { called = called || s != Status::Verifying; };
    verifier->Probe(net);
    verifier.reset();
    // Destroying the verifier also takes its request out of net. The polls that follow would bring
    // out a callback still pointing at the destroyed object.
    EXPECT_EQ(net.activeCount(), 0u);
    for (int i = 0; i < 20; ++i) net.Poll();
    EXPECT_FALSE(called);
}

// One interface as the tests write it to disk, a folder holding an operstate and a type file. The
// default type lets ordinary interfaces leave it out; the loopback cases pass their own.
struct FakeInterface {
    std::string name, operstate, type = "1";
};

class NetworkInfoTest : public ::testing::Test {
  protected:
    // Each call builds its tree in a new numbered folder, so interfaces from an earlier case
    // cannot leak into the next.
    fs::path MakeTree(const std::vector<FakeInterface>& interfaces) {
        fs::path root = dir.path / std::to_string(trees++);
        fs::create_directories(root);
        for (const auto& i : interfaces) {
            fs::create_directories(root / i.name);
            std::ofstream(root / i.name / "operstate") << i.operstate << "\n";
            std::ofstream(root / i.name / "type") << i.type << "\n";
        }
        return root;
    }
    TempDir dir;
    int trees = 0;
};

TEST_F(NetworkInfoTest, ClassifiesInterfacesThatAreUp) {
    // Not a loopback address, so the result depends on the interfaces alone.
    const std::string remote = "https://content.example.org/";
    struct Case {
        std::string name;
        std::vector<FakeInterface> interfaces;
        ConnectionKind kind;
    };
    // An interface counts when its state is "up". Loopback is recognised by type even under
    // another name such as loop7, a modem by its name, and a local connection wins although the
    // modem is listed first.
    const std::vector<Case> cases = {
        {"loopback only", {{"lo", "unknown", "772"}}, ConnectionKind::None},
        {"loopback by type", {{"loop7", "up", "772"}}, ConnectionKind::None},
        {"wired", {{"lo", "unknown", "772"}, {"eth0", "up"}}, ConnectionKind::LocalArea},
        {"wired but down", {{"enp3s0", "down"}}, ConnectionKind::None},
        {"wireless", {{"wlan0", "up"}}, ConnectionKind::LocalArea},
        {"modem", {{"wlan0", "down"}, {"wwan0", "up"}}, ConnectionKind::Carrier},
        {"modem with predictable name", {{"wwp0s20u4", "up"}}, ConnectionKind::Carrier},
        {"wireless wins over modem", {{"wwan0", "up"}, {"wlp2s0", "up"}}, ConnectionKind::LocalArea},
        {"dormant", {{"wlan0", "dormant"}}, ConnectionKind::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SystemNetworkInfo(MakeTree(c.interfaces), remote).Kind(), c.kind);
    }
    // A folder that cannot be found means no connection, not an error.
    EXPECT_EQ(SystemNetworkInfo(dir.path / "missing", remote).Kind(), ConnectionKind::None);
}

TEST_F(NetworkInfoTest, AProbeAddressOnThisMachineIsReachableOverLocalArea) {
    // With just loopback present the interfaces give None, so a LocalArea result must come from
    // the address.
    const fs::path noInterfaces = MakeTree({{"lo", "unknown", "772"}});
    struct Case {
        std::string url;
        bool loopback;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8642/", true},
        {"http://localhost/", true},
        {"HTTP://LocalHost:80/x", true},
        {"http://[::1]:8642/", true},
        {"http://127.1.2.3/", true},
        {"http://user@127.0.0.1/", true},
        {"http://127.example.org/", false},
        {"http://localhost.example/", false},
        {"http://128.0.0.1/", false},
        {"http://x/?h=127.0.0.1", false},
        {"127.0.0.1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(IsLoopbackUrl(c.url), c.loopback);
        EXPECT_EQ(SystemNetworkInfo(noInterfaces, c.url).Kind(),
                  c.loopback ? ConnectionKind::LocalArea : ConnectionKind::None);
    }
    // By default the probe address is the setting, which points at the embedded store on loopback.
    engine::Settings::Reset();
    EXPECT_EQ(SystemNetworkInfo(noInterfaces).Kind(), ConnectionKind::LocalArea);
}

}  // namespace
}  // namespace platform
