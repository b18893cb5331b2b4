#pragma once
// A picture handed to the image tracker at run time (a card photographed or downloaded on the device)
// to become a target of a dataset (DataSet::CreateTrackable).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/tracking/DataSetFile.h"

namespace platform {

class RuntimeImageSource {
  public:
    // RGBA pixels, rows top to bottom, printed `printedWidth` scene units wide. False (logged) for an
    // empty or inconsistent picture, a width that is not positive, or an invalid target name.
    bool SetImage(int width, int height, std::span<const std::uint8_t> rgba, float printedWidth,
                  const std::string& targetName);
    // The same from PNG bytes.
    bool SetPngImage(std::span<const std::byte> png, float printedWidth, const std::string& targetName);

    bool isValid() const { return definition_ != nullptr; }
    std::shared_ptr<const TargetDefinition> definition() const { return definition_; }

  private:
    bool Check(float printedWidth, const std::string& targetName) const;
    std::shared_ptr<const TargetDefinition> definition_;
};

}  // namespace platform
