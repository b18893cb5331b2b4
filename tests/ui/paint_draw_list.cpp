// What the painter hands the backend: glyphs inside their controls, looks that follow the control's
// state, faded and hidden screens, few draw calls, and a steady frame that allocates nothing.
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>

#include "engine/log/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/View.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/UiFixture.h"

// Counts heap allocations, for the steady-frame check below. (GCC takes malloc and free behind the
// replaced operators for a mismatch.)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
// The address sanitizer keeps its own books of new and delete: no counting there.
static std::atomic<long> g_allocations{0};
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kCountsAllocations = false;
#else
constexpr bool kCountsAllocations = true;
void* operator new(std::size_t n) {
    ++g_allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#endif

using namespace uitest;
namespace fs = std::filesystem;

namespace {

const char* kMenu = R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Title", "components": [{"type": "Text", "text": "恐竜 <color=yellow>Dinosaurs</color>", "fontSize": 40}]},
    {"name": "Play", "components": [{"type": "Image", "color": [1, 1, 1, 1]}, {"type": "Button"}],
     "children": [{"name": "Label", "components": [{"type": "Text", "text": "はじめる Start", "fontSize": 28}]}]},
    {"name": "Off", "components": [{"type": "Image"}, {"type": "Button", "interactable": false}],
     "children": [{"name": "Label", "components": [{"type": "Text", "text": "Locked", "fontSize": 28}]}]},
    {"name": "Faded", "components": [{"type": "CanvasGroup", "alpha": 0.5},
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0], "sizeDelta": [0, 120]}],
     "children": [{"name": "Note", "components": [{"type": "Text", "text": "half", "fontSize": 28}]}]},
    {"name": "Options", "components": [{"type": "View", "startHidden": true}],
     "children": [{"name": "Secret", "components": [{"type": "Text", "text": "hidden options", "fontSize": 28}]}]}
]})";

// The vertices of quads that fall inside `r` and use the glyph part of the atlas (not its white patch).
struct Quads {
    std::vector<UiRect> glyphs, solids;
    std::vector<Color> glyphColours, solidColours;
};

Quads Split(const UiDrawList& list, Vec2 white) {
    Quads q;
    for (std::size_t v = 0; v + 3 < list.vertices.size(); v += 4) {
        const UiVertex& a = list.vertices[v];
        const UiVertex& c = list.vertices[v + 2];
        UiRect r{a.position.x, a.position.y, c.position.x - a.position.x, c.position.y - a.position.y};
        bool solid = a.uv == white && c.uv == white;
        (solid ? q.solids : q.glyphs).push_back(r);
        (solid ? q.solidColours : q.glyphColours).push_back(a.color);
    }
    return q;
}

std::size_t CountInside(const std::vector<UiRect>& quads, const UiRect& box) {
    std::size_t n = 0;
    for (auto& r : quads) n += Within(r, box) ? 1 : 0;
    return n;
}

}  // namespace

class Painting : public UiTest {};

TEST_F(Painting, GlyphsLandInsideTheirControlsAndHiddenOrFadedScreensShowSo) {
    Build(kMenu);
    for (auto [w, h] : {std::pair{720, 1280}, {1080, 1920}}) {
        auto rects = Rects(w, h);
        UiDrawList& list = Paint(w, h);
        Quads q = Split(list, ui.text().atlas().whiteUv());
        ASSERT_FALSE(q.glyphs.empty());
        // "はじめる Start": 9 glyphs with ink, all inside the button.
        EXPECT_EQ(CountInside(q.glyphs, rects.at("Canvas/Play/Label")), 9u);
        EXPECT_EQ(CountInside(q.glyphs, rects.at("Canvas/Play")), 9u);
        // Title: 2 kanji and 9 letters, the letters yellow.
        std::size_t yellow = 0;
        for (std::size_t i = 0; i < q.glyphs.size(); ++i)
            if (Within(q.glyphs[i], rects.at("Canvas/Title")) && q.glyphColours[i] == Color{1, 1, 0, 1})
                ++yellow;
        EXPECT_EQ(yellow, 9u);
        // The faded group draws at half alpha.
        for (std::size_t i = 0; i < q.glyphs.size(); ++i)
            if (Within(q.glyphs[i], rects.at("Canvas/Faded"))) {
                EXPECT_NEAR(q.glyphColours[i].a, 0.5f, 1e-4f);
            }
        EXPECT_FALSE(rects.count("Canvas/Options"));
        // Everything from the one atlas: a single draw call.
        EXPECT_EQ(list.commands.size(), 1u);
    }
    // Shown, the view's text is drawn too.
    View::ShowView(e, "General", "Options");
    e.Frame();
    EXPECT_TRUE(Rects().count("Canvas/Options/Secret"));
}

