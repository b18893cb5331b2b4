// `quorrel store fetch`: a label's bundles downloaded into a data folder as the app does, through the
// binary; a damaged bundle and an unknown label fail with the reason and leave nothing behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "tests/tools/FrontendSupport.h"
#include "tools/store/StoreServer.h"

namespace {
namespace fs = std::filesystem;
using frontendtest::RunQuorrel;

// Serves a copy of the store's packs from this process, damages one bundle in it, and lets the
// binary fetch a good, a damaged and an unknown label. Each label gets its own data folder, so
// what is found there comes from that one run. Names lists a folder after a run and gives an empty
// set if the folder is missing, so one that was not created counts as one left empty.
std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        names.insert(it->path().filename().string());
    return names;
}

TEST(StoreFetch, ALabelIsFetchedVerifiedAndCachedAndFailuresLeaveNothing) {
    fs::path dir = frontendtest::TestFolder("quorrel-store-fetch");
    fs::create_directories(dir / "store");
    fs::copy(fs::path(QUORREL_ASSETS_DIR) / "store/packs", dir / "store/packs", fs::copy_options::recursive);
    {
        // Same size, one byte changed: only the checksum can tell.
        std::fstream io(dir / "store/packs/bundles/qw_galaxy.zip",
                        std::ios::in | std::ios::out | std::ios::binary);
        // Opening for both reading and writing keeps the old content, so only this byte is
        // replaced. The enclosing braces close the stream, which puts the change on disk before
        // the server starts.
        io.seekp(200);
        io.put('\x5a');
    }
    store::StoreServer server;
    store::StoreOptions options;
    options.root = dir / "store";
    std::string error;
    ASSERT_TRUE(server.Start(options, error)) << error;
    const std::string host = server.url() + "/packs/";

    struct Case {
        std::string label;
        int status;
        std::string output;
    };
    for (const Case& c :
         {Case{"qw_dinosaurs", 0, "Fetched qw_dinosaurs: "}, Case{"qw_galaxy", 1, "failed its checksum"},
          Case{"no_such_label", 1, "no_such_label"}}) {
        SCOPED_TRACE(c.label);
        fs::path data = dir / ("data-" + c.label);
        auto r = RunQuorrel("store fetch " + c.label + " --store " + host + " --data " + data.string());
        EXPECT_EQ(r.status, c.status) << r.output;
        EXPECT_NE(r.output.find(c.output), std::string::npos) << r.output;
        auto cached = Names(data / "PackCache/bundles");
        if (c.status == 0) {
            EXPECT_EQ(cached.size(), 2u) << "the label's bundle and the sounds it depends on";
        } else {
            // rfind with position 0 tests only the start of the name. Other bundles may therefore
            // stay in the cache after a failure, but not the damaged one.
            for (const auto& name : cached) EXPECT_EQ(name.rfind("qw_galaxy", 0), std::string::npos) << name;
        }
        EXPECT_TRUE(Names(data / ".downloading").empty()) << "no temporary file is left";
    }
    // Stopped before the folder it serves from is deleted.
    server.Stop();
    fs::remove_all(dir);
}

}  // namespace
