#pragma once
// Names the picture an image shows ("(picture: apple)"), for a screen drawn as text, where pictures
// themselves cannot be seen. Empty while the image is hidden or has no picture.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reflect/Schema.h"
#include "engine/ui/Image.h"

namespace Zelvora {

class UIPictureName : public engine::Component {
  public:
    // The last part of the picture's resource path or address, without its extension.
    static std::string ShortName(const std::string& path);

    void LateUpdate() override;
    static void Describe(engine::Schema<UIPictureName>& s);

    engine::Ref<engine::Image> image;
    std::string format = "(picture: {})";
};

}  // namespace Zelvora
