// Downloaded files that once hung, crashed or starved a reader: each is refused with one clear error,
// and no reader allocates for what a header merely claims.
#include <gtest/gtest.h>

#include <string>

#include "engine/log/Log.h"
#include "engine/storage/Files.h"
#include "platform/content/Catalog.h"
#include "platform/content/ContentAssets.h"
#include "platform/content/ZipBundle.h"
#include "platform/localisation/Localization.h"
#include "platform/tracking/DataSetFile.h"
#include "tests/support/LargestAllocation.h"
#include "tests/support/TestSupport.h"

namespace platform {
namespace {
namespace fs = std::filesystem;
using testsupport::LargestAllocation;

const fs::path kHostile = fs::path(QUORREL_FIXTURES_DIR) / "hostile";
// 16u << 20 is 16,777,216 bytes. A 4096 x 4096 picture at one byte per pixel would need exactly
// that much, and the check below is a strict "less than", so even the smaller PNG claim cannot be
// allocated for unnoticed.
constexpr std::size_t kSane = 16u << 20;

// A file that cannot be read records a failure but still yields an empty vector, so the decoder
// under test runs all the same. A file that exists and is empty passes the check, which the empty
// dataset case needs.
std::vector<std::byte> Bytes(const fs::path& file) {
    auto text = engine::ReadFile(file);
    EXPECT_TRUE(text) << file;
    auto p = reinterpret_cast<const std::byte*>(text ? text->data() : nullptr);
    return text ? std::vector<std::byte>(p, p + text->size()) : std::vector<std::byte>{};
}

// Returns the opener's error if the bundle is refused as a whole, otherwise the error from reading
// its entry. A case can therefore expect text from either stage.
std::string ZipEntryError(const char* fixture) {
    std::string error;
    auto zip = ZipBundle::Open(kHostile / fixture, error);
    if (!zip) return error;
    EXPECT_FALSE(zip->Read("templates/A.template.json", error));
    return error;
}

TEST(HostileInputs, DecodersRefuseWhatTheirHeadersCannotBackWithoutAllocatingForIt) {
    // read is a plain function pointer, so the lambdas below cannot capture. Each declares its own
    // error string and reaches the fixtures through the namespace constant.
    struct Case {
        const char* what;
        std::string (*read)();
        const char* expected;
    } cases[] = {
        {"a PNG header claiming 32768 x 32767",
         [] {
             std::string error;
             EXPECT_FALSE(DecodePng(Bytes(kHostile / "png/claims-32768x32767.png"), "claims.png", error));
             return error;
         },
         "claims.png is not a readable PNG: it declares 32768 x 32767 pixels, more than a picture may have"},
        {"a PNG header claiming 4096 x 4096 in 59 bytes",
         [] {
             std::string error;
             EXPECT_FALSE(DecodePng(Bytes(kHostile / "png/claims-4096x4096.png"), "claims.png", error));
             return error;
         },
         "it declares 4096 x 4096 pixels, more than its 59 bytes can hold"},
        {"a zip entry declaring 0xFFFFFFF0 bytes",
         [] { return ZipEntryError("zip/entry-declares-0xFFFFFFF0.zip"); },
         "cannot read templates/A.template.json in entry-declares-0xFFFFFFF0.zip: it declares 4294967280 "
         "bytes"},
        {"a zip64 entry declaring 1 TiB", [] { return ZipEntryError("zip/zip64-entry-declares-1TiB.zip"); },
         "it declares 1099511627776 bytes, more than the bundle can hold"},
        {"an empty dataset file",
         [] {
             std::string error;
             EXPECT_FALSE(DecodeDat(Bytes(kHostile / "dat/empty.dat"), "empty.dat", error));
             return error;
         },
         "empty.dat: truncated: 0 bytes"},
        {"a catalog nested 100,000 deep",
         [] {
             // The expected position, column 513, is the first bracket past the 512 allowed
             // levels, so the parser has to give up there and not at the end of the input.
             std::string error;
             EXPECT_FALSE(Catalog::Parse(std::string(100000, '['), "catalog.json", error));
             return error;
         },
         "catalog.json:1:513: not a JSON object: nesting deeper than 512 levels"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The counter is cleared so the figure covers one case. Loading the fixture counts too, so
        // a fixture must itself stay below kSane.
        LargestAllocation::Reset();
        std::string error = c.read();
        EXPECT_LT(LargestAllocation::bytes.load(), kSane);
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

TEST(HostileInputs, AVideoBoxSizeThatWrapsThePositionEndsTheWalk) {
    // 0.0 is the reader's answer when it finds no length. Getting an answer at all matters as
    // much, since a walk sent back to an earlier box could go round forever.
    EXPECT_EQ(ReadMp4Duration(kHostile / "mp4/box-size-wraps.mp4"), 0.0);
}

TEST(HostileInputs, APhraseTableNumberBeyondDoubleIsOneLoggedError) {
    testsupport::TempDir dir;
    // A double ends near 1.8e308, so 1e400 overflows. The number fills columns 11 to 15 of the
    // text, and the error expected below names column 15, its last character.
    ASSERT_TRUE(engine::WriteFileAtomic(dir.path / "English.json", std::string_view(R"({"Hello": 1e400})")));
    Localization::Reset();
    Localization::Instance().SetTablesFolder(dir.path);
    // The mark is taken after the folder is set, because the table is read by the first lookup and
    // not by SetTablesFolder.
    auto from = engine::Log::NextSequence();
    EXPECT_FALSE(Localization::Instance().GetTranslation("Hello"));
    EXPECT_TRUE(
        engine::Log::Contains("English.json:1:15: broken JSON: number overflow parsing '1e400'", from));
    Localization::Reset();
}

}  // namespace
}  // namespace platform
