// The dataset pair format: what the writer makes reads back, and every damaged, cut or foreign file is
// refused with an error that names it.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "PlatformTestSupport.h"
#include "engine/storage/Files.h"
#include "platform/tracking/DataSetBuilder.h"
#include "platform/tracking/DataSetFile.h"
#include "tracking_support.h"

namespace fs = std::filesystem;
using namespace platform;
using platform::testing::FixtureDataSets;
using platform::testing::TempDir;

namespace {

// On a failed read the check is recorded and an empty vector comes back, so the calling test runs
// on. EXPECT is used because gtest's ASSERT macros return without a value and so fit only void
// functions.
std::vector<std::byte> Bytes(const fs::path& p) {
    auto b = engine::ReadBytes(p);
    EXPECT_TRUE(b) << p;
    return b.value_or(std::vector<std::byte>{});
}

// ASSERT leaves only this helper, not the test that called it. After a failed write the test is
// marked as failed but carries on with whatever is on disk.
void Write(const fs::path& p, std::span<const std::byte> bytes) {
    ASSERT_TRUE(engine::WriteFileAtomic(p, bytes));
}
void Write(const fs::path& p, std::string_view text) {
    ASSERT_TRUE(engine::WriteFileAtomic(p, text));
}

// A copy of the fixture pair in `dir`, under the name `name`.
fs::path CopyFixture(const fs::path& dir, const std::string& name = "tandrel") {
    // copy_file without options throws when the destination exists, so a directory can take one
    // copy under a given name. Tests that loop over cases therefore make a new TempDir for each
    // round.
    fs::copy_file(FixtureDataSets() / "tandrel.xml", dir / (name + ".xml"));
    fs::copy_file(FixtureDataSets() / "tandrel.dat", dir / (name + ".dat"));
    return dir / (name + ".xml");
}

}  // namespace

TEST(DataSetFiles, FixturePairReadsBackAsBuilt) {
    std::string error;
    auto pair = ReadDataSetPair(FixtureDataSets() / "tandrel.xml", error);
    ASSERT_TRUE(pair) << error;
    EXPECT_EQ(pair->name, "tandrel");
    // ASSERT rather than EXPECT, because the lines below index the vector and would read past its
    // end if a target were missing.
    ASSERT_EQ(pair->targets.size(), 3u);
    EXPECT_EQ(pair->targets[0].name, "Lion");
    EXPECT_EQ(pair->targets[1].name, "Zebra");
    EXPECT_EQ(pair->targets[2].name, "Owl");
    EXPECT_FLOAT_EQ(pair->targets[0].width, 0.1f);
    // The height follows the picture's shape: Lion.png is 48 pixels wide and 64 high, so a printed
    // width of 0.1 gives 0.1 * 64 / 48, about 0.133.
    EXPECT_FLOAT_EQ(pair->targets[0].height, 0.1f * 64 / 48);
    EXPECT_FLOAT_EQ(pair->targets[2].width, 0.08f);
    EXPECT_EQ(pair->targets[2].pixelWidth, 40);
    // The stored image must equal the PNG file byte for byte, so a writer that decoded and
    // re-encoded the picture would fail here even if the pixels matched.
    EXPECT_EQ(pair->targets[0].png, Bytes(FixtureDataSets() / "Lion.png"));
}

TEST(DataSetFiles, BuildWritesAPairThatReadsBackAndReplacesAnOldOne) {
    TempDir dir;
    auto f = FixtureDataSets();
    std::vector<CardImage> cards{{f / "Owl.png", "Owl", 0.05f}, {f / "Lion.png", "Big_Lion-2", 0.3f}};
    std::string error;
    ASSERT_TRUE(BuildDataSet("demo", dir.path, cards, error)) << error;
    // Dropping the Lion card before building under the same name tells replacing from merging: a
    // build that kept old entries would read back two targets instead of one.
    cards.pop_back();
    ASSERT_TRUE(BuildDataSet("demo", dir.path, cards, error)) << error;
    auto pair = ReadDataSetPair(dir.path / "demo.xml", error);
    ASSERT_TRUE(pair) << error;
    ASSERT_EQ(pair->targets.size(), 1u);
    EXPECT_EQ(pair->targets[0].name, "Owl");
    // No height is given to the builder. Owl's picture is square, so the width of 0.05 must come
    // back as the height too.
    EXPECT_FLOAT_EQ(pair->targets[0].height, 0.05f);
    // Nothing but the two files is left behind (no temporary files).
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 2);
}

