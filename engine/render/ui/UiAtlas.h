#pragma once
// The UI's one texture: a white patch for plain colour, every glyph drawn so far and the small
// sprites, packed on shelves. Drawing a screen from one texture keeps it to a draw call or a few.
// Glyphs are rasterised once per (glyph, pixel size); sprites are decoded once. When the atlas is
// full it is cleared and refilled from what the next frames draw (its generation changes, so cached
// text layouts know their texture coordinates went stale).
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/render/Texture.h"
#include "engine/render/UiDrawList.h"

namespace engine {

class Font;
struct Sprite;

struct AtlasEntry {
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    int width = 0, height = 0;
    int left = 0, top = 0;  // glyphs: bitmap offset from the pen, y up
    bool ok = false;
};

class UiAtlas {
  public:
    explicit UiAtlas(int size = 2048);

    const std::shared_ptr<Texture>& texture() const { return texture_; }
    std::uint64_t generation() const { return generation_; }
    // Texture coordinates of the centre of the white patch.
    Vec2 whiteUv() const { return white_; }

    const AtlasEntry& Glyph(Font& font, std::uint32_t glyph, int pixelSize);
    // A sprite's picture: in the atlas when it fits a quarter of it; otherwise (or when it cannot be
    // decoded) `ok` is false and SpriteTexture gives its own texture, or none.
    const AtlasEntry& SpriteEntry(const std::shared_ptr<Sprite>& sprite);
    std::shared_ptr<Texture> SpriteTexture(const std::shared_ptr<Sprite>& sprite);

    std::uint64_t rasterisedGlyphs() const { return rasterised_; }
    // Lets go of the sprites no one else holds any more (their own textures with them; their place in
    // the atlas comes back when it starts again).
    void ReleaseUnusedSprites();
    std::size_t spriteCount() const { return sprites_.size(); }

  private:
    bool Place(int w, int h, int& x, int& y);
    void Reset();
    void Blit(int x, int y, int w, int h, const std::uint8_t* rgba, int stride);

    std::shared_ptr<Texture> texture_;
    int size_;
    int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
    Vec2 white_{0, 0};
    std::uint64_t generation_ = 1;
    std::uint64_t rasterised_ = 0;
    std::unordered_map<std::uint64_t, AtlasEntry> glyphs_;
    struct SpriteSlot {
        std::shared_ptr<Sprite> sprite;  // kept while it has a place here
        AtlasEntry entry;
        std::shared_ptr<Texture> own;  // for a picture too big for the atlas
    };
    std::unordered_map<const Sprite*, SpriteSlot> sprites_;
};

}  // namespace engine
