// Rects from the UI model: designer rects (anchors, pivot, offsets) under a canvas scaler, and the
// default flow that lays out screens without any, on several window sizes.
#include <cmath>

#include "tests/ui/UiFixture.h"

using namespace uitest;

namespace {

// Takes the children as comma-separated JSON objects, without the brackets. The matching value of
// 0.5 weighs width and height equally, which the wide window below relies on.
std::string Scaled(const std::string& children) {
    return R"({"name": "Canvas", "components": [{"type": "Canvas"},
               {"type": "CanvasScaler", "referenceResolution": [1080, 1920], "matchWidthOrHeight": 0.5}],
               "children": [)" +
           children + "]}";
}

void ExpectRect(const UiRect& got, UiRect want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 0.5f) << what;
    EXPECT_NEAR(got.y, want.y, 0.5f) << what;
    EXPECT_NEAR(got.width, want.width, 0.5f) << what;
    EXPECT_NEAR(got.height, want.height, 0.5f) << what;
}

}  // namespace

class Layout : public UiTest {};

// Lays out one scene at several window sizes and compares it with rects worked out by hand for the
// reference screen. Anchors and offsets count upwards from the bottom, while the resulting rects
// count downwards from the top.
TEST_F(Layout, DesignerRectsFollowAnchorsPivotAndOffsetsAtEveryScale) {
    struct Case {
        const char* name;
        const char* rect;  // RectTransform fields
        UiRect at1080;     // on the 1080 x 1920 reference screen
    };
    // BottomBar, for example: stretched across 1080 less 100 gives a width of 980 starting at 50;
    // its bottom edge is 50 above the screen's, so its top is 1920 - 50 - 200 = 1670. RightEdge
    // has its right side at 1080 - 10 = 1070, hence x = 970. Centred gives no anchors or pivot and
    // still lands in the middle.
    const Case cases[] = {
        {"Centred", R"("sizeDelta": [200, 100])", {440, 910, 200, 100}},
        {"TopLeft",
         R"("anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "anchoredPosition": [20, -30], "sizeDelta": [300, 80])",
         {20, 30, 300, 80}},
        {"Stretched",
         R"("anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-40, -40])",
         {20, 20, 1040, 1880}},
        {"BottomBar",
         R"("anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0], "anchoredPosition": [0, 50], "sizeDelta": [-100, 200])",
         {50, 1670, 980, 200}},
        {"RightEdge",
         R"("anchorMin": [1, 0.5], "anchorMax": [1, 0.5], "pivot": [1, 0.5], "anchoredPosition": [-10, 0], "sizeDelta": [100, 100])",
         {970, 910, 100, 100}},
    };
    std::string children;
    // Each case becomes a child named after it, so its rect is found again as "Canvas/" plus the
    // name. The comma is left out before the first one only.
    for (const auto& c : cases)
        children += std::string(children.empty() ? "" : ",") + R"({"name": ")" + c.name +
                    R"(", "components": [{"type": "RectTransform", )" + c.rect + "}]}";
    // A child of a designer rect is placed inside it.
    children +=
        R"(,{"name": "Panel", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0.5, 0.5], "sizeDelta": [0, 0]}],
                    "children": [{"name": "Inner", "components": [{"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1],
                                  "pivot": [0, 1], "sizeDelta": [100, 50]}]}]})";
    Build(Scaled(children));

    // These windows keep the reference shape, so both axes scale by the same factor and every
    // expected number is simply multiplied by it.
    for (float f : {1.0f, 0.5f, 2.0f}) {
        auto rects = Rects(int(1080 * f), int(1920 * f));
        for (const auto& c : cases)
            ExpectRect(rects.at(std::string("Canvas/") + c.name),
                       {c.at1080.x * f, c.at1080.y * f, c.at1080.width * f, c.at1080.height * f}, c.name);
        // Panel covers the lower left quarter, so its top edge is at 960 on the reference screen;
        // Inner sits in that corner, not in the screen's.
        ExpectRect(rects.at("Canvas/Panel/Inner"), {0, 960 * f, 100 * f, 50 * f}, "Inner");
    }

    // A window of another shape: stretched rects follow it, fixed sizes take the blended scale.
    auto wide = Rects(1080, 1080);
    // The width ratio is 1 and the height ratio 0.5625, so the blended scale is the square root of
    // 0.5625, which is 0.75.
    float scale = std::sqrt(1080.0f / 1920.0f);  // half width, half height, in log space
    // Only the 20-unit borders scale: 15 pixels on each side leave 1050 of the 1080.
    ExpectRect(wide.at("Canvas/Stretched"), {20 * scale, 20 * scale, 1080 - 40 * scale, 1080 - 40 * scale},
               "wide");
    // The size becomes 150 by 75 around the window's centre at 540, giving x = 465 and y = 502.5.
    ExpectRect(wide.at("Canvas/Centred"), {540 - 100 * scale, 540 - 50 * scale, 200 * scale, 100 * scale},
               "wide centred");
}

