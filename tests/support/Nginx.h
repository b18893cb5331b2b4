/*
 * Runs a private nginx for the lifetime of an object. Start looks for a binary, writes a config
 * under the prefix folder, spawns the process and polls it over HTTP until it answers. The process
 * id is shared with the destructor, which asks the server to quit and kills it if it lingers. Call
 * Start once per object, since only one id is kept.
 */
#pragma once
// nginx as a standard peer for the download code (tests and benchmarks): one master process in the
// foreground, from a config of our own in a folder of our own, serving a folder on 127.0.0.1 until
// destroyed.
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

// POSIX leaves this declaration to the program; passing it to posix_spawn gives nginx the test's
// own environment.
extern char** environ;

namespace testsupport {

// Empty where nginx is not installed.
inline std::filesystem::path FindNginx() {
    for (const char* candidate : {"/usr/sbin/nginx", "/usr/local/sbin/nginx", "/usr/bin/nginx"})
        if (::access(candidate, X_OK) == 0) return candidate;
    return {};
}

class Nginx {
  public:
    // Serves `root` on 127.0.0.1:`port`; true once it answers `readyPath` with 200.
    bool Start(const std::filesystem::path& prefix, const std::filesystem::path& root, int port,
               const std::string& readyPath) {
        std::filesystem::path binary = FindNginx();
        if (binary.empty()) return false;
        std::filesystem::create_directories(prefix / "logs");
        std::filesystem::create_directories(prefix / "tmp");
        std::string tmp = (prefix / "tmp").string();
        std::ofstream conf(prefix / "nginx.conf");
        // Staying in the foreground as a single process keeps the spawned id the server's own, so
        // waitpid and the signals reach it.
        conf << "daemon off;\nmaster_process off;\nworker_processes 1;\n"
             << "pid " << (prefix / "nginx.pid").string() << ";\n"
             << "error_log " << (prefix / "logs" / "error.log").string() << " warn;\n"
             << "events { worker_connections 64; }\n"
             << "http {\n  access_log off;\n  sendfile on;\n  tcp_nopush on;\n";
        // The built-in defaults for these folders may be places the test's user cannot write to.
        for (const char* kind : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"})
            conf << "  " << kind << "_temp_path " << tmp << ";\n";
        conf << "  server {\n    listen 127.0.0.1:" << port << ";\n    root " << root.string() << ";\n  }\n}\n";
        // Closing flushes the config to disk before nginx reads it.
        conf.close();
        std::string bin = binary.string(), prefixArg = prefix.string() + "/",
                    confArg = (prefix / "nginx.conf").string();
        std::vector<char*> argv = {bin.data(),       const_cast<char*>("-p"),
                                   prefixArg.data(), const_cast<char*>("-c"),
                                   confArg.data(),   nullptr};
        if (::posix_spawn(&pid_, bin.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
            pid_ = 0;
            return false;
        }
        // Up to 500 tries with 10 ms pauses, about 5 s plus the time spent in requests. If they
        // run out, the id stays set and the destructor still stops the process.
        for (int i = 0; i < 500; ++i) {
            httplib::Client client("127.0.0.1", port);
            client.set_connection_timeout(1);
            client.set_read_timeout(1);
            if (auto res = client.Get(readyPath); res && res->status == 200) return true;
            int status = 0;
            // nginx exited early, for example because the port was taken. It has been reaped here,
            // so the id is cleared and the destructor cannot signal an unrelated process.
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = 0;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    ~Nginx() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGQUIT);
        int status = 0;
        for (int i = 0; i < 300 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // If the loop above, which waits about 3 s, already reaped the process, this returns -1
        // and not 0, so only one that is still running is killed.
        if (::waitpid(pid_, &status, WNOHANG) == 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
        }
    }

  private:
    // 0 means there is no process to stop.
    pid_t pid_ = 0;
};

}  // namespace testsupport
