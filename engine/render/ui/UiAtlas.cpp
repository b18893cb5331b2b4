/*
 * Packs glyphs and small sprites into one RGBA texture and remembers where each went. Glyph and
 * SpriteEntry look in their maps first; on a miss they make the picture, ask Place for a spot,
 * Blit it and store the entry. When Place finds no room, Reset wipes the texture with the entries
 * that point into it, raises the generation, and the picture is placed again. A returned reference
 * therefore holds only until a later call resets the atlas or releases its sprite.
 */
#include "engine/render/ui/UiAtlas.h"

#include <cstring>

#include "engine/log/Log.h"
#include "engine/render/ui/Font.h"
#include "engine/ui/Sprite.h"

namespace engine {

namespace {
constexpr int kPadding = 1;  // a transparent texel between neighbours, so filtering never bleeds
constexpr int kWhite = 4;
}  // namespace

UiAtlas::UiAtlas(int size) : texture_(std::make_shared<Texture>(size, size)), size_(size) {
    glyphs_.reserve(1024);
    Reset();
}

void UiAtlas::Reset() {
    std::fill(texture_->pixels.begin(), texture_->pixels.end(), std::uint8_t(0));
    shelfX_ = shelfY_ = shelfHeight_ = 0;
    glyphs_.clear();
    // Sprites with a texture of their own do not depend on the packing and stay; the rest, failed
    // ones included, are decoded again when next asked for.
    std::erase_if(sprites_, [](auto& e) { return e.second.own == nullptr; });
    int x = 0, y = 0;
    Place(kWhite, kWhite, x, y);
    std::uint8_t white[kWhite * kWhite * 4];
    std::memset(white, 255, sizeof white);
    Blit(x, y, kWhite, kWhite, white, kWhite * 4);
    // The centre is two texels from each edge of the patch, so filtering there meets only white.
    // The patch is placed first, at 0, 0, which makes this 2/2048 at the default size.
    white_ = {(float(x) + kWhite / 2.0f) / float(size_), (float(y) + kWhite / 2.0f) / float(size_)};
    // The count starts at 1 and the constructor also comes through here, so a TextBlock's default
    // 0 never matches an atlas.
    ++generation_;
    texture_->MarkChanged();
}

// Fills the current shelf from left to right and opens a new one below it when the width runs out.
// After the 4 x 4 white patch the next item starts at x = 5, on a shelf at least 5 high.
bool UiAtlas::Place(int w, int h, int& x, int& y) {
    if (w + kPadding > size_ || h + kPadding > size_) return false;
    if (shelfX_ + w + kPadding > size_) {
        shelfY_ += shelfHeight_;
        shelfX_ = 0;
        shelfHeight_ = 0;
    }
    if (shelfY_ + h + kPadding > size_) return false;
    x = shelfX_;
    y = shelfY_;
    shelfX_ += w + kPadding;
    shelfHeight_ = std::max(shelfHeight_, h + kPadding);
    return true;
}

void UiAtlas::Blit(int x, int y, int w, int h, const std::uint8_t* rgba, int stride) {
    for (int row = 0; row < h; ++row)
        std::memcpy(&texture_->pixels[(std::size_t(y + row) * std::size_t(size_) + std::size_t(x)) * 4],
                    rgba + std::ptrdiff_t(row) * stride, std::size_t(w) * 4);
    texture_->MarkChanged();
}

const AtlasEntry& UiAtlas::Glyph(Font& font, std::uint32_t glyph, int pixelSize) {
    // The font is not part of the key, so one atlas serves one font.
    std::uint64_t key = (std::uint64_t(pixelSize) << 32) | glyph;
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
    GlyphBitmap bm;
    AtlasEntry e;
    if (font.Rasterise(glyph, pixelSize, bm)) {
        ++rasterised_;
        e.left = bm.left;
        e.top = bm.top;
        e.width = bm.width;
        e.height = bm.height;
        e.ok = true;
        // A glyph with no area, such as a space, is `ok` but takes no room.
        if (bm.width > 0 && bm.height > 0) {
            int x = 0, y = 0;
            if (!Place(bm.width, bm.height, x, y)) {
                Log::Warningf("the UI atlas is full; it starts again");
                Reset();
                if (!Place(bm.width, bm.height, x, y)) e.ok = false;
            }
            if (e.ok) {
                std::vector<std::uint8_t> rgba(std::size_t(bm.width) * std::size_t(bm.height) * 4, 255);
                for (std::size_t i = 0; i < bm.coverage.size(); ++i) rgba[i * 4 + 3] = bm.coverage[i];
                Blit(x, y, bm.width, bm.height, rgba.data(), bm.width * 4);
                e.u0 = float(x) / float(size_);
                e.v0 = float(y) / float(size_);
                e.u1 = float(x + bm.width) / float(size_);
                e.v1 = float(y + bm.height) / float(size_);
            }
        }
    }
    // Failures are stored too, so a glyph that cannot be rasterised or placed is not tried again
    // before the next Reset.
    return glyphs_.emplace(key, e).first->second;
}

namespace {

std::shared_ptr<Texture> DecodeSprite(const Sprite& sprite) {
    std::string error;
    auto picture = LoadSpritePicture(sprite, error);
    if (!picture) Log::Warningf("sprite '{}' cannot be drawn: {}", sprite.path, error);
    return picture;
}

}  // namespace

const AtlasEntry& UiAtlas::SpriteEntry(const std::shared_ptr<Sprite>& sprite) {
    static const AtlasEntry none;
    if (!sprite) return none;
    auto it = sprites_.find(sprite.get());
    // A slot, placed or not, means the picture was tried: a broken one is not decoded every frame.
    if (it != sprites_.end() && it->second.sprite == sprite) return it->second.entry;
    SpriteSlot slot;
    slot.sprite = sprite;
    auto picture = DecodeSprite(*sprite);
    // The limit holds for each side, 512 at the default size, so a picture that passes finds room
    // after a Reset.
    if (picture && picture->width <= size_ / 4 && picture->height <= size_ / 4) {
        int x = 0, y = 0;
        if (!Place(picture->width, picture->height, x, y)) {
            Log::Warningf("the UI atlas is full; it starts again");
            Reset();
            Place(picture->width, picture->height, x, y);
        }
        Blit(x, y, picture->width, picture->height, picture->pixels.data(), picture->width * 4);
        slot.entry = {float(x) / float(size_),
                      float(y) / float(size_),
                      float(x + picture->width) / float(size_),
                      float(y + picture->height) / float(size_),
                      picture->width,
                      picture->height,
                      0,
                      0,
                      true};
    } else if (picture) {
        slot.own = picture;
        slot.entry.width = picture->width;
        slot.entry.height = picture->height;
    }
    return (sprites_[sprite.get()] = std::move(slot)).entry;
}

void UiAtlas::ReleaseUnusedSprites() {
    // A count of 1 is the slot's own pointer.
    std::erase_if(sprites_, [](const auto& entry) { return entry.second.sprite.use_count() == 1; });
}

std::shared_ptr<Texture> UiAtlas::SpriteTexture(const std::shared_ptr<Sprite>& sprite) {
    if (!sprite) return nullptr;
    // Makes sure the picture was tried, so that `own` is settled; it stays null for a sprite
    // packed in the atlas.
    SpriteEntry(sprite);
    auto it = sprites_.find(sprite.get());
    return it == sprites_.end() ? nullptr : it->second.own;
}

}  // namespace engine
