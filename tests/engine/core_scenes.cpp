// Scene files and scene loading: the format, references and bindings, errors with positions, single
// mode with kept objects, asynchronous progress held at 0.9 until activation.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/reflect/Event.h"
#include "engine/reflect/Registry.h"
#include "engine/scene/SceneFile.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// The receiving end of bindings and by-name calls: Bump takes no argument and Say takes one, so
// the pair covers both call shapes, while count and last record what arrived.
struct Target : Component {
    int count = 0;
    std::string last;
    void Bump() { ++count; }
    void Say(std::string s) { last = std::move(s); }
    static void Describe(Schema<Target>& s) {
        s.field("count", &Target::count).op("Bump", &Target::Bump).op("Say", &Target::Say);
    }
};

struct Panel : Component {
    float speed = 1;
    std::string title;
    std::vector<int> pages;
    Ref<SceneObject> other;
    Ref<Target> target;
    Event onDone;
    // Static, so a test can read it without reaching the instance. It holds -1 until some Panel
    // wakes, and each later Awake overwrites it, so it speaks for the latest Panel only.
    static inline int awakeSawTarget = -1;
    // Records whether the reference was already filled at this moment: 1 for a resolved target, 0
    // for an empty one. Checking target after the load could not tell whether it was set before or
    // after Awake.
    void Awake() override { awakeSawTarget = target ? 1 : 0; }
    static void Describe(Schema<Panel>& s) {
        s.field("speed", &Panel::speed).field("title", &Panel::title).field("pages", &Panel::pages);
        s.field("other", &Panel::other).field("target", &Panel::target).field("onDone", &Panel::onDone);
    }
};

struct Survivor : Component {
    // Shared by all engines in the process: Awake adds one and OnDestroy takes one away. A test
    // that expects an exact count therefore relies on earlier engines having destroyed their
    // Survivors.
    static inline int alive = 0;
    // The object marks itself while waking, so it is already kept by the time a later single-mode
    // load clears the scene.
    void Awake() override {
        ++alive;
        engine().DontDestroyOnLoad(&object());
    }
    void OnDestroy() override { --alive; }
    static void Describe(Schema<Survivor>&) {}
};

// Operations that take an object, or a component found on it.
struct Picker : Component {
    Ref<SceneObject> picked;
    Ref<Target> pickedTarget;
    // Raised by both operations, so a test can tell a skipped call from one that delivered an
    // empty reference. Neither this nor the picked references are described in the schema; a scene
    // file can set onPick alone.
    int calls = 0;
    void Pick(Ref<SceneObject> o) {
        picked = o;
        ++calls;
    }
    void PickTarget(Ref<Target> t) {
        pickedTarget = t;
        ++calls;
    }
    Event onPick;
    static void Describe(Schema<Picker>& s) {
        s.field("onPick", &Picker::onPick).op("Pick", &Picker::Pick).op("PickTarget", &Picker::PickTarget);
    }
};

// The constructor of the global below runs during static initialisation, so the types are known
// before a test body starts. The strings are the names that "type" and "component" use in the
// scene texts.
struct Registered {
    Registered() {
        Registry::Instance().Add<Picker>("Picker");
        Registry::Instance().Add<Target>("Target");
        Registry::Instance().Add<Panel>("Panel");
        Registry::Instance().Add<Survivor>("Survivor");
    }
} registered;

// Panel comes before Button and refers to it, so its references can be resolved only once the
// whole tree exists. Paths begin with the root's own name, and the same path "Canvas/Button"
// serves an object field, a component field and the bindings. Button is inactive, which must not
// hide it from any of these.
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

// For texts that are expected to parse. A failure is recorded without ending the test, and an
// empty document is returned in place of dereferencing an empty optional, so the caller's own
// check on Instantiate then stops the test.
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

    // Runs both bindings from the file: Bump brings count from 0 to 1 and Say stores "done". They
    // reach Target although its object is inactive.
    panel->onDone.Invoke();
    auto* target = canvas->Find("Button")->GetComponent<Target>();
    EXPECT_EQ(target->count, 1);
    EXPECT_EQ(target->last, "done");

    // Calls by name from code, with and without an argument.
    Json arg = "hi";
    // The argument travels as a pointer to Json, with nullptr for none. The result tells whether
    // the call was made; an unknown operation gives false and a log entry, not an exception.
    EXPECT_TRUE(Registry::Instance().Call(*target, "Say", &arg));
    EXPECT_EQ(target->last, "hi");
    EXPECT_FALSE(Registry::Instance().Call(*target, "Missing", nullptr));
    EXPECT_TRUE(Log::Contains("has no operation 'Missing'"));
}

