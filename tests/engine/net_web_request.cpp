// Web requests against a real HTTP server on 127.0.0.1 (and real files for file://).
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/config/Settings.h"
#include "engine/net/DownloadCache.h"
#include "engine/net/Net.h"
#include "engine/net/WebRequest.h"
#include "tests/support/TestSupport.h"

namespace engine {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Lets a handler hold its answer back until the test has seen what it wants to see.
struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    // Opening is a latch: nothing here sets the flag back, so handlers that arrive later pass at
    // once, and notify_all wakes every handler already waiting.
    void Open() {
        std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }
    // Returns true once the gate is open and false if 10 seconds pass first, so a failed test
    // cannot block a handler thread forever. The predicate covers both a gate opened before the
    // wait began and a spurious wakeup.
    bool Wait() {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 10s, [&] { return open; });
    }
};

// The shared loopback server, with a gate its handlers can wait at; the gate opens before the server
// stops, so no handler keeps it waiting.
struct LoopbackServer : testsupport::LoopbackServer {
    Gate gate;
    ~LoopbackServer() { gate.Open(); }
};

using testsupport::ClosedPort;
using testsupport::TempDir;

// A file that cannot be opened reads as an empty string, the same as an empty file. Binary mode
// keeps the bytes as they are on disk.
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces what the file held. The temporary stream is closed at the end of the statement, so the
// text is in the file before the caller goes on.
void WriteAll(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

using testsupport::PollUntil;

// Adding i / 251 shifts the sequence, so that it does not simply repeat every 256 bytes: byte 0 is
// 0, while byte 256 is (1792 + 1) & 0xff = 1. A block that arrives twice or in the wrong place
// therefore shows up in a comparison.
std::string Pattern(std::size_t size) {
    std::string body(size, '\0');
    for (std::size_t i = 0; i < size; ++i) body[i] = static_cast<char>((i * 7 + i / 251) & 0xff);
    return body;
}

class WebRequestTest : public ::testing::Test {
  protected:
    // Settings are reset before and after each test, so nothing a test leaves there reaches the
    // next one.
    void SetUp() override {
        Settings::Reset();
        server.Start();
    }
    void TearDown() override { Settings::Reset(); }

    // Sends the request and polls the fixture's net until it is done. The same pointer comes back,
    // so a caller may pass a fresh request and keep the result, or ignore the result and go on
    // with its own handle. A failed wait is reported with EXPECT because ASSERT cannot be used in
    // a function that returns a value.
    std::shared_ptr<WebRequest> Run(std::shared_ptr<WebRequest> request) {
        request->Send(net);
        EXPECT_TRUE(PollUntil(net, [&] { return request->IsDone(); })) << request->url();
        return request;
    }

    // Serves `total` bytes with a content length; the second half waits for the gate.
    void ServeHeldBack(const std::string& path, std::string body) {
        server.http.Get(
            path, [this, body = std::move(body)](const httplib::Request&, httplib::Response& res) {
                const std::size_t half = body.size() / 2;
                // httplib calls the provider after the handler has returned, so the provider holds
                // its own copy of the body. It is called repeatedly, with offset telling how much
                // has been written so far.
                res.set_content_provider(
                    body.size(), "application/octet-stream",
                    [this, body, half](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                        if (offset >= half && !server.gate.Wait()) return false;
                        // A write that starts in the first half stops at the half, so no byte of
                        // the second half leaves before the gate opens. For a 65536-byte body the
                        // first write ends at 32768 at the latest, and the call with offset 32768
                        // is the first to wait. Returning false there gives the transfer up.
                        std::size_t end = offset < half ? half : body.size();
                        std::size_t n = std::min({length, end - offset, std::size_t{65536}});
                        return sink.write(body.data() + offset, n);
                    });
            });
    }

    // Members are destroyed in reverse order: the temporary folder first, then the net, and the
    // server last.
    LoopbackServer server;
    Net net;
    TempDir dir;
};

TEST_F(WebRequestTest, GetDeliversTextBytesAndHeadersOnceThroughPoll) {
    const std::string binary = Pattern(300);  // holds every byte value, zero included
    server.http.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("h\xc3\xa9llo, world", "text/plain; charset=utf-8");
    });
    server.http.Get("/bin", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(binary, "application/octet-stream");
    });

    int calls = 0;
    auto text = WebRequest::Get(server.Url("/hello"));
    text->on_complete = [&](WebRequest& r) {
        ++calls;
        EXPECT_TRUE(r.IsDone());
    };
    text->Send(net);
    // Send returns without waiting for the answer, and the request stays in progress until the net
    // is polled.
    EXPECT_FALSE(text->IsDone());
    EXPECT_EQ(text->Result(), WebResult::InProgress);
    // Waits for the callback itself, not for IsDone, since the callback is what is being counted.
    ASSERT_TRUE(PollUntil(net, [&] { return calls > 0; }));
    // Further polls give a second, unwanted callback the chance to show up in the count.
    for (int i = 0; i < 5; ++i) net.Poll();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(text->Result(), WebResult::Success);
    EXPECT_EQ(text->ResponseCode(), 200);
    EXPECT_EQ(text->Error(), "");
    EXPECT_EQ(text->Text(), "h\xc3\xa9llo, world");
    // The header is asked for in capitals to show that the lookup ignores case, as HTTP header
    // names do.
    EXPECT_EQ(text->ResponseHeader("CONTENT-TYPE"), "text/plain; charset=utf-8");
    EXPECT_EQ(text->DownloadProgress(), 1.0f);
    EXPECT_EQ(net.activeCount(), 0u);

    auto bytes = Run(WebRequest::Get(server.Url("/bin")));
    ASSERT_EQ(bytes->Result(), WebResult::Success);
    ASSERT_EQ(bytes->Bytes().size(), binary.size());
    EXPECT_EQ(std::memcmp(bytes->Bytes().data(), binary.data(), binary.size()), 0);
    EXPECT_EQ(bytes->DownloadedBytes(), binary.size());
}

