/*
 * Builds a screen in a live engine from scene JSON, then lets a test measure it, paint it or touch
 * it. Build parses, instantiates and runs one frame; after that Rects walks the layout into a map
 * by path, Paint fills the draw list, and Touch queues input and runs another frame. Everything
 * shares one engine per test, and the constructor registers the component types before any scene
 * is built.
 */
#pragma once
// A real engine with the UI system, screens built from scene text, and the laid-out rects and draw
// lists the tests look at.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/core/Engine.h"
#include "engine/reflect/Registry.h"
#include "engine/render/ui/UiSystem.h"
#include "engine/scene/SceneFile.h"
#include "engine/ui/Ui.h"

namespace uitest {

using namespace engine;

struct UiProbe : Component {
    int clicks = 0;
    std::vector<std::string> texts;
    void Count() { ++clicks; }
    void TakeText(std::string s) { texts.push_back(std::move(s)); }
    static void Describe(Schema<UiProbe>& s) {
        s.op("Count", &UiProbe::Count).op("TakeText", &UiProbe::TakeText);
    }
};

inline void RegisterOnce() {
    // A static local is initialised once per process, so every fixture can call this without
    // registering the types again.
    static bool done = [] {
        RegisterUiComponents();
        Registry::Instance().Add<UiProbe>("UiProbe");
        return true;
    }();
    (void)done;
}

struct RectCollector : UiVisitor {
    std::map<std::string, UiRect> rects;  // by object path
    bool Enter(const UiNode& n) override {
        rects[n.object->Path()] = n.rect;
        return true;
    }
};

// Shared edges count as inside, and `slack` forgives half a unit of rounding on each side.
inline bool Within(const UiRect& inner, const UiRect& outer, float slack = 0.5f) {
    return inner.x >= outer.x - slack && inner.y >= outer.y - slack &&
           inner.x + inner.width <= outer.x + outer.width + slack &&
           inner.y + inner.height <= outer.y + outer.height + slack;
}

// Strict comparisons: rects that only share an edge do not overlap.
inline bool Overlap(const UiRect& a, const UiRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

class UiTest : public ::testing::Test {
  protected:
    UiTest() { RegisterOnce(); }

    // Builds `objectsJson` (the body of "objects": [...]) as roots of the active scene.
    SceneObject* Build(const std::string& objectsJson) {
        std::string error;
        auto doc = ParseSceneDocument("{\"objects\": [" + objectsJson + "]}", "test.scene.json", error);
        EXPECT_TRUE(doc) << error;
        if (!doc) return nullptr;
        SceneObject* root = Instantiate(e, *doc);
        EXPECT_NE(root, nullptr);
        e.Frame();
        return root;
    }

    std::map<std::string, UiRect> Rects(int w = 720, int h = 1280) {
        RectCollector c;
        ui.layout().Walk(e, w, h, c);
        return c.rects;
    }

    // Returns the fixture's own list, so a reference kept from an earlier call shows the latest
    // paint.
    UiDrawList& Paint(int w = 720, int h = 1280) {
        ui.Paint(w, h, list);
        return list;
    }

    void Touch(Vec2 p, TouchPhase phase, int finger = 0) {
        engine::Touch t;
        t.fingerId = finger;
        t.position = p;
        t.phase = phase;
        e.input().QueueTouches({t});
        e.Frame();
    }
    // Each phase gets its own frame, so the press is handled before the release arrives.
    void Tap(Vec2 p) {
        Touch(p, TouchPhase::Began);
        Touch(p, TouchPhase::Ended);
    }
    static Vec2 Centre(const UiRect& r) { return {r.x + r.width / 2, r.y + r.height / 2}; }

    // Declared before `ui`, which holds on to it: members are built in this order and destroyed in
    // reverse.
    Engine e;
    UiSystem ui{e};
    UiDrawList list;
};

}  // namespace uitest
