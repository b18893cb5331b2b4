// The content web service's client against real servers on loopback: the embedded store's asset-data
// query, and a server of the test's own that reports what it received.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <mutex>

#include "content/DownloadManager.h"
#include "content/WebManager.h"
#include "tests/content/ContentAppFixture.h"
#include "tests/support/Ports.h"

namespace contentapp {
namespace {

using testsupport::ClosedPort;

// What the echo handler saw of the latest request: the raw body and, apart from it, the decoded
// fields. The multimap keeps repeated names, so a field sent twice is counted twice.
struct Received {
    std::string method, contentType, contentLength, body;
    std::multimap<std::string, std::string> params;
};

// Runs an echo server beside the app. Its handler works on the server's thread and hands each
// request to the test through "last", guarded by the mutex.
class WebApiTest : public ContentAppTest {
  protected:
    void SetUp() override {
        // The base fixture comes first, and both routes are in place before the server starts.
        ContentAppTest::SetUp();
        echo.http.Post("/echo", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            last = {req.method,
                    req.get_header_value("Content-Type"),
                    req.get_header_value("Content-Length"),
                    req.body,
                    {req.params.begin(), req.params.end()}};
            res.set_content(answer, "text/plain; charset=utf-8");
        });
        echo.http.Post("/broken", [](const httplib::Request&, httplib::Response& res) { res.status = 500; });
        echo.Start();
    }
    // Returns a copy, so the test can read it without holding the lock.
    Received Last() {
        std::lock_guard lock(mutex);
        return last;
    }
    // The app has to be started before an object can be created in it, so tests that need settings
    // or a manager call this themselves.
    DownloadManager* Manager() {
        Start();
        return e().CreateObject("Downloads")->AddComponent<DownloadManager>();
    }

    Loopback echo;
    std::mutex mutex;
    Received last;
    // Read by the handler when a request arrives; tests change it only between requests.
    std::string answer = "ok";
};

TEST_F(WebApiTest, TheStatementIsPostedAsAFormAndTheWholeAnswerComesBack) {
    struct Case {
        const char* statement;
        const char* body;  // as it arrives
    } cases[] = {
        {"", ""},
        {"action=getassetdata&product=qw_galaxy", "action=getassetdata&product=qw_galaxy"},
        {"name=caf\xC3\xA9", "name=caf%3F"},         // one character outside ASCII: one "?"
        {"emoji=\xF0\x9F\x98\x80", "emoji=%3F%3F"},  // beyond the basic plane: two, as UTF-16 counts it
        {"a=1+2&b=x%26y", "a=1+2&b=x%26y"},          // already form-encoded: the same fields
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        // Differs for each case, so an answer left from the previous one would not pass.
        answer = std::string("answer to ") + c.statement;
        std::optional<std::string> got = WebManager::PreparePHPStatement(echo.Url("/echo"), c.statement);
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(*got, answer);
        Received r = Last();
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.contentType, "application/x-www-form-urlencoded");
        EXPECT_EQ(r.body, c.body);
        // The length counts the encoded bytes: "name=caf%3F" is 11.
        EXPECT_EQ(r.contentLength, std::to_string(std::strlen(c.body)));
    }
    // Looks at the last case: "%26" is decoded inside the value of b and does not split it, so
    // there are two fields and not three.
    EXPECT_EQ(Last().params.size(), 2u);
    EXPECT_EQ(Last().params.find("b")->second, "x&y");
}

// The replacement by "?" concerns only what is sent; the bytes of an answer come back unchanged.
TEST_F(WebApiTest, AnAnswerBeyondAsciiKeepsItsCharacters) {
    answer = "ダウンロード ✓ Größe";
    EXPECT_EQ(WebManager::PreparePHPStatement(echo.Url("/echo"), "x=1"), answer);
}

TEST_F(WebApiTest, AnUnreachableOrFailingServiceGivesNoAnswer) {
    std::string error;
    const std::string closed = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/api/zim/zimdata.php";
    EXPECT_EQ(WebManager::PreparePHPStatement(closed, "action=getassetdata", &error), std::nullopt);
    EXPECT_FALSE(error.empty());
    // The same error string is passed again, so finding "500" in it shows that it was overwritten.
    EXPECT_EQ(WebManager::PreparePHPStatement(echo.Url("/broken"), "x=1", &error), std::nullopt);
    EXPECT_NE(error.find("500"), std::string::npos) << error;
    // An address that is not a web address gives no answer rather than the contents of a local
    // file.
    EXPECT_EQ(WebManager::PreparePHPStatement("file:///etc/passwd", "x=1", &error), std::nullopt);

    engine::Settings::Instance().Set("webService.url", closed);
    // GetAssetURL turns the missing answer into an empty string.
    EXPECT_EQ(Manager()->GetAssetURL("qw_galaxy"), "");
}

TEST_F(WebApiTest, TheAssetQueryOfTheStoreAndItsErrorConvention) {
    DownloadManager* manager = Manager();
    std::string known = manager->GetAssetURL("qw_dinosaurs");
    EXPECT_NE(known.find("qw_dinosaurs"), std::string::npos) << known;
    EXPECT_TRUE(Logged("Returned: " + known));

    std::string unknown = manager->GetAssetURL("qw_nosuchseries");
    EXPECT_NE(unknown.find("ERROR"), std::string::npos) << unknown;
    EXPECT_TRUE(LoggedError(unknown)) << "an ERROR answer goes to the error log, and back to the caller";

    // Set after the manager was made, and it still takes effect: the address is looked up for each
    // query.
    engine::Settings::Instance().Set("webService.url", echo.Url("/echo"));
    // The error convention is the upper-case word, so a lower-case "error" is logged as an
    // ordinary answer.
    answer = "no error here";
    EXPECT_EQ(manager->GetAssetURL("qw_galaxy"), "no error here");
    EXPECT_TRUE(Logged("Returned: no error here"));
    EXPECT_FALSE(LoggedError("no error here"));
}

TEST_F(WebApiTest, AProductLabelCannotAddFieldsToTheQuery) {
    engine::Settings::Instance().Set("webService.url", echo.Url("/echo"));
    DownloadManager* manager = Manager();
    manager->GetAssetURL("qw_galaxy");
    EXPECT_EQ(Last().body, "action=getassetdata&product=qw_galaxy") << "a plain label goes out as it is";

    manager->GetAssetURL("qw_x&action=deleteall");
    Received r = Last();
    // An unescaped "&" would give a second "action" and three fields. Encoded, the whole label
    // stays in "product".
    EXPECT_EQ(r.params.size(), 2u);
    EXPECT_EQ(r.params.find("action")->second, "getassetdata");
    EXPECT_EQ(r.params.find("product")->second, "qw_x&action=deleteall");

    manager->GetAssetURL("qw_p\xC3\xA9riodic");
    // The two bytes of the accented letter count as one character and become one "?".
    EXPECT_EQ(Last().params.find("product")->second, "qw_p?riodic");
}

}  // namespace
}  // namespace contentapp
