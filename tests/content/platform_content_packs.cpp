// The content system against the embedded store serving a copy of the demo store on 127.0.0.1.
#include <fstream>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/anim/Animation.h"
#include "engine/audio/AudioClip.h"
#include "engine/net/DownloadCache.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Model.h"
#include "engine/scene/SceneFile.h"
#include "engine/storage/Files.h"
#include "engine/ui/Sprite.h"
#include "tests/content/platform_content_fixture.h"

namespace contenttest {
namespace {

using platform::OperationStatus;

// Follows content from the catalog to objects in the scene: sizes, verified downloads, loads by
// address with reference counts, release, and opening from the cache when the store is
// unreachable. Operations are still pending when the call returns, so a case starts one, runs
// frames with Wait or Pump, and then reads its status and result. Damage and updates are made in
// the fixture's private copy of the store. Restart stands for a new start of the app: the engine
// is gone, the data folder stays, and the expected sizes tell what the cache still holds.
class ContentPacks : public ContentTest {};

TEST_F(ContentPacks, ACardsModelLoadsByAddressOncePlaysAndIsReleasedWithItsContent) {
    const std::string address = "qw_dinosaurs/Tyrannosaurus_model";
    auto templ = content().LoadTemplate("qw_dinosaurs/Tyrannosaurus");
    ASSERT_TRUE(Wait(templ));
    ASSERT_EQ(templ->status(), OperationStatus::Succeeded) << templ->error();
    // Both copies are made before the case runs another frame, so both ask for the model before it
    // has been loaded; they still end up with one shared model and one reference each.
    engine::SceneObject* first = engine::Instantiate(e(), *templ->result());
    engine::SceneObject* second = engine::Instantiate(e(), *templ->result());
    ASSERT_TRUE(first && second);
    auto* model = first->Find("Model")->GetComponent<engine::Model>();
    auto* other = second->Find("Model")->GetComponent<engine::Model>();
    ASSERT_TRUE(model && other);
    ASSERT_TRUE(Pump([&] { return model->isLoaded() && other->isLoaded(); }));
    EXPECT_EQ(model->data(), other->data());
    EXPECT_EQ(content().ReferenceCount(address), 2);

    engine::SceneObject* head = first->Find("Model/Body/Head");
    ASSERT_NE(head, nullptr);
    EXPECT_NE(head->GetComponent<engine::MeshRenderer>(), nullptr);
    auto* idle = first->Find("Model")->GetComponent<engine::Animation>();
    ASSERT_NE(idle, nullptr);
    EXPECT_EQ(idle->clipName, "Idle");
    engine::Quat before = head->transform().localRotation;
    // Twenty frames of 0.05 s advance the clip by one second, whatever the real time.
    for (int i = 0; i < 20; ++i) e().Frame(0.05f);
    EXPECT_TRUE(idle->isPlaying());
    // The dot product of two unit quaternions is the cosine of half the angle between them, 1 when
    // nothing moved. A turn of 1 degree gives cos(0.5°) = 0.99996, which is 3.8e-5 away from 1 and
    // passes.
    EXPECT_GT(std::abs(glm::dot(before, head->transform().localRotation) - 1.0f), 1e-5f) << "the head turns";

    e().Destroy(first);
    e().Frame();
    EXPECT_EQ(content().ReferenceCount(address), 1);
    e().Destroy(second);
    e().Frame();
    EXPECT_EQ(content().ReferenceCount(address), 0);
    EXPECT_FALSE(content().IsLoaded(address));

    // Content gone before its model arrives takes no reference.
    engine::SceneObject* brief = engine::Instantiate(e(), *templ->result());
    // No frame has run since Instantiate, so the model has not arrived when its object goes. The
    // five frames give a late arrival the chance to show up in the count.
    e().Destroy(brief);
    for (int i = 0; i < 5; ++i) e().Frame();
    EXPECT_EQ(content().ReferenceCount(address), 0);
    content().Release(*templ);
}

TEST_F(ContentPacks, SizeThenDownloadWithProgressThenNothingLeft) {
    auto size = content().GetDownloadSize("qw_dinosaurs");
    // Nothing is finished inside the call itself, so a caller has time to attach a callback; the
    // cached download further down keeps to this too.
    EXPECT_FALSE(size->isDone());
    ASSERT_TRUE(Wait(size));
    ASSERT_EQ(size->status(), OperationStatus::Succeeded) << size->error();
    // The pack and the shared bundle it depends on.
    std::int64_t expected = CatalogSize("qw_dinosaurs") + CatalogSize("shared_sounds");
    EXPECT_EQ(size->result(), expected);

    auto download = content().DownloadDependencies("qw_dinosaurs");
    int callbacks = 0;
    download->OnCompleted([&](platform::DownloadOperation& op) {
        ++callbacks;
        EXPECT_TRUE(op.isDone());
    });
    std::vector<float> seen;
    ASSERT_TRUE(Pump([&] {
        // The sample is taken before the end is tested, so the list includes the final value when
        // the loop below checks that progress does not fall.
        seen.push_back(download->percentComplete());
        return download->isDone();
    }));
    ASSERT_EQ(download->status(), OperationStatus::Succeeded) << download->error();
    EXPECT_TRUE(download->result());
    EXPECT_EQ(callbacks, 1);
    EXPECT_FLOAT_EQ(download->percentComplete(), 1.0f);
    EXPECT_EQ(download->totalBytes(), expected);
    EXPECT_EQ(download->downloadedBytes(), expected);
    for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_GE(seen[i], seen[i - 1]);

    // Cached: no bytes left, and asking again fetches nothing from the store.
    std::size_t requests = server.requestCount();
    auto after = content().GetDownloadSize("qw_dinosaurs");
    ASSERT_TRUE(Wait(after));
    EXPECT_EQ(after->result(), 0);
    auto again = content().DownloadDependencies("qw_dinosaurs");
    EXPECT_FALSE(again->isDone());
    ASSERT_TRUE(Wait(again));
    EXPECT_EQ(again->status(), OperationStatus::Succeeded);
    // A download with nothing to fetch succeeds with a total of 0, so a caller must not divide by
    // totalBytes unchecked.
    EXPECT_EQ(again->totalBytes(), 0);
    EXPECT_EQ(server.requestCount(), requests);

    // Another pack shares the sounds bundle, which is no longer counted.
    auto galaxy = content().GetDownloadSize("qw_galaxy");
    ASSERT_TRUE(Wait(galaxy));
    EXPECT_EQ(galaxy->result(), CatalogSize("qw_galaxy"));

    // A new start of the app finds the cache as it was.
    Restart();
    auto restarted = content().GetDownloadSize("qw_dinosaurs");
    ASSERT_TRUE(Wait(restarted));
    EXPECT_EQ(restarted->result(), 0);
}

TEST_F(ContentPacks, ABundleThatFailsItsCheckIsAFailedDownloadAndNeverCached) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> damage;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"one byte changed",
         [](const fs::path& f) {
             // Opening for reading and writing keeps the contents, so only the byte at offset 100
             // is replaced and the size stays as the catalog says. The byte count cannot reveal
             // this damage; the checksum has to.
             std::fstream io(f, std::ios::in | std::ios::out | std::ios::binary);
             io.seekp(100);
             io.put('\x5a');
         },
         "checksum"},
        {"truncated", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) / 2); },
         "bytes instead of"},
    };
    // Paired with the cases by index: the first damages qw_galaxy, the second qw_landanimals. Each
    // needs its own bundle because the damaged file in the store is not restored.
    const std::vector<const char*> labels = {"qw_galaxy", "qw_landanimals"};
    // The shared bundle first, so that only the damaged bundle is at stake.
    auto shared = content().DownloadDependencies("shared");
    ASSERT_TRUE(Wait(shared));
    ASSERT_EQ(shared->status(), OperationStatus::Succeeded) << shared->error();

    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        std::string label = labels[i];
        cases[i].damage(storeRoot / "packs" / "bundles" / (label + ".zip"));
        auto download = content().DownloadDependencies(label);
        ASSERT_TRUE(Wait(download));
        EXPECT_EQ(download->status(), OperationStatus::Failed);
        EXPECT_FALSE(download->result());
        EXPECT_NE(download->error().find(cases[i].error), std::string::npos) << download->error();
        const auto* bundle = content().catalog()->FindBundle(label);
        EXPECT_FALSE(content().IsBundleCached(*bundle));
        EXPECT_FALSE(fs::exists(content().CachedBundlePath(*bundle)));
        EXPECT_EQ(FilesIn(engine::DownloadTempFolder()), 0u);
        auto size = content().GetDownloadSize(label);
        ASSERT_TRUE(Wait(size));
        // Only this bundle's own size, because the shared one is cached already.
        EXPECT_EQ(size->result(), bundle->size);
        // Loading from the broken pack fails the same way instead of reading a bad file.
        auto load = content().LoadTemplate(label + (i == 0 ? "/Sun" : "/Elephant"));
        ASSERT_TRUE(Wait(load));
        EXPECT_EQ(load->status(), OperationStatus::Failed);
        EXPECT_EQ(load->result(), nullptr);
    }
}

