/*
 * Checks that a Model component turns a glTF file into scene objects and plays its animations, and
 * that an unusable resource path leaves the object without content. Walker() builds a small binary
 * model in memory, SetUp writes it under a temporary assets folder, and Make() instantiates a
 * scene object whose component JSON names that file. The tests then step the engine through
 * simulated time and read transforms back. The last test does without this fixture and loads
 * models with no path override set.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/anim/Anim.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"
#include "engine/reflect/Registry.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Model.h"
#include "engine/render/ModelLibrary.h"
#include "engine/scene/SceneFile.h"
#include "engine/storage/Paths.h"
#include "tests/engine/GltfFixture.h"
#include "tests/support/TestSupport.h"

using namespace engine;
using namespace gltftest;
namespace fs = std::filesystem;

namespace {

// A body with a head that nods: "Idle" moves the head up by one over a second, "Wave" turns the body.
std::vector<std::byte> Walker() {
    GltfFixture f = Triangle();
    f.doc["nodes"][0]["name"] = "Body";
    f.doc["nodes"][0]["children"] = {1};
    // Nodes are addressed by index: Body is 0, Head becomes 1 and Tail 2. The child list above,
    // the animation targets below and NodeObject(1) in the first test rely on this order.
    f.AddNode({{"name", "Head"}, {"mesh", 0}, {"translation", {0, 2, 1}}});
    f.AddNode({{"name", "Tail"}, {"translation", {0, 0, -1}}});
    // Both animations share these key times, so each lasts one second. glTF samplers are linear
    // when they name no interpolation, so Head's y is 2 + t and Body's scale is 1 + t.
    int times = f.Floats({0, 1}, "SCALAR", 1);
    int heights = f.Floats({0, 2, 1, 0, 3, 1}, "VEC3", 3);
    f.doc["animations"] = {
        {{"name", "Idle"},
         {"samplers", {{{"input", times}, {"output", heights}}}},
         {"channels", {{{"sampler", 0}, {"target", {{"node", 1}, {"path", "translation"}}}}}}},
        {{"name", "Wave"},
         {"samplers", {{{"input", times}, {"output", f.Floats({1, 1, 1, 2, 2, 2}, "VEC3", 3)}}}},
         {"channels", {{{"sampler", 0}, {"target", {{"node", 0}, {"path", "scale"}}}}}}}};
    return f.Glb();
}

class ModelComponent : public ::testing::Test {
  protected:
    void SetUp() override {
        RegisterEngineComponents();
        fs::create_directories(dir.path / "resources" / "Models");
        auto bytes = Walker();
        // The temporary stream closes at the end of this statement, so the file is complete before
        // a test loads it.
        std::ofstream(dir.path / "resources" / "Models" / "Walker.glb", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        Paths::SetAssetsPath(dir.path.string());
    }
    // Both settings outlive the fixture and would otherwise carry over into later tests.
    void TearDown() override {
        Paths::ResetOverrides();
        SetModelAddressLoader(nullptr);
    }

    // Splices one or more component objects, separated by commas, into a scene of one object and
    // instantiates it. A parse error is recorded as a test failure and gives null.
    SceneObject* Make(const std::string& components) {
        std::string text = R"({"objects":[{"name":"Card","layer":11,"components":[)" + components + "]}]}";
        std::string error;
        auto doc = ParseSceneDocument(text, "test.template.json", error);
        EXPECT_TRUE(doc) << error;
        return doc ? Instantiate(e, *doc) : nullptr;
    }

    // Members are destroyed in reverse order, so the engine goes before the folder its models came
    // from.
    testsupport::TempDir dir;
    Engine e;
};

}  // namespace

TEST_F(ModelComponent, MakesAnObjectPerNodeAndLoopsTheFirstAnimation) {
    SceneObject* card = Make(R"({"type":"Model","resourcePath":"Models/Walker"})");
    ASSERT_NE(card, nullptr);
    auto* model = card->GetComponent<Model>();
    ASSERT_TRUE(model && model->isLoaded());
    SceneObject* body = card->Find("Body");
    SceneObject* head = card->Find("Body/Head");
    ASSERT_TRUE(body && head && card->Find("Tail"));
    EXPECT_EQ(model->NodeObject(1), head);
    EXPECT_EQ(head->layer(), 11);  // held content stays on its layer
    auto* renderer = head->GetComponent<MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->model, model->data());
    EXPECT_EQ(renderer->mesh, 0);
    EXPECT_EQ(card->Find("Tail")->GetComponent<MeshRenderer>(), nullptr);
    // The file has z = 1, so loading negates z.
    EXPECT_FLOAT_EQ(head->transform().localPosition.z, -1.0f);

    auto* animation = card->GetComponent<Animation>();
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->clipName, "Idle");
    // Head's y runs from 2 to 3 in a second: 0.5 s gives 2.5, and 0.75 s more makes 1.25 s, which
    // wraps to 0.25 s and gives 2.25.
    e.RunFor(0.5, 0.05f);
    EXPECT_NEAR(head->transform().localPosition.y, 2.5f, 1e-3f);
    e.RunFor(0.75, 0.05f);  // past the end it starts over
    EXPECT_TRUE(animation->isPlaying());
    EXPECT_NEAR(head->transform().localPosition.y, 2.25f, 1e-3f);

    // A second card shares the data; removing the component takes its nodes along.
    SceneObject* other = Make(R"({"type":"Model","resourcePath":"Models/Walker"})");
    EXPECT_EQ(other->GetComponent<Model>()->data(), model->data());
    e.Destroy(model);
    e.Frame();
    EXPECT_EQ(card->Find("Body"), nullptr);
}

TEST_F(ModelComponent, AnimatorStatesAndNamedClipsPlayTheirAnimation) {
    SceneObject* card = Make(R"({"type":"Animator","states":["Rest","Wave"],"defaultState":"Rest"},
                                {"type":"Model","resourcePath":"Models/Walker"})");
    auto* animator = card->GetComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    SceneObject* body = card->Find("Body");
    ASSERT_NE(body, nullptr);
    e.RunFor(0.5, 0.05f);
    EXPECT_FLOAT_EQ(body->transform().localScale.x, 1.0f);  // "Rest" has no clip
    animator->Play("Wave");
    e.RunFor(0.5, 0.05f);
    // Halfway from 1 to 2 is 1.5. A step of 0.05 s moves the scale by 0.05, so the tolerance lets
    // playback be one step off.
    EXPECT_NEAR(body->transform().localScale.x, 1.5f, 0.06f);

    SceneObject* named =
        Make(R"({"type":"Model","resourcePath":"Models/Walker","clip":"Wave","loop":false})");
    auto* animation = named->GetComponent<Animation>();
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->clipName, "Wave");
    e.RunFor(2.0, 0.05f);
    EXPECT_FALSE(animation->isPlaying());
    EXPECT_FLOAT_EQ(named->Find("Body")->transform().localScale.y, 2.0f);  // stopped on its last key
}

TEST_F(ModelComponent, AMissingOrRefusedModelIsLoggedAndLeavesTheObjectAsItWas) {
    std::ofstream(dir.path / "resources" / "Models" / "Broken.glb") << "glTF not really";
    for (const char* path : {"Models/Nothing", "Models/Broken", "../Models/Walker"}) {
        SCOPED_TRACE(path);
        // Taken before the object is made, so only messages from this pass can satisfy the log
        // check.
        auto from = Log::NextSequence();
        SceneObject* card = Make(std::string(R"({"type":"Model","resourcePath":")") + path + "\"}");
        ASSERT_NE(card, nullptr);
        EXPECT_FALSE(card->GetComponent<Model>()->isLoaded());
        EXPECT_EQ(card->childCount(), 0u);
        EXPECT_TRUE(Log::Contains("Model on Card", from));
    }
}

TEST(BuiltInModels, EveryBuiltInCardModelLoadsSmallAndBreathes) {
    Paths::ResetOverrides();
    for (const char* name : {"Tyrannosaurus", "Triceratops", "Stegosaurus", "Lion", "Zebra", "Owl"}) {
        SCOPED_TRACE(name);
        std::string error;
        auto model = LoadModelResource(std::string("Models/") + name, error);
        ASSERT_NE(model, nullptr) << error;
        EXPECT_GT(model->TriangleCount(), 100u);
        EXPECT_LT(model->TriangleCount(), 20000u);
        ASSERT_FALSE(model->animations.empty());
        // The first animation matters because Model plays it when the scene names no clip.
        EXPECT_EQ(model->animations[0].name, "Idle");
        EXPECT_GT(model->animations[0].length, 1.0f);
    }
}
