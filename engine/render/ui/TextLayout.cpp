/*
 * Turns tagged text into positioned glyph quads. LayoutText first strips the tags into plain text
 * with a colour index for each byte, then shapes one paragraph at a time and walks its glyphs with
 * a pen, moving what follows the last break point to a new line when the width runs out. Finished
 * lines become quads measured from the left edge. They are shifted into the box only after the
 * last line, because alignment without a given box needs the widest line. The working buffers are
 * per thread and keep their capacity between calls.
 */
#include "engine/render/ui/TextLayout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "engine/render/ui/Font.h"
#include "engine/render/ui/UiAtlas.h"

namespace engine {

// Each quote is stripped on its own, names must match exactly in lower case, and an empty or
// unknown value gives nullopt.
std::optional<Color> ParseColour(std::string_view s) {
    if (!s.empty() && s.front() == '"') s.remove_prefix(1);
    if (!s.empty() && s.back() == '"') s.remove_suffix(1);
    if (!s.empty() && s.front() == '#') {
        s.remove_prefix(1);
        auto hex = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        std::array<int, 8> d{};
        for (std::size_t i = 0; i < s.size() && i < d.size(); ++i)
            if ((d[i] = hex(s[i])) < 0) return std::nullopt;
        // One digit over 15 equals the doubled digit over 255: "#f80" gives 1, 8/15 = 0.533 and 0,
        // just as "#ff8800" does with 136/255.
        if (s.size() == 3) return Color{d[0] / 15.0f, d[1] / 15.0f, d[2] / 15.0f, 1};
        if (s.size() != 6 && s.size() != 8) return std::nullopt;
        auto byte = [&](int i) { return float(d[i] * 16 + d[i + 1]) / 255.0f; };
        return Color{byte(0), byte(2), byte(4), s.size() == 8 ? byte(6) : 1.0f};
    }
    struct Named {
        std::string_view name;
        std::uint32_t rgb;
    };
    static constexpr Named kNames[] = {
        {"aqua", 0x00ffff},    {"black", 0x000000},    {"blue", 0x0000ff},      {"brown", 0xa52a2a},
        {"cyan", 0x00ffff},    {"darkblue", 0x0000a0}, {"fuchsia", 0xff00ff},   {"green", 0x008000},
        {"grey", 0x808080},    {"gray", 0x808080},     {"lightblue", 0xadd8e6}, {"lime", 0x00ff00},
        {"magenta", 0xff00ff}, {"maroon", 0x800000},   {"navy", 0x000080},      {"olive", 0x808000},
        {"orange", 0xffa500},  {"purple", 0x800080},   {"red", 0xff0000},       {"silver", 0xc0c0c0},
        {"teal", 0x008080},    {"white", 0xffffff},    {"yellow", 0xffff00},
    };
    for (const auto& n : kNames)
        if (n.name == s)
            return Color{float((n.rgb >> 16) & 255) / 255.0f, float((n.rgb >> 8) & 255) / 255.0f,
                         float(n.rgb & 255) / 255.0f, 1};
    return std::nullopt;
}

namespace {

// Decodes the character at `i` (advancing it); broken bytes read as U+FFFD.
char32_t NextChar(std::string_view s, std::size_t& i) {
    auto b = static_cast<unsigned char>(s[i]);
    int n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    // `i` must lie inside `s`. A stray continuation byte or a sequence cut off by the end costs
    // one byte, and decoding resumes at the next.
    if (n == 0 || i + std::size_t(n) > s.size()) {
        ++i;
        return 0xFFFD;
    }
    char32_t c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
    // The lead byte's low bits come first, then six bits from each further byte: E3 81 82 gives 3,
    // 1 and 2, which is 0x3042.
    for (int k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + std::size_t(k)]) & 0x3F);
    i += std::size_t(n);
    return c;
}

// Scripts written without spaces may break between any two characters.
bool BreaksAnywhere(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF);
}

