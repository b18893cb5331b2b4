// Scene files and scene loading: the format, references and bindings, errors with positions, single
// mode with kept objects, asynchronous progress held at 0.9 until activation.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/reflect/Event.h"
#include "engine/reflect/Registry.h"
#include "engine/scene/SceneFile.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

struct Target : Component {
    int count = 0;
    std::string last;
    void Bump() { ++count; }
    void Say(std::string s) { last = std::move(s); }
    static void Describe(Schema<Target>& s) { s.field("count", &Target::count).op("Bump", &Target::Bump).op("Say", &Target::Say); }
};

struct Panel : Component {
    float speed = 1;
    std::string title;
    std::vector<int> pages;
    Ref<SceneObject> other;
    Ref<Target> target;
    Event onDone;
    static inline int awakeSawTarget = -1;
    void Awake() override { awakeSawTarget = target ? 1 : 0; }
    static void Describe(Schema<Panel>& s) {
        s.field("speed", &Panel::speed).field("title", &Panel::title).field("pages", &Panel::pages);
        s.field("other", &Panel::other).field("target", &Panel::target).field("onDone", &Panel::onDone);
    }
};

struct Survivor : Component {
    static inline int alive = 0;
    void Awake() override {
        ++alive;
        engine().DontDestroyOnLoad(&object());
    }
    void OnDestroy() override { --alive; }
    static void Describe(Schema<Survivor>&) {}
};

struct Registered {
    Registered() {
        Registry::Instance().Add<Target>("Target");
        Registry::Instance().Add<Panel>("Panel");
        Registry::Instance().Add<Survivor>("Survivor");
    }
} registered;

const char* kPanelScene = R"({
  "objects": [
    { "name": "Canvas", "layer": 5, "children": [
        { "name": "Panel", "position": [1, 2, 3], "components": [
            { "type": "Panel", "speed": 2.5, "title": "Hello", "pages": [1, 2, 3],
              "other": "Canvas/Button", "target": "Canvas/Button",
              "onDone": [ { "target": "Canvas/Button", "component": "Target", "op": "Bump" },
                          { "target": "Canvas/Button", "component": "Target", "op": "Say", "arg": "done" } ] } ] },
        { "name": "Button", "active": false, "components": [ { "type": "Target" } ] }
    ] }
  ]
})";

SceneDocument Parse(const char* text) {
    std::string error;
    auto doc = ParseSceneDocument(text, "test.scene.json", error);
    EXPECT_TRUE(doc) << error;
    return doc ? *doc : SceneDocument{};
}

TEST(SceneFiles, FieldsReferencesAndBindings) {
    Engine e;
    auto doc = Parse(kPanelScene);
    SceneObject* canvas = Instantiate(e, doc);
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->layer(), 5);
    SceneObject* panelObj = canvas->Find("Panel");
    auto* panel = panelObj->GetComponent<Panel>();
    ASSERT_TRUE(panel);
    EXPECT_FLOAT_EQ(panel->speed, 2.5f);
    EXPECT_EQ(panel->title, "Hello");
    EXPECT_EQ(panel->pages, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(panel->other.get(), canvas->Find("Button"));
    EXPECT_EQ(Panel::awakeSawTarget, 1) << "references are resolved before Awake";
    EXPECT_FLOAT_EQ(panelObj->transform().localPosition.y, 2);
    EXPECT_FALSE(canvas->Find("Button")->activeSelf());

    panel->onDone.Invoke();
    auto* target = canvas->Find("Button")->GetComponent<Target>();
    EXPECT_EQ(target->count, 1);
    EXPECT_EQ(target->last, "done");

    // Calls by name from code, with and without an argument.
    Json arg = "hi";
    EXPECT_TRUE(Registry::Instance().Call(*target, "Say", &arg));
    EXPECT_EQ(target->last, "hi");
    EXPECT_FALSE(Registry::Instance().Call(*target, "Missing", nullptr));
    EXPECT_TRUE(Log::Contains("has no operation 'Missing'"));
}

