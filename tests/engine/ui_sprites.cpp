// Sprites by resource path: sizes from real PNG headers, sharing, the JPEG fallback, and clear
// errors that fail a load for a missing or broken picture.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/scene/SceneFile.h"
#include "engine/storage/Paths.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Ui.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Fills the whole picture with one half-transparent grey, since the tests here check sizes and
// never pixels. ASSERT_TRUE returns from this helper alone, so SetUp runs on after a failed write
// with the failure already recorded.
void WritePng(const fs::path& file, int width, int height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.format = PNG_FORMAT_RGBA;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    // RGBA takes four bytes a pixel, so 64 x 40 needs 10240 bytes. Widening width first keeps the
    // product out of int arithmetic, and the row stride of 0 in the write below tells libpng that
    // the rows are tightly packed.
    std::vector<png_byte> pixels(std::size_t(width) * height * 4, 0x80);
    ASSERT_TRUE(png_image_write_to_file(&image, file.c_str(), 0, pixels.data(), 0, nullptr)) << image.message;
}

struct Sprites : ::testing::Test {
    void SetUp() override {
        RegisterUiComponents();
        // The cache is static and outlives a test. It is emptied here and in TearDown so that
        // "Sprites/flag_en" cannot resolve to a sprite from another test's deleted folder.
        Sprite::ClearCache();
        // Process id and test name together give each test its own folder, so runs side by side do
        // not overwrite or delete each other's pictures.
        dir = fs::temp_directory_path() / ("quorrel-ui-sprites-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        sprites = dir / "resources" / "Sprites";
        fs::create_directories(sprites);
        Paths::SetAssetsPath(dir.string());
        WritePng(sprites / "flag_en.png", 64, 40);
        // Only the opening marker bytes are those of a JPEG. The load of flag_fr succeeds on this
        // file, so it must recognise the format without decoding the picture.
        std::ofstream(sprites / "flag_fr.jpg", std::ios::binary) << "\xFF\xD8\xFF\xE0 not decoded here";
        // The first 20 bytes of a real PNG: the signature and a cut-off header chunk.
        std::ifstream in(sprites / "flag_en.png", std::ios::binary);
        // Twenty bytes are the 8-byte signature, 4 of chunk length, 4 of chunk type and 4 of
        // width; the cut falls just before the height.
        std::string head(20, '\0');
        in.read(head.data(), 20);
        std::ofstream(sprites / "truncated.png", std::ios::binary) << head;
        std::ofstream(sprites / "text.png", std::ios::binary) << "just some words";
    }
    void TearDown() override {
        Paths::ResetOverrides();
        Sprite::ClearCache();
        fs::remove_all(dir);
    }
    // spriteJson is pasted in as a raw JSON value, so a path must bring its own quotes, while null
    // and 42 go in bare. A document that does not parse fails the test here; a null from
    // Instantiate is left for the caller to judge, as the broken-picture cases expect it.
    SceneObject* Load(const std::string& spriteJson) {
        std::string error;
        auto doc = ParseSceneDocument(
            R"({"objects": [{"name": "Flag", "components": [{"type": "Image", "sprite": )" + spriteJson +
                "}]}]}",
            "flags.template.json", error);
        EXPECT_TRUE(doc) << error;
        return doc ? Instantiate(e, *doc) : nullptr;
    }
    fs::path dir, sprites;
    Engine e;
};

TEST_F(Sprites, ResolvedByResourcePathSizedAndShared) {
    std::string error;
    auto en = Sprite::Load("Sprites/flag_en", error);
    ASSERT_TRUE(en) << error;
    EXPECT_EQ(en->path, "Sprites/flag_en");
    EXPECT_EQ(en->file, sprites / "flag_en.png");
    EXPECT_EQ(en->width, 64);
    EXPECT_EQ(en->height, 40);
    // Compares pointers, not contents: en still holds the sprite, so the second load must return
    // that same object.
    EXPECT_EQ(Sprite::Load("Sprites/flag_en", error), en) << "loaded once while in use";

    auto fr = Sprite::Load("Sprites/flag_fr", error);
    ASSERT_TRUE(fr) << error;
    EXPECT_EQ(fr->file, sprites / "flag_fr.jpg");

    SceneObject* flag = Load(R"("Sprites/flag_en")");
    ASSERT_TRUE(flag);
    EXPECT_EQ(flag->GetComponent<Image>()->sprite, en);
    // Null and the empty string both mean "no picture": the object is still built and its sprite
    // stays null, unlike a path that names nothing, which fails the load.
    for (const char* none : {"null", R"("")"}) {
        SceneObject* blank = Load(none);
        ASSERT_TRUE(blank) << none;
        EXPECT_EQ(blank->GetComponent<Image>()->sprite, nullptr);
    }
}

TEST_F(Sprites, MissingOrBrokenPicturesFailTheLoadWithOneClearError) {
    struct Case {
        const char* json;
        const char* expected;
    };
    // A path that climbs out of the resources is reported with the same words as a missing one,
    // and a number is refused for its type before it can be taken for a path.
    for (const Case& c : std::vector<Case>{
             {R"("Sprites/flag_xx")", "no sprite resource 'Sprites/flag_xx'"},
             {R"("Sprites/truncated")", "is a broken PNG"},
             {R"("Sprites/text")", "is neither a PNG nor a JPEG"},
             {R"("../secrets")", "no sprite resource '../secrets'"},
             {"42", "expected a sprite resource path"},
         }) {
        SCOPED_TRACE(c.json);
        // Marks the log's position so that only errors from this case are gathered, not those of
        // the cases before it.
        auto before = Log::NextSequence();
        EXPECT_EQ(Load(c.json), nullptr);
        std::string all;
        for (auto& entry : Log::Since(before))
            if (entry.level == LogLevel::Error) all += entry.message + "\n";
        EXPECT_NE(all.find(c.expected), std::string::npos) << all;
        EXPECT_NE(all.find("flags.template.json"), std::string::npos) << "names the file: " << all;
        EXPECT_NE(all.find("field 'sprite'"), std::string::npos) << "and the field: " << all;
        EXPECT_EQ(e.Find("Flag"), nullptr) << "nothing half-built is left";
    }
}

}  // namespace
