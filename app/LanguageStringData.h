#pragma once
// A multi-language string table, kept as a data asset (a JSON resource such as "Data/LanguageStrings").
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/reflect/Schema.h"

struct LanguageStringData {
    struct Item {
        std::string id;
        std::string en;
        std::string jp;
        std::string ru;
        std::string ch;
        std::string fr;
        std::string ko;

        static void Describe(engine::Schema<Item>& s) {
            s.field("id", &Item::id).field("en", &Item::en).field("jp", &Item::jp).field("ru", &Item::ru);
            s.field("ch", &Item::ch).field("fr", &Item::fr).field("ko", &Item::ko);
        }
    };

    // nullopt, with one logged error, when the resource is missing or malformed.
    static std::optional<LanguageStringData> Load(std::string_view resourcePath);

    static void Describe(engine::Schema<LanguageStringData>& s) {
        s.field("m_Items", &LanguageStringData::m_Items);
    }

    std::vector<Item> m_Items;
};
