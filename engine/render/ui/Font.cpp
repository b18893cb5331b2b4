/*
 * Opens a font with FreeType, shapes UTF-8 text into positioned glyphs with HarfBuzz, and renders
 * glyphs to coverage bitmaps. Shape yields glyph indices that Rasterise takes at the same pixel
 * size. The methods share one face, one HarfBuzz font, one buffer and a current size, so those
 * that depend on size call UseSize first, and calls on one Font must not overlap.
 */
#include "engine/render/ui/Font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <system_error>

#include "engine/log/Log.h"

namespace engine {
namespace fs = std::filesystem;

struct Font::Handles {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    hb_font_t* font = nullptr;
    hb_buffer_t* buffer = nullptr;
    // Released in reverse order of dependence: the HarfBuzz font uses the face, and the face
    // belongs to the library. The null checks let a half-finished Open clean up through here.
    ~Handles() {
        if (buffer) hb_buffer_destroy(buffer);
        if (font) hb_font_destroy(font);
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

// Each early return destroys f, which frees whatever was opened up to that point.
std::unique_ptr<Font> Font::Open(const fs::path& file, int faceIndex, std::string& error) {
    std::unique_ptr<Font> f(new Font());
    f->h_ = std::make_unique<Handles>();
    f->file_ = file;
    if (FT_Init_FreeType(&f->h_->library) != 0) {
        error = "cannot start FreeType";
        return nullptr;
    }
    if (FT_New_Face(f->h_->library, file.c_str(), faceIndex, &f->h_->face) != 0) {
        error = fmt::format("{} is not a font FreeType can read", file.string());
        return nullptr;
    }
    if (FT_Select_Charmap(f->h_->face, FT_ENCODING_UNICODE) != 0) {
        error = fmt::format("{} has no Unicode character map", file.string());
        return nullptr;
    }
    // The face needs a size before the HarfBuzz font is made, since that font takes its scale from
    // the face.
    f->UseSize(16);
    f->h_->font = hb_ft_font_create_referenced(f->h_->face);
    f->h_->buffer = hb_buffer_create();
    return f;
}

namespace {

// What fontconfig picks for Japanese, when it picks a file at all.
std::string FontconfigJapanese() {
    std::string found;
    if (!FcInit()) return found;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif:lang=ja"));
    if (!pattern) return found;
    // FcFontMatch expects both substitutions to have been applied to the pattern.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
        FcChar8* file = nullptr;
        // The string belongs to match, so it is copied before the pattern is destroyed.
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
            found = reinterpret_cast<const char*>(file);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return found;
}

}  // namespace

std::unique_ptr<Font> Font::OpenDefault(std::string& error) {
    // IPA PGothic first: the proportional face of the same package reads better than the monospaced
    // one. Fontconfig is asked only when none of the known files is there.
    std::vector<std::string> candidates = {
        "/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf",
        "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
        "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
    };
    bool askedFontconfig = false;
    // The bound allows one step past the known files. With 3 files, i = 3 asks fontconfig and
    // appends its answer as candidate 3; i = 4 then reaches the end again and stops.
    for (std::size_t i = 0; i <= candidates.size(); ++i) {
        if (i == candidates.size()) {
            if (askedFontconfig) break;
            askedFontconfig = true;
            std::string fc = FontconfigJapanese();
            if (fc.empty()) break;
            candidates.push_back(fc);
        }
        std::error_code ec;
        if (!fs::exists(candidates[i], ec)) continue;
        // Reasons for single files are dropped; the caller gets one general message if none will
        // do.
        std::string why;
        auto font = Open(candidates[i], 0, why);
        // A font without kana would draw every Japanese phrase as empty boxes.
        if (font && font->HasCharacter(U'あ') && font->HasCharacter(U'漢')) return font;
    }
    error = "no font with Japanese glyphs is installed (fonts-ipafont-gothic or fonts-noto-cjk)";
    return nullptr;
}

Font::~Font() = default;

void Font::UseSize(int pixelSize) {
    // Sizes outside the range are adjusted, not refused: 0 becomes 1 and 900 becomes 512.
    pixelSize = std::clamp(pixelSize, 1, 512);
    if (pixelSize == size_) return;
    FT_Set_Pixel_Sizes(h_->face, 0, FT_UInt(pixelSize));
    // HarfBuzz caches the face's scale, so without this call text would still be shaped at the old
    // size. During Open the HarfBuzz font does not exist yet, hence the check.
    if (h_->font) hb_ft_font_changed(h_->font);
    size_ = pixelSize;
}

void Font::Shape(std::string_view utf8, int pixelSize, std::vector<ShapedGlyph>& out) {
    out.clear();
    UseSize(pixelSize);
    hb_buffer_t* b = h_->buffer;
    hb_buffer_reset(b);
    hb_buffer_add_utf8(b, utf8.data(), int(utf8.size()), 0, int(utf8.size()));
    // Sets script, direction and language from the text itself, which hb_shape needs.
    hb_buffer_guess_segment_properties(b);
    hb_shape(h_->font, b, nullptr, 0);
    unsigned count = 0;
    hb_glyph_info_t* info = hb_buffer_get_glyph_infos(b, &count);
    hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(b, &count);
    out.reserve(count);
    // After shaping, codepoint holds a glyph index of this face and cluster the byte offset in the
    // UTF-8 text. Positions are in 1/64 pixel, so an advance of 640 becomes 10.
    for (unsigned i = 0; i < count; ++i)
        out.push_back({info[i].codepoint, info[i].cluster, float(pos[i].x_advance) / 64.0f,
                       float(pos[i].x_offset) / 64.0f, float(pos[i].y_offset) / 64.0f});
}

// Takes a glyph index, not a character. On failure out is left unchanged; a glyph without ink,
// such as a space, succeeds with empty coverage.
bool Font::Rasterise(std::uint32_t glyph, int pixelSize, GlyphBitmap& out) {
    UseSize(pixelSize);
    FT_Face face = h_->face;
    if (FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT) != 0) return false;
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) return false;
    const FT_Bitmap& bm = face->glyph->bitmap;
    out.width = int(bm.width);
    out.height = int(bm.rows);
    out.left = face->glyph->bitmap_left;
    out.top = face->glyph->bitmap_top;
    out.coverage.assign(std::size_t(out.width) * std::size_t(out.height), 0);
    // Rows are copied one by one because FreeType may pad them: with a width of 5 and a pitch of
    // 8, row 2 moves from offset 16 to offset 10.
    for (int y = 0; y < out.height; ++y)
        std::copy_n(bm.buffer + std::ptrdiff_t(y) * bm.pitch, out.width,
                    out.coverage.begin() + std::ptrdiff_t(y) * out.width);
    return true;
}

float Font::LineHeight(int pixelSize) {
    UseSize(pixelSize);
    // FreeType metrics are also in 1/64 pixel: 1216 gives 19.
    return float(h_->face->size->metrics.height) / 64.0f;
}

float Font::Ascender(int pixelSize) {
    UseSize(pixelSize);
    return float(h_->face->size->metrics.ascender) / 64.0f;
}

bool Font::HasCharacter(char32_t c) const {
    // Index 0 is the font's missing-glyph slot, so it means the character is not covered.
    return FT_Get_Char_Index(h_->face, FT_ULong(c)) != 0;
}

}  // namespace engine
