/*
 * Adds the pick command, which answers the gallery's waiting pick with a file, or with no file for
 * "cancel", and then runs one frame. It is refused while no pick is waiting.
 */
#include "tools/quorrel/GalleryCommand.h"

#include "platform/gallery/Gallery.h"
#include "tools/quorrel/Player.h"

namespace quorrel {
namespace {

std::string Pick(Player& p, const std::string& rest) {
    std::string r = rest;
    const std::string what = TakeWord(r);
    // A file name with spaces needs quotes, since leftover words are refused.
    if (what.empty() || !Trim(r).empty()) return "usage: pick <file> | pick cancel";
    auto& gallery = platform::Gallery::Of(p.engine());
    if (!gallery.IsPickWaiting()) return "the gallery is not waiting for a pick";
    gallery.AnswerPick(what == "cancel" ? std::nullopt : std::optional<std::string>(what));
    p.RunFrames(1);
    return "";
}

}  // namespace

void AddGalleryCommand() {
    Player::AddCommand("pick", "pick <file> | pick cancel", Pick);
}

}  // namespace quorrel
