#pragma once
// The UI's text service: the font, the atlas its glyphs live in, and the laid-out texts kept per owner
// (a Text, an input field) until their text, size or box changes. Layout and painting both ask here,
// so a steady screen shapes nothing and rasterises nothing.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/render/ui/Font.h"
#include "engine/render/ui/TextLayout.h"
#include "engine/render/ui/UiAtlas.h"

namespace engine {

class UiText {
  public:
    UiText();  // opens the default font; without one every text lays out empty (logged once)
    ~UiText();

    const TextBlock& Layout(const void* owner, std::string_view text, const TextStyle& style);
    // Forgets the texts not asked for during the last `frames` calls of EndFrame.
    void EndFrame(std::uint64_t frames = 300);

    UiAtlas& atlas() { return atlas_; }
    Font* font() { return font_.get(); }
    std::uint64_t layouts() const { return layouts_; }  // texts shaped so far

  private:
    struct Entry {
        std::string text;
        TextStyle style;
        TextBlock block;
        std::uint64_t lastUsed = 0;
    };
    std::unique_ptr<Font> font_;
    UiAtlas atlas_;
    std::unordered_map<const void*, Entry> entries_;
    std::uint64_t frame_ = 0;
    std::uint64_t layouts_ = 0;
    TextBlock empty_;
};

}  // namespace engine