TEST_F(ContentPacks, LoadsAreCountedPerAddressAndReleasedByHandleOrAddress) {
    const std::string address = "qw_dinosaurs/Tyrannosaurus";
    // Loading fetches the missing bundles by itself.
    auto first = content().LoadTemplate(address);
    auto second = content().LoadTemplate(address);
    ASSERT_TRUE(Wait(first));
    ASSERT_TRUE(Wait(second));
    ASSERT_EQ(first->status(), OperationStatus::Succeeded) << first->error();
    ASSERT_EQ(second->status(), OperationStatus::Succeeded) << second->error();
    // The second load, started while the first was pending, shares its object instead of building
    // another.
    EXPECT_EQ(first->result().get(), second->result().get());
    EXPECT_EQ(content().ReferenceCount(address), 2);
    EXPECT_TRUE(content().IsLoaded(address));

    auto* object = engine::Instantiate(e(), *first->result());
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->name(), "Tyrannosaurus");
    EXPECT_NE(object->Find("Caption"), nullptr);

    // The count goes from 2 to 1 here, and the repeated call leaves it there since this handle is
    // already spent. Release by address then takes the last reference and returns true; with none
    // left it returns false.
    content().Release(*first);
    content().Release(*first);  // a handle releases once
    EXPECT_EQ(content().ReferenceCount(address), 1);
    EXPECT_TRUE(content().Release(address));
    EXPECT_FALSE(content().IsLoaded(address));
    EXPECT_FALSE(content().Release(address));
    // What a caller still holds stays valid after the release.
    EXPECT_EQ(first->result()->name, "Tyrannosaurus");

    // Released before it finished: it completes but holds nothing.
    auto early = content().LoadTemplate(address);
    // The load still runs to its end and succeeds, but since its handle was released the count
    // stays at 0.
    content().Release(*early);
    ASSERT_TRUE(Wait(early));
    EXPECT_EQ(early->status(), OperationStatus::Succeeded);
    EXPECT_EQ(content().ReferenceCount(address), 0);

    // Loaded content outlives the clearing of its cache.
    auto held = content().LoadTemplate(address);
    ASSERT_TRUE(Wait(held));
    ASSERT_TRUE(content().ClearDependencyCache("qw_dinosaurs"));
    // The cache is cleared now, but the object is still referenced in memory, so this load gets
    // the same one and raises the count to 2.
    auto third = content().LoadTemplate(address);
    ASSERT_TRUE(Wait(third));
    EXPECT_EQ(third->result().get(), held->result().get());
    EXPECT_EQ(content().ReferenceCount(address), 2);
}

