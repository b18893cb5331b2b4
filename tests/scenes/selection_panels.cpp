// Tapping the parts of a model (its name, narration, information and highlight), the tabbed information
// panels filled from the models' records, and the action-button panel that follows the series on screen.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "app/AudioUtilities.h"
#include "app/Register.h"
#include "ar/InstantiateOnTracked.h"
#include "ar/Register.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/reflect/Registry.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Outline.h"
#include "engine/scene/SceneFile.h"
#include "engine/storage/Paths.h"
#include "engine/storage/PrefStore.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/View.h"
#include "scenes/AudioSwaps.h"
#include "scenes/ButtonInfoManager.h"
#include "scenes/DisplayTitleOnSelection.h"
#include "scenes/InfoPanels.h"
#include "scenes/ObjectOutlineSelection.h"
#include "scenes/Register.h"
#include "scenes/SelectionManager.h"
#include "tests/support/TestSupport.h"

using namespace engine;

namespace {

// The scenes below name their components by type string, so the types have to be registered before
// the first Build. It is called once for each engine, many times in one process.
void Register() {
    RegisterEngineComponents();
    RegisterAppComponents();
    RegisterArComponents();
    RegisterSceneComponents();
}

// Wraps a single root object in a scene document, instantiates it and looks the result up by name.
// Root names should therefore be unique within an engine, or the lookup may return another object.
// A failed load is reported and gives back null; EXPECT is used since ASSERT cannot be used in a
// function that returns a value.
SceneObject* Build(Engine& engine, Json root) {
    SceneDocument doc;
    doc.name = root["name"];
    doc.json = {{"objects", {root}}};
    Instantiate(engine, doc);
    SceneObject* built = engine.Find(doc.name);
    EXPECT_NE(built, nullptr) << "the test's scene does not load: " << root.dump();
    return built;
}

// The record in the JSON form the components read. The order of the texts matters, because tabs
// and selectors pick one by index.
Json Record(const std::string& name, std::vector<std::string> info) {
    return {{"objectName", name}, {"objectCategory", 1}, {"InfoObject", info}};
}

// A part of the model: a sphere at x along the camera's view, tagged selectable unless said otherwise.
Json Part(const std::string& name, float x, bool narrated, bool selectable = true,
          Json children = Json::array()) {
    // The collider is what a tap's ray can hit. Parts stand 1.5 apart with a radius of 0.4, so a
    // ray aimed at one centre does not touch its neighbour. An infoNumber of 1 picks the second
    // text, such as "Earth second".
    Json components = {{{"type", "MeshRenderer"}, {"shape", "Sphere"}},
                       {{"type", "SphereCollider"}, {"radius", 0.4}},
                       {{"type", "InfoRaycastSelector"},
                        {"modelScriptableObject", Record(name, {name + " first", name + " second"})},
                        {"infoNumber", 1},
                        {"infoContent", "Solar/Info/Text"}}};
    // Narration takes both components: the source that plays and the playlist that feeds it clips.
    // A part without them also behaves differently when tapped, as the Moon shows.
    if (narrated) {
        components.push_back({{"type", "AudioSource"}});
        components.push_back({{"type", "AudioPlaylistSequence"},
                              {"objectAudioSource", "Solar/Model/" + name},
                              {"objectAudioClips", {"Sounds/ding", "Sounds/chime"}}});
    }
    Json part = {{"name", name}, {"position", {x, 0, 5}}, {"components", components}, {"children", children}};
    // An untagged part keeps its collider, so the ray still meets it and the tag alone decides
    // that it is ignored.
    if (selectable) part["tag"] = "selectable";
    return part;
}

// A camera at the origin and a model of four parts in front of it, with the helpers to tap a part
// and read back what the tap changed. The engine owns every object, so the pointers handed out
// here are good only as long as this struct lives.
struct SolarModel {
    Engine engine;
    SelectionManager* selection = nullptr;
    Vec2 centre;

    SolarModel() {
        Register();
        Build(engine, {{"name", "ARCamera"}, {"components", {{{"type", "Camera"}}}}});
        // The ring is an inactive child of Saturn, there to show that highlighting reaches hidden
        // renderers too.
        Json ring = {{"name", "Ring"},
                     {"active", false},
                     {"components", {{{"type", "MeshRenderer"}, {"shape", "Quad"}}}}};
        // The manager finds its model, name text and animator by path, and its information view by
        // category and name. Renaming an object here means changing the matching path or view
        // name, including the ones in Part.
        Json solar = {
            {"name", "Solar"},
            {"components",
             {{{"type", "Animator"}, {"states", {"Idle", "Open", "OpenReversed"}}, {"defaultState", "Idle"}},
              {{"type", "SelectionManager"},
               {"enableHighlight", true},
               {"highlightMaterial", {{"name", "Glow"}, {"color", {1, 1, 0, 1}}}},
               {"objectModel", "Solar/Model"},
               {"isAnimated", true},
               {"animate", "Solar"},
               {"animationName", "Open"},
               {"objectRaycastName", "Solar/Name"},
               {"uiviewCategory", "Planets"},
               {"uiviewName", "PlanetInfo"}}}},
            {"children",
             {{{"name", "Model"},
               {"children",
                {Part("Saturn", 0, true, true, {ring}), Part("Earth", 1.5, true), Part("Moon", -1.5, false),
                 Part("Rock", 3, true, false)}}},
              {{"name", "Name"}, {"components", {{{"type", "Text"}}}}},
              {{"name", "Info"},
               {"active", false},
               {"components", {{{"type", "View"}, {"category", "Planets"}, {"viewName", "PlanetInfo"}}}},
               {"children", {{{"name", "Text"}, {"components", {{{"type", "Text"}}}}}}}}}}};
        Build(engine, solar);
        selection = engine.FindObjectOfType<SelectionManager>();
        // One frame lets the components start before the first tap.
        engine.Frame();
    }