// None of these objects has a RectTransform, so position and size come from the default flow
// alone. The checks are relations between rects rather than fixed numbers, because heights depend
// on the measured text.
TEST_F(Layout, ScreensWithoutRectsStackTheirControlsCentredAndReadable) {
    Build(R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Title", "components": [{"type": "Text", "text": "Choose a series", "fontSize": 40}]},
        {"name": "Play", "components": [{"type": "Image"}, {"type": "Button"}],
         "children": [{"name": "Label", "components": [{"type": "Text", "text": "Play", "fontSize": 28}]}]},
        {"name": "Hidden", "active": false, "components": [{"type": "Image"}, {"type": "Button"}]},
        {"name": "Volume", "components": [{"type": "Slider"}]},
        {"name": "Settings", "components": [{"type": "Image"}, {"type": "Button"}],
         "children": [{"name": "Label", "components": [{"type": "Text", "text": "A rather long label that wraps onto a second line, then a third and a fourth, as labels of a screen in Japanese may do", "fontSize": 28}]}]}
    ]})");
    std::map<std::string, UiRect> at720;
    // The 720-wide window has to stay first: its rects become the baseline that the later sizes
    // are compared with.
    for (auto [w, h] : {std::pair{720, 1280}, {1080, 1920}, {540, 960}}) {
        auto rects = Rects(w, h);
        // An inactive object must get no rect at all, and so take no room in the stack.
        EXPECT_FALSE(rects.count("Canvas/Hidden"));
        const char* order[] = {"Canvas/Title", "Canvas/Play", "Canvas/Volume", "Canvas/Settings"};
        UiRect screen{0, 0, float(w), float(h)};
        for (std::size_t i = 0; i < std::size(order); ++i) {
            const UiRect& r = rects.at(order[i]);
            EXPECT_TRUE(Within(r, screen)) << order[i];
            EXPECT_GT(r.height, 0) << order[i];
            EXPECT_NEAR(r.x + r.width / 2, w / 2.0f, 1) << order[i] << " is centred";
            if (i > 0) {
                // Each control starts at or below the bottom of the one before it, in scene order.
                EXPECT_GE(r.y, rects.at(order[i - 1]).y + rects.at(order[i - 1]).height) << order[i];
            }
        }
        // The stack sits in the middle of the screen.
        float top = rects.at("Canvas/Title").y;
        float bottom = rects.at("Canvas/Settings").y + rects.at("Canvas/Settings").height;
        // Equal space above the first control and below the last one.
        EXPECT_NEAR(top, h - bottom, 2);
        // Buttons hold their labels, the long one on several lines.
        EXPECT_TRUE(Within(rects.at("Canvas/Play/Label"), rects.at("Canvas/Play")));
        EXPECT_TRUE(Within(rects.at("Canvas/Settings/Label"), rects.at("Canvas/Settings")));
        // Both labels use the same font size, so the taller button shows that its label wrapped
        // and the button grew with it.
        EXPECT_GT(rects.at("Canvas/Settings").height, rects.at("Canvas/Play").height);
        if (w == 720) at720 = rects;
        // A resized window keeps the same layout, scaled.
        float f = float(w) / 720.0f;
        for (const char* name : order) {
            // The tolerance grows with the measured size, as text does not scale exactly: a width
            // of 600 at 720 may be off by 14 pixels.
            EXPECT_NEAR(rects.at(name).width, at720.at(name).width * f, 2 + 0.02f * at720.at(name).width)
                << name;
            EXPECT_NEAR(rects.at(name).y, at720.at(name).y * f, 3 + 0.03f * at720.at(name).y) << name;
        }
    }
}