TEST(SceneFiles, ErrorsNameTheFileAndThePosition) {
    struct Case {
        const char* text;
        const char* expected;
    };
    for (const Case& c : std::vector<Case>{
             {"{\n  \"objects\": [\n    { \"name\": \"A\", }\n  ]\n}", "test.scene.json:3:"},
             {"", "test.scene.json:1:"},
             {"[1, 2]", "not a scene or template file"},
             {R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})", "objects[0], 'A', components[0]: unknown component type 'Nope'"},
             {R"({"objects": [{"name": "A", "components": [{"type": "Panel", "speed": "fast"}]}]})",
              "objects[0], 'A', components[0], Panel, field 'speed': expected a number, found \"fast\""},
             {R"({"objects": [{"name": "A", "components": [{"type": "Panel", "spede": 1}]}]})", "field 'spede': unknown field"},
             {R"({"objects": [{"name": "A", "components": [{"type": "Panel", "other": "A/Missing"}]}]})", "no object at path 'A/Missing'"},
             {R"({"objects": [{"name": "A", "components": [{"type": "Panel", "target": "A"}]}]})", "has no component of the wanted type"},
         }) {
        Engine e;
        std::string error;
        auto doc = ParseSceneDocument(c.text, "test.scene.json", error);
        if (doc) {
            auto before = Log::NextSequence();
            EXPECT_EQ(Instantiate(e, *doc), nullptr) << c.text;
            auto logged = Log::Since(before);
            ASSERT_EQ(logged.size(), 1u) << "one clear error for " << c.text;
            error = logged[0].message;
        }
        EXPECT_NE(error.find(c.expected), std::string::npos) << "got: " << error;
        EXPECT_NE(error.find("test.scene.json"), std::string::npos) << "names the file: " << error;
    }
}

class SceneLoading : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("quorrel-scenes-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        Write("One", R"({"objects": [{"name": "Keeper", "components": [{"type": "Survivor"}]}, {"name": "OnlyInOne"}]})");
        Write("Two", R"({"objects": [{"name": "Keeper", "components": [{"type": "Survivor"}]}, {"name": "OnlyInTwo"}]})");
        Write("Broken", R"({"objects": [ {"name": )");
        std::ofstream(dir / "build.json") << R"({"scenes": ["One", "Two"]})";
        e.scenes().SetScenesFolder(dir.string());
    }
    void TearDown() override { fs::remove_all(dir); }
    void Write(const std::string& name, const std::string& text) { std::ofstream(dir / (name + ".scene.json")) << text; }
    fs::path dir;
    Engine e;
};

TEST_F(SceneLoading, SingleModeKeepsObjectsMarkedToSurvive) {
    ASSERT_TRUE(e.scenes().LoadSceneNow("One"));
    EXPECT_TRUE(e.Find("OnlyInOne"));
    e.scenes().LoadScene(1);
    EXPECT_EQ(e.scenes().activeSceneName(), "One") << "a load takes effect at the next frame";
    e.Frame();
    EXPECT_EQ(e.scenes().activeSceneName(), "Two");
    EXPECT_EQ(e.scenes().activeScene()->buildIndex(), 1);
    EXPECT_FALSE(e.Find("OnlyInOne"));
    EXPECT_TRUE(e.Find("OnlyInTwo"));
    // Both Keepers survive: each scene brought its own (the app's singletons remove duplicates).
    EXPECT_EQ(Survivor::alive, 2);
    EXPECT_EQ(e.FindObjectsOfType<Survivor>().size(), 2u);
}

TEST_F(SceneLoading, AsyncProgressWaitsAtNinetyPercentUntilAllowed) {
    ASSERT_TRUE(e.scenes().LoadSceneNow("One"));
    auto op = e.scenes().LoadSceneAsync("Two");
    op->allowSceneActivation = false;
    std::vector<float> seen;
    for (int i = 0; i < 6; ++i) {
        e.Frame();
        seen.push_back(op->progress);
    }
    EXPECT_EQ(seen, (std::vector<float>{0.3f, 0.6f, 0.9f, 0.9f, 0.9f, 0.9f}));
    EXPECT_FALSE(op->isDone);
    EXPECT_EQ(e.scenes().activeSceneName(), "One");
    op->allowSceneActivation = true;
    e.Frame();
    EXPECT_TRUE(op->isDone);
    EXPECT_FLOAT_EQ(op->progress, 1.0f);
    EXPECT_EQ(e.scenes().activeSceneName(), "Two");
}

TEST_F(SceneLoading, BrokenOrMissingScenesLeaveTheCurrentSceneInPlace) {
    ASSERT_TRUE(e.scenes().LoadSceneNow("One"));
    for (const char* name : {"Broken", "Missing", "../One"}) {
        auto before = Log::NextSequence();
        auto op = e.scenes().LoadSceneAsync(name);
        e.RunFor(0.2);
        EXPECT_TRUE(op->failed) << name;
        EXPECT_FALSE(op->isDone);
        EXPECT_EQ(e.scenes().activeSceneName(), "One");
        EXPECT_TRUE(e.Find("OnlyInOne"));
        auto logged = Log::Since(before);
        ASSERT_EQ(logged.size(), 1u) << name;
        EXPECT_NE(logged[0].message.find(name[0] == '.' ? "not a valid scene name" : name), std::string::npos) << logged[0].message;
    }
    EXPECT_TRUE(Log::Contains("Broken.scene.json:1:"));
}

}  // namespace
