// The demo store the app really uses: every asset of every pack loads through the content system from
// the embedded store, and every file the content index and the media settings name is there and readable.
#include <pugixml.hpp>

#include "engine/audio/AudioClip.h"
#include "engine/scene/SceneFile.h"
#include "platform/content/VideoPlayer.h"
#include "tests/content/platform_content_fixture.h"

namespace contenttest {
namespace {

using platform::AssetKind;
using platform::OperationStatus;

// Both tests use storeRoot and the content system from ContentTest: the first goes through the
// catalog and the loaders, the second checks the files on disk directly.
class DemoStore : public ContentTest {};

TEST_F(DemoStore, EveryAssetOfEveryPackLoads) {
    // The catalog is read only once this size request has finished; the size itself is not
    // checked.
    auto size = content().GetDownloadSize("shared");
    ASSERT_TRUE(Wait(size));
    const platform::Catalog* catalog = content().catalog();
    ASSERT_NE(catalog, nullptr);

    // Every series button's label has a pack, and the periodic table's holds its scene.
    for (const char* label : {"qw_demo", "qw_dinosaurs", "qw_galaxy", "qw_geometry_measures",
                              "qw_landanimals", "qw_periodictable", "qw_prepositions", "vy_demo_rubberstamp",
                              "vy_rs_galaxy", "vy_rs_landanimals", "vy_zinnet"})
        EXPECT_TRUE(catalog->HasKey(label)) << label;
    const auto* scene = catalog->FindAsset("qw_periodictable/PeriodicTableScene");
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->kind, AssetKind::Scene);

    // Adds up the sizes the catalog states, in 64 bits, against a limit of 4 << 20, which is
    // 4,194,304 bytes.
    std::int64_t total = 0;
    for (const auto& b : catalog->bundles()) total += b.size;
    EXPECT_LT(total, 4 << 20) << "the demo store should stay small";

    for (const auto& asset : catalog->assets()) {
        SCOPED_TRACE(asset.address);
        // Holds the operation of whichever kind was loaded, so that one place after the switch can
        // release it. The scene case leaves it null.
        std::shared_ptr<platform::ContentOperation> op;
        switch (asset.kind) {
            case AssetKind::Template: {
                auto t = content().LoadTemplate(asset.address);
                ASSERT_TRUE(Wait(t));
                // The status has to be known good before the result is dereferenced for the
                // instance below.
                ASSERT_EQ(t->status(), OperationStatus::Succeeded) << t->error();
                // Built with the real registry: every component type and field exists.
                auto* object = engine::Instantiate(e(), *t->result());
                EXPECT_NE(object, nullptr);
                // The instance goes before its template is released at the end of the pass.
                if (object) e().Destroy(object);
                op = t;
                break;
            }
            case AssetKind::AudioClip: {
                auto a = content().LoadAudioClip(asset.address);
                ASSERT_TRUE(Wait(a));
                ASSERT_NE(a->result(), nullptr) << a->error();
                // A clip that decodes to next to nothing would still be non-null, so its length is
                // checked too.
                EXPECT_GT(a->result()->length(), 0.1f);
                op = a;
                break;
            }
            case AssetKind::Texture: {
                auto t = content().LoadTexture(asset.address);
                ASSERT_TRUE(Wait(t));
                ASSERT_NE(t->result(), nullptr) << t->error();
                op = t;
                break;
            }
            case AssetKind::VideoClip: {
                auto v = content().LoadVideoClip(asset.address);
                ASSERT_TRUE(Wait(v));
                ASSERT_NE(v->result(), nullptr) << v->error();
                // The duration is read from the file the clip names, which shows that the file
                // exists and is a readable video.
                EXPECT_GT(platform::ReadMp4Duration(v->result()->file), 0.0);
                op = v;
                break;
            }
            case AssetKind::Scene: {
                auto s = content().LoadScene(asset.address);
                ASSERT_TRUE(Wait(s));
                EXPECT_EQ(s->status(), OperationStatus::Succeeded) << s->error();
                // The result of a scene load is the scene's name, and that scene must be the
                // active one by the time the operation is done.
                EXPECT_EQ(e().scenes().activeSceneName(), s->result());
                break;
            }
        }
        if (op) content().Release(*op);
        e().Frame();
    }
}

TEST_F(DemoStore, TheContentIndexAndMediaNameFilesThatAreThere) {
    pugi::xml_document index;
    ASSERT_TRUE(index.load_file((storeRoot / "data" / "data.xml").c_str()));
    int products = 0;
    // The path matches each child element of ButtonsData whatever its tag. With no match the loop
    // is skipped without a failure, which is why the products are counted.
    for (auto entry : index.select_nodes("/DataCollection/ButtonsData/*")) {
        ++products;
        auto node = entry.node();
        SCOPED_TRACE(node.first_attribute().value());
        // A missing child element reads as an empty string, and storeRoot joined with that is the
        // folder itself, so the regular-file check fails as it should.
        EXPECT_TRUE(fs::is_regular_file(storeRoot / node.child_value("ARContent_Android")));
        // Missing or non-numeric text makes stoi throw, which also fails the test.
        EXPECT_GT(std::stoi(node.child_value("Version")), 0);
        EXPECT_FALSE(std::string(node.child_value("sceneType")).empty());
        // An entry may have no Pair at all; those that exist need both data files and a positive
        // size.
        for (auto pair : node.children("Pair")) {
            EXPECT_TRUE(fs::is_regular_file(storeRoot / pair.child_value("XMLdata")));
            EXPECT_TRUE(fs::is_regular_file(storeRoot / pair.child_value("DATdata")));
            EXPECT_GT(std::stoi(pair.child_value("imgSize")), 0);
        }
    }
    EXPECT_GE(products, 2);

    for (const char* file : {"Tandrel/datasets/tandrel.xml", "Tandrel/datasets/tandrel.dat"})
        EXPECT_TRUE(fs::is_regular_file(storeRoot / file)) << file;
    for (const char* video : {"version2/video/solarSystem.mp4", "video/tongueVideo.mp4",
                              "Tandrel/version1/video/respiratoryVideo.mp4"})
        EXPECT_GT(platform::ReadMp4Duration(storeRoot / video), 0.0) << video;
    auto song = engine::LoadAudioClip(storeRoot / "video" / "Song.mp3");
    ASSERT_NE(song, nullptr);
    // Accepts 2.9 to 3.1 seconds, since the decoded length of an MP3 need not be exact.
    EXPECT_NEAR(song->length(), 3.0, 0.1);
}

}  // namespace
}  // namespace contenttest
