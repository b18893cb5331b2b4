// The content catalog: what a key stands for, and catalogs that must be refused before anything is fetched.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/content/Catalog.h"

namespace platform {
namespace {

// 64 hexadecimal digits, the length of a SHA-256 in text. These tests only parse catalogs and
// fetch no bundle, so the digits need not match any data.
const std::string kSha(64, 'a');

// Builds one well-formed bundle entry; Bundle("b") names the file "bundles/b.zip". The extra text
// goes in right after the checksum, so it must begin with its own comma.
std::string Bundle(const std::string& name, const std::string& extra = "") {
    return R"({"name": ")" + name + R"(", "file": "bundles/)" + name + R"(.zip", "size": 10, "sha256": ")" +
           kSha + "\"" + extra + "}";
}

// Both arguments are the insides of JSON arrays: entries joined by commas, without the brackets.
std::string CatalogText(const std::string& bundles, const std::string& assets) {
    return R"({"format": "quorrel-catalog", "version": 1, "bundles": [)" + bundles + R"(], "assets": [)" +
           assets + "]}";
}

// The dependencies form a small graph: pack needs shared, other needs pack and deeper, and loop
// needs itself and pack. So shared is reached through two steps from other, and loop contains a
// cycle.
TEST(ContentCatalog, AKeyStandsForItsAssetsBundlesAndTheirDependencies) {
    std::string text = CatalogText(
        Bundle("shared") + "," + Bundle("deeper") + "," + Bundle("pack", R"(, "dependencies": ["shared"])") +
            "," + Bundle("other", R"(, "dependencies": ["pack", "deeper"])") + "," +
            Bundle("loop", R"(, "dependencies": ["loop", "pack"])"),
        R"({"address": "pack/A", "kind": "template", "bundle": "pack", "path": "a.json", "labels": ["pack", "both"]},
           {"address": "other/B", "kind": "audio", "bundle": "other", "path": "b.wav", "labels": ["both"]},
           {"address": "loop/C", "kind": "video", "bundle": "loop", "path": "c.mp4", "duration": 2.5})");
    std::string error;
    auto catalog = Catalog::Parse(text, "test", error);
    ASSERT_TRUE(catalog) << error;

    // Adds a marker when the key is unknown, so that a key without meaning is told apart from one
    // that merely yields no bundles.
    auto names = [&](const std::string& key) {
        std::vector<std::string> out;
        bool known = false;
        for (const auto* b : catalog->BundlesFor(key, &known)) out.push_back(b->name);
        if (!known) out.push_back("(unknown)");
        return out;
    };
    EXPECT_EQ(names("pack"), (std::vector<std::string>{"shared", "pack"}));
    EXPECT_EQ(names("pack/A"), (std::vector<std::string>{"shared", "pack"}));
    // The label sits on pack/A and other/B. Both need pack and shared, yet each is listed once,
    // and the order is that of the catalog's bundle list: deeper stands before pack although only
    // other needs it.
    EXPECT_EQ(names("both"), (std::vector<std::string>{"shared", "deeper", "pack", "other"}));
    // The bundle names itself as a dependency. The walk must still end and list it once.
    EXPECT_EQ(names("loop/C"), (std::vector<std::string>{"shared", "pack", "loop"}));
    EXPECT_EQ(names("nothing"), (std::vector<std::string>{"(unknown)"}));
    EXPECT_EQ(catalog->FindAsset("loop/C")->duration, 2.5);
    // The catalog's word "audio" is turned into the kind AudioClip during parsing.
    EXPECT_EQ(catalog->FindAsset("other/B")->kind, AssetKind::AudioClip);
}

// Parse has to refuse each catalog as a whole and say why. Several cases are paths that would lead
// out of the host or the zip, which must be stopped before a path is put to use.
TEST(ContentCatalog, RefusesWhatALaterStepWouldTripOver) {
    // A sound asset in bundle "b", reused wherever the defect lies in the bundle. In the case of
    // the name with a slash, "b" does not exist either, and the message must still speak of the
    // name.
    const std::string asset = R"({"address": "a", "kind": "template", "bundle": "b", "path": "a.json"})";
    struct Case {
        const char* what;
        std::string text;
        const char* error;
    };
    // The last field is only a fragment that the message must contain, such as the offending field
    // or the missing bundle's name, so the wording can change around it.
    const std::vector<Case> cases = {
        {"not JSON", "{", "not a JSON object"},
        {"foreign format", R"({"format": "other", "version": 1, "bundles": [], "assets": []})", "format"},
        {"newer version", R"({"format": "quorrel-catalog", "version": 2, "bundles": [], "assets": []})",
         "version"},
        {"file leaving the host",
         CatalogText(R"({"name": "b", "file": "../secret", "size": 1, "sha256": ")" + kSha + "\"}", asset),
         "file"},
        {"absolute file",
         CatalogText(R"({"name": "b", "file": "/etc/passwd", "size": 1, "sha256": ")" + kSha + "\"}", asset),
         "file"},
        {"name with a slash",
         CatalogText(R"({"name": "a/b", "file": "b.zip", "size": 1, "sha256": ")" + kSha + "\"}", asset),
         "name"},
        {"short checksum",
         CatalogText(R"({"name": "b", "file": "b.zip", "size": 1, "sha256": "abc"})", asset), "sha256"},
        {"negative size",
         CatalogText(R"({"name": "b", "file": "b.zip", "size": -1, "sha256": ")" + kSha + "\"}", asset),
         "size"},
        {"twice the same bundle", CatalogText(Bundle("b") + "," + Bundle("b"), asset), "twice"},
        {"missing dependency", CatalogText(Bundle("b", R"(, "dependencies": ["gone"])"), asset), "gone"},
        {"asset in no bundle",
         CatalogText(Bundle("b"), R"({"address": "a", "kind": "template", "bundle": "x", "path": "a"})"),
         "bundle"},
        {"unknown kind",
         CatalogText(Bundle("b"), R"({"address": "a", "kind": "sculpture", "bundle": "b", "path": "a"})"),
         "kind"},
        {"entry leaving the zip",
         CatalogText(Bundle("b"), R"({"address": "a", "kind": "template", "bundle": "b", "path": "../a"})"),
         "path"},
        {"address twice", CatalogText(Bundle("b"), asset + "," + asset), "twice"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(Catalog::Parse(c.text, "cat.json", error));
        // The name handed to Parse must come back in the message, so that a reader can tell which
        // catalog was refused.
        EXPECT_NE(error.find("cat.json"), std::string::npos) << error;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace platform
