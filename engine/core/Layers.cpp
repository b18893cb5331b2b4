/*
 * Searches one fixed table, whose index is the layer number, to turn names into layers and back.
 */
#include "engine/core/Layers.h"

#include <array>

namespace engine {
namespace {

constexpr std::array<std::string_view, 32> kNames = {
    "Default", "TransparentFX", "Ignore Raycast", "", "Water",       "UI", "",
    "",        "Atomic",        "AnswerZone",     "", "HeldContent",
};

}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
    if (name.empty()) return -1;
    for (int i = 0; i < int(kNames.size()); ++i)
        if (kNames[std::size_t(i)] == name) return i;
    return -1;
}

std::string LayerMask::LayerToName(int layer) {
    if (layer < 0 || layer >= int(kNames.size())) return {};
    return std::string(kNames[std::size_t(layer)]);
}

int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    int mask = 0;
    // An unknown name gives -1, which Of turns into 0; "Water" and "UI" give 16 | 32 = 48.
    for (auto n : names) mask |= Of(NameToLayer(n));
    return mask;
}

}  // namespace engine
