#pragma once
// Texts as the UI draws them: colour tags read ("<color=yellow>", "<color=#ff8800>", "</color>"),
// lines shaped, wrapped to a width (at spaces, and between any two characters of Japanese or Chinese,
// which have no spaces), and aligned in a box. The result is a list of glyph quads relative to the
// box's top-left corner, in pixels, with the atlas coordinates of each glyph.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Math.h"

namespace engine {

class Font;
class UiAtlas;

// Text anchors, numbered as scene files write them: rows upper, middle, lower; columns left, centre, right.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

struct GlyphQuad {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // pixels from the box's top-left corner
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    int colour = -1;  // index into TextBlock::colours; -1 is the text's own colour
};

struct TextBlock {
    std::vector<GlyphQuad> quads;
    std::vector<Color> colours;   // from the colour tags
    float width = 0, height = 0;  // of the laid-out lines
    int lines = 0;
    int missingGlyphs = 0;  // characters the font lacks (drawn as its .notdef box)
    std::uint64_t atlasGeneration = 0;
};

struct TextStyle {
    int pixelSize = 14;
    float boxWidth = 0, boxHeight = 0;  // pixels; a width of 0 or less does not wrap
    TextAnchor anchor = TextAnchor::UpperLeft;
    bool wrap = true;
};

// A colour by name (the rich-text names: "yellow", "red", "grey", ...) or as "#rgb", "#rrggbb" or
// "#rrggbbaa".
std::optional<Color> ParseColour(std::string_view text);

// Lays `text` out in `out` (reused: a steady text allocates nothing once laid out).
void LayoutText(Font& font, UiAtlas& atlas, std::string_view text, const TextStyle& style, TextBlock& out);

}  // namespace engine
