#pragma once
// A loopback HTTP server whose answers can be made to fail the ways real servers fail: 404, 500, a
// connection dropped halfway through the body, or a body that stalls. Used by the download tests.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace platform::testing {

enum class Fault { None, NotFound, ServerError, DropHalfway, Stall };

inline const char* FaultName(Fault f) {
    switch (f) {
        case Fault::None:
            return "none";
        case Fault::NotFound:
            return "404";
        case Fault::ServerError:
            return "500";
        case Fault::DropHalfway:
            return "dropped halfway";
        case Fault::Stall:
            return "stalled";
    }
    return "?";
}

// GET /<name> answers files[name] (set before Start), or fails as `fault` says at the time of the request.
struct FaultServer {
    httplib::Server http;
    std::map<std::string, std::string> files;
    std::atomic<Fault> fault{Fault::None};
    std::string faultOnly;  // set before Start: the fault hits only this name ("" → every name)
    std::atomic<int> hits{0};
    std::atomic<bool> stalled{false};  // a stalled answer is hanging now
    std::atomic<int> pieceDelayMs{0};  // > 0: healthy answers come in 64 KB pieces this far apart
    int port = 0;
    std::thread thread;
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;

    void Start() {
        http.Get(R"(/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
            ++hits;
            auto it = files.find(req.matches[1]);
            if (it == files.end()) {
                res.status = 404;
                return;
            }
            const std::string& body = it->second;
            Fault now = faultOnly.empty() || faultOnly == it->first ? fault.load() : Fault::None;
            switch (now) {
                case Fault::None:
                    if (pieceDelayMs == 0) {
                        res.set_content(body, "application/octet-stream");
                        return;
                    }
                    res.set_content_provider(
                        body.size(), "application/octet-stream",
                        [this, &body](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                            std::this_thread::sleep_for(std::chrono::milliseconds(pieceDelayMs.load()));
                            return sink.write(body.data() + offset, std::min<std::size_t>(length, 64 * 1024));
                        });
                    return;
                case Fault::NotFound:
                    res.status = 404;
                    res.set_content("gone", "text/plain");
                    return;
                case Fault::ServerError:
                    res.status = 500;
                    res.set_content("broken", "text/plain");
                    return;
                case Fault::DropHalfway:
                    res.set_content_provider(
                        body.size(), "application/octet-stream",
                        [&body](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                            if (offset >= body.size() / 2) return false;  // hang up
                            return sink.write(body.data(), body.size() / 2);
                        });
                    return;
                case Fault::Stall:
                    res.set_content_provider(
                        body.size(), "application/octet-stream",
                        [this, &body](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                            if (offset == 0)
                                return sink.write(body.data(), std::min<std::size_t>(1024, body.size()));
                            stalled = true;
                            std::unique_lock lock(mutex);
                            released.wait_for(lock, std::chrono::seconds(20), [this] { return release; });
                            stalled = false;
                            return false;
                        });
                    return;
            }
        });
        port = http.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        thread = std::thread([this] { http.listen_after_bind(); });
        for (int i = 0; i < 2000 && !http.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    void ReleaseStalled() {
        std::lock_guard lock(mutex);
        release = true;
        released.notify_all();
    }

    ~FaultServer() {
        ReleaseStalled();
        if (!thread.joinable()) return;
        http.stop();
        thread.join();
    }

    std::string Url(const std::string& name) const {
        return "http://127.0.0.1:" + std::to_string(port) + "/" + name;
    }
};

// Bytes that differ from position to position, so a truncated or shifted file never compares equal.
inline std::string PatternBytes(std::size_t size, unsigned seed = 1) {
    std::string out(size, '\0');
    unsigned x = seed * 2654435761u + 1;
    for (auto& c : out) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 24);
    }
    return out;
}

}  // namespace platform::testing
