// Content packs from a loopback host that fails on purpose: 404, 500, a connection dropped halfway, a stall.
#include <zip.h>

#include <nlohmann/json.hpp>

#include "engine/net/DownloadCache.h"
#include "engine/storage/Files.h"
#include "tests/content/platform_content_fixture.h"
#include "tests/platform/FaultServer.h"

namespace contenttest {
namespace {

using platform::OperationStatus;
using platform::testing::Fault;
using platform::testing::FaultName;
using platform::testing::FaultServer;

// Serves the pack files from memory through a host that can be told to fail, and checks that a
// failed transfer, a torn cached file or an unusable scene ends the operation with an error
// instead of leaving it pending. SetUp fills the host's file map from the store copy; StartHost
// then starts it and points the content system at it, in place of the store the base fixture
// started. Cases may change the fault while the host runs, or alter the served files before it
// starts. Once a fault is lifted the operation is repeated on the same engine, which shows that
// failures are not remembered.
class ContentFaults : public ContentTest {
  protected:
    void SetUp() override {
        ContentTest::SetUp();
        fs::path packs = storeRoot / "packs";
        for (const char* name : {"catalog.json", "bundles/qw_dinosaurs.zip", "bundles/qw_galaxy.zip",
                                 "bundles/shared_sounds.zip"})
            host.files[name] = engine::ReadFile(packs / name).value_or("");
    }
    // `faultOnly`: the one file that fails ("" → all of them).
    void StartHost(const std::string& faultOnly) {
        host.faultOnly = faultOnly;
        host.Start();
        content().SetHost(host.Url(""));
    }

