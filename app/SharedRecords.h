/*
 * Defines plain records with default values, each with a static Describe that pairs its members
 * with string keys; a new member stays out of the schema until it gets a field call there.
 */
#pragma once
// Small records shared by several components and content assets.
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/reflect/Schema.h"

struct ButtonList {
    engine::Ref<engine::SceneObject> buttonType;
    bool isActive = false;

    static void Describe(engine::Schema<ButtonList>& s) {
        s.field("buttonType", &ButtonList::buttonType).field("isActive", &ButtonList::isActive);
    }
};

struct TitleCategory {
    std::string categoryName;
    std::vector<engine::Ref<engine::SceneObject>> titleObjects;

    static void Describe(engine::Schema<TitleCategory>& s) {
        s.field("categoryName", &TitleCategory::categoryName)
            .field("titleObjects", &TitleCategory::titleObjects);
    }
};

// A data asset of content packs (see DataAsset.h for reading one).
struct ConstData {
    int maxhp = 0;
    std::string type;
    std::vector<int> intarray;
    std::vector<float> floatarray;
    std::vector<std::string> stringarray;

    static void Describe(engine::Schema<ConstData>& s) {
        // The keys are literals of their own: renaming a member in C++ leaves its key as it was,
        // while changing a key changes the name under which the schema knows the value.
        s.field("maxhp", &ConstData::maxhp)
            .field("type", &ConstData::type)
            .field("intarray", &ConstData::intarray);
        s.field("floatarray", &ConstData::floatarray).field("stringarray", &ConstData::stringarray);
    }
};