// Closing punctuation that must not start a line.
bool NoLineStart(char32_t c) {
    static constexpr std::u32string_view kClosing = U"、。，．！？」』）ーゃゅょっャュョッ!?.,)";
    return kClosing.find(c) != std::u32string_view::npos;
}

struct Scratch {
    std::string plain;          // the text without tags
    std::vector<int> colourAt;  // per byte of `plain`: colour index or -1
    std::vector<ShapedGlyph> glyphs;
    std::vector<int> colourStack;
};

// Strips the colour tags (unknown colours keep the outer colour, and a stray closing tag is dropped).
void ReadTags(std::string_view text, Scratch& s, TextBlock& out) {
    s.plain.clear();
    s.colourAt.clear();
    s.colourStack.clear();
    for (std::size_t i = 0; i < text.size();) {
        if (text.compare(i, 7, "<color=") == 0) {
            auto close = text.find('>', i);
            if (close != std::string_view::npos) {
                auto colour = ParseColour(text.substr(i + 7, close - i - 7));
                // An unknown colour still pushes the outer index, so its closing tag pops its own
                // entry: in "<color=red>a<color=x>b</color>c</color>" all three letters keep index
                // 0.
                int index = s.colourStack.empty() ? -1 : s.colourStack.back();
                if (colour) {
                    out.colours.push_back(*colour);
                    index = int(out.colours.size()) - 1;
                }
                s.colourStack.push_back(index);
                i = close + 1;
                continue;
            }
        }
        if (text.compare(i, 8, "</color>") == 0) {
            if (!s.colourStack.empty()) s.colourStack.pop_back();
            i += 8;
            continue;
        }
        s.plain.push_back(text[i]);
        s.colourAt.push_back(s.colourStack.empty() ? -1 : s.colourStack.back());
        ++i;
    }
}

struct LineGlyph {
    std::uint32_t glyph;
    float x, offsetX, offsetY;
    int colour;
};

}  // namespace

