#pragma once
// What the front-end tests share: running the quorrel binary as a user would, a folder per test, and a
// data folder set up as a device that has chosen the dinosaurs and holds the store's "tandrel" pair.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/storage/PrefStore.h"

namespace frontendtest {
namespace fs = std::filesystem;

struct Result {
    int status = -1;
    std::string output;  // stdout and stderr
};

// `args` after "quorrel ", as a shell would split them.
inline Result RunQuorrel(const std::string& args) {
    std::string command = std::string(QUORREL_BIN_DIR) + "/quorrel " + args + " 2>&1";
    Result r;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return r;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) r.output.append(buf, n);
    int raw = ::pclose(pipe);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
}

// A fresh folder named after the running test.
inline fs::path TestFolder(const std::string& stem) {
    fs::path dir = fs::temp_directory_path() /
                   (stem + "-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// The data folder of a device that chose the dinosaurs and already has the store's "tandrel" pair.
inline void PrepareDinosaurDevice(const fs::path& data) {
    fs::create_directories(data / "datasets");
    for (const char* file : {"tandrel.xml", "tandrel.dat"})
        fs::copy_file(fs::path(QUORREL_ASSETS_DIR) / "store/Tandrel/datasets" / file, data / "datasets" / file,
                      fs::copy_options::overwrite_existing);
    auto prefs = engine::PrefStore::OpenInFolder(data.string());
    prefs->SetString(engine::PrefSpace::App, "buttonName", "Dinosaurs");
    prefs->SetString(engine::PrefSpace::App, "CurrentProductName", "qw_dinosaurs");
}

}  // namespace frontendtest
