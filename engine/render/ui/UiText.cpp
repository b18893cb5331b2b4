/*
 * Keeps one laid-out text per owner pointer and shapes it again when its string, its style or the
 * atlas generation no longer matches. Layout stamps an entry with the frame count that EndFrame
 * advances, and EndFrame drops entries whose stamp is old.
 */
#include "engine/render/ui/UiText.h"

#include "engine/log/Log.h"

namespace engine {

UiText::UiText() {
    std::string error;
    font_ = Font::OpenDefault(error);
    if (!font_) Log::Errorf("the UI draws no text: {}", error);
    entries_.reserve(256);
}

UiText::~UiText() = default;

namespace {
bool SameStyle(const TextStyle& a, const TextStyle& b) {
    return a.pixelSize == b.pixelSize && a.boxWidth == b.boxWidth && a.boxHeight == b.boxHeight &&
           a.anchor == b.anchor && a.wrap == b.wrap;
}
}  // namespace

// The returned block stays in place while other owners are added, until this owner's text is laid
// out again or swept.
const TextBlock& UiText::Layout(const void* owner, std::string_view text, const TextStyle& style) {
    if (!font_) return empty_;
    auto [it, added] = entries_.try_emplace(owner);
    Entry& e = it->second;
    e.lastUsed = frame_;
    if (added || e.text != text || !SameStyle(e.style, style) ||
        e.block.atlasGeneration != atlas_.generation()) {
        e.text.assign(text);
        e.style = style;
        LayoutText(*font_, atlas_, text, style, e.block);
        ++layouts_;
        if (e.block.missingGlyphs > 0)
            Log::Warningf("the UI font {} lacks {} character(s) of \"{}\"", font_->file().string(),
                          e.block.missingGlyphs, e.text);
    }
    return e.block;
}

void UiText::EndFrame(std::uint64_t frames) {
    ++frame_;
    // Sweeps on each 60th call: with the default 300, a text last used at frame 10 has age 290 at
    // frame 300 and stays, then 350 at frame 360 and goes.
    if (frame_ % 60 != 0) return;
    std::erase_if(entries_, [&](const auto& kv) { return frame_ - kv.second.lastUsed > frames; });
}

}  // namespace engine