// A fault can surface at two stages: text that does not parse gives its error through the out
// parameter, while a document that parses fails in Instantiate, which returns null and logs. The
// loop brings both into one string, so a case need not say which stage refuses it.
TEST(SceneFiles, ErrorsNameTheFileAndThePosition) {
    struct Case {
        const char* text;
        const char* expected;
    };
    for (const Case& c : std::vector<Case>{
             {"{\n  \"objects\": [\n    { \"name\": \"A\", }\n  ]\n}", "test.scene.json:3:"},
             {"", "test.scene.json:1:"},
             {"[1, 2]", "not a scene or template file"},
             {R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
              "objects[0], 'A', components[0]: unknown component type 'Nope'"},
             {R"({"objects": [{"name": "A", "components": [{"type": "Panel", "speed": "fast"}]}]})",
              "objects[0], 'A', components[0], Panel, field 'speed': expected a number, found \"fast\""},
             {R"({"objects": [{"name": "A", "components": [{"type": "Panel", "spede": 1}]}]})",
              "field 'spede': unknown field"},
             {R"({"objects": [{"name": "A", "components": [{"type": "Panel", "other": "A/Missing"}]}]})",
              "no object at path 'A/Missing'"},
             {R"({"objects": [{"name": "A", "components": [{"type": "Panel", "target": "A"}]}]})",
              "has no component of the wanted type"},
         }) {
        Engine e;
        std::string error;
        auto doc = ParseSceneDocument(c.text, "test.scene.json", error);
        if (doc) {
            // Taken just before the load, so that Since returns only what this load logs. Entries
            // left by earlier cases would otherwise spoil the count of one.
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

// Types for the tests of how field values are read.
struct Holder : Component {
    // A Json field takes the value as it was read, with no conversion to a C++ type, so the test
    // can compare the reader's output directly with nlohmann's.
    Json value;
    static void Describe(Schema<Holder>& s) { s.field("value", &Holder::value); }
};

// A described struct that is not a component: it is never added to the registry and is reached as
// a field of Route. A reference inside it lies two fields deep, and errors must name both steps.
struct Hop {
    Ref<SceneObject> to;
    static void Describe(Schema<Hop>& s) { s.field("to", &Hop::to); }
};

// Gathers the less direct places for a reference, inside a nested struct and as a map value, plus
// an operation that takes a list. pages is not a described field, so SetPages is its only way in
// by name.
struct Route : Component {
    Hop hop;
    std::map<std::string, Ref<SceneObject>> stops;
    std::vector<int> pages;
    void SetPages(std::vector<int> p) { pages = std::move(p); }
    static void Describe(Schema<Route>& s) {
        s.field("hop", &Route::hop).field("stops", &Route::stops).op("SetPages", &Route::SetPages);
    }
};

// A second registrar, placed here because Add needs the complete types and Holder and Route are
// defined only just above.
struct RegisteredForReading {
    RegisteredForReading() {
        Registry::Instance().Add<Holder>("Holder");
        Registry::Instance().Add<Route>("Route");
    }
} registeredForReading;

// The scene reader does not parse with nlohmann::json, but promises its results: the same texts
// accepted and refused, and the same values, types and key order handed to the codecs.
TEST(SceneFiles, FieldValuesAreWhatNlohmannJsonReads) {
    // The text around the value opens five levels (object, array, object, array, object), so 500
    // brackets make 505, still under the reader's limit of 512. A larger count here would test the
    // refusal instead.
    const std::string deep =
        std::string(500, '[') + std::string(500, ']');  // nearly as deep as a scene file may nest
    // The numbers sit on the edges of the integer types: 18446744073709551615 is the largest
    // unsigned 64-bit value and the next one must become a double, as must the value one below the
    // signed minimum. 1e-400 underflows to zero and is accepted, while 1e400 overflows and is
    // refused. Among the refused strings are lone surrogates, an overlong UTF-8 form and a
    // surrogate encoded as UTF-8.
    for (const std::string& value : std::vector<std::string>{
             "0", "-5", "18446744073709551615", "18446744073709551616", "-9223372036854775809",
             "123456789012345678901234567890", "2.5", "1E2", "1e-400", "0.1", "\"caf\\u00e9 \\ud83d\\ude00\"",
             "\"a\\u0000b\"", "\"\"", "null", "true", "[1, [2, {\"x\": []}], {}]",
             R"({"b": 1, "a": {"d": 2, "c": 3}, "b": [4], "": 0})", deep,
             // refused
             "1e400", "-1e400", "\"\\udc00\"", "\"\\ud800\"", "\"\xC0\x80\"", "\"\xED\xA0\x80\"", "[1,]",
             "01", "\"\\x\"", "tru"}) {
        // Cut to 40 characters so that a failure in the deeply nested value does not print a
        // thousand brackets.
        SCOPED_TRACE(value.substr(0, 40));
        const std::string text =
            R"({"objects": [{"name": "A", "components": [{"type": "Holder", "value": )" + value + "}]}]}";
        // nlohmann's parser acts as the reference for the whole text. With exceptions off, a
        // refused text comes back as a discarded value, which lets acceptance be compared as a
        // plain bool.
        Json expected = Json::parse(text, nullptr, /*allow_exceptions=*/false);
        std::string error;
        auto doc = ParseSceneDocument(text, "values.scene.json", error);
        ASSERT_EQ(bool(doc), !expected.is_discarded()) << error;
        if (!doc) {
            EXPECT_EQ(error.rfind("values.scene.json:1:", 0), 0u) << error;
            EXPECT_NE(error.find(": broken JSON: "), std::string::npos) << error;
            continue;
        }
        Engine e;
        SceneObject* a = Instantiate(e, *doc);
        ASSERT_TRUE(a);
        const Json& got = a->GetComponent<Holder>()->value;
        const Json& want = expected["objects"][0]["components"][0]["value"];
        // Equality alone is too weak here, since nlohmann compares numbers across kinds: an
        // integer 100 equals the double read from 1E2. The dumps do differ, "100" against "100.0".
        EXPECT_EQ(got, want);
        EXPECT_EQ(got.dump(), want.dump()) << "same kinds of number and same key order";
        // Signed and unsigned integers of the same value also dump alike, so the stored kind is
        // checked separately. This looks at the outermost value only; nested ones rest on the two
        // comparisons above.
        EXPECT_EQ(int(got.type()), int(want.type()));
    }
    // Whole texts that the fast parser declines but nlohmann::json takes.
    const std::string scene = R"({"objects": [{"name": "A"}]})";
    // In turn: a UTF-8 byte order mark in front, a zero byte that ends the input so that the text
    // after it is not read, and white space around the document. The zero byte is added as a
    // std::string because a literal would stop at it.
    for (const std::string& text :
         {"\xEF\xBB\xBF" + scene, scene + std::string(1, '\0') + "ignored", " \t\r\n" + scene + "\n"}) {
        std::string error;
        auto doc = ParseSceneDocument(text, "whole.scene.json", error);
        ASSERT_TRUE(doc) << error;
        Engine e;
        SceneObject* a = Instantiate(e, *doc);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->name(), "A");
    }
}

// Compares whole messages, not fragments, so a change of wording, line or column in either parser
// shows up here.
TEST(SceneFiles, BrokenJsonIsReportedWithNlohmannJsonsWordsAndPosition) {
    struct Case {
        const char* text;
        const char* expected;
    };
    for (const Case& c : std::vector<Case>{
             {"{\"objects\": [\n  {\"name\": \"A\", }\n]}",
              "test.scene.json:2:17: broken JSON: syntax error while parsing object key - unexpected '}'; "
              "expected string literal"},
             // Once an uncaught exception: a number too large for a double.
             {R"({"objects": [{"name": "A", "layer": 1e400}]})",
              "test.scene.json:1:41: broken JSON: number overflow parsing '1e400'"},
         }) {
        std::string error;
        EXPECT_FALSE(ParseSceneDocument(c.text, "test.scene.json", error));
        EXPECT_EQ(error, c.expected);
    }
}

TEST(SceneFiles, RepeatedKeysAndTheFirstFaultFollowKeyOrder) {
    Engine e;
    // Both repeats disagree with the earlier value, and "title" stands between the two speeds, so
    // the later value has to win even when the repeated keys are not neighbours.
    auto doc = Parse(R"({"objects": [{"name": "A", "layer": 1, "layer": 7,
                         "components": [{"type": "Panel", "speed": 1, "title": "x", "speed": 3}]}]})");
    SceneObject* a = Instantiate(e, doc);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->layer(), 7) << "the last of repeated keys wins";
    EXPECT_FLOAT_EQ(a->GetComponent<Panel>()->speed, 3);

    // Of two faults the first in key order is the one reported.
    auto before = Log::NextSequence();
    EXPECT_EQ(
        Instantiate(
            e,
            Parse(
                R"({"objects": [{"name": "B", "components": [{"type": "Panel", "zeta": 1, "alpha": 2}]}]})")),
        nullptr);
    auto logged = Log::Since(before);
    ASSERT_EQ(logged.size(), 1u);
    // zeta is written first but alpha sorts before it, so alpha is named. The single entry also
    // shows that the load reports one fault and does not go on to list zeta.
    EXPECT_NE(logged[0].message.find("field 'alpha': unknown field"), std::string::npos) << logged[0].message;
}