    SceneObject* Get(const std::string& path) { return engine.Find("Solar")->Find(path); }
    // Projects the part's centre to the screen, then sends a touch and its end at that same point
    // in two separate frames, which makes it a tap without any dragging. The position is worked
    // out anew on each call.
    void Tap(const std::string& part) {
        Camera* camera = engine.Find("ARCamera")->GetComponent<Camera>();
        Vec3 p = camera->WorldToScreenPoint(Get("Model/" + part)->transform().position());
        Touch t;
        t.position = {p.x, p.y};
        engine.input().QueueTouches({t});
        engine.Frame();
        t.phase = TouchPhase::Ended;
        engine.input().QueueTouches({t});
        engine.Frame();
    }
    std::string Name() { return Get("Name")->GetComponent<Text>()->text; }
    std::string Info() { return Get("Info/Text")->GetComponent<Text>()->text; }
    bool InfoShown() { return Get("Info")->GetComponent<View>()->isVisible(); }
    // The highlight replaces the renderer's material, so the name of the first one tells whether
    // it is on.
    bool Highlighted(const std::string& part) {
        auto& materials = Get("Model/" + part)->GetComponent<MeshRenderer>()->materials;
        return !materials.empty() && materials.front()->name == "Glow";
    }
    AudioSource* Voice(const std::string& part) { return Get("Model/" + part)->GetComponent<AudioSource>(); }
};

// The first tap casts its ray and logs what it hit but changes nothing else; the same tap repeated
// does all the work. Tests that need a result therefore tap twice, or spend the first tap on
// another part.
TEST(SelectionManager, TheFirstTapArmsAndLaterTapsNameNarrateShowAndHighlight) {
    SolarModel m;
    std::uint64_t from = Log::NextSequence();
    m.Tap("Saturn");
    EXPECT_TRUE(Log::Contains("<color=cyan>Selection Raycast:Saturn</color>", from));
    EXPECT_EQ(m.Name(), "");
    EXPECT_FALSE(m.InfoShown());
    EXPECT_FALSE(m.Highlighted("Saturn"));

    m.Tap("Saturn");
    EXPECT_EQ(m.Name(), "Saturn");
    EXPECT_TRUE(m.InfoShown());
    EXPECT_EQ(m.Info(), "Saturn second");
    EXPECT_TRUE(m.Voice("Saturn")->isPlaying());
    // Stops the test here if there is no clip, since the next line reads its name.
    ASSERT_TRUE(m.Voice("Saturn")->clip);
    EXPECT_EQ(m.Voice("Saturn")->clip->name, "ding");  // the playlist from its first clip
    EXPECT_TRUE(m.Highlighted("Saturn"));
    // The ring is still inactive at this point, so the highlight was applied without relying on
    // active children.
    EXPECT_EQ(m.Get("Model/Saturn/Ring")->GetComponent<MeshRenderer>()->materials.front()->name, "Glow");

    // The next part takes the highlight; the hidden ring gets its own material back as well.
    m.Tap("Earth");
    EXPECT_EQ(m.Name(), "Earth");
    EXPECT_EQ(m.Info(), "Earth second");
    EXPECT_FALSE(m.Highlighted("Saturn"));
    EXPECT_NE(m.Get("Model/Saturn/Ring")->GetComponent<MeshRenderer>()->materials.front()->name, "Glow");
    EXPECT_TRUE(m.Highlighted("Earth"));

    // A part without narration shows its name but not its information; an untagged one changes nothing.
    m.Tap("Moon");
    EXPECT_EQ(m.Name(), "Moon");
    EXPECT_EQ(m.Info(), "Earth second");
    // Rock has narration and a collider but no tag. The tap leaves not just the name but also the
    // Moon's highlight in place.
    m.Tap("Rock");
    EXPECT_EQ(m.Name(), "Moon");
    EXPECT_TRUE(m.Highlighted("Moon"));
}

// The held-content camera, by either of its names, casts the taps while content is held: under the
// persistent-object manager's holder when the scene has one, else under the camera's first child.
TEST(SelectionManager, TapsCastFromTheHeldContentCameraWhileContentIsHeld) {
    // Content counts as held when the holder has a child. The manager flag decides where the
    // holder sits and how it is found.
    struct Case {
        const char* heldCamera;
        bool manager;
        bool holding;
    };
    // The last row has a manager and held content, but its camera bears neither known name, so the
    // AR camera has to cast the tap.
    for (const Case& c :
         {Case{"HeldContentCamera", true, true}, Case{"HeldContentCamera", true, false},
          Case{"Camera - Persistent Object", false, true}, Case{"Camera - Persistent Object", false, false},
          Case{"Other Camera", true, true}}) {
        SCOPED_TRACE(std::string(c.heldCamera) + (c.manager ? " with a manager" : "") +
                     (c.holding ? " holding" : ""));
        Engine engine;
        Register();
        // The AR camera at the origin sees "Near"; the held-content camera, far to the side, sees "Far".
        Json holder = {{"name", "Holder"}, {"children", Json::array()}};
        if (c.holding) holder["children"].push_back({{"name", "HeldModel"}});
        // As a child of the AR camera, 100 to its side and without a turn of its own, this camera
        // looks straight at "Far" just as the AR camera looks at "Near".
        Json held = {
            {"name", c.heldCamera}, {"position", {100, 0, 0}}, {"components", {{{"type", "Camera"}}}}};
        Json arCamera = {{"name", "ARCamera"}, {"components", {{{"type", "Camera"}}}}, {"children", {held}}};
        // With a manager the holder is a second child of the AR camera and is named by
        // objectTarget. Without one it goes under the held-content camera, which is children[0]
        // because nothing was added before it.
        if (c.manager) {
            arCamera["children"].push_back(holder);
            arCamera["components"].push_back(
                {{"type", "PersistentObjectManager"}, {"objectTarget", "ARCamera/Holder"}});
        } else {
            arCamera["children"][0]["children"] = {holder};
        }
        Build(engine, arCamera);
        auto part = [](const char* name, float x) {
            return Json{{"name", name},
                        {"tag", "selectable"},
                        {"position", {x, 0, 5}},
                        {"components", {{{"type", "SphereCollider"}, {"radius", 0.5}}}}};
        };
        Build(engine, {{"name", "Model"},
                       {"components", {{{"type", "SelectionManager"}, {"objectRaycastName", "Model/Name"}}}},
                       {"children",
                        {part("Near", 0),
                         part("Far", 100),
                         {{"name", "Name"}, {"components", {{{"type", "Text"}}}}}}}});
        engine.Frame();
        Camera* ar = engine.Find("ARCamera")->GetComponent<Camera>();
        // Both cameras have the same settings and direction, so one screen point serves for both:
        // cast from the AR camera it meets "Near" at x 0, cast from the other it meets "Far" at x
        // 100.
        Vec3 centre = ar->WorldToScreenPoint({0, 0, 5});
        // Two taps, because the first only arms the selection.
        for (int tap = 0; tap < 2; ++tap) {
            Touch t;
            t.position = {centre.x, centre.y};
            engine.input().QueueTouches({t});
            engine.Frame();
            t.phase = TouchPhase::Ended;
            engine.input().QueueTouches({t});
            engine.Frame();
        }
        bool heldCameraKnown = std::string(c.heldCamera) != "Other Camera";
        EXPECT_EQ(engine.Find("Model/Name")->GetComponent<Text>()->text,
                  c.holding && heldCameraKnown ? "Far" : "Near");
    }
}

TEST(SelectionManager, KeptHiddenInformationAndTheOpenCloseAnimation) {
    SolarModel m;
    // This tap arms the selection, so that the single tap on Saturn further down takes effect.
    m.Tap("Earth");
    m.selection->SetHideInfo();  // shows the view and keeps it as it is from now on
    EXPECT_TRUE(m.selection->_isHideInfo);
    // If each SetHideInfo flips the flag, HideInfo has to clear it as well to end on false: true
    // after the first call, false here, then true and false again.
    m.selection->HideInfo();
    m.selection->SetHideInfo();
    m.selection->SetHideInfo();
    EXPECT_FALSE(m.selection->_isHideInfo);
    EXPECT_FALSE(m.InfoShown());
    // Sets the flag once more. The tap that follows still names and narrates the part, but leaves
    // the information text empty.
    m.selection->SetHideInfo();
    m.Tap("Saturn");
    EXPECT_EQ(m.Name(), "Saturn");
    EXPECT_TRUE(m.Voice("Saturn")->isPlaying());
    EXPECT_EQ(m.Info(), "");  // the view and its text are left alone

    auto* animator = m.engine.Find("Solar")->GetComponent<Animator>();
    // Closing depends on an earlier opening, so the animator stays in its default state.
    m.selection->CloseAnimation();  // before any opening: nothing
    m.engine.Frame();
    EXPECT_EQ(animator->currentState(), "Idle");
    // Opening also drops the current selection: the name is emptied and the highlight taken off,
    // along with its flag.
    m.selection->OpenAnimation();
    m.engine.Frame();
    EXPECT_EQ(animator->currentState(), "Open");
    EXPECT_EQ(m.Name(), "");
    EXPECT_FALSE(m.Highlighted("Saturn"));
    EXPECT_FALSE(m.selection->_isHighlighted);
    m.selection->OpenAnimation();  // once only
    // The repeated opening does not disturb the close. The manager was given just "Open" as its
    // animation name, so the closing state is that name with "Reversed" added.
    m.selection->CloseAnimation();
    m.engine.Frame();
    EXPECT_EQ(animator->currentState(), "OpenReversed");
}

// The panel reads the series from the app preferences and matches it whatever its case. Several
// spellings lead to one group: "space", "SPACE-ANIMATION" and "Galaxy Space" all give 0, while
// "panelfourseasons" and "FourSeasons" give 2.
TEST(InfoManager, TheSeriesKeyChoosesTheBackgroundAndTheTabGroup) {
    struct Case {
        const char* series;
        int group;  // -1: none, logged
    };
    for (const Case& c :
         {Case{"space", 0}, Case{"SPACE-ANIMATION", 0}, Case{"dinosaurs", 1}, Case{"panelfourseasons", 2},
          Case{"landanimals", 3}, Case{"Prepositions", -1},
          // the series buttons store capitalised names
          Case{"Dinosaurs", 1}, Case{"Galaxy Space", 0}, Case{"FourSeasons", 2}, Case{"LandAnimals", 3}}) {
        SCOPED_TRACE(c.series);
        Engine engine;
        Register();
        // Stored before the panel is built, so the value is in place when the component starts;
        // each case overwrites the key.
        engine.prefs().SetString(PrefSpace::App, "buttonName", c.series);
        std::uint64_t from = Log::NextSequence();
        Json groups = Json::array(), paths = Json::array();
        // The order sets the group numbers used in the cases. These four are also added to the
        // panel first, so GetChild(g) below is group g; anything placed before them would shift
        // the check.
        for (const char* g : {"Space", "Dinosaurs", "Seasons", "Animals"}) {
            groups.push_back({{"name", g}});
            paths.push_back(std::string("Panel/") + g);
        }
        groups.push_back({{"name", "Background"}, {"components", {{{"type", "Image"}}}}});
        groups.push_back({{"name", "Text"}, {"components", {{{"type", "Text"}}}}});
        // Two sprites are shared among the four backgrounds. The check is that some sprite was
        // set, not which of the four was chosen.
        Build(engine, {{"name", "Panel"},
                       {"components",
                        {{{"type", "InfoManager"},
                          {"backgroundImage", "Panel/Background"},
                          {"spaceBackground", "Sprites/flag_english"},
                          {"dinosaurBackground", "Sprites/flag_japanese"},
                          {"fourSeasonsBackground", "Sprites/flag_english"},
                          {"landAnimalsBackground", "Sprites/flag_japanese"},
                          {"buttonHolder", paths},
                          {"textInfo", "Panel/Text"},
                          {"infoContent", {"One", "Two"}}}}},
                       {"children", groups}});
        engine.Frame();
        SceneObject* panel = engine.Find("Panel");
        ASSERT_NE(panel, nullptr);
        // With a group of -1 no index matches, so all four groups must be hidden; the background
        // then has no sprite and the error is logged.
        for (int g = 0; g < 4; ++g) EXPECT_EQ(panel->GetChild(g)->activeSelf(), g == c.group) << g;
        EXPECT_EQ(panel->Find("Background")->GetComponent<Image>()->sprite != nullptr, c.group >= 0);
        EXPECT_EQ(Log::Contains("Error Loading the Scriptable object from resource folder", from),
                  c.group < 0);

        auto* info = panel->GetComponent<InfoManager>();
        // The texts are numbered from 0, so 1 gives "Two" and 2 is already past the end.
        info->ChangeTextValue(1);
        EXPECT_EQ(panel->Find("Text")->GetComponent<Text>()->text, "Two");
        info->ChangeTextValue(2);  // no third text: logged, the text stays
        EXPECT_EQ(panel->Find("Text")->GetComponent<Text>()->text, "Two");
        // Resetting shows the fixed prompt, not the first text.
        info->ResetText();
        EXPECT_EQ(panel->Find("Text")->GetComponent<Text>()->text, kChooseATab);
    }
}

TEST(ModelInfoManager, AModelMadeByNameShowsItsTabsAndReplacesTheOneBefore) {
    // A private assets folder lets the test supply its own model template. It is declared before
    // the engine's block, so it outlives everything that may read from it.
    testsupport::TempDir assets("quorrel-info-panels");
    std::filesystem::create_directories(assets.path / "resources/Models");
    std::filesystem::create_directories(assets.path / "resources/Sounds");
    // Once the assets path points here, resources are looked up in this folder, so the record's
    // sound has to be copied in as well.
    std::filesystem::copy_file(std::string(QUORREL_ASSETS_DIR) + "/resources/Sounds/ding.wav",
                               assets.path / "resources/Sounds/ding.wav");
    // The template carries the series tag, so every copy made from it has the same tag as the
    // earlier model and the other card.
    std::ofstream(assets.path / "resources/Models/Planet.template.json")
        << R"({"objects": [{"name": "Planet", "tag": "SPACE", "children": [{"name": "Body"}]}]})";
    Paths::SetAssetsPath(assets.path.string());
    // The assets path and the record cache are shared by the whole process. Clearing the cache
    // here keeps records loaded under another path from being used, and the same is done again at
    // the end for the tests that follow.
    ClearModelRecordCache();
    {
        // The engine lives in an inner block, so it is gone before the path is put back and the
        // cache is cleared.
        Engine engine;
        Register();
        // The blank middle text keeps its index: "Moons" stays number 2 and belongs to Tab2, while
        // Tab1 has nothing to show.
        Json record = {{"objectName", "Saturn"},
                       {"objectCategory", 1},
                       {"objectPrefab", "Models/Planet"},
                       {"objectSound", "Sounds/ding"},
                       {"InfoObject", {"Rings", " ", "Moons"}}};
        Json tabs = Json::array(), paths = Json::array();
        for (int k = 0; k < 3; ++k) {
            // The tabs start hidden, so an active one below was switched on by the manager.
            tabs.push_back({{"name", "Tab" + std::to_string(k)}, {"active", false}});
            paths.push_back("Info/Tab" + std::to_string(k));
        }
        Json children = tabs;
        for (const char* name : {"Stage", "Name", "Text"})
            children.push_back({{"name", name}, {"components", {{{"type", "Text"}}}}});
        children.push_back({{"name", "Canvas"}});
        Build(engine, {{"name", "Info"},
                       {"components",
                        {{{"type", "AudioSource"}},
                         {{"type", "ModelInfoManager"},
                          {"parentPrefab", "Info/Stage"},
                          {"modelScriptableObjects", Json::array({record})},
                          {"modelSound", "Info"},
                          {"objectNameText", "Info/Name"},
                          {"textInfo", "Info/Text"},
                          {"canvasInfo", "Info/Canvas"},
                          {"categoryButton", paths}}}},
                       {"children", children}});
        // The model shown before stands on the panel's stage; another card's content carries the same
        // series tag and must stay on its card.
        Build(engine, {{"name", "OtherCard"}, {"tag", "SPACE"}});
        engine.Frame();
        SceneObject* info = engine.Find("Info");
        // Build makes root objects, so the earlier model is moved onto the stage afterwards. Its
        // place there is what sets it apart from OtherCard, which has the same tag.
        SceneObject* earlier = Build(engine, {{"name", "Earlier"}, {"tag", "SPACE"}});
        earlier->SetParent(info->Find("Stage"));
        EXPECT_FALSE(info->Find("Canvas")->activeSelf());
        auto* manager = info->GetComponent<ModelInfoManager>();

        // The name selects the record, whose objectPrefab "Models/Planet" leads to the template
        // written above. The checks wait for a frame, so that the old model has been removed by
        // then.
        manager->OpenInfoAndIntantiatePrefab("Saturn");
        engine.Frame();
        ASSERT_TRUE(manager->tempObject);
        EXPECT_EQ(manager->tempObject->parent(), info->Find("Stage"));
        EXPECT_EQ(engine.Find("Earlier"), nullptr);  // the model before goes, the new copy stays
        EXPECT_NE(engine.Find("OtherCard"), nullptr);
        EXPECT_EQ(info->Find("Name")->GetComponent<Text>()->text, "Saturn");
        // On opening, the panel shows the record's last text, not its first.
        EXPECT_EQ(info->Find("Text")->GetComponent<Text>()->text, "Moons");
        EXPECT_TRUE(info->Find("Canvas")->activeSelf());
        auto* sound = info->GetComponent<AudioSource>();
        EXPECT_TRUE(sound->isPlaying());
        EXPECT_TRUE(sound->loop);
        EXPECT_TRUE(info->Find("Tab0")->activeSelf());
        EXPECT_FALSE(info->Find("Tab1")->activeSelf());  // a blank text has no tab
        EXPECT_TRUE(info->Find("Tab2")->activeSelf());

        // A second copy replaces the first (both carry the tag).
        SceneObject* first = manager->tempObject.get();
        manager->OpenInfoAndIntantiatePrefab("Saturn");
        engine.Frame();
        EXPECT_NE(manager->tempObject.get(), first);
        // A count of one shows both that the first copy is gone and that the second was put in its
        // place.
        EXPECT_EQ(info->Find("Stage")->childCount(), 1u);
        manager->ChangeTextValue(0);
        EXPECT_EQ(info->Find("Text")->GetComponent<Text>()->text, "Rings");
        // An index past the last text leaves the shown text alone.
        manager->ChangeTextValue(7);
        EXPECT_EQ(info->Find("Text")->GetComponent<Text>()->text, "Rings");
    }
    Paths::ResetOverrides();
    ClearModelRecordCache();
}

// The tags have a fixed order of precedence, and the first one present in the scene decides all
// the buttons. Two tags do not add up: DINOSAURS alone hides the AR view button, and beside SPACE
// it changes nothing.
TEST(ButtonInfoManager, TheFirstTagFoundChoosesTheButtons) {
    struct Case {
        // A set is walked in sorted order, so in each case with two tags the model whose tag loses
        // is built first: DINOSAURS before SPACE, SPACE before SPACE-ANIMATION. Winning therefore
        // cannot come from being created first.
        std::set<std::string> tags;
        // animation, info, quiz, AR view, panel, instruction
        std::vector<bool> shown;
    };
    const std::vector<Case> cases = {
        {{}, {false, false, false, false, false, false}},
        {{"DINOSAURS"}, {false, true, true, false, true, true}},
        {{"SPACE", "DINOSAURS"}, {false, true, true, true, true, true}},
        {{"SPACE-ANIMATION", "SPACE"}, {true, true, true, true, true, true}},
        {{"FOURSEASONS"}, {false, true, true, false, true, true}},
        {{"LANDANIMALS", "CENTER-PANEL"}, {false, true, true, false, true, true}},
        {{"ROCKET-LAUNCHING", "CENTER-PANEL"}, {false, false, false, true, true, false}},
        {{"CENTER-PANEL"}, {false, false, false, false, true, false}},
    };
    for (const Case& c : cases) {
        Engine engine;
        Register();
        Json children = Json::array();
        // These four start active, so a false in the table means that the manager switched them
        // off. The panel and the instruction start hidden, so for them a true means they were
        // shown.
        for (const char* b : {"Animation", "Info", "Quiz", "ARView"}) children.push_back({{"name", b}});
        children.push_back({{"name", "Panel"}, {"components", {{{"type", "View"}, {"startHidden", true}}}}});
        children.push_back(
            {{"name", "Instruction"}, {"components", {{{"type", "View"}, {"startHidden", true}}}}});
        Build(engine, {{"name", "Buttons"},
                       {"components",
                        {{{"type", "ButtonInfoManager"},
                          {"objectButtonPanel", "Buttons/Panel"},
                          {"instructionView", "Buttons/Instruction"},
                          {"buttonOpenAnimation", "Buttons/Animation"},
                          {"buttonOpenInfo", "Buttons/Info"},
                          {"buttonQuiz", "Buttons/Quiz"},
                          {"buttonEnableARView", "Buttons/ARView"}}}},
                       {"children", children}});
        // The models arrive after the panel is built but before the first frame, so the tags are
        // in the scene when the manager first updates.
        for (const std::string& tag : c.tags) Build(engine, {{"name", "Model " + tag}, {"tag", tag}});
        engine.Frame();
        engine.Frame();
        SceneObject* root = engine.Find("Buttons");
        std::vector<bool> shown;
        // Collected in the order of the table's columns, as the two lists are compared place by
        // place.
        for (const char* b : {"Animation", "Info", "Quiz", "ARView"})
            shown.push_back(root->Find(b)->activeSelf());
        shown.push_back(root->Find("Panel")->GetComponent<View>()->isVisible());
        shown.push_back(root->Find("Instruction")->GetComponent<View>()->isVisible());
        std::string tags;
        for (auto& t : c.tags) tags += t + " ";
        EXPECT_EQ(shown, c.shown) << tags;

        // The instruction is shown once only.
        root->Find("Instruction")->GetComponent<View>()->Hide();
        engine.Frame();
        EXPECT_FALSE(root->Find("Instruction")->GetComponent<View>()->isVisible()) << tags;
    }
}

}  // namespace

