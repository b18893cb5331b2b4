#pragma once
// One typeface through FreeType (outlines, rasterising) and HarfBuzz (shaping). The UI draws every text
// with the one font that has Japanese: IPA Gothic or Noto Sans CJK, found through fontconfig or their
// Debian paths. Sizes are pixels; a face switches size only when a text of another size is shaped or
// rasterised, which the text and glyph caches keep out of a steady frame.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct ShapedGlyph {
    std::uint32_t glyph = 0;    // 0 is the font's .notdef: a character the font lacks
    std::uint32_t cluster = 0;  // byte offset of its character in the shaped text
    float advance = 0;          // pixels
    float offsetX = 0, offsetY = 0;
};

struct GlyphBitmap {
    int width = 0, height = 0;
    int left = 0, top = 0;  // from the pen position to the bitmap's top-left corner, y up
    std::vector<std::uint8_t> coverage;
};

class Font {
  public:
    // The face in `file` (`faceIndex` picks one from a collection); null with `error` set otherwise.
    static std::unique_ptr<Font> Open(const std::filesystem::path& file, int faceIndex, std::string& error);
    // The UI's font: one with kana and kanji. Null with `error` set when none is installed.
    static std::unique_ptr<Font> OpenDefault(std::string& error);
    ~Font();

    // Shapes one line of plain UTF-8 at `pixelSize` into `out` (cleared first).
    void Shape(std::string_view utf8, int pixelSize, std::vector<ShapedGlyph>& out);
    bool Rasterise(std::uint32_t glyph, int pixelSize, GlyphBitmap& out);
    float LineHeight(int pixelSize);
    float Ascender(int pixelSize);
    bool HasCharacter(char32_t c) const;
    const std::filesystem::path& file() const { return file_; }

  private:
    Font() = default;
    void UseSize(int pixelSize);

    struct Handles;
    std::unique_ptr<Handles> h_;
    std::filesystem::path file_;
    int size_ = 0;
};

}  // namespace engine
