/*
 * Holds an image's state as public fields, with methods that add a keyword only once and clamp the
 * fill amount.
 */
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/reflect/Schema.h"
#include "engine/ui/Sprite.h"

namespace engine {

class Image : public Component {
  public:
    void EnableKeyword(std::string keyword);
    void DisableKeyword(std::string keyword);
    bool IsKeywordEnabled(const std::string& keyword) const;
    void SetFillAmount(float amount);  // clamped to [0, 1]

    static void Describe(Schema<Image>& s);

    std::shared_ptr<Sprite> sprite;
    Color color;
    // A direct write skips the clamp in SetFillAmount.
    float fillAmount = 1;
    bool raycastTarget = true;
    // Kept in the order of enabling.
    std::vector<std::string> materialKeywords;
};

}  // namespace engine
