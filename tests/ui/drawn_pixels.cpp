// The UI drawn by the real GL backend on a headless screen, read back as pixels: a button's label
// lands inside the button, and a Japanese phrase draws glyphs.
#include "engine/render/ui/UiSystem.h"
#include "engine/ui/Ui.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/ui/UiFixture.h"

using namespace engine;
using rendertest::At;
using rendertest::Pixel;

namespace {

struct Ink {
    int count = 0;
    int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
};

// The pixels within `area` (or the whole image) that are far from the colour `paper`.
Ink InkOn(const ImageRGBA& image, Pixel paper, UiRect area = {}) {
    Ink ink;
    int x0 = area.width > 0 ? int(area.x) : 0, y0 = area.width > 0 ? int(area.y) : 0;
    int x1 = area.width > 0 ? int(area.x + area.width) : image.width;
    int y1 = area.width > 0 ? int(area.y + area.height) : image.height;
    for (int y = std::max(0, y0); y < std::min(image.height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(image.width, x1); ++x)
            if (!rendertest::Near(At(image, x, y), paper.r, paper.g, paper.b, 40)) {
                ++ink.count;
                ink.minX = std::min(ink.minX, x), ink.maxX = std::max(ink.maxX, x);
                ink.minY = std::min(ink.minY, y), ink.maxY = std::max(ink.maxY, y);
            }
    return ink;
}

struct DrawnUi : rendertest::HeadlessScreen {
    void SetUp() override {
        uitest::RegisterOnce();
        Open(540, 960);
    }
    void Build(const std::string& objects) {
        std::string error;
        auto doc = ParseSceneDocument("{\"objects\": [" + objects + "]}", "drawn.scene.json", error);
        ASSERT_TRUE(doc) << error;
        ASSERT_NE(Instantiate(*engine, *doc), nullptr);
        engine->Frame();
        engine->Frame();
    }
    UiRect RectOf(const std::string& path) {
        uitest::RectCollector c;
        UiSystem::Of(*engine).layout().Walk(*engine, 540, 960, c);
        return c.rects.at(path);
    }
};

}  // namespace

TEST_F(DrawnUi, AButtonsLabelIsDrawnInsideTheButton) {
    Build(R"({"name": "Canvas", "components": [{"type": "Canvas", "background": "#202020"},
                 {"type": "CanvasScaler", "referenceResolution": [1080, 1920]}], "children": [
        {"name": "Ok", "components": [{"type": "RectTransform", "anchoredPosition": [0, 200], "sizeDelta": [600, 160]},
                                      {"type": "Image", "color": "#3060C0"}, {"type": "Button"}],
         "children": [{"name": "Label", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                                                       {"type": "Text", "text": "OK 決定", "fontSize": 64, "color": "#FFFFFF", "alignment": 4}]}]}
    ]})");
    ImageRGBA image = Screen();
    UiRect button = RectOf("Canvas/Ok");
    EXPECT_NEAR(button.width, 300, 1);
    EXPECT_NEAR(button.y, 480 - 100 - 40, 1);
    // The plate in the button's colour, the canvas's colour around it.
    EXPECT_TRUE(rendertest::Near(At(image, int(button.x) + 4, int(button.y) + 4), 0x30, 0x60, 0xC0));
    EXPECT_TRUE(rendertest::Near(At(image, int(button.x) - 4, int(button.y) - 4), 0x20, 0x20, 0x20));
    // White ink: all of it inside the button, centred there, and enough of it to be letters.
    Ink white{};
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (rendertest::Near(At(image, x, y), 255, 255, 255, 60)) {
                ++white.count;
                white.minX = std::min(white.minX, x), white.maxX = std::max(white.maxX, x);
                white.minY = std::min(white.minY, y), white.maxY = std::max(white.maxY, y);
            }
    EXPECT_GT(white.count, 150);
    EXPECT_GE(white.minX, button.x);
    EXPECT_LE(white.maxX, button.x + button.width);
    EXPECT_GE(white.minY, button.y);
    EXPECT_LE(white.maxY, button.y + button.height);
    EXPECT_NEAR((white.minX + white.maxX) / 2.0f, button.x + button.width / 2, 6);
}

TEST_F(DrawnUi, AJapanesePhraseDrawsItsGlyphs) {
    Build(R"({"name": "Canvas", "components": [{"type": "Canvas", "background": "#FFFFFF"}], "children": [
        {"name": "Phrase", "components": [{"type": "Text", "text": "きょうりゅうのなかま", "fontSize": 40}]}]})");
    UiRect phrase = RectOf("Canvas/Phrase");
    ImageRGBA image = Screen();
    Ink ink = InkOn(image, {255, 255, 255, 255});
    EXPECT_GT(ink.count, 400);
    EXPECT_GE(ink.minY, phrase.y - 1);
    EXPECT_LE(ink.maxY, phrase.y + phrase.height + 1);
    // Ten glyphs side by side: ink spreads over most of the phrase's width, with columns free of ink
    // between the characters. (That they are the font's glyphs, not its empty box, the text layout
    // checks: it counts the characters the font lacks.)
    EXPECT_GT(ink.maxX - ink.minX, 10 * 40 * 0.75f * 0.7f);
    int gaps = 0;
    bool inked = false;
    for (int x = ink.minX; x <= ink.maxX; ++x) {
        bool any = InkOn(image, {255, 255, 255, 255}, {float(x), phrase.y, 1, phrase.height}).count > 0;
        if (inked && !any) ++gaps;
        inked = any;
    }
    EXPECT_GE(gaps, 9);
}