TEST_F(ContentPacks, EachKindOfAssetLoads) {
    auto clip = content().LoadAudioClip("qw_dinosaurs/Triceratops_sound");
    auto shared = content().LoadAudioClip("shared/Cheer");
    auto texture = content().LoadTexture("qw_dinosaurs/Triceratops_picture");
    auto video = content().LoadVideoClip("qw_dinosaurs/Intro");
    ASSERT_TRUE(Wait(clip) && Wait(shared) && Wait(texture) && Wait(video));

    ASSERT_NE(clip->result(), nullptr) << clip->error();
    EXPECT_EQ(clip->result()->frequency, 22050);
    EXPECT_NEAR(clip->result()->length(), 0.5, 0.01);
    ASSERT_NE(shared->result(), nullptr) << shared->error();

    ASSERT_NE(texture->result(), nullptr) << texture->error();
    EXPECT_EQ(texture->result()->width, 64);
    // Four bytes per pixel, uncompressed: 64 x 64 x 4 = 16384.
    EXPECT_EQ(texture->result()->rgba.size(), 64u * 64u * 4u);
    EXPECT_EQ(texture->result()->sprite->path, "qw_dinosaurs/Triceratops_picture");

    ASSERT_NE(video->result(), nullptr) << video->error();
    EXPECT_DOUBLE_EQ(video->result()->duration, 4.0);
    // A video is handed out as a file on disk, and the duration read back from that file must
    // agree with the clip's.
    EXPECT_TRUE(fs::is_regular_file(video->result()->file));
    EXPECT_DOUBLE_EQ(platform::ReadMp4Duration(video->result()->file), 4.0);

    struct Bad {
        std::shared_ptr<platform::ContentOperation> op;
        const char* error;
    };
    // A wrong kind, an unknown address, and a scene asked for as a template; each must name its
    // problem in the error.
    std::vector<Bad> bad = {
        {content().LoadAudioClip("qw_dinosaurs/Triceratops_picture"), "not \"audio\""},
        {content().LoadTemplate("qw_dinosaurs/NoSuchCard"), "no asset"},
        {content().LoadTemplate("qw_periodictable/PeriodicTableScene"), "kind \"scene\""},
    };
    for (auto& b : bad) {
        ASSERT_TRUE(Pump([&] { return b.op->isDone(); }));
        EXPECT_TRUE(b.op->failed()) << b.op->key();
        EXPECT_NE(b.op->error().find(b.error), std::string::npos) << b.op->error();
    }
    // A failed load takes no reference: the texture's own load still holds the only one.
    EXPECT_EQ(content().ReferenceCount("qw_dinosaurs/Triceratops_picture"), 1);
}