// A reference is resolved after the tree is built, when the values it was read from are gone; its
// error still names where it was read.
TEST(SceneFiles, BrokenReferencesNameWhereTheyWereRead) {
    struct Case {
        const char* objects;
        const char* expected;
    };
    // The indices are chosen to differ from zero where that matters: "Before" pushes 'A' to
    // objects[1], and a binding whose target exists pushes the lost one to onDone[1]. The long map
    // key does not fit the buffer inside a std::string, so a location that kept only a view of it
    // would point at freed memory by the time the message is made.
    for (
        const Case& c : std::vector<Case>{
            {R"({"name": "Before"}, {"name": "A", "components": [{"type": "Panel",
                 "onDone": [{"target": "A", "component": "Target", "op": "Bump"},
                            {"target": "Nowhere", "component": "Target", "op": "Bump"}]}]})",
             "objects[1], 'A', components[0], Panel, field 'onDone'[1]: no object at path 'Nowhere'"},
            {R"({"name": "A", "components": [{"type": "Route", "hop": {"to": "A/Gone"}}]})",
             "objects[0], 'A', components[0], Route, field 'hop', field 'to': no object at path 'A/Gone'"},
            {R"({"name": "A", "components": [{"type": "Route",
                 "stops": {"first": "A", "a stop with a name longer than short strings": "Lost"}}]})",
             "objects[0], 'A', components[0], Route, field 'stops', a stop with a name longer than short "
             "strings: no object at path 'Lost'"},
            {R"({"name": "A", "children": [{"name": "B", "components": [{"type": "Panel", "other": "X"}]}]})",
             "objects[0], 'A', children[0], 'B', components[0], Panel, field 'other': no object at path 'X'"},
        }) {
        Engine e;
        // The joined text is a temporary that is gone after this statement, so the document must
        // not depend on the caller's buffer when it is built below.
        auto doc = Parse((std::string(R"({"objects": [)") + c.objects + "]}").c_str());
        std::string error;
        // BuildObjects hands its error back through the string, where the tests of Instantiate
        // look in the log. It needs a scene to build into, and the "holder" object is created to
        // obtain one. An empty list of roots means failure.
        EXPECT_TRUE(BuildObjects(e, doc, e.CreateObject("holder")->scene(), nullptr, error).empty());
        EXPECT_EQ(error, std::string("test.scene.json: ") + c.expected);
    }
}