void LayoutText(Font& font, UiAtlas& atlas, std::string_view text, const TextStyle& style, TextBlock& out) {
    static thread_local Scratch s;
    static thread_local std::vector<LineGlyph> line;
    out.quads.clear();
    out.colours.clear();
    out.width = out.height = 0;
    out.lines = 0;
    out.missingGlyphs = 0;
    // Taken before any glyph is fetched: if the atlas starts again halfway, the block keeps the
    // older number and shows as stale, as its first quads then are.
    out.atlasGeneration = atlas.generation();
    ReadTags(text, s, out);

    const int px = std::max(1, style.pixelSize);
    // Whole-pixel line height and ascender put each baseline on a whole pixel.
    const float lineHeight = std::ceil(font.LineHeight(px));
    const float ascender = std::round(font.Ascender(px));
    const float maxWidth = style.wrap && style.boxWidth > 0 ? style.boxWidth : 0;
    struct LineSpan {
        std::size_t first, count;
        float width;
    };
    static thread_local std::vector<LineSpan> spans;
    spans.clear();

    // Turns the pending glyphs into quads and records the line's span. A glyph with no picture,
    // such as a space, adds no quad, but the line still counts, so empty lines keep their height.
    auto emitLine = [&](float width) {
        std::size_t first = out.quads.size();
        float baseline = float(out.lines) * lineHeight + ascender;
        for (const auto& g : line) {
            // The entry is copied into the quad before the next call, which may clear the atlas
            // and the referenced entry with it.
            const AtlasEntry& e = atlas.Glyph(font, g.glyph, px);
            if (!e.ok || e.width == 0) continue;
            GlyphQuad q;
            q.x0 = std::round(g.x + g.offsetX) + float(e.left);
            q.y0 = baseline - g.offsetY - float(e.top);
            q.x1 = q.x0 + float(e.width);
            q.y1 = q.y0 + float(e.height);
            q.u0 = e.u0, q.v0 = e.v0, q.u1 = e.u1, q.v1 = e.v1;
            q.colour = g.colour;
            out.quads.push_back(q);
        }
        spans.push_back({first, out.quads.size() - first, width});
        out.width = std::max(out.width, width);
        ++out.lines;
        line.clear();
    };

    std::string_view plain = s.plain;
    std::size_t start = 0;
    // The `<=` lets an empty last paragraph through: empty text makes one line, and "a\n" makes
    // two.
    while (start <= plain.size()) {
        std::size_t end = plain.find('\n', start);
        if (end == std::string_view::npos) end = plain.size();
        std::string_view paragraph = plain.substr(start, end - start);
        if (!paragraph.empty() && paragraph.back() == '\r') paragraph.remove_suffix(1);
        font.Shape(paragraph, px, s.glyphs);
        line.clear();
        float x = 0;
        // The last place the line may break: before glyph `breakAt`, the line then `breakWidth` wide.
        std::size_t breakAt = 0;
        float breakWidth = 0;
        for (std::size_t gi = 0; gi < s.glyphs.size(); ++gi) {
            const ShapedGlyph& g = s.glyphs[gi];
            std::size_t at = g.cluster;
            char32_t c = at < paragraph.size() ? NextChar(paragraph, at) : U' ';
            if (g.glyph == 0 && c != U'\r') ++out.missingGlyphs;
            bool space = c == U' ' || c == U'\t' || c == U'\u3000';
            if (space) {
                // The space itself stays on the old line, hence the + 1, but its advance is not in
                // that line's width.
                breakAt = line.size() + 1;
                breakWidth = x;
            } else if (BreaksAnywhere(c) && !NoLineStart(c) && !line.empty()) {
                breakAt = line.size();
                breakWidth = x;
            }
            // A space may hang over the edge. With advances of 10 and a width of 50, "ab cdef"
            // overflows at `e` (50 + 10): the cut is 3, the first line is 20 wide, `c` and `d`
            // move from 30 and 40 to 0 and 10, and `e` follows at 20.
            if (maxWidth > 0 && !space && x + g.advance > maxWidth && !line.empty()) {
                // Carry the glyphs after the break point to the next line.
                std::size_t cut = breakAt > 0 ? breakAt : line.size();
                // With no break point the line is cut right before this glyph, so a word wider
                // than the box is split.
                float cutWidth = breakAt > 0 ? breakWidth : x;
                static thread_local std::vector<LineGlyph> carry;
                carry.assign(line.begin() + std::ptrdiff_t(cut), line.end());
                line.resize(cut);
                emitLine(cutWidth);
                // Nothing is carried when the break lies right before this glyph; the pen then
                // goes back to 0.
                float shift = carry.empty() ? x : carry.front().x;
                for (auto& cg : carry) {
                    cg.x -= shift;
                    line.push_back(cg);
                }
                x -= shift;
                breakAt = 0;
                breakWidth = 0;
            }
            // Clusters count from the paragraph but `colourAt` from the whole plain text, hence
            // `start`.
            int colour = g.cluster < paragraph.size() ? s.colourAt[start + g.cluster] : -1;
            line.push_back({g.glyph, x, g.offsetX, g.offsetY, colour});
            x += g.advance;
        }
        emitLine(x);
        start = end + 1;
        if (end == plain.size()) break;
    }
    out.height = float(out.lines) * lineHeight;

    // Align each line in the box, and the block in the box's height.
    float boxW = style.boxWidth > 0 ? style.boxWidth : out.width;
    float boxH = style.boxHeight > 0 ? style.boxHeight : out.height;
    int column = int(style.anchor) % 3, row = int(style.anchor) / 3;
    float dy = row == 0 ? 0 : row == 1 ? std::round((boxH - out.height) / 2) : boxH - out.height;
    for (const auto& span : spans) {
        float dx = column == 0 ? 0 : column == 1 ? std::round((boxW - span.width) / 2) : boxW - span.width;
        for (std::size_t i = span.first; i < span.first + span.count; ++i) {
            auto& q = out.quads[i];
            q.x0 += dx, q.x1 += dx, q.y0 += dy, q.y1 += dy;
        }
    }
}

}  // namespace engine
