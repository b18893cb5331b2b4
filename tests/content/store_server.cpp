// The embedded store server: files under its folder only, byte ranges, and the asset-data service.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/config/Settings.h"
#include "engine/storage/Files.h"
#include "tests/content/platform_content_fixture.h"
#include "tools/store/StoreServer.h"

namespace contenttest {
namespace {

// Sends `request` as it is (no client normalises the path on the way) and returns the whole answer.
std::string RawExchange(int port, const std::string& request) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Applies to each recv, not to the whole exchange: a server that stays silent for five seconds
    // ends the read loop instead of hanging the test.
    timeval timeout{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        // StatusOf turns this empty answer into 0.
        return {};
    }
    ::send(fd, request.data(), request.size(), 0);
    std::string answer;
    // The loop below collects pieces until recv gives 0, when the server has closed, or a negative
    // value on an error or timeout. Requests therefore carry "Connection: close"; without it a
    // kept connection would cost the full timeout.
    char buffer[4096];
    for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
        answer.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    return answer;
}

// Takes the three digits after the nine characters of "HTTP/1.1 ", so "HTTP/1.1 206 Partial
// Content" gives 206. An answer of twelve characters or fewer gives 0.
int StatusOf(const std::string& answer) {
    return answer.size() > 12 ? std::atoi(answer.substr(9, 3).c_str()) : 0;
}

// Gives each test a temporary folder of its own and a running server whose root is the "store"
// folder inside it, so that there are real files both inside and outside the root.
class StoreServerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = MakeTempDir("quorrel-store");
        root = dir / "store";
        fs::create_directories(root / "packs");
        ASSERT_TRUE(
            engine::WriteFileAtomic(root / "packs" / "hello.txt", std::string_view("0123456789abcdefghij")));
        // Lies one level above the root. A path that climbed out would find a real file, and its
        // text would show up in the answer.
        ASSERT_TRUE(engine::WriteFileAtomic(dir / "secret.txt", std::string_view("SECRET")));
        // A link inside the root that leads back to its parent: "/outside/secret.txt" reaches the
        // file above without a single dot segment.
        fs::create_directory_symlink(dir, root / "outside");
        // The one series this root has a file for; the asset-data test asks for it by name and for
        // others that have none.
        fs::create_directories(root / "api" / "zim" / "assetdata");
        ASSERT_TRUE(engine::WriteFileAtomic(root / "api" / "zim" / "assetdata" / "qw_dinosaurs.json",
                                            std::string_view("{\"product\": \"qw_dinosaurs\"}\n")));
        store::StoreOptions options;
        options.root = root;
        // Beside the root rather than in it, so uploads have no path under the served folder.
        options.uploadsFolder = dir / "uploads";
        std::string error;
        ASSERT_TRUE(server.Start(options, error)) << error;
    }
    void TearDown() override {
        // The server stops before its folder is removed. The settings are shared by the whole
        // process, so a store address set in one test must not reach the next.
        server.Stop();
        engine::Settings::Reset();
        // With an error code, a failed removal does not throw out of the teardown.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Extra headers must each end in "\r\n", because the blank line that closes the request is
    // added straight after them.
    std::string Get(const std::string& path, const std::string& headers = "") {
        return RawExchange(
            server.port(),
            "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + headers + "\r\n");
    }

    fs::path dir, root;
    store::StoreServer server;
};

TEST_F(StoreServerTest, ServesFilesUnderItsFolderOnly) {
    std::string ok = Get("/packs/hello.txt");
    EXPECT_EQ(StatusOf(ok), 200);
    EXPECT_NE(ok.find("0123456789abcdefghij"), std::string::npos);
    EXPECT_EQ(StatusOf(Get("//packs/hello.txt")), 200);  // a base address ending in "/" plus "/packs/..."
    EXPECT_TRUE(server.url().starts_with("http://127.0.0.1:"));

    // "%2e" is an encoded dot and "%2f" an encoded slash, so "/packs/..%2f..%2fsecret.txt" decodes
    // to "/packs/../../secret.txt". The others try a link, backslashes, an encoded zero byte,
    // plain folders and a missing file.
    for (const char* path :
         {"/../secret.txt", "/packs/../../secret.txt", "/%2e%2e/secret.txt",
          "/packs/%2E%2E/%2E%2E/secret.txt", "/packs/..%2f..%2fsecret.txt", "/outside/secret.txt",
          "/packs\\..\\..\\secret.txt", "/packs/hello.txt%00.png", "/packs", "/", "/packs/missing.txt"}) {
        SCOPED_TRACE(path);
        std::string answer = Get(path);
        EXPECT_NE(StatusOf(answer), 200);
        // Checked apart from the status, since an error answer could still carry the file's text.
        EXPECT_EQ(answer.find("SECRET"), std::string::npos);
    }
}

TEST_F(StoreServerTest, AnswersByteRangesAndHead) {
    // Both ends of a range are included: offsets 10 to 14 are five bytes, and offset 10 of the
    // file is "a". The body comes last, so the answer must end in "abcde".
    std::string part = Get("/packs/hello.txt", "Range: bytes=10-14\r\n");
    EXPECT_EQ(StatusOf(part), 206);
    EXPECT_EQ(part.substr(part.size() - 5), "abcde");

    std::string head =
        RawExchange(server.port(), "HEAD /packs/hello.txt HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(StatusOf(head), 200);
    // HEAD announces the full length of 20 bytes but sends none of them.
    EXPECT_NE(head.find("Content-Length: 20"), std::string::npos) << head;
    EXPECT_EQ(head.find("0123456789"), std::string::npos);
}

TEST_F(StoreServerTest, TheAssetDataServiceAnswersKnownSeriesAndErrorsOtherwise) {
    httplib::Client client("127.0.0.1", server.port());
    struct Case {
        const char* body;
        bool error;
    };
    for (const Case& c : {Case{"action=getassetdata&product=qw_dinosaurs", false},
                          Case{"action=getassetdata&product=qw_unknown", true},
                          Case{"action=getassetdata&product=..%2F..%2Fsecret", true},
                          Case{"action=getassetdata&product=", true},
                          Case{"action=other&product=qw_dinosaurs", true}, Case{"", true}}) {
        SCOPED_TRACE(c.body);
        auto res = client.Post("/api/zim/zimdata.php", c.body, "application/x-www-form-urlencoded");
        ASSERT_TRUE(res);
        // The service reports a refusal in the body, not in the status: an unknown product also
        // gets 200, with "ERROR" in the text.
        EXPECT_EQ(res->status, 200);
        EXPECT_EQ(res->body.find("ERROR") != std::string::npos, c.error) << res->body;
        EXPECT_EQ(res->body.find("SECRET"), std::string::npos);
        if (!c.error) {
            EXPECT_NE(res->body.find("\"qw_dinosaurs\""), std::string::npos);
        }
    }
}

// The addresses the settings point at by default exist: the app-store page of the maker's other apps and
// the media screen's upload endpoint.
TEST_F(StoreServerTest, TheMakersAppPageAndTheUploadEndpointAnswer) {
    httplib::Client client("127.0.0.1", server.port());
    // "%3Cb%3E" decodes to a "<b>" tag inside the id, which the page has to show as text and not
    // as markup.
    auto page = client.Get("/apps/details?id=com.example%3Cb%3Eapp&hl=en");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("com.example&lt;b&gt;app"), std::string::npos) << page->body;
    EXPECT_EQ(page->body.find("<b>"), std::string::npos);

    auto stored = client.Put("/upload", std::string("video bytes"), "application/octet-stream");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->status, 201) << stored->body;
    std::vector<fs::path> files;
    EXPECT_FALSE(fs::exists(root / "uploads")) << "nothing uploaded is served back";
    for (auto& entry : fs::directory_iterator(server.uploadsFolder())) files.push_back(entry.path());
    // Must hold before files[0] is read, and shows that one upload makes exactly one file.
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(engine::ReadFile(files[0]), "video bytes");
    auto empty = client.Put("/upload", std::string(), "application/octet-stream");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->status, 400);
}