TEST_F(ContentPacks, APacksSceneLoadsInPlaceOfTheCurrentOne) {
    // A marker in the current scene: its absence afterwards shows that the old scene was replaced,
    // not added to.
    e().CreateObject("SeriesMenuThing");
    auto scene = content().LoadScene("qw_periodictable/PeriodicTableScene");
    bool completedInCallback = false;
    scene->OnCompleted([&](platform::SceneOperation& op) {
        completedInCallback = op.status() == OperationStatus::Succeeded;
    });
    ASSERT_TRUE(Wait(scene));
    ASSERT_EQ(scene->status(), OperationStatus::Succeeded) << scene->error();
    EXPECT_TRUE(completedInCallback);
    EXPECT_EQ(scene->result(), "ARScene - PeriodicTable");
    EXPECT_EQ(e().scenes().activeSceneName(), "ARScene - PeriodicTable");
    EXPECT_EQ(e().Find("SeriesMenuThing"), nullptr);
    EXPECT_NE(e().Find("Canvas/Title"), nullptr);
    // Once offered, the scene loads by its name as well.
    EXPECT_TRUE(e().scenes().LoadSceneNow("ARScene - PeriodicTable"));
}

TEST_F(ContentPacks, ClearingALabelEmptiesItsCache) {
    auto download = content().DownloadDependencies("qw_galaxy");
    ASSERT_TRUE(Wait(download));
    ASSERT_EQ(download->status(), OperationStatus::Succeeded) << download->error();
    auto video = content().LoadVideoClip("qw_galaxy/Intro");
    ASSERT_TRUE(Wait(video));
    // The clip's file has to go when the label is cleared, so its path is kept here to look for it
    // afterwards.
    fs::path extracted = video->result()->file;
    ASSERT_TRUE(fs::exists(extracted));

    EXPECT_TRUE(content().ClearDependencyCache("qw_galaxy"));
    auto size = content().GetDownloadSize("qw_galaxy");
    ASSERT_TRUE(Wait(size));
    // Clearing a label reaches its dependencies as well, so the shared sounds count again.
    EXPECT_EQ(size->result(), CatalogSize("qw_galaxy") + CatalogSize("shared_sounds"));
    EXPECT_FALSE(fs::exists(extracted));
    EXPECT_FALSE(content().ClearDependencyCache("qw_nothing"));
    EXPECT_TRUE(Logged("qw_nothing"));
}