TEST_F(WebRequestTest, PostSendsFormFieldsThatArriveDecoded) {
    // The handler fills these on a server thread. They are read after Run has returned, when the
    // answer that follows those writes has arrived.
    httplib::Params received;
    std::string contentType;
    server.http.Post("/form", [&](const httplib::Request& req, httplib::Response& res) {
        received = req.params;
        contentType = req.get_header_value("Content-Type");
        res.set_content("ok", "text/plain");
    });
    // The values hold the characters that form encoding itself uses: an unescaped & would split a
    // field, + would turn into a space and % would start an escape. Non-ASCII bytes and an empty
    // value must survive too.
    const WebRequest::Form form = {{"name", "Ada Lovelace"},
                                   {"tricky", "a&b=c+d%e?f/g"},
                                   {"unicode", "\xc3\xa9t\xc3\xa9"},
                                   {"empty", ""}};
    auto request = Run(WebRequest::Post(server.Url("/form"), form));
    ASSERT_EQ(request->Result(), WebResult::Success) << request->Error();
    EXPECT_EQ(contentType, "application/x-www-form-urlencoded");
    // The count catches fields that were split: with its & unescaped, "tricky" would arrive as "a"
    // beside an extra field named "b", five fields in place of four.
    ASSERT_EQ(received.size(), form.size());
    for (const auto& [name, value] : form) {
        auto it = received.find(name);
        ASSERT_NE(it, received.end()) << name;
        EXPECT_EQ(it->second, value) << name;
    }
    EXPECT_EQ(request->UploadProgress(), 1.0f);
}

TEST_F(WebRequestTest, PutSendsTheBodyUnchangedWithHeaders) {
    std::string method, body, custom;
    server.http.Put("/put", [&](const httplib::Request& req, httplib::Response& res) {
        method = req.method;
        body = req.body;
        custom = req.get_header_value("X-Quorrel");
        // Answers 201 with no body, which shows that success is not tied to status 200 or to
        // content.
        res.status = 201;
    });
    const std::string payload = Pattern(100000);
    std::vector<std::byte> bytes(payload.size());
    std::memcpy(bytes.data(), payload.data(), payload.size());
    auto request = WebRequest::Put(server.Url("/put"), bytes);
    request->SetHeader("X-Quorrel", "yes");
    // A line break inside a value would end this header and begin another one. Refusing it must
    // not spoil the request, which still goes out with its other header.
    request->SetHeader("X-Bad", "one\r\nInjected: true");  // refused, not sent
    Run(request);
    ASSERT_EQ(request->Result(), WebResult::Success) << request->Error();
    EXPECT_EQ(request->ResponseCode(), 201);
    EXPECT_EQ(method, "PUT");
    EXPECT_EQ(custom, "yes");
    // Compared through EXPECT_TRUE so that a mismatch prints the size and not 100000 bytes of
    // binary data.
    EXPECT_TRUE(body == payload) << "body of " << body.size() << " bytes differs";
}