TEST(SceneFiles, OperationArgumentErrorsNameTheOperation) {
    Engine e;
    auto* route = e.CreateObject("R")->AddComponent<Route>();
    // The first element is a proper whole number, so the fault is at index 1, and the message has
    // to carry that index after the operation's name.
    Json bad = Json::array({1, "x"});
    auto before = Log::NextSequence();
    EXPECT_FALSE(Registry::Instance().Call(*route, "SetPages", &bad));
    auto logged = Log::Since(before);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].message, "Route.SetPages[1]: expected a whole number, found \"x\"");
}

TEST(SceneFiles, BindingArgumentsNameObjectsByPath) {
    struct Case {
        const char* op;
        const char* arg;
        const char* picked;  // path under "Root" of what the operation got; null when the call is skipped
        const char* logged;  // at load, for a path that names nothing fitting
    };
    // The parameter type of the operation decides what a path must lead to: Root/Group/Wing suits
    // Pick, which takes an object, but not PickTarget, because Wing has no Target component while
    // Group has one.
    for (const Case& c : std::vector<Case>{
             {"Pick", "Root/Group/Wing", "Group/Wing", nullptr},
             {"Pick", "Root", "", nullptr},
             {"PickTarget", "Root/Group", "Group", nullptr},
             {"PickTarget", "Root/Group/Wing", nullptr,
              "the object at 'Root/Group/Wing' is not of the wanted kind"},
             {"Pick", "Root/Nowhere", nullptr, "no object at path 'Root/Nowhere'"},
         }) {
        Engine e;
        std::string text = std::string(R"({"objects": [{"name": "Root", "components": [{"type": "Picker",
            "onPick": [{"target": "Root", "component": "Picker", "op": ")") +
                           c.op + R"(", "arg": ")" + c.arg + R"("}]}],
            "children": [{"name": "Group", "components": [{"type": "Target"}], "children": [{"name": "Wing"}]}]}]})";
        auto doc = Parse(text.c_str());
        auto before = Log::NextSequence();
        SceneObject* root = Instantiate(e, doc);
        // An argument is treated more gently than a field or a binding's target: there a lost path
        // makes the build fail, here it is logged once, the tree is still made, and the binding
        // simply does not call.
        ASSERT_TRUE(root) << "a path that names nothing does not fail the load: " << c.arg;
        auto loadLog = Log::Since(before);
        if (c.logged) {
            ASSERT_EQ(loadLog.size(), 1u) << c.arg;
            EXPECT_NE(loadLog[0].message.find(c.logged), std::string::npos) << loadLog[0].message;
            EXPECT_NE(loadLog[0].message.find("test.scene.json"), std::string::npos) << loadLog[0].message;
        } else {
            EXPECT_TRUE(loadLog.empty()) << c.arg;
        }

        auto* picker = root->GetComponent<Picker>();
        // A null picked means that no call is expected, an empty one stands for Root itself, and
        // other values are looked up below Root.
        SceneObject* expected = !c.picked ? nullptr : *c.picked ? root->Find(c.picked) : root;
        // The copy is made while this list is built, before the first Invoke, so both pickers
        // begin with no calls and each event must raise its own picker's count.
        for (SceneObject* holder : {root, CloneObject(*root, nullptr)}) {
            picker = holder->GetComponent<Picker>();
            picker->onPick.Invoke();
            if (!c.picked) {
                EXPECT_EQ(picker->calls, 0) << c.arg;
                continue;
            }
            // A copy's binding names the copy's own objects.
            SceneObject* want = holder == root ? expected : (*c.picked ? holder->Find(c.picked) : holder);
            // Has to stop the test before the next statement: without a call pickedTarget would be
            // empty, and there would be no component to take an object from.
            ASSERT_EQ(picker->calls, 1) << c.arg;
            SceneObject* got =
                std::string(c.op) == "Pick" ? picker->picked.get() : &picker->pickedTarget.get()->object();
            EXPECT_EQ(got, want) << c.arg;
        }
    }

    // From code, an object argument is a path from one of the component's ancestors (as in the file the
    // component came from, now placed under another object) or from a scene's root.
    Engine e;
    SceneObject* card = e.CreateObject("Card");
    SceneObject* content = e.CreateObject("Content", card);
    auto* picker = e.CreateObject("P", content)->AddComponent<Picker>();
    // The inner call creates Model first, giving Card/Content/Model/Part with P beside Model under
    // Content.
    SceneObject* part = e.CreateObject("Part", e.CreateObject("Model", content));
    SceneObject* wing = e.CreateObject("Wing");
    // "Content/Model/Part" starts at Content, an ancestor of the picker that is not a root, and
    // "Wing" starts at a root outside the picker's tree. The last two fail for different reasons:
    // nothing is called Gone, and Wing exists but has no Target.
    Json inContent = "Content/Model/Part", path = "Wing", missing = "Gone", wrong = "Wing";
    EXPECT_TRUE(Registry::Instance().Call(*picker, "Pick", &inContent));
    EXPECT_EQ(picker->picked.get(), part);
    EXPECT_TRUE(Registry::Instance().Call(*picker, "Pick", &path));
    EXPECT_EQ(picker->picked.get(), wing);
    EXPECT_FALSE(Registry::Instance().Call(*picker, "Pick", &missing));
    EXPECT_TRUE(Log::Contains("Picker.Pick: no object at path 'Gone'"));
    EXPECT_FALSE(Registry::Instance().Call(*picker, "PickTarget", &wrong));
    // Only the two successful Picks count; the refused calls never reached the component.
    EXPECT_EQ(picker->calls, 2);
}