namespace {

// Choosing a group gives its outlines a fixed width and colour and brings those of the other
// listed groups to zero.
TEST(ObjectOutlineSelection, OneGroupIsOutlinedAndTheOthersSwitchedOff) {
    Engine engine;
    Register();
    auto group = [](const char* name) {
        // Each group has an outline on itself and one on an inactive part, so both have to be
        // changed, whether active or not.
        return Json{
            {"name", name},
            {"components", {{{"type", "Outline"}, {"outlineWidth", 2}}}},
            {"children", {{{"name", "Part"}, {"active", false}, {"components", {{{"type", "Outline"}}}}}}}};
    };
    // Skin is left out of the list on purpose: it has outlines like the others, but the selection
    // should not touch them.
    Build(engine,
          {{"name", "Groups"},
           {"components",
            {{{"type", "ObjectOutlineSelection"}, {"parentsOutline", {"Groups/Bones", "Groups/Muscles"}}}}},
           {"children", {group("Bones"), group("Muscles"), group("Skin")}}});
    engine.Frame();
    SceneObject* root = engine.Find("Groups");
    auto* selection = root->GetComponent<ObjectOutlineSelection>();
    // The true includes inactive objects; without it the hidden parts would drop out of the checks
    // unnoticed.
    auto outlines = [&](const char* g) { return root->Find(g)->GetComponentsInChildren<Outline>(true); };

    selection->ChangeOutline(Ref<SceneObject>(root->Find("Muscles")));
    for (auto* o : outlines("Muscles")) {
        // The width of 6 replaces the 2 set in the scene, and needsUpdate marks the outline for
        // refreshing after the change.
        EXPECT_EQ(o->outlineWidth, 6);
        EXPECT_EQ(o->outlineColor, (Color{71.0f / 255.0f, 1, 0, 1}));
        EXPECT_TRUE(o->needsUpdate);
    }
    for (auto* o : outlines("Bones")) {
        // Switching off means zero width and a fully transparent colour; the component stays on
        // its object.
        EXPECT_EQ(o->outlineWidth, 0);
        EXPECT_EQ(o->outlineColor, (Color{0, 0, 0, 0}));
    }
    // A parent that is none of the groups only clears them; the groups' names decide, not the objects.
    selection->ChangeOutline(Ref<SceneObject>(root->Find("Skin")));
    for (auto* o : outlines("Muscles")) EXPECT_EQ(o->outlineWidth, 0);
    // The first outline found is the one on Skin itself, which still has the width of 2 from the
    // scene.
    EXPECT_EQ(outlines("Skin").front()->outlineWidth, 2);
}

// Titles are grouped by category name, and choosing one category hides the titles of the one
// before.
TEST(DisplayTitleOnSelection, OnlyTheChosenCategorysTitlesShow) {
    Engine engine;
    Register();
    Build(engine, {{"name", "Titles"},
                   {"components",
                    {{{"type", "DisplayTitleOnSelection"},
                      {"titleCategory",
                       {{{"categoryName", "Planets"}, {"titleObjects", {"Titles/Earth", "Titles/Mars"}}},
                        {{"categoryName", "Stars"}, {"titleObjects", {"Titles/Sun"}}}}}}}},
                   {"children", {{{"name", "Earth"}}, {{"name", "Mars"}}, {{"name", "Sun"}}}}});
    engine.Frame();
    SceneObject* root = engine.Find("Titles");
    // Joins the names of the active titles in a fixed order, so one string comparison covers both
    // those that show and those that do not.
    auto shown = [&] {
        std::string s;
        for (const char* n : {"Earth", "Mars", "Sun"})
            if (root->Find(n)->activeSelf()) s += std::string(s.empty() ? "" : " ") + n;
        return s;
    };
    // The scene leaves the titles active, so this also proves that the component hides them when
    // it starts.
    EXPECT_EQ(shown(), "");
    auto* titles = root->GetComponent<DisplayTitleOnSelection>();
    titles->DisplayTitleBasedCategorySelection("Planets");
    EXPECT_EQ(shown(), "Earth Mars");
    titles->DisplayTitleBasedCategorySelection("Stars");
    EXPECT_EQ(shown(), "Sun");
    titles->HideAllTitles();
    EXPECT_EQ(shown(), "");
}

}  // namespace