TEST_F(WebRequestTest, FailuresHaveTheirKindCodeAndAClearText) {
    server.http.Get("/server-error", [](const httplib::Request&, httplib::Response& res) {
        res.status = 500;
        res.set_content("broken", "text/plain");
    });
    const std::string missingFile = (dir.path / "absent.txt").string();
    struct Case {
        std::string url;
        WebResult result;
        long code;
        // Part of the message to look for. A fragment such as "onnect" matches the word with
        // either a capital or a small first letter.
        std::string errorHas;
    };
    // A server that answers with an error status gives ProtocolError and keeps its code. Where no
    // HTTP answer exists at all (closed port, missing file, unsupported scheme) the result is
    // ConnectionError and the code is 0.
    const Case cases[] = {
        {server.Url("/nothing-here"), WebResult::ProtocolError, 404, "404"},
        {server.Url("/server-error"), WebResult::ProtocolError, 500, "500"},
        {"http://127.0.0.1:" + std::to_string(ClosedPort()) + "/", WebResult::ConnectionError, 0, "onnect"},
        {"file://" + missingFile, WebResult::ConnectionError, 0, missingFile},
        {"gopher://127.0.0.1/", WebResult::ConnectionError, 0, "gopher"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto request = Run(WebRequest::Get(c.url));
        EXPECT_EQ(request->Result(), c.result);
        EXPECT_EQ(request->ResponseCode(), c.code);
        EXPECT_NE(request->Error().find(c.errorHas), std::string::npos) << request->Error();
    }
}

TEST_F(WebRequestTest, FileUrlsAreReadButNeverWritten) {
    const fs::path file = dir.path / "notes.txt";
    WriteAll(file, "from disk");
    auto read = Run(WebRequest::Get("file://" + file.string()));
    ASSERT_EQ(read->Result(), WebResult::Success) << read->Error();
    EXPECT_EQ(read->Text(), "from disk");
    EXPECT_EQ(read->DownloadProgress(), 1.0f);

    auto write = Run(WebRequest::Put("file://" + file.string(), std::string_view("overwritten")));
    EXPECT_EQ(write->Result(), WebResult::ConnectionError);
    // The error result alone would not prove that the file was left alone, so its content is read
    // back.
    EXPECT_EQ(ReadAll(file), "from disk");
}

TEST_F(WebRequestTest, ProgressMovesFromZeroToOneWithAKnownLength) {
    const std::string body = Pattern(2 << 20);
    ServeHeldBack("/large", body);
    auto request = WebRequest::Get(server.Url("/large"));
    request->Send(net);
    EXPECT_EQ(request->DownloadProgress(), 0.0f);

    std::vector<float> seen;
    // The predicate also records the progress each time it is asked. It stops at 1048576 of
    // 2097152 bytes, and with the gate still closed no more can arrive, so the fraction is 0.5,
    // inside the 0.4 to 0.6 checked below.
    ASSERT_TRUE(PollUntil(net, [&] {
        seen.push_back(request->DownloadProgress());
        return request->DownloadedBytes() >= body.size() / 2;
    }));
    EXPECT_FALSE(request->IsDone());
    EXPECT_GT(request->DownloadProgress(), 0.4f);
    EXPECT_LT(request->DownloadProgress(), 0.6f);

    server.gate.Open();
    ASSERT_TRUE(PollUntil(net, [&] {
        seen.push_back(request->DownloadProgress());
        return request->IsDone();
    }));
    EXPECT_EQ(request->Result(), WebResult::Success);
    EXPECT_EQ(request->Text().size(), body.size());
    // Progress may stand still between two samples but must not go backwards, across both waits.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    // The last sample was taken in the same predicate call that found the request done.
    EXPECT_EQ(seen.back(), 1.0f);
}

TEST_F(WebRequestTest, ChunkedBodyWithoutLengthReportsBytesThenCompletes) {
    server.http.Get("/chunked", [this](const httplib::Request&, httplib::Response& res) {
        // httplib calls this again and again until done() ends the body: first with offset 0, then
        // with offset 11, where it waits at the gate.
        res.set_chunked_content_provider("text/plain", [this](std::size_t offset, httplib::DataSink& sink) {
            if (offset == 0) return sink.write("first part;", 11);
            if (!server.gate.Wait()) return false;
            sink.write("second part", 11);
            sink.done();
            return true;
        });
    });
    auto request = WebRequest::Get(server.Url("/chunked"));
    request->Send(net);
    // The first piece is 11 bytes long, so this returns once it has arrived while the second is
    // still held back.
    ASSERT_TRUE(PollUntil(net, [&] { return request->DownloadedBytes() >= 11; }));
    EXPECT_FALSE(request->IsDone());
    EXPECT_EQ(request->DownloadProgress(), 0.0f);  // no length known: no fraction to report yet
    server.gate.Open();
    ASSERT_TRUE(PollUntil(net, [&] { return request->IsDone(); }));
    EXPECT_EQ(request->Text(), "first part;second part");
    EXPECT_EQ(request->DownloadProgress(), 1.0f);
}

TEST_F(WebRequestTest, DownloadFileAppearsOnlyWhenTheRequestSucceeded) {
    const std::string body = Pattern(500000);
    server.http.Get("/pack.zip", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(body, "application/zip");
    });
    const fs::path target = dir.path / "packs" / "pack.zip";  // the folder is made on demand
    auto request = WebRequest::Get(server.Url("/pack.zip"));
    request->SetDownloadFile(target);
    Run(request);
    ASSERT_EQ(request->Result(), WebResult::Success) << request->Error();
    EXPECT_TRUE(ReadAll(target) == body);
    EXPECT_EQ(request->Text(), "");  // streamed, not kept in memory
    EXPECT_EQ(request->DownloadedBytes(), body.size());
    // Lists the folder to show that nothing but the finished file remains in it, a temporary file
    // included.
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(dir.path / "packs")) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"pack.zip"});
}

