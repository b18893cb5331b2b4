// Screen points and canvas points: a touch's place inside a designer rect in canvas units, and a rect
// moved by its anchored position so its pivot lands on a screen point, whatever its anchors and pivot
// and at any canvas scale.
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "tests/ui/UiFixture.h"

using namespace uitest;

namespace {

struct RectCase {
    const char* name;
    const char* rect;  // RectTransform fields
};

const RectCase kRects[] = {
    {"Centred", R"("sizeDelta": [200, 100])"},
    {"TopLeft",
     R"("anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "anchoredPosition": [20, -30], "sizeDelta": [300, 80])"},
    {"BottomBar",
     R"("anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0], "anchoredPosition": [0, 50], "sizeDelta": [-100, 200])"},
    {"RightEdge",
     R"("anchorMin": [1, 0.5], "anchorMax": [1, 0.5], "pivot": [1, 0.25], "anchoredPosition": [-10, 40], "sizeDelta": [100, 100])"},
};

std::string PointsScreen() {
    std::string children;
    for (const auto& c : kRects)
        children += std::string(children.empty() ? "" : ",") + R"({"name": ")" + c.name +
                    R"(", "components": [{"type": "RectTransform", )" + c.rect + "}]}";
    // A panel off the centre holds a marker that follows screen points.
    children +=
        R"(,{"name": "Panel", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0.5, 0.5], "sizeDelta": [0, 0]}],
             "children": [{"name": "Marker", "components": [{"type": "RectTransform", "anchorMin": [1, 0], "anchorMax": [1, 0],
                            "pivot": [0, 1], "sizeDelta": [40, 40]}]}]})";
    return R"({"name": "Canvas", "components": [{"type": "Canvas"},
               {"type": "CanvasScaler", "referenceResolution": [1080, 1920], "matchWidthOrHeight": 0.5}],
               "children": [)" +
           children + "]}";
}

}  // namespace

class ScreenPoints : public UiTest {};

TEST_F(ScreenPoints, ATouchInsideARectReadsInCanvasUnitsFromItsPivot) {
    Build(PointsScreen());
    for (float f : {1.0f, 0.5f}) {
        ui.Paint(int(1080 * f), int(1920 * f), list);
        auto rects = Rects(int(1080 * f), int(1920 * f));
        for (const auto& c : kRects) {
            SceneObject* o = e.Find(std::string("Canvas/") + c.name);
            ASSERT_NE(o, nullptr) << c.name;
            const UiRect r = rects.at(std::string("Canvas/") + c.name);
            Vec2 pivot = o->GetComponent<RectTransform>()->pivot;
            // The pivot reads (0, 0); the top right corner half the size up and right of a centred pivot.
            Vec2 atPivot{r.x + pivot.x * r.width, r.y + (1 - pivot.y) * r.height};
            Vec2 local{99, 99};
            ASSERT_TRUE(ScreenPointToLocalPointInRectangle(*o, atPivot, local)) << c.name;
            EXPECT_NEAR(local.x, 0, 0.01f) << c.name;
            EXPECT_NEAR(local.y, 0, 0.01f) << c.name;
            ASSERT_TRUE(ScreenPointToLocalPointInRectangle(*o, {r.x + r.width, r.y}, local));
            EXPECT_NEAR(local.x, (1 - pivot.x) * r.width / f, 0.01f) << c.name;
            EXPECT_NEAR(local.y, (1 - pivot.y) * r.height / f, 0.01f) << c.name;  // y up
        }
    }
    // A hidden rect has no screen place.
    SceneObject* hidden = e.Find("Canvas/Centred");
    hidden->SetActive(false);
    Vec2 local{7, 7};
    EXPECT_FALSE(ScreenPointToLocalPointInRectangle(*hidden, {10, 10}, local));
    EXPECT_EQ(local.x, 7);
}

TEST_F(ScreenPoints, ARectMovedToAScreenPointPutsItsPivotThere) {
    Build(PointsScreen());
    SceneObject* marker = e.Find("Canvas/Panel/Marker");
    ASSERT_NE(marker, nullptr);
    auto* rt = marker->GetComponent<RectTransform>();
    for (float f : {1.0f, 0.5f}) {
        ui.Paint(int(1080 * f), int(1920 * f), list);
        for (Vec2 p : {Vec2{100 * f, 1500 * f}, Vec2{900 * f, 200 * f}}) {
            ASSERT_TRUE(MoveToScreenPoint(*rt, p));
            const UiRect r = Rects(int(1080 * f), int(1920 * f)).at("Canvas/Panel/Marker");
            EXPECT_NEAR(r.x, p.x, 0.01f);  // pivot at the top left
            EXPECT_NEAR(r.y, p.y, 0.01f);
            EXPECT_NEAR(r.width, 40 * f, 0.01f);
        }
    }
    // The anchored position is in canvas units: the same point on a half-size screen gives the same one.
    ui.Paint(1080, 1920, list);
    MoveToScreenPoint(*rt, {300, 900});
    Vec2 full = rt->anchoredPosition;
    ui.Paint(540, 960, list);
    MoveToScreenPoint(*rt, {150, 450});
    EXPECT_NEAR(rt->anchoredPosition.x, full.x, 0.01f);
    EXPECT_NEAR(rt->anchoredPosition.y, full.y, 0.01f);
}