TEST_F(ContentPacks, UnknownLabelsFail) {
    auto size = content().GetDownloadSize("qw_nothing");
    auto download = content().DownloadDependencies("qw_nothing");
    ASSERT_TRUE(Wait(size) && Wait(download));
    EXPECT_TRUE(size->failed());
    // A failed size query also gives 0, the same as a fully cached pack, so a caller has to look
    // at failed() first.
    EXPECT_EQ(size->result(), 0);
    EXPECT_TRUE(download->failed());
    EXPECT_TRUE(Logged("qw_nothing"));
}

TEST_F(ContentPacks, CachedContentStillLoadsWithTheStoreGone) {
    auto download = content().DownloadDependencies("qw_dinosaurs");
    ASSERT_TRUE(Wait(download));
    ASSERT_EQ(download->status(), OperationStatus::Succeeded) << download->error();
    // The store goes first, so the new engine cannot reach it for the catalog and must use the
    // kept one.
    server.Stop();
    Restart();

    auto size = content().GetDownloadSize("qw_dinosaurs");
    auto load = content().LoadTemplate("qw_dinosaurs/Stegosaurus");
    ASSERT_TRUE(Wait(size) && Wait(load));
    EXPECT_EQ(size->status(), OperationStatus::Succeeded) << size->error();
    EXPECT_EQ(size->result(), 0);
    ASSERT_EQ(load->status(), OperationStatus::Succeeded) << load->error();
    EXPECT_TRUE(Logged("using the catalog kept from an earlier run"));
    // What was never downloaded fails clearly.
    auto missing = content().DownloadDependencies("qw_galaxy");
    ASSERT_TRUE(Wait(missing));
    EXPECT_TRUE(missing->failed());

    // With no kept catalog either, every operation fails instead of waiting for ever.
    fs::remove_all(platform::ContentSystem::CacheFolder() / "catalogs");
    // The running engine already has its catalog in memory; a new one has to look for the copy
    // just deleted.
    Restart();
    auto none = content().GetDownloadSize("qw_dinosaurs");
    ASSERT_TRUE(Wait(none));
    EXPECT_TRUE(none->failed());
    EXPECT_NE(none->error().find("catalog"), std::string::npos) << none->error();
}