    FaultServer host;
};

TEST_F(ContentFaults, AFailingBundleFailsTheDownloadAndLeavesTheCacheAsItWas) {
    // A stalled connection ends only by timing out; one second keeps that well inside the 15
    // seconds Wait allows.
    engine::Settings::Instance().Set("net.timeoutSeconds", 1.0);
    StartHost("bundles/qw_dinosaurs.zip");
    // Fetching galaxy first also caches the shared sounds both packs depend on, so below only the
    // dinosaurs bundle is at stake and the size still to download is exactly that bundle's.
    auto galaxy = content().DownloadDependencies("qw_galaxy");
    ASSERT_TRUE(Wait(galaxy));
    ASSERT_EQ(galaxy->status(), OperationStatus::Succeeded) << galaxy->error();

    for (Fault fault : {Fault::NotFound, Fault::ServerError, Fault::DropHalfway, Fault::Stall}) {
        SCOPED_TRACE(FaultName(fault));
        host.fault = fault;
        auto download = content().DownloadDependencies("qw_dinosaurs");
        ASSERT_TRUE(Wait(download));
        EXPECT_EQ(download->status(), OperationStatus::Failed);
        EXPECT_NE(download->error().find("qw_dinosaurs"), std::string::npos) << download->error();
        EXPECT_FALSE(content().IsBundleCached(*content().catalog()->FindBundle("qw_dinosaurs")));
        EXPECT_EQ(FilesIn(engine::DownloadTempFolder()), 0u);
        auto size = content().GetDownloadSize("qw_dinosaurs");
        ASSERT_TRUE(Wait(size));
        EXPECT_EQ(size->result(), CatalogSize("qw_dinosaurs"));
        // What was cached before still loads.
        auto sun = content().LoadTemplate("qw_galaxy/Sun");
        ASSERT_TRUE(Wait(sun));
        EXPECT_EQ(sun->status(), OperationStatus::Succeeded) << sun->error();
    }

    host.fault = Fault::None;
    auto healed = content().DownloadDependencies("qw_dinosaurs");
    ASSERT_TRUE(Wait(healed));
    EXPECT_EQ(healed->status(), OperationStatus::Succeeded) << healed->error();
}

// Bundles are not flushed to disk one by one, so a power failure may leave a cached bundle torn under its
// final name: of the right size, its middle gone. Its next read finds it, and it is fetched again.
TEST_F(ContentFaults, ATornCachedBundleIsDroppedAndDownloadsAgain) {
    // No served file is called "none", so nothing fails here; an empty string would have made
    // every file fail.
    StartHost("none");
    auto galaxy = content().DownloadDependencies("qw_galaxy");
    ASSERT_TRUE(Wait(galaxy));
    ASSERT_EQ(galaxy->status(), OperationStatus::Succeeded) << galaxy->error();
    const auto& bundle = *content().catalog()->FindBundle("qw_galaxy");
    fs::path cached = content().CachedBundlePath(bundle);
    std::string bytes = engine::ReadFile(cached).value_or("");
    ASSERT_GT(bytes.size(), 64u);
    // Keeps the size and the first and last 30 bytes and zeroes the rest. The check above
    // guarantees at least 65 bytes, so at least 5 are overwritten and the two ends cannot overlap.
    std::fill(bytes.begin() + 30, bytes.end() - 30, '\0');
    ASSERT_TRUE(engine::WriteFileAtomic(cached, bytes));

    // The new engine has not read this bundle yet, and its content system has to be given the host
    // again. The path in cached is a separate value, so it stays usable after the old engine and
    // its catalog are gone.
    Restart();
    content().SetHost(host.Url(""));
    auto sun = content().LoadTemplate("qw_galaxy/Sun");
    ASSERT_TRUE(Wait(sun));
    EXPECT_TRUE(sun->failed());
    // The load that finds the damage fails and deletes the file; it does not fetch a new copy
    // itself, which is why the full size is due again below.
    EXPECT_NE(sun->error().find("downloads again"), std::string::npos) << sun->error();
    EXPECT_FALSE(fs::exists(cached));
    auto size = content().GetDownloadSize("qw_galaxy");
    ASSERT_TRUE(Wait(size));
    EXPECT_EQ(size->result(), CatalogSize("qw_galaxy"));

    auto again = content().DownloadDependencies("qw_galaxy");
    ASSERT_TRUE(Wait(again));
    ASSERT_EQ(again->status(), OperationStatus::Succeeded) << again->error();
    auto healed = content().LoadTemplate("qw_galaxy/Sun");
    ASSERT_TRUE(Wait(healed));
    EXPECT_EQ(healed->status(), OperationStatus::Succeeded) << healed->error();
}

TEST_F(ContentFaults, AnUnreadableCatalogFailsEveryWaitingOperation) {
    // Set before the host starts, and with an empty name below, so the catalog itself gets the
    // error. Both operations are begun before the case runs a frame, so both depend on that
    // failing catalog.
    host.fault = Fault::ServerError;
    StartHost("");
    auto size = content().GetDownloadSize("qw_galaxy");
    auto load = content().LoadTemplate("qw_galaxy/Sun");
    ASSERT_TRUE(Wait(size) && Wait(load));
    EXPECT_TRUE(size->failed());
    EXPECT_TRUE(load->failed());
    EXPECT_NE(size->error().find("500"), std::string::npos) << size->error();

    // The next operation asks again, and a healthy catalog is used from then on.
    host.fault = Fault::None;
    auto again = content().GetDownloadSize("qw_galaxy");
    ASSERT_TRUE(Wait(again));
    EXPECT_EQ(again->status(), OperationStatus::Succeeded) << again->error();
}

// A pack's scene that the engine cannot build (a component it does not know) fails its load; it does
// not leave the operation, and whoever waits on it, waiting for ever.
TEST_F(ContentFaults, APackSceneThatDoesNotBuildFailsItsLoad) {
    const std::string sceneText = R"({"objects": [{"name": "X", "components": [{"type": "NoSuchThing"}]}]})";
    zip_error_t zerr;
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &zerr);
    ASSERT_NE(buffer, nullptr);
    // zip_close gives up the archive's hold on the source; this extra reference keeps the buffer
    // alive so the finished bytes can be read from it. zip_source_free drops it at the end.
    zip_source_keep(buffer);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &zerr);
    ASSERT_NE(archive, nullptr);
    // The last argument, 0, leaves the text with the caller, and libzip reads it only in
    // zip_close, so sceneText must live until then.
    zip_source_t* entry = zip_source_buffer(archive, sceneText.data(), sceneText.size(), 0);
    ASSERT_GE(zip_file_add(archive, "scenes/Broken.scene.json", entry, ZIP_FL_OVERWRITE), 0);
    ASSERT_EQ(zip_close(archive), 0);
    ASSERT_EQ(zip_source_open(buffer), 0);
    zip_source_seek(buffer, 0, SEEK_END);
    std::string bytes(static_cast<std::size_t>(zip_source_tell(buffer)), '\0');
    zip_source_seek(buffer, 0, SEEK_SET);
    zip_source_read(buffer, bytes.data(), bytes.size());
    zip_source_close(buffer);
    zip_source_free(buffer);

    auto catalog = nlohmann::json::parse(host.files["catalog.json"]);
    // Size and checksum match the bytes, so the bundle passes its download checks and the failure
    // can only come from building the scene.
    catalog["bundles"].push_back({{"name", "broken"},
                                  {"file", "bundles/broken.zip"},
                                  {"size", bytes.size()},
                                  {"sha256", engine::Sha256Hex(bytes)},
                                  {"dependencies", nlohmann::json::array()}});
    catalog["assets"].push_back({{"address", "broken/Scene"},
                                 {"kind", "scene"},
                                 {"bundle", "broken"},
                                 {"path", "scenes/Broken.scene.json"},
                                 {"labels", {"broken"}}});
    host.files["catalog.json"] = catalog.dump();
    host.files["bundles/broken.zip"] = bytes;
    StartHost("none");
    auto scene = content().LoadScene("broken/Scene");
    ASSERT_TRUE(Wait(scene));
    EXPECT_TRUE(scene->failed());
    EXPECT_NE(scene->error().find("NoSuchThing"), std::string::npos) << scene->error();
}

}  // namespace
}  // namespace contenttest