TEST_F(StoreServerTest, AStoreAddressInTheSettingsKeepsTheEmbeddedStoreOff) {
    engine::Settings::Reset();
    auto embedded = store::StartEmbeddedStoreIfNeeded(root);
    ASSERT_NE(embedded, nullptr);
    // Starting the embedded store also writes its address into the settings, where the rest of the
    // app looks for it.
    EXPECT_EQ(engine::Settings::Instance().StoreUrl(), embedded->url());
    EXPECT_EQ(StatusOf(RawExchange(embedded->port(),
                                   "GET /packs/hello.txt HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")),
              200);

    // The first start left its own address in the settings, so they are reset before another is
    // set.
    engine::Settings::Reset();
    // Nothing has to listen at this address; its presence alone keeps the embedded store from
    // starting.
    engine::Settings::Instance().Set("store.url", std::string("http://127.0.0.1:1/"));
    EXPECT_EQ(store::StartEmbeddedStoreIfNeeded(root), nullptr);
}

TEST_F(StoreServerTest, StartFailsClearlyForABusyPortOrAMissingFolder) {
    store::StoreServer other;
    store::StoreOptions options;
    options.root = root;
    // The fixture's server already holds this port.
    options.port = server.port();
    std::string error;
    EXPECT_FALSE(other.Start(options, error));
    EXPECT_NE(error.find("in use"), std::string::npos) << error;
    options.root = dir / "nowhere";
    // No longer the busy port, so the next error can come only from the missing folder.
    options.port = 0;
    EXPECT_FALSE(other.Start(options, error));
    EXPECT_NE(error.find("does not exist"), std::string::npos) << error;
    EXPECT_FALSE(other.running());
}

}  // namespace
}  // namespace contenttest
