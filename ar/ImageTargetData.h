#pragma once
// The card table: for each dataset target, the content it shows and whether that content may stay on
// screen after the card is lost. A data asset (resources/Data/ImageTargetData.json, or inline in a
// scene).
#include <memory>
#include <string>
#include <vector>

#include "engine/reflect/Codec.h"
#include "engine/reflect/Schema.h"

struct ImageTargetData {
    struct Item {
        std::string gameobjectname;
        std::string imagetargetname;
        std::string path;  // relative to the persistent data folder
        float size = 0;
        std::string assetreference;  // an address in the content packs
        bool persistentstatus = false;

        static void Describe(engine::Schema<Item>& s) {
            s.field("gameobjectname", &Item::gameobjectname).field("imagetargetname", &Item::imagetargetname);
            s.field("path", &Item::path).field("size", &Item::size);
            s.field("assetreference", &Item::assetreference)
                .field("persistentstatus", &Item::persistentstatus);
        }
    };

    std::vector<Item> m_Items;

    // The first item for a target name (ordinal); null when none.
    const Item* Find(const std::string& imagetargetname) const;

    static void Describe(engine::Schema<ImageTargetData>& s) {
        s.field("m_Items", &ImageTargetData::m_Items);
    }
};

using ImageTargetTable = std::shared_ptr<const ImageTargetData>;

namespace engine {
// A resource path ("Data/ImageTargetData") or the table written inline.
template <>
struct Codec<ImageTargetTable> {
    static bool Read(const Json& j, ImageTargetTable& v, LoadContext& ctx);
    static Json Write(const ImageTargetTable& v);
};
}  // namespace engine
