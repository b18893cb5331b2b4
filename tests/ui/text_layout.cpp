// Texts as drawn: shaping with the font that has Japanese, wrapping, alignment, colour tags, and the
// caches that keep a steady screen from shaping or rasterising again.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/render/ui/Font.h"
#include "engine/render/ui/TextLayout.h"
#include "engine/render/ui/UiAtlas.h"
#include "engine/render/ui/UiText.h"

using namespace engine;

namespace {

// The constructor only records a failure when no font opens, it can't stop the test. So a test
// asserts `font` before its first Lay, which dereferences it. Blocks laid by one Fonts share its
// atlas.
struct Fonts {
    std::unique_ptr<Font> font;
    UiAtlas atlas{1024};
    Fonts() {
        std::string error;
        font = Font::OpenDefault(error);
        EXPECT_TRUE(font) << error;
    }
    // A width of 0 means no box: the text then breaks only at its own newlines.
    TextBlock Lay(std::string_view text, float width = 0, TextAnchor anchor = TextAnchor::UpperLeft,
                  int px = 24) {
        TextBlock b;
        TextStyle style;
        style.pixelSize = px;
        style.boxWidth = width;
        style.anchor = anchor;
        LayoutText(*font, atlas, text, style, b);
        return b;
    }
};

// Starts from 0, so a block without quads reads 0 and would pass an upper bound.
float Right(const TextBlock& b) {
    float r = 0;
    for (auto& q : b.quads) r = std::max(r, q.x1);
    return r;
}
// Starts from 1e9, so a block without quads passes a lower bound: it shows nothing about a text
// that drew no glyphs.
float Left(const TextBlock& b) {
    float l = 1e9f;
    for (auto& q : b.quads) l = std::min(l, q.x0);
    return l;
}

}  // namespace