namespace {

// Follows a model from its card to an information panel: it takes the record from the placer above
// it, hands the record over, silences the card and moves itself onto the panel's stage.
TEST(InfoSetup, AModelOnACardHandsItsRecordToThePanels) {
    Engine engine;
    Register();
    // The record is given to the card's placer and not to the model, so whatever InfoSetup holds
    // it must have fetched from two levels up.
    Json record = {{"objectName", "Lion"},
                   {"objectCategory", 0},
                   {"objectSound", "Sounds/ding"},
                   {"InfoObject", {"Lions live in groups.", "A lion sleeps a lot."}}};
    // The card's placer sits two levels above the model: card → holder → model.
    Build(
        engine,
        {{"name", "Card"},
         {"components",
          {{{"type", "AudioSource"}}, {{"type", "InstantiateOnTracked"}, {"modelScriptableObject", record}}}},
         {"children",
          {{{"name", "Holder"},
            {"children",
             {{{"name", "Lion"},
               {"position", {1, 2, 3}},
               {"components", {{{"type", "InterchangeAudioSource"}}, {{"type", "InfoSetup"}}}}}}}}}}});
    // Both kinds of panel manager sit on one object and share the name text. No parentPrefab is
    // set, so InfoSetup has to reach View/Stage by itself; keep those two objects nested as they
    // are.
    Build(engine, {{"name", "Panel"},
                   {"components",
                    {{{"type", "AudioSource"}},
                     {{"type", "ModelInfoManager"},
                      {"modelSound", "Panel"},
                      {"objectNameText", "Panel/Name"},
                      {"textInfo", "Panel/Text"}},
                     {{"type", "InfoManager"}, {"objectNameText", "Panel/Name"}}}},
                   {"children",
                    {{{"name", "View"}, {"children", {{{"name", "Stage"}}}}},
                     {{"name", "Name"}, {"components", {{{"type", "Text"}}}}},
                     {{"name", "Text"}, {"components", {{{"type", "Text"}}}}}}}});
    engine.Frame();
    SceneObject* lion = engine.Find("Card/Holder/Lion");
    auto* setup = lion->GetComponent<InfoSetup>();
    // The record has to be there before going on, since the following lines read its sound and
    // texts through this pointer.
    ASSERT_TRUE(setup->test);
    EXPECT_EQ(setup->previousParent.get(), engine.Find("Card/Holder"));
    // The narration is the card's source, the swap's primary.
    auto* voice = engine.Find("Card")->GetComponent<AudioSource>();
    // The clip is put on the card's source by hand, so that ReplaAudioSource has something to play
    // and the handover below has something to stop.
    voice->clip = setup->test->objectSound;
    ASSERT_TRUE(voice->clip);
    ASSERT_TRUE(setup->ias && setup->ias->primaryAudioSource.get() == voice);
    setup->ReplaAudioSource();
    EXPECT_TRUE(voice->isPlaying());

    // One call does the whole handover: it stops the narration, gives the manager the record with
    // its name, texts and sound, and puts the model on the stage.
    setup->SetDataToModelInfoManager();
    auto* manager = engine.Find("Panel")->GetComponent<ModelInfoManager>();
    EXPECT_FALSE(voice->isPlaying());
    EXPECT_EQ(manager->modelScriptableObject, setup->test);
    EXPECT_EQ(engine.Find("Panel/Name")->GetComponent<Text>()->text, "Lion");
    EXPECT_EQ(manager->infoContent.size(), 2u);
    auto* sound = engine.Find("Panel")->GetComponent<AudioSource>();
    ASSERT_TRUE(sound->clip);
    EXPECT_FALSE(sound->isPlaying());  // given, not played
    EXPECT_EQ(lion->parent(), engine.Find("Panel/View/Stage"));
    // The model stood at (1, 2, 3) under its holder; on the stage it is centred and scaled to a
    // tenth to fit the panel.
    EXPECT_TRUE(SamePosition(lion->transform().localPosition, kVecZero));
    EXPECT_TRUE(SamePosition(lion->transform().localScale, Vec3{0.1f, 0.1f, 0.1f}));
    manager->ChangeTextValue(1);
    EXPECT_EQ(engine.Find("Panel/Text")->GetComponent<Text>()->text, "A lion sleeps a lot.");

    // By now the model stands under the panel and the card is no longer above it, so this second
    // handover has to work from the record InfoSetup kept.
    setup->SetDataToInfoManager();
    auto* info = engine.Find("Panel")->GetComponent<InfoManager>();
    EXPECT_EQ(info->modelScriptableObject, setup->test);
    EXPECT_EQ(info->infoContent, setup->test->InfoObject);
}

// This panel takes its record from SetScriptableData. The one written in the scene is dropped once
// the component becomes active, which is why its text must not appear.
TEST(ModelInformation, ShowsTheTextsOfTheRecordItIsGiven) {
    Engine engine;
    Register();
    Build(engine, {{"name", "Info"},
                   {"components",
                    {{{"type", "ModelInformation"},
                      {"modelScriptableObject", Record("Ignored", {"never shown"})},
                      {"objectNameText", "Info/Name"},
                      {"textInfo", "Info/Text"}}}},
                   {"children",
                    {{{"name", "Name"}, {"components", {{{"type", "Text"}}}}},
                     {{"name", "Text"}, {"components", {{{"type", "Text"}}}}}}}});
    engine.Frame();
    auto* info = engine.Find("Info")->GetComponent<ModelInformation>();
    auto text = [&] { return engine.Find("Info/Text")->GetComponent<Text>()->text; };
    info->ChangeTextValue(0);  // no record once active: nothing to show
    EXPECT_EQ(text(), "");
    // Has a single text, so 0 is the one valid index and 3 lies past the end.
    ModelScriptableObject owl;
    owl.objectName = "Owl";
    owl.InfoObject = {"Owls hunt at night."};
    // The record is copied into a shared, read-only object, so later changes to the local owl
    // would not reach the panel.
    info->SetScriptableData(std::make_shared<const ModelScriptableObject>(owl));
    EXPECT_EQ(engine.Find("Info/Name")->GetComponent<Text>()->text, "Owl");
    info->ChangeTextValue(0);
    EXPECT_EQ(text(), "Owls hunt at night.");
    info->ChangeTextValue(3);
    EXPECT_EQ(text(), "Owls hunt at night.");
    info->ResetText();
    EXPECT_EQ(text(), kChooseATab);
}

}  // namespace