TEST_F(WebRequestTest, FailedDownloadLeavesThePreviousFileAndNoTemporaryFile) {
    // Promises 1000 bytes, sends 500 and hangs up.
    server.http.Get("/broken", [](const httplib::Request&, httplib::Response& res) {
        // The client is told to expect 1000 bytes. Returning false at offset 500 cuts the
        // connection, so the body ends early and the transfer counts as a connection error, not as
        // a short success.
        res.set_content_provider(1000, "application/octet-stream",
                                 [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                     if (offset >= 500) return false;
                                     return sink.write(std::string(500, 'x').data(), 500);
                                 });
    });
    struct Case {
        std::string path;
        WebResult result;
    };
    // Covers a transfer that breaks in the middle and one the server turns down: no handler is
    // registered for "/missing", so it answers 404.
    for (const Case& c :
         {Case{"/broken", WebResult::ConnectionError}, Case{"/missing", WebResult::ProtocolError}}) {
        SCOPED_TRACE(c.path);
        const fs::path target = dir.path / "catalog.json";
        // Written anew for each case, so that both start from the same existing file.
        WriteAll(target, "previous");
        auto request = WebRequest::Get(server.Url(c.path));
        request->SetDownloadFile(target);
        Run(request);
        EXPECT_EQ(request->Result(), c.result) << request->Error();
        EXPECT_EQ(ReadAll(target), "previous");
        EXPECT_EQ(dir.Names(), std::vector<std::string>{"catalog.json"});
    }
}