TEST(DataSetFiles, BuildRefusesBadInputAndLeavesTheOldPairAlone) {
    TempDir dir;
    auto f = FixtureDataSets();
    std::string error;
    ASSERT_TRUE(BuildDataSet("demo", dir.path, {{f / "Owl.png", "Owl", 0.1f}}, error)) << error;
    // Taken after the good build and before the bad ones, these bytes are what the end of the test
    // compares against.
    auto before = Bytes(dir.path / "demo.dat");

    Write(dir.path / "notes.png", std::string_view("not a picture"));
    // Each row gives the arguments of one build and a part of the message it must produce. In the
    // row with two cards the pictures differ and only the target name repeats, so it is the name
    // that must be unique.
    struct Case {
        std::string name;
        std::vector<CardImage> cards;
        std::string expected;
    } cases[] = {
        {"demo", {{dir.path / "notes.png", "Notes", 0.1f}}, "notes.png: not a readable PNG"},
        {"demo", {{dir.path / "missing.png", "Missing", 0.1f}}, "missing.png: cannot be read"},
        {"demo",
         {{f / "Owl.png", "Owl", 0.1f}, {f / "Lion.png", "Owl", 0.1f}},
         "target 'Owl' is given twice"},
        {"demo", {}, "at least one card image"},
        {"../escape", {{f / "Owl.png", "Owl", 0.1f}}, "dataset name '../escape' is not valid"},
        {"demo", {{f / "Owl.png", "Owl", 0.0f}}, "needs a positive printed width"},
    };
    for (auto& c : cases) {
        // Cleared so that a message left by the previous row cannot satisfy the search below.
        error.clear();
        EXPECT_FALSE(BuildDataSet(c.name, dir.path, c.cards, error)) << c.expected;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
    // Every row but the '../escape' one builds under the name 'demo', so a build that wrote
    // anything to the .dat before refusing its cards would show up here.
    EXPECT_EQ(Bytes(dir.path / "demo.dat"), before);
    // Joined to the directory, the name '../escape' would land one level up, which is why the
    // parent directory is searched.
    EXPECT_FALSE(fs::exists(dir.path.parent_path() / "escape.xml"));
}

TEST(DataSetFiles, CardImageArguments) {
    // The form is path, then optionally '=' with a target name, then optionally ':' with a width.
    // An empty name falls back to the file name without its extension, so 'cards/Lion.png=:0.25'
    // gives Lion at 0.25. In 'a=b/Lion.png=King:2' the first '=' belongs to the path, so splitting
    // at the first one would be wrong. The name rules also apply to a name taken from the file,
    // which is why 'my card.png' is refused.
    struct Case {
        const char* arg;
        bool ok;
        const char* target;
        float width;
    } cases[] = {
        {"cards/Lion.png", true, "Lion", kDefaultPrintedWidth},
        {"cards/Lion.png=King", true, "King", kDefaultPrintedWidth},
        {"cards/Lion.png=King:0.25", true, "King", 0.25f},
        {"cards/Lion.png=:0.25", true, "Lion", 0.25f},
        {"a=b/Lion.png=King:2", true, "King", 2.0f},
        {"cards/Lion.png=King:0", false, "", 0},
        {"cards/Lion.png=King:wide", false, "", 0},
        {"cards/Lion.png=King:-1", false, "", 0},
        {"cards/Lion.png=Ki ng", false, "", 0},
        {"cards/my card.png", false, "", 0},
        {"=King:1", false, "", 0},
    };
    for (auto& c : cases) {
        std::string error;
        auto card = ParseCardImage(c.arg, error);
        ASSERT_EQ(bool(card), c.ok) << c.arg << ": " << error;
        // Refused rows end here, so their empty target and zero width are only fillers and are not
        // compared. The message must quote the whole argument, letting a user with several cards
        // see which one was wrong.
        if (!card) {
            EXPECT_NE(error.find(c.arg), std::string::npos) << error;
            continue;
        }
        EXPECT_EQ(card->target, c.target) << c.arg;
        EXPECT_FLOAT_EQ(card->width, c.width) << c.arg;
    }
}

// Each case damages a copy of the fixture's .dat; the pair must be refused with the named file and
// the expected reason.
TEST(DataSetFiles, DamagedDatFilesAreRefused) {
    const auto good = Bytes(FixtureDataSets() / "tandrel.dat");
    const std::size_t n = good.size();
    // Changes one byte in a copy, leaving the good bytes intact for the other rows. Rows that only
    // need some difference pass the old value XORed with a bit, which cannot equal the original; a
    // fixed value might.
    auto patched = [&](std::size_t at, std::uint8_t value) {
        auto b = good;
        b[at] = std::byte(value);
        return b;
    };
    // Keeps the first bytes only. The size must not exceed that of the good file, or the range
    // would run past its end.
    auto cut = [&](std::size_t size) { return std::vector<std::byte>(good.begin(), good.begin() + size); };
    auto text = [](std::string_view s) {
        auto p = reinterpret_cast<const std::byte*>(s.data());
        return std::vector<std::byte>(p, p + s.size());
    };
    // One zero byte is enough to show that the reader demands an exact end and does not ignore
    // what follows the checksum.
    auto extended = good;
    extended.push_back(std::byte{0});

    // The reasons also fix the order of the checks. The version and flags rows alter bytes 8 and
    // 10 without mending the checksum, so the reader must judge the header before comparing
    // checksums, or both would be reported as checksum errors. The same holds for cut and extended
    // files, whose length must be judged first.
    struct Case {
        const char* what;
        std::vector<std::byte> bytes;
        const char* reason;
    } cases[] = {
        {"empty", {}, "truncated"},
        {"cut inside the magic", cut(5), "truncated"},
        {"cut inside the header", cut(20), "truncated"},
        {"cut in the middle", cut(n / 2), "truncated"},
        {"cut before the checksum ends", cut(n - 1), "truncated"},
        {"a byte flipped in an image", patched(n / 2, std::uint8_t(good[n / 2]) ^ 0x01), "checksum"},
        {"a byte flipped in the checksum", patched(n - 3, std::uint8_t(good[n - 3]) ^ 0x80), "checksum"},
        {"trailing data", extended, "after the end"},
        {"a PNG", Bytes(FixtureDataSets() / "Lion.png"), "not a dataset file"},
        {"text", text("<QuorrelDataSet version=\"1\"/>"), "not a dataset file"},
        {"a zip archive",
         text("PK\x03\x04\x14\x00\x00\x00\x08\x00 zipped bytes follow here......................"),
         "not a dataset file"},
        {"a newer version", patched(8, 3), "version 3"},
        {"unknown flags", patched(10, 1), "flags"},
    };
    for (auto& c : cases) {
        TempDir dir;
        auto xml = CopyFixture(dir.path);
        // Only the .dat is replaced. The list beside it stays good, so the refusal can come only
        // from the damaged bytes.
        Write(dir.path / "tandrel.dat", c.bytes);
        std::string error;
        EXPECT_FALSE(ReadDataSetPair(xml, error)) << c.what;
        // The full path is searched for, because the caller passed the .xml and must learn that
        // the other file of the pair is at fault.
        EXPECT_NE(error.find((dir.path / "tandrel.dat").string()), std::string::npos)
            << c.what << ": " << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
}

// A .dat whose outer checksum is right but whose inside is wrong (a faulty writer): refused all the same.
TEST(DataSetFiles, InnerChecksAreKeptEvenWhenTheOuterChecksumFits) {
    auto lion = Bytes(FixtureDataSets() / "Lion.png");
    // A sound target whose 48x64 pixels agree with Lion.png. Each row below spoils one thing in a
    // copy of it.
    TargetDefinition t{"Lion", 0.1f, 0.1f, 48, 64, lion, {}, {}};
    struct Case {
        const char* what;
        std::function<void(TargetDefinition&)> change;
        const char* reason;
    } cases[] = {
        {"wrong pixel size", [](TargetDefinition& d) { d.pixelWidth = 50; }, "says 50x64 pixels"},
        {"image not a PNG", [](TargetDefinition& d) { d.png.assign(10, std::byte{'x'}); },
         "not a readable PNG"},
        {"no image", [](TargetDefinition& d) { d.png.clear(); }, "no reference image"},
        {"bad name", [](TargetDefinition& d) { d.name = "a/b"; }, "invalid name"},
    };
    for (auto& c : cases) {
        TargetDefinition d = t;
        c.change(d);
        std::string error;
        // Encoding happens after the change, so the checksum is computed over the wrong content
        // and matches it. Only the checks on the decoded targets are left to refuse the data.
        EXPECT_FALSE(DecodeDat(EncodeDat({d}), "x.dat", error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
    std::string error;
    // Two equal targets are each valid alone, so this refusal can rest only on the repeated name.
    EXPECT_FALSE(DecodeDat(EncodeDat({t, t}), "x.dat", error));
    EXPECT_NE(error.find("appears twice"), std::string::npos) << error;
    // The unchanged target must pass, which shows that the refusals above come from the changes
    // and not from the base definition.
    EXPECT_TRUE(DecodeDat(EncodeDat({t}), "x.dat", error)) << error;
}

TEST(DataSetFiles, BadListsAreRefused) {
    // Apart from the fault under test, the rows stay close to a valid list. The DOCTYPE row, for
    // one, holds a good Lion entry and never uses its entity, so the declaration alone must cause
    // the refusal. The width '1cm' begins with a number, so the whole text has to be numeric. A
    // missing version is reported like an empty one.
    struct Case {
        const char* what;
        std::string xml;
        const char* reason;
    } cases[] = {
        {"broken XML", "<QuorrelDataSet version=\"1\"><ImageTarget name=", "not a readable XML file"},
        {"foreign root", "<QCARConfig><Tracking/></QCARConfig>", "root element is <QCARConfig>"},
        {"newer version", "<QuorrelDataSet version=\"9\"/>", "version '9'"},
        {"no version", "<QuorrelDataSet/>", "version ''"},
        {"external entity",
         "<?xml version=\"1.0\"?><!DOCTYPE d [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
         "<QuorrelDataSet version=\"1\"><ImageTarget name=\"Lion\" width=\"0.1\"/></QuorrelDataSet>",
         "DOCTYPE"},
        {"no width", "<QuorrelDataSet version=\"1\"><ImageTarget name=\"Lion\"/></QuorrelDataSet>",
         "no positive width"},
        {"bad width",
         "<QuorrelDataSet version=\"1\"><ImageTarget name=\"Lion\" width=\"1cm\"/></QuorrelDataSet>",
         "no positive width"},
        {"bad name", "<QuorrelDataSet version=\"1\"><ImageTarget name=\"\" width=\"1\"/></QuorrelDataSet>",
         "not valid"},
        {"twice",
         "<QuorrelDataSet version=\"1\"><ImageTarget name=\"Lion\" width=\"1\"/>"
         "<ImageTarget name=\"Lion\" width=\"1\"/></QuorrelDataSet>",
         "listed twice"},
        {"target not in the .dat",
         "<QuorrelDataSet version=\"1\"><ImageTarget name=\"Tiger\" width=\"1\"/></QuorrelDataSet>",
         "lists target 'Tiger'"},
    };
    for (auto& c : cases) {
        TempDir dir;
        auto xml = CopyFixture(dir.path);
        Write(xml, c.xml);
        std::string error;
        EXPECT_FALSE(ReadDataSetPair(xml, error)) << c.what;
        // The search stops at the dot so that a message naming either file of the pair is
        // accepted; the reason is checked separately.
        EXPECT_NE(error.find("tandrel."), std::string::npos) << c.what << ": " << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
}

TEST(DataSetFiles, AListNeedsItsDatBesideIt) {
    TempDir dir;
    auto xml = CopyFixture(dir.path);
    // The list itself stays valid, so reading gets as far as looking for the .dat and must name
    // that file in its error.
    fs::remove(dir.path / "tandrel.dat");
    std::string error;
    EXPECT_FALSE(ReadDataSetPair(xml, error));
    EXPECT_NE(error.find("tandrel.dat: cannot be read"), std::string::npos) << error;
}

TEST(DataSetFiles, AListMayLeaveOutTheHeightAndAnyTargetOfTheDat) {
    TempDir dir;
    auto xml = CopyFixture(dir.path);
    // The list names one of the three targets in the .dat, and the result must hold that one
    // alone: the list decides what is loaded.
    Write(xml,
          std::string_view(
              "<QuorrelDataSet version=\"1\"><ImageTarget name=\"Zebra\" width=\"0.3\"/></QuorrelDataSet>"));
    std::string error;
    auto pair = ReadDataSetPair(xml, error);
    ASSERT_TRUE(pair) << error;
    ASSERT_EQ(pair->targets.size(), 1u);
    // Zebra's picture is a third taller than it is wide, so the listed width of 0.3 gives 0.3 * 4
    // / 3 = 0.4.
    EXPECT_FLOAT_EQ(pair->targets[0].height, 0.4f);
}