TEST(TextLayout, JapaneseDrawsGlyphsAndAFontWithoutKanaIsCaught) {
    Fonts f;
    ASSERT_TRUE(f.font);
    TextBlock jp = f.Lay("こんにちは、世界！恐竜を見よう");
    EXPECT_EQ(jp.missingGlyphs, 0);
    // 5 for the greeting, 1 comma, 2 for the world, 1 exclamation mark and 6 for the rest make 15;
    // the full-width punctuation has ink and counts too.
    EXPECT_EQ(jp.quads.size(), 15u);  // one glyph a character
    for (auto& q : jp.quads) EXPECT_GT(q.x1 - q.x0, 2) << "a glyph with ink, not an empty box";

    // DejaVu has no kana: the same phrase would draw as .notdef boxes, and the check says so.
    std::string error;
    auto latinOnly = Font::Open("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, error);
    // The skip leaves the test at once, but the checks above have already run and their failures
    // still count.
    if (!latinOnly) GTEST_SKIP() << error;
    EXPECT_FALSE(latinOnly->HasCharacter(U'あ'));
    TextBlock b;
    TextStyle style;
    LayoutText(*latinOnly, f.atlas, "こんにちは", style, b);
    EXPECT_EQ(b.missingGlyphs, 5);
}

TEST(TextLayout, WrapsToTheBoxAtSpacesAndBetweenJapaneseCharacters) {
    Fonts f;
    ASSERT_TRUE(f.font);
    struct Case {
        const char* text;
        float width;
        int minLines, maxLines;
    };
    // Wrapped texts get a range of lines, since glyph widths depend on the font that was opened.
    // Explicit newlines give an exact count, in which the empty line between "second" and "fourth"
    // is one of the 4.
    const Case cases[] = {
        {"one line", 0, 1, 1},
        {"The Tyrannosaurus lived at the end of the Cretaceous", 200, 3, 6},
        {"ティラノサウルスは白亜紀の終わりに生きていました", 200, 3, 6},
        {"first\nsecond\n\nfourth", 0, 4, 4},
        {"Supercalifragilisticexpialidocious", 100, 3, 8},  // no break point: cut where it overflows
    };
    for (const auto& c : cases) {
        TextBlock b = f.Lay(c.text, c.width);
        EXPECT_GE(b.lines, c.minLines) << c.text;
        EXPECT_LE(b.lines, c.maxLines) << c.text;
        // With no box there is no right edge to hold.
        if (c.width > 0) {
            EXPECT_LE(Right(b), c.width + 1) << c.text;
        }
        EXPECT_GE(Left(b), -1) << c.text;
        // The tolerance grows by one unit a line, so a block of 4 lines may be off by 4 in all.
        EXPECT_NEAR(b.height, float(b.lines) * f.font->LineHeight(24), float(b.lines)) << c.text;
    }
    // Words stay whole: each word's letters share a line.
    TextBlock words = f.Lay("aaaa bbbb cccc dddd", 120);
    EXPECT_GE(words.lines, 2);
    // Spaces make no quads, so 4 words of 4 letters give 16 and word w starts at quad w * 4: word
    // 2 is quads 8 to 11. A word repeats one letter, so equal tops mean the same line.
    ASSERT_EQ(words.quads.size(), 16u);
    for (std::size_t w = 0; w < 4; ++w) EXPECT_EQ(words.quads[w * 4].y0, words.quads[w * 4 + 3].y0) << w;
    EXPECT_NE(words.quads[0].y0, words.quads[15].y0);
}

TEST(TextLayout, AlignmentPlacesLinesInTheBox) {
    Fonts f;
    ASSERT_TRUE(f.font);
    TextBlock left = f.Lay("Play", 400, TextAnchor::UpperLeft);
    TextBlock centre = f.Lay("Play", 400, TextAnchor::MiddleCenter);
    TextBlock right = f.Lay("Play", 400, TextAnchor::UpperRight);
    EXPECT_LT(Left(left), 4);
    // Centred ink leaves equal gaps: ink from 175 to 225 in a box of 400 has 175 on both sides.
    // The few units of slack are for the space a glyph keeps beside its ink.
    EXPECT_NEAR(Left(centre), 400 - Right(centre), 3);
    EXPECT_NEAR(Right(right), 400, 4);
}

TEST(TextLayout, ColourTagsColourTheirGlyphsAndAreNotDrawn) {
    Fonts f;
    ASSERT_TRUE(f.font);
    TextBlock b =
        f.Lay("a<color=yellow>b</color>c<color=#ff0000>d<color=nonsense>e</color></color>f</color>");
    // The last closing tag has no opening one and is swallowed all the same, leaving the letters a
    // to f.
    ASSERT_EQ(b.quads.size(), 6u);
    ASSERT_EQ(b.colours.size(), 2u);
    EXPECT_EQ(b.colours[0], (Color{1, 1, 0, 1}));
    EXPECT_EQ(b.colours[1], (Color{1, 0, 0, 1}));
    // A quad holds an index into `colours`, or -1 outside any tag. The unknown name adds no entry,
    // so e shares index 1 with d, and after both closing tags f is back at -1.
    std::vector<int> want = {-1, 0, -1, 1, 1, -1};  // an unknown colour keeps the outer one
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(b.quads[i].colour, want[i]) << i;

    struct Named {
        const char* text;
        std::optional<Color> colour;
    };
    // Three digits give one per channel, and a missing alpha reads as 1. The pair 80 is 128 of
    // 255. Quotes around a name are dropped, and five digits fit no form, so they give no colour.
    const Named names[] = {{"white", Color{1, 1, 1, 1}},
                           {"#000", Color{0, 0, 0, 1}},
                           {"#00ff0080", Color{0, 1, 0, 128 / 255.0f}},
                           {"\"red\"", Color{1, 0, 0, 1}},
                           {"#12345", std::nullopt},
                           {"chartreuse-ish", std::nullopt}};
    for (const auto& n : names) EXPECT_EQ(ParseColour(n.text), n.colour) << n.text;
}

TEST(TextLayout, SteadyTextIsShapedAndRasterisedOnce) {
    UiText text;
    ASSERT_TRUE(text.font());
    // Only the address matters: it identifies whose text this is from one frame to the next.
    int owner = 0;
    TextStyle style;
    style.pixelSize = 30;
    style.boxWidth = 300;
    text.Layout(&owner, "こんにちは Quorrel", style);
    // Both counts are taken after the first layout, so what follows measures only the extra work.
    auto layouts = text.layouts();
    auto glyphs = text.atlas().rasterisedGlyphs();
    for (int frame = 0; frame < 5; ++frame) {
        text.Layout(&owner, "こんにちは Quorrel", style);
        text.EndFrame();
    }
    EXPECT_EQ(text.layouts(), layouts);
    EXPECT_EQ(text.atlas().rasterisedGlyphs(), glyphs);
    // A changed text is laid out again; its glyphs already in the atlas are not rasterised again.
    text.Layout(&owner, "Quorrel こんにちは", style);
    // The same characters at the same size in another order: one more layout, no new glyph.
    EXPECT_EQ(text.layouts(), layouts + 1);
    EXPECT_EQ(text.atlas().rasterisedGlyphs(), glyphs);
}

TEST(TextLayout, AFullAtlasStartsAgainAndTextsAreLaidOutAfresh) {
    std::string error;
    auto font = Font::OpenDefault(error);
    ASSERT_TRUE(font) << error;
    UiAtlas atlas(128);  // room for a few dozen small glyphs
    TextStyle style;
    style.pixelSize = 20;
    TextBlock first;
    LayoutText(*font, atlas, "あいうえお", style, first);
    auto generation = atlas.generation();
    TextBlock many;
    // These 41 kana come on top of the five already in the atlas, more than 128 by 128 can hold at
    // this size.
    LayoutText(*font, atlas,
               "かきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわをん", style,
               many);
    EXPECT_GT(atlas.generation(), generation) << "the atlas filled and started again";
    // What was laid out before the reset knows it is stale; laid out again, every glyph is in range.
    EXPECT_NE(first.atlasGeneration, atlas.generation());
    // Laying out into a used block replaces its quads: 5 are expected, not 10.
    LayoutText(*font, atlas, "あいうえお", style, first);
    ASSERT_EQ(first.quads.size(), 5u);
    for (auto& q : first.quads) {
        EXPECT_GE(q.u0, 0);
        EXPECT_LE(q.u1, 1);
        EXPECT_LT(q.u0, q.u1);
        EXPECT_GE(q.v0, 0);
        EXPECT_LE(q.v1, 1);
    }
}
