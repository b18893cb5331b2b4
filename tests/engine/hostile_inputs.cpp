// Inputs that once hung, crashed or starved a reader: each is refused with one clear error, and no
// reader allocates for what a header merely claims.
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/config/Settings.h"
#include "engine/core/Engine.h"
#include "engine/scene/SceneFile.h"
#include "engine/storage/Files.h"
#include "tests/support/LargestAllocation.h"

namespace engine {
namespace {
namespace fs = std::filesystem;
using testsupport::LargestAllocation;

const fs::path kHostile = fs::path(QUORREL_FIXTURES_DIR) / "hostile";
// 16 MiB, the bound that the audio test sets on the largest single allocation made while decoding.
constexpr std::size_t kSane = 16u << 20;

// An unreadable file is recorded as a failure and read as empty text, so the remaining cases still
// run.
std::string Fixture(const char* name) {
    auto text = ReadFile(kHostile / name);
    EXPECT_TRUE(text) << name;
    return text.value_or("");
}

// Each step adds an object and its children array, two JSON levels, inside the outer object and
// array. A depth of 250 thus makes 502 levels, under the limit of 512, and 20,000 makes 40,002.
std::string Nested(int depth) {
    std::string text = R"({"objects": [)";
    for (int i = 0; i < depth; ++i) text += R"({"name": "n", "children": [)";
    for (int i = 0; i < depth; ++i) text += "]}";
    return text + "]}";
}

// The error of building a scene text: parsing it, then making its objects.
std::string SceneError(const std::string& text) {
    std::string error;
    auto doc = ParseSceneDocument(text, "hostile.scene.json", error);
    // A parse error ends the work here. Otherwise the string is whatever BuildObjects leaves in
    // it, and an empty result means that both stages succeeded.
    if (!doc) return error;
    Engine engine;
    Scene* scene = engine.CreateObject("probe")->scene();
    BuildObjects(engine, *doc, scene, nullptr, error);
    return error;
}

TEST(HostileInputs, JsonReadersRefuseWithOnePositionedError) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas below cannot capture and each case has to set
        // up its own input.
        std::string (*read)();
        const char* expected;
    } cases[] = {
        {"a settings number beyond double",
         [] {
             // Settings is one shared instance: it is cleared before the load so nothing earlier
             // takes part, and again afterwards so that what this case loads does not reach other
             // tests.
             Settings::Reset();
             std::string e =
                 Settings::Instance().Load((kHostile / "json/settings-number-overflow.json").string(), true);
             Settings::Reset();
             return e;
         },
         "settings-number-overflow.json:1:28: malformed JSON: number overflow parsing '1e400'"},
        {"a mixer level beyond double",
         [] {
             std::string e;
             EXPECT_FALSE(AudioMixer::Parse(R"({"exposed": {"Music": -1e400}})", "Main.mixer.json", e));
             return e;
         },
         "Main.mixer.json:1:28: broken JSON: number overflow parsing '-1e400'"},
        {"a template 20,000 objects deep", [] { return SceneError(Nested(20000)); }, "hostile.scene.json:1:"},
        {"a layer far beyond a whole number",
         [] { return SceneError(Fixture("json/scene-layer-1e300.scene.json")); },
         "'A', layer: expected a whole number, found the number 1e+300"},
        {"a layer beyond int",
         [] { return SceneError(R"({"objects": [{"name": "A", "layer": 4294967296}]})"); },
         "'A', layer: the number 4294967296 is out of range"},
        {"a position beyond float",
         [] { return SceneError(R"({"objects": [{"name": "A", "position": [1e300, 0, 0]}]})"); },
         "'A', position: the number 1e+300 is out of range"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error = c.read();
        // An empty error fails here too. That matters for 4294967296, which is 2 to the power 32:
        // cut to 32 bits it would quietly become layer 0.
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
    // The table checks only where the deep text is refused; this checks that the reason given is
    // the nesting.
    EXPECT_NE(SceneError(Nested(20000)).find("nesting deeper than 512 levels"), std::string::npos);
    // No text at all, not even a data pointer (an empty download).
    std::string error;
    EXPECT_FALSE(ParseSceneDocument(std::string_view(), "empty.scene.json", error));
    EXPECT_EQ(error.rfind("empty.scene.json:1:1: broken JSON", 0), 0u) << error;
    // As deep as a file may nest still loads.
    EXPECT_EQ(SceneError(Nested(250)), "");
}

TEST(HostileInputs, ObjectsMadeInCodeAreBuiltOnlyToABoundedDepth) {
    Json root = {{"name", "n"}};
    // Builds from the inside out: each round moves the tree so far into a new parent, so 300
    // rounds give a chain of 301 objects. No text is parsed, so the reader's nesting limit cannot
    // apply and the builder's own limit of 256 has to stop it.
    for (int i = 0; i < 300; ++i) root = {{"name", "n"}, {"children", Json::array({std::move(root)})}};
    SceneDocument doc;
    doc.file = "made.template.json";
    doc.json = {{"objects", Json::array({std::move(root)})}};
    Engine engine;
    std::string error;
    Scene* scene = engine.CreateObject("probe")->scene();
    EXPECT_TRUE(BuildObjects(engine, doc, scene, nullptr, error).empty());
    EXPECT_NE(error.find("objects nested deeper than 256 levels"), std::string::npos) << error;
}

TEST(HostileInputs, AnAudioHeaderClaimingMillionsOfFramesCostsOnlyWhatDecodes) {
    auto bytes = ReadFile(kHostile / "audio/claims-2e28-frames.flac");
    ASSERT_TRUE(bytes);
    // Reset only after the file is in memory, so the figure covers the decoding and not the buffer
    // for the file.
    LargestAllocation::Reset();
    auto clip = DecodeAudioClip(std::as_bytes(std::span(*bytes)), "claims");
    EXPECT_LT(LargestAllocation::bytes.load(), kSane);
    ASSERT_TRUE(clip);
    // The false header does not make the clip fail: the samples that really decode are kept, and
    // their number replaces the claim.
    EXPECT_EQ(clip->samples.size(), 400u);
}

}  // namespace
}  // namespace engine
