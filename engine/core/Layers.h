#pragma once
// Layers by name. An object's layer is a number 0..31; cameras draw and ray casts hit by masks with one
// bit per layer. The names are the project's fixed table: "Default" 0, "TransparentFX" 1,
// "Ignore Raycast" 2, "Water" 4, "UI" 5, "Atomic" 8 (the atom models of element cards), "AnswerZone" 9
// (where cards are placed to answer a quiz), "HeldContent" 11 (content held in front of the camera).
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

struct LayerMask {
    static constexpr int kEverything = -1;
    // -1 for a name that is not in the table.
    static int NameToLayer(std::string_view name);
    // "" for a layer without a name.
    static std::string LayerToName(int layer);
    // The mask of the named layers; names not in the table add nothing.
    static int GetMask(std::initializer_list<std::string_view> names);
    static int Of(int layer) { return layer >= 0 && layer < 32 ? int(1u << layer) : 0; }
};

}  // namespace engine