TEST_F(WebRequestTest, ExpectedContentIsCheckedAsItArrivesAndOnlyAMatchTakesTheName) {
    const std::string body = Pattern(300000);
    std::string changed = body;
    // One flipped bit leaves the length at 300000, so only the digest can tell this body from the
    // good one.
    changed[123456] ^= 0x20;
    server.http.Get("/good", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(body, "application/zip");
    });
    server.http.Get("/changed", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(changed, "application/zip");
    });
    server.http.Get("/short", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(body.substr(0, body.size() - 1), "application/zip");
    });
    server.http.Get("/long", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(body + std::string(100000, 'x'), "application/zip");
    });
    server.http.Get("/gone", [&](const httplib::Request&, httplib::Response& res) {
        res.status = 404;
        // The error page is longer than the 300000 bytes expected, yet the result must be the 404
        // and not a complaint about the length.
        res.set_content(std::string(400000, 'e'), "text/html");
    });
    const std::string sha = Sha256Hex(body);
    struct Case {
        std::string path;
        WebResult result;
        std::string error;
    };
    for (const Case& c : {Case{"/good", WebResult::Success, ""},
                          Case{"/changed", WebResult::DataProcessingError, "failed its checksum"},
                          Case{"/short", WebResult::DataProcessingError, "299999 bytes instead of 300000"},
                          Case{"/long", WebResult::DataProcessingError, "runs past the 300000 bytes"},
                          Case{"/gone", WebResult::ProtocolError, "404"}}) {
        SCOPED_TRACE(c.path);
        const fs::path target = dir.path / "pack.zip";
        WriteAll(target, "previous");
        auto request = WebRequest::Get(server.Url(c.path));
        request->SetDownloadFile(target);
        // Both the size and the digest are given before sending. The size decides the short and
        // the long case, the digest the changed one.
        request->ExpectContent(body.size(), sha);
        Run(request);
        EXPECT_EQ(request->Result(), c.result) << request->Error();
        EXPECT_NE(request->Error().find(c.error), std::string::npos) << request->Error();
        EXPECT_TRUE(ReadAll(target) == (c.result == WebResult::Success ? body : "previous"));
        EXPECT_EQ(dir.Names(), std::vector<std::string>{"pack.zip"}) << "no temporary file is left";
        if (c.path == "/long") {
            EXPECT_LE(request->DownloadedBytes(), body.size()) << "stopped at the limit";
        }
    }
}

TEST_F(WebRequestTest, DownloadIntoAnUnwritablePlaceIsADataProcessingErrorDeliveredByPoll) {
    // A plain file stands where the target's folder would have to be, so that folder cannot be
    // created.
    const fs::path blocker = dir.path / "file";
    WriteAll(blocker, "not a folder");
    auto request = WebRequest::Get(server.Url("/anything"));
    request->SetDownloadFile(blocker / "inside.bin");
    bool called = false;
    request->on_complete = [&](WebRequest&) { called = true; };
    request->Send(net);
    // The failure is known as soon as Send returns, so no handler is needed for this address.
    // Being done and having run the callback are separate moments: the callback waits for the next
    // Poll.
    EXPECT_TRUE(request->IsDone());
    EXPECT_FALSE(called);  // never from inside Send
    net.Poll();
    EXPECT_TRUE(called);
    EXPECT_EQ(request->Result(), WebResult::DataProcessingError);
    EXPECT_NE(request->Error().find("file"), std::string::npos) << request->Error();
}

TEST_F(WebRequestTest, RequestsAndTheNetCanGoAwayInFlight) {
    // The gate stays closed for the whole test, so both transfers below stall at 524288 of 1048576
    // bytes and are still running when one side goes away.
    ServeHeldBack("/slow", Pattern(1 << 20));

    // The request goes first: its handle leaves the multi handle, no callback, the file is cleaned up.
    bool called = false;
    auto request = WebRequest::Get(server.Url("/slow"));
    request->on_complete = [&](WebRequest&) { called = true; };
    request->SetDownloadFile(dir.path / "slow.bin");
    request->Send(net);
    // Waits for the first body bytes, so that the request is dropped in the middle of its transfer
    // and not before it began.
    ASSERT_TRUE(PollUntil(net, [&] { return request->DownloadedBytes() > 0; }));
    // This is the last reference, since the callback captures only the flag. The net's count must
    // fall at once, without a Poll.
    request.reset();
    EXPECT_EQ(net.activeCount(), 0u);
    for (int i = 0; i < 20; ++i) net.Poll();
    EXPECT_FALSE(called);
    EXPECT_TRUE(dir.Names().empty());

    // The Net goes first: the request ends as a connection error and stays safe to use and destroy.
    auto other = std::make_unique<Net>();
    auto orphan = WebRequest::Get(server.Url("/slow"));
    orphan->Send(*other);
    ASSERT_TRUE(PollUntil(*other, [&] { return orphan->DownloadedBytes() > 0; }));
    // A net of its own is destroyed here, so the fixture's net is not touched. The request is
    // marked done by that, with no further Poll.
    other.reset();
    EXPECT_TRUE(orphan->IsDone());
    EXPECT_EQ(orphan->Result(), WebResult::ConnectionError);
    // Aborting a request that has already ended, and whose net is gone, must do no harm.
    orphan->Abort();
    orphan.reset();
}

