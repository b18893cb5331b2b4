#pragma once
// Where voice messages are saved and loaded. Every creation recomputes the class-wide folder, so the
// last SavingPath created wins.
#include <string>

#include "engine/core/Component.h"
#include "engine/reflect/Schema.h"

class SavingPath : public engine::Component {
  public:
    void Awake() override;

    static void Describe(engine::Schema<SavingPath>& s) { s.field("customPath", &SavingPath::customPath); }

    std::string customPath;
    static inline std::string filePath;
};