TEST(SceneFiles, DocumentsMadeInCodeCopiedOrEmpty) {
    Engine e;
    SceneDocument made;
    made.file = "made in code";
    // Json::array is spelled out because nlohmann guesses between array and object from bare
    // braces, and a list made of string-led pairs would turn into an object.
    made.json = {
        {"objects", Json::array({{{"name", "Made"},
                                  {"layer", 3},
                                  {"components", Json::array({{{"type", "Panel"}, {"speed", 4}}})}}})}};
    SceneObject* m = Instantiate(e, made);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->name(), "Made");
    EXPECT_EQ(m->layer(), 3);
    EXPECT_FLOAT_EQ(m->GetComponent<Panel>()->speed, 4);

    // A copy shares the parsed text and outlives the original.
    auto parsed = std::make_unique<SceneDocument>(Parse(kPanelScene));
    SceneDocument copy = *parsed;
    parsed.reset();
    SceneObject* canvas = Instantiate(e, copy);
    ASSERT_TRUE(canvas);
    EXPECT_TRUE(canvas->Find("Panel"));

    auto before = Log::NextSequence();
    EXPECT_EQ(Instantiate(e, SceneDocument{}), nullptr);
    auto logged = Log::Since(before);
    ASSERT_EQ(logged.size(), 1u) << "one clear error for a document that holds nothing";
    EXPECT_NE(logged[0].message.find("not a scene or template file"), std::string::npos) << logged[0].message;
}