TEST_F(WebRequestTest, AbortEndsTheTransferAndCompletesOnce) {
    ServeHeldBack("/slow", Pattern(1 << 20));
    int calls = 0;
    auto request = WebRequest::Get(server.Url("/slow"));
    request->SetDownloadFile(dir.path / "slow.bin");
    request->on_complete = [&](WebRequest& r) {
        ++calls;
        EXPECT_EQ(r.Result(), WebResult::ConnectionError);
    };
    request->Send(net);
    ASSERT_TRUE(PollUntil(net, [&] { return request->DownloadedBytes() > 0; }));
    request->Abort();
    // The second call must neither fail nor lead to a second completion, which the count after the
    // polls checks. The error text is already set before the next Poll, as the line below shows.
    request->Abort();
    EXPECT_EQ(request->Error(), "Request aborted");
    for (int i = 0; i < 5; ++i) net.Poll();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(net.activeCount(), 0u);
    EXPECT_TRUE(dir.Names().empty());
}

TEST_F(WebRequestTest, CallbackMayDropItsRequestAndSelfCapturingRequestsFinish) {
    server.http.Get(
        "/a", [](const httplib::Request&, httplib::Response& res) { res.set_content("a", "text/plain"); });

    std::shared_ptr<WebRequest> held = WebRequest::Get(server.Url("/a"));
    // A weak pointer shows when the request is destroyed without keeping it alive.
    std::weak_ptr<WebRequest> watch = held;
    held->on_complete = [&](WebRequest& r) {
        held.reset();              // the caller's only reference
        EXPECT_EQ(r.Text(), "a");  // still alive while the callback runs
    };
    held->Send(net);
    // The callback clears this pointer, so its being empty is the sign that the callback has run.
    ASSERT_TRUE(PollUntil(net, [&] { return !held; }));
    EXPECT_TRUE(watch.expired());

    // Fire and forget: the request keeps itself alive through its callback until that has run.
    std::string got;
    auto forget = WebRequest::Get(server.Url("/a"));
    watch = forget;
    // Capturing the request in its own callback makes a cycle that keeps it alive after the caller
    // lets go. The cycle has to be broken once the callback has run, or the request would leak,
    // and the expired() check below would fail.
    forget->on_complete = [&got, self = forget](WebRequest& r) { got = r.Text(); };
    forget->Send(net);
    forget.reset();
    ASSERT_TRUE(PollUntil(net, [&] { return !got.empty(); }));
    EXPECT_EQ(got, "a");
    EXPECT_TRUE(watch.expired());
}

TEST_F(WebRequestTest, TimeoutOnAStalledAnswerIsAConnectionError) {
    ServeHeldBack("/slow", Pattern(1 << 16));
    auto request = WebRequest::Get(server.Url("/slow"));
    // The handler sends 32768 of 65536 bytes and then waits at the gate for up to 10 seconds, so
    // the timeout of 0.3 runs out first, in the middle of the body.
    request->SetTimeout(0.3);
    Run(request);
    EXPECT_EQ(request->Result(), WebResult::ConnectionError);
    // The fragment matches the message whether or not its first letter is a capital.
    EXPECT_NE(request->Error().find("imed out"), std::string::npos) << request->Error();
}

}  // namespace
}  // namespace engine
