#pragma once
// What tests of every folder share: a real HTTP server on 127.0.0.1, a temporary folder, environment
// variables that are put back, and polling the network the way the engine does.
#include <gtest/gtest.h>
#include <httplib.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/net/Net.h"
#include "tests/support/Ports.h"

namespace testsupport {
namespace fs = std::filesystem;

struct LoopbackServer {
    httplib::Server http;
    int port = 0;
    std::thread thread;

    void Start() {
        port = http.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        thread = std::thread([this] { http.listen_after_bind(); });
    }
    ~LoopbackServer() {
        if (!thread.joinable()) return;
        // stop() does nothing until the accept loop runs.
        for (int i = 0; i < 2000 && !http.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        http.stop();
        thread.join();
    }
    std::string Url(const std::string& path = "/") const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }
};

// A fresh folder "<stem>-XXXXXX" in the system's temporary folder, removed with everything in it (also
// what a test made unwritable) when the test ends.
struct TempDir {
    fs::path path;
    explicit TempDir(const char* stem = "quorrel-test") {
        std::string name = (fs::temp_directory_path() / (std::string(stem) + "-XXXXXX")).string();
        path = ::mkdtemp(name.data()) ? name : "";
    }
    ~TempDir() {
        if (path.empty()) return;
        std::error_code ec;
        for (auto& entry : fs::recursive_directory_iterator(path, ec))
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    // The names directly in the folder, sorted.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        std::error_code ec;
        for (auto& entry : fs::directory_iterator(path, ec)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Sets (or, with nullopt, removes) an environment variable until the test ends.
struct EnvVar {
    std::string name;
    std::optional<std::string> saved;
    EnvVar(std::string n, const std::optional<std::string>& value) : name(std::move(n)) {
        if (const char* old = std::getenv(name.c_str())) saved = old;
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
    ~EnvVar() {
        if (saved)
            ::setenv(name.c_str(), saved->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
};

// Bounded, so that a hang fails the test instead of stalling it.
inline bool PollUntil(const std::function<void()>& poll, const std::function<bool()>& done,
                      int rounds = 10000) {
    for (int i = 0; i < rounds; ++i) {
        if (poll) poll();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

inline bool PollUntil(engine::Net& net, const std::function<bool()>& done) {
    return PollUntil([&] { net.Poll(); }, done);
}

}  // namespace testsupport