// The store publishes a new version of a pack that is on the device: until the new one has arrived, the
// one on the device still opens without the store; once it has, the new one does.
TEST_F(ContentPacks, ACachedPackStillOpensOfflineAfterTheStorePublishedAnUpdate) {
    auto first = content().DownloadDependencies("qw_dinosaurs");
    ASSERT_TRUE(Wait(first));
    ASSERT_EQ(first->status(), OperationStatus::Succeeded) << first->error();

    // The update: the same zip with a comment, so other bytes, size and checksum.
    std::string zip = *engine::ReadFile(storeRoot / "packs/bundles/qw_dinosaurs.zip");
    // A zip without a comment ends with its end record, whose last two bytes are the comment
    // length, low byte first. Both being 0 lets the next lines add one: the length becomes 2 and
    // the two characters "v2" are appended, which leaves a valid archive.
    ASSERT_EQ(zip.substr(zip.size() - 2), std::string(2, '\0')) << "no comment yet";
    zip[zip.size() - 2] = 2;
    zip += "v2";
    ASSERT_TRUE(engine::WriteFileAtomic(storeRoot / "packs/bundles/qw_dinosaurs_v2.zip", zip));
    auto catalog = nlohmann::json::parse(*engine::ReadFile(storeRoot / "packs/catalog.json"));
    // The bundle keeps its name while its file, size and checksum change, so the device sees a new
    // version of the same pack.
    for (auto& b : catalog["bundles"])
        if (b["name"] == "qw_dinosaurs") {
            b["file"] = "bundles/qw_dinosaurs_v2.zip";
            b["size"] = zip.size();
            b["sha256"] = engine::Sha256Hex(zip);
        }
    ASSERT_TRUE(engine::WriteFileAtomic(storeRoot / "packs/catalog.json", catalog.dump()));
    // The fixture put the store's address into the settings when it first started, and
    // restartStore does not do so again, so the store has to come back on the same port.
    const int port = server.port();
    auto restartStore = [&] {
        store::StoreOptions options;
        options.root = storeRoot;
        options.port = port;
        std::string error;
        ASSERT_TRUE(server.Start(options, error)) << error;
    };
    // Stops the store before the new engine starts, so both answers come from the device alone.
    // The load is released again so that the check leaves no reference behind.
    auto offlineSizeAndLoad = [&](std::int64_t expectedSize) {
        server.Stop();
        Restart();
        auto size = content().GetDownloadSize("qw_dinosaurs");
        auto load = content().LoadTemplate("qw_dinosaurs/Stegosaurus");
        ASSERT_TRUE(Wait(size) && Wait(load));
        EXPECT_EQ(size->result(), expectedSize);
        EXPECT_EQ(load->status(), OperationStatus::Succeeded) << load->error();
        content().Release(*load);
    };

    // A run online sees the update (it is what a download would fetch) but does not fetch it.
    Restart();
    auto update = content().GetDownloadSize("qw_dinosaurs");
    ASSERT_TRUE(Wait(update));
    // Only the updated bundle is due; the shared sounds are unchanged and still cached.
    EXPECT_EQ(update->result(), static_cast<std::int64_t>(zip.size()));
    // Having seen the new catalog does not make the old bundle useless: offline, the size is
    // counted against the version on the device, so it is 0 and not the update's size.
    offlineSizeAndLoad(0);

    // Online again, the update downloads; offline after that, the new version is the one that opens.
    restartStore();
    Restart();
    auto second = content().DownloadDependencies("qw_dinosaurs");
    ASSERT_TRUE(Wait(second));
    ASSERT_EQ(second->status(), OperationStatus::Succeeded) << second->error();
    const auto* bundle = content().catalog()->FindBundle("qw_dinosaurs");
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(bundle->sha256, engine::Sha256Hex(zip));
    offlineSizeAndLoad(0);
    // After the download the catalog used offline names the new checksum, so the device has moved
    // on to the new version along with its bundle.
    EXPECT_EQ(content().catalog()->FindBundle("qw_dinosaurs")->sha256, engine::Sha256Hex(zip));
}

}  // namespace
}  // namespace contenttest