TEST_F(Layout, GroupsArrangeTheirChildrenAndPanelsCoverTheScreen) {
    // Used by both grids below, so they differ only in how their own rects are set. With three
    // columns, A, B and C fill the first row and D starts the second.
    const char* cells =
        R"([{"name": "A", "components": [{"type": "Button"}]}, {"name": "B", "components": [{"type": "Button"}]},
                            {"name": "C", "components": [{"type": "Button"}]},
                            {"name": "D", "components": [{"type": "Button"}], "children": [{"name": "L", "components": [{"type": "Text",
                             "text": "A long label that needs more than one line in its cell", "fontSize": 28}]}]}])";
    Build(std::string(R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Options", "components": [{"type": "View"}, {"type": "Image"}]},
        {"name": "Grid", "components": [{"type": "GridLayoutGroup", "constraintCount": 3, "cellSize": [200, 100], "spacing": [10, 10]}],
         "children": )") +
          cells + R"(},
        {"name": "Fixed", "components": [{"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "sizeDelta": [300, 400]},
                                         {"type": "GridLayoutGroup", "constraintCount": 3, "cellSize": [200, 100], "spacing": [10, 10]}],
         "children": )" +
          cells + R"(},
        {"name": "Row", "components": [{"type": "HorizontalLayoutGroup", "spacing": 20}],
         "children": [{"name": "L", "components": [{"type": "Button"}]}, {"name": "R", "components": [{"type": "Button"}]}]}
    ]})");
    auto r = Rects(720, 1280);  // scale 1, a 36-unit margin
    // A grid in the flow fills the width; its cells grow to hold their content.
    float cell = (720 - 72 - 20) / 3.0f;
    EXPECT_NEAR(r.at("Canvas/Grid/A").x, 36, 0.5f);
    EXPECT_NEAR(r.at("Canvas/Grid/A").width, cell, 0.5f);
    EXPECT_NEAR(r.at("Canvas/Grid/B").x - r.at("Canvas/Grid/A").x, cell + 10, 0.5f);
    // D wraps to the second row and lines up under A.
    EXPECT_NEAR(r.at("Canvas/Grid/D").x, r.at("Canvas/Grid/A").x, 0.5f);
    EXPECT_GT(r.at("Canvas/Grid/D").height, 100);
    EXPECT_TRUE(Within(r.at("Canvas/Grid/D/L"), r.at("Canvas/Grid/D")));
    // Two rows and one gap: the first row must be as tall as D's, although only D holds a long
    // label.
    EXPECT_NEAR(r.at("Canvas/Grid").height, 2 * r.at("Canvas/Grid/D").height + 10, 0.5f);
    // A designer's grid keeps its cells, shrunk to fit its 300-unit rect.
    float shrink = 300.0f / 620.0f;
    EXPECT_NEAR(r.at("Canvas/Fixed/A").width, 200 * shrink, 0.5f);
    EXPECT_NEAR(r.at("Canvas/Fixed/D").y - r.at("Canvas/Fixed/A").y, 110 * shrink, 0.5f);
    EXPECT_TRUE(Within(r.at("Canvas/Fixed/C"), r.at("Canvas/Fixed")));

    // The two buttons share the row equally, with the group's spacing of 20 between them.
    EXPECT_NEAR(r.at("Canvas/Row/L").width, r.at("Canvas/Row/R").width, 0.5f);
    EXPECT_NEAR(r.at("Canvas/Row/R").x - (r.at("Canvas/Row/L").x + r.at("Canvas/Row/L").width), 20, 0.5f);
    EXPECT_FALSE(Overlap(r.at("Canvas/Grid"), r.at("Canvas/Row")));

    // The view, first among its siblings, fills the screen and draws (and takes touches) after them.
    const UiRect& view = r.at("Canvas/Options");
    EXPECT_EQ(view.width, 720);
    EXPECT_EQ(view.height, 1280);
    // The point lies on the row's button and under the full-screen view at once. After the tap has
    // ended no button may stay pressed, yet the point must still hit something.
    Tap(Centre(r.at("Canvas/Row/L")));
    EXPECT_EQ(ui.pressed(), nullptr);
    EXPECT_TRUE(ui.HitTest(Centre(r.at("Canvas/Row/L"))));
    struct Order : UiVisitor {
        std::vector<std::string> names;
        bool Enter(const UiNode& n) override {
            // Keeps only direct children of the canvas: they have a parent, and that parent has
            // none. Returning true lets the walk carry on.
            if (n.object->parent() && !n.object->parent()->parent()) names.push_back(n.object->name());
            return true;
        }
    } order;
    ui.layout().Walk(e, 720, 1280, order);
    // Options comes first in the scene but is visited last, after the siblings it covers.
    EXPECT_EQ(order.names, (std::vector<std::string>{"Grid", "Fixed", "Row", "Options"}));
}
