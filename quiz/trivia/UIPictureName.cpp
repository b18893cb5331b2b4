/*
 * Rewrites the Text on its own object after each frame's updates, from the sprite that the
 * referenced image shows at that moment. ShortName reduces the sprite's path to a readable word,
 * which is then placed into the format.
 */
#include "quiz/trivia/UIPictureName.h"

#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"

namespace Zelvora {

void UIPictureName::Describe(engine::Schema<UIPictureName>& s) {
    s.field("image", &UIPictureName::image).field("format", &UIPictureName::format);
}

std::string UIPictureName::ShortName(const std::string& path) {
    // The query or fragment goes first, since it may itself hold slashes or dots:
    // "Images/apple.png?v=1.2" becomes "Images/apple.png", then "apple.png", then "apple".
    std::string name = path.substr(0, path.find_first_of("?#"));
    if (auto slash = name.find_last_of('/'); slash != std::string::npos) name = name.substr(slash + 1);
    // A leading dot is not taken as the start of an extension, so ".png" stays whole.
    if (auto dot = name.find_last_of('.'); dot != std::string::npos && dot > 0) name = name.substr(0, dot);
    // A path that ends in a slash leaves nothing, so it is returned unchanged.
    return name.empty() ? path : name;
}

void UIPictureName::LateUpdate() {
    auto* text = object().GetComponent<engine::Text>();
    if (!text) return;
    const engine::Image* shown = image.get();
    if (!shown || !shown->object().activeInHierarchy() || !shown->sprite) {
        text->text.clear();
        return;
    }
    std::string name =
        ShortName(shown->sprite->path.empty() ? shown->sprite->file.string() : shown->sprite->path);
    std::string line = format;
    // Only the first "{}" is filled; a format without one gets the name appended after a space.
    if (auto at = line.find("{}"); at != std::string::npos)
        line.replace(at, 2, name);
    else
        line += " " + name;
    text->text = line;
}

}  // namespace Zelvora