// Gives each test a scenes folder on disk and an engine that reads from it. One and Two both hold
// a Keeper, plus an object named after its scene, so a test can see which scene is loaded and what
// was carried over. The engine is a member, so it is created before SetUp writes the files and
// outlives their removal in TearDown.
class SceneLoading : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time from writing to, or
        // deleting, each other's folder.
        dir = fs::temp_directory_path() / ("quorrel-scenes-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        Write(
            "One",
            R"({"objects": [{"name": "Keeper", "components": [{"type": "Survivor"}]}, {"name": "OnlyInOne"}]})");
        Write(
            "Two",
            R"({"objects": [{"name": "Keeper", "components": [{"type": "Survivor"}]}, {"name": "OnlyInTwo"}]})");
        Write("Broken", R"({"objects": [ {"name": )");
        // The order gives the build indices, One 0 and Two 1, which the load by number relies on.
        // Broken is left out and is reached by name only.
        std::ofstream(dir / "build.json") << R"({"scenes": ["One", "Two"]})";
        e.scenes().SetScenesFolder(dir.string());
    }
    void TearDown() override { fs::remove_all(dir); }
    void Write(const std::string& name, const std::string& text) {
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before anything reads it.
        std::ofstream(dir / (name + ".scene.json")) << text;
    }
    fs::path dir;
    Engine e;
};

TEST_F(SceneLoading, ReadsDocumentsFromFiles) {
    std::string error;
    auto doc = ReadSceneDocument((dir / "One.scene.json").string(), error);
    ASSERT_TRUE(doc) << error;
    EXPECT_EQ(doc->file, (dir / "One.scene.json").string());
    auto roots = BuildObjects(e, *doc, e.CreateObject("holder")->scene(), nullptr, error);
    ASSERT_EQ(roots.size(), 2u) << error;
    // Roots come back in the order of the file, Keeper first.
    EXPECT_EQ(roots[1]->name(), "OnlyInOne");

    // A file that cannot be opened has no position to report, so its error gives the path and the
    // reason alone, while Broken below also gets a line.
    EXPECT_FALSE(ReadSceneDocument((dir / "Missing.scene.json").string(), error));
    EXPECT_NE(error.find("Missing.scene.json: cannot open the file"), std::string::npos) << error;
    EXPECT_FALSE(ReadSceneDocument((dir / "Broken.scene.json").string(), error));
    EXPECT_NE(error.find("Broken.scene.json:1:"), std::string::npos) << error;
}