TEST_F(Painting, ButtonsLookNormalPressedAndDisabled) {
    Build(kMenu);
    auto rects = Rects();
    auto plateColour = [&](const char* path) {
        Quads q = Split(Paint(), ui.text().atlas().whiteUv());
        for (std::size_t i = 0; i < q.solids.size(); ++i)
            if (std::abs(q.solids[i].x - rects.at(path).x) < 0.5f &&
                std::abs(q.solids[i].y - rects.at(path).y) < 0.5f &&
                std::abs(q.solids[i].width - rects.at(path).width) < 0.5f)
                return q.solidColours[i];
        ADD_FAILURE() << "no plate for " << path;
        return Color{};
    };
    auto* play = e.Find("Canvas/Play")->GetComponent<Button>();
    EXPECT_EQ(plateColour("Canvas/Play"), play->normalColor);
    EXPECT_EQ(plateColour("Canvas/Off"), e.Find("Canvas/Off")->GetComponent<Button>()->disabledColor);
    Touch(Centre(rects.at("Canvas/Play")), TouchPhase::Began);
    EXPECT_EQ(ui.pressed(), play);
    EXPECT_EQ(plateColour("Canvas/Play"), play->pressedColor);
    Touch(Centre(rects.at("Canvas/Play")), TouchPhase::Ended);
    EXPECT_EQ(plateColour("Canvas/Play"), play->normalColor);
    // A whole screen made not interactable by its group looks disabled too.
    e.Find("Canvas")->AddComponent<CanvasGroup>()->interactable = false;
    EXPECT_EQ(plateColour("Canvas/Play"), play->disabledColor);
}

TEST_F(Painting, ThirtyControlsWithSpritesTakeFewDrawCallsAndASteadyFrameAllocatesNothing) {
    std::string rows;
    const char* sprites[] = {"Sprites/flag_english", "Sprites/flag_japanese", "Sprites/arrow_left",
                             "Images/star"};
    for (int i = 0; i < 10; ++i) {
        std::string n = std::to_string(i);
        rows += std::string(i ? "," : "") + R"({"name": "Row)" + n +
                R"(", "components": [{"type": "HorizontalLayoutGroup"}], "children": [
            {"name": "B", "components": [{"type": "Image", "sprite": ")" +
                sprites[i % 4] + R"("}, {"type": "Button"}],
             "children": [{"name": "L", "components": [{"type": "Text", "text": "ボタン )" +
                n + R"(", "fontSize": 20}]}]},
            {"name": "T", "components": [{"type": "Toggle", "isOn": true}],
             "children": [{"name": "L", "components": [{"type": "Text", "text": "Sound", "fontSize": 20}]}]},
            {"name": "S", "components": [{"type": "Slider", "value": 0.3}]}]})";
    }
    Build(R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)" + rows + "]}");
    Paint();
    Paint();
    EXPECT_LE(list.commands.size(), 10u);
    EXPECT_GE(list.vertices.size(), 30u * 4);
    auto layouts = ui.text().layouts();
    auto glyphs = ui.text().atlas().rasterisedGlyphs();
    long before = g_allocations.load();
    for (int i = 0; i < 20; ++i) Paint();
    if (kCountsAllocations) {
        EXPECT_EQ(g_allocations.load() - before, 0) << "allocations in 20 steady frames";
    }
    EXPECT_EQ(ui.text().layouts(), layouts);
    EXPECT_EQ(ui.text().atlas().rasterisedGlyphs(), glyphs);
}

TEST_F(Painting, ATornPictureIsReportedOnceAndTheScreenStillDraws) {
    testsupport::TempDir dir("quorrel-ui");
    fs::path torn = dir.path / "torn.png";
    {
        // A real PNG's header and the start of its data, cut off.
        std::ifstream in(std::string(QUORREL_ASSETS_DIR) + "/resources/Images/star.png", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        ASSERT_GT(bytes.size(), 80u);
        std::ofstream(torn, std::ios::binary) << bytes.substr(0, 60);
    }
    std::string error;
    auto sprite = Sprite::FromFile(torn, "Pictures/torn", error);
    ASSERT_TRUE(sprite) << error;  // the header reads; the pixels do not
    Build(kMenu);
    std::size_t glyphs = Split(Paint(), ui.text().atlas().whiteUv()).glyphs.size();
    e.Find("Canvas/Play")->GetComponent<Image>()->sprite = sprite;
    auto from = Log::NextSequence();
    Paint();
    Paint();
    int reports = 0;
    for (auto& entry : Log::Since(from))
        reports += entry.message.find("Pictures/torn") != std::string::npos ? 1 : 0;
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(Split(list, ui.text().atlas().whiteUv()).glyphs.size(), glyphs) << "every text still draws";
    // A picture no one shows any more is let go.
    e.Find("Canvas/Play")->GetComponent<Image>()->sprite.reset();
    sprite.reset();
    for (int i = 0; i < 120; ++i) Paint();
    EXPECT_EQ(ui.text().atlas().spriteCount(), 0u);
}
