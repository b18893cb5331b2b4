#pragma once
// What the platform tests share: a real HTTP server on 127.0.0.1, a temporary folder, environment
// variables that are put back, and polling the network the way the engine does.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "engine/net/Net.h"

namespace platform::testing {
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

struct TempDir {
    fs::path path;
    TempDir() {
        std::string name = (fs::temp_directory_path() / "quorrel-platform-XXXXXX").string();
        path = ::mkdtemp(name.data()) ? name : "";
    }
    ~TempDir() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
};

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

// A loopback port that nothing listens on.
inline int ClosedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), size);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(fd);
    return ntohs(address.sin_port);
}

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

}  // namespace platform::testing