TEST_F(SceneLoading, AnAliasLoadsTheSceneItNamesEveryWay) {
    // The alias is resolved on the way in: after each kind of load the active scene carries the
    // real name, Two, not Short.
    e.scenes().AddAlias("Short", "Two");
    ASSERT_TRUE(e.scenes().LoadSceneNow("Short"));
    EXPECT_EQ(e.scenes().activeSceneName(), "Two");
    // Goes back to One in between; otherwise Two would still be active from the first load, and
    // the last check would pass even if the asynchronous load did nothing.
    e.scenes().LoadScene("One");
    e.Frame();
    auto op = e.scenes().LoadSceneAsync("Short");
    EXPECT_TRUE(e.RunUntil([&] { return op->isDone; }, 2));
    EXPECT_FALSE(op->failed);
    EXPECT_EQ(e.scenes().activeSceneName(), "Two");
}

TEST_F(SceneLoading, SingleModeKeepsObjectsMarkedToSurvive) {
    ASSERT_TRUE(e.scenes().LoadSceneNow("One"));
    EXPECT_TRUE(e.Find("OnlyInOne"));
    // The number is the position in build.json, so 1 means Two. The call only queues the load, and
    // the next Frame carries it out.
    e.scenes().LoadScene(1);
    EXPECT_EQ(e.scenes().activeSceneName(), "One") << "a load takes effect at the next frame";
    e.Frame();
    EXPECT_EQ(e.scenes().activeSceneName(), "Two");
    EXPECT_EQ(e.scenes().activeScene()->buildIndex(), 1);
    EXPECT_FALSE(e.Find("OnlyInOne"));
    EXPECT_TRUE(e.Find("OnlyInTwo"));
    // Both Keepers survive: each scene brought its own (the app's singletons remove duplicates).
    EXPECT_EQ(Survivor::alive, 2);
    // Checks the same number by another route: the counter shows that no Survivor was destroyed,
    // the search that both can still be found through the engine after the old scene is gone.
    EXPECT_EQ(e.FindObjectsOfType<Survivor>().size(), 2u);
}

TEST_F(SceneLoading, AsyncProgressWaitsAtNinetyPercentUntilAllowed) {
    ASSERT_TRUE(e.scenes().LoadSceneNow("One"));
    auto op = e.scenes().LoadSceneAsync("Two");
    // Must be set before the first Frame, while the load has not yet had a chance to activate the
    // scene.
    op->allowSceneActivation = false;
    std::vector<float> seen;
    for (int i = 0; i < 6; ++i) {
        e.Frame();
        seen.push_back(op->progress);
    }
    // Three frames bring the progress to 0.9 and the other three leave it there. The floats are
    // compared exactly, so the steps must give these very values and not sums that round
    // differently.
    EXPECT_EQ(seen, (std::vector<float>{0.3f, 0.6f, 0.9f, 0.9f, 0.9f, 0.9f}));
    EXPECT_FALSE(op->isDone);
    EXPECT_EQ(e.scenes().activeSceneName(), "One");
    op->allowSceneActivation = true;
    // A single frame is enough once activation is allowed, since the loading itself was finished
    // while the operation was held.
    e.Frame();
    EXPECT_TRUE(op->isDone);
    EXPECT_FLOAT_EQ(op->progress, 1.0f);
    EXPECT_EQ(e.scenes().activeSceneName(), "Two");
}

TEST_F(SceneLoading, BrokenOrMissingScenesLeaveTheCurrentSceneInPlace) {
    ASSERT_TRUE(e.scenes().LoadSceneNow("One"));
    // Three kinds of failure: a file that does not parse, a file that is not there, and a name
    // refused for its form, since it would lead out of the scenes folder.
    for (const char* name : {"Broken", "Missing", "../One"}) {
        auto before = Log::NextSequence();
        auto op = e.scenes().LoadSceneAsync(name);
        e.RunFor(0.2);
        EXPECT_TRUE(op->failed) << name;
        // A failed load never becomes done, so code that waits on isDone alone would wait for ever
        // and has to look at failed as well.
        EXPECT_FALSE(op->isDone);
        EXPECT_EQ(e.scenes().activeSceneName(), "One");
        EXPECT_TRUE(e.Find("OnlyInOne"));
        auto logged = Log::Since(before);
        // Several frames have run by now, so a count of one also shows that the failure is not
        // logged again on each frame.
        ASSERT_EQ(logged.size(), 1u) << name;
        EXPECT_NE(logged[0].message.find(name[0] == '.' ? "not a valid scene name" : name), std::string::npos)
            << logged[0].message;
    }
    EXPECT_TRUE(Log::Contains("Broken.scene.json:1:"));
}

}  // namespace
