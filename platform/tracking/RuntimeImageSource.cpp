/*
 * Turns a picture held in memory into a target definition that datasets can share. Both setters
 * take the same path: the common check of printed width and name, then a check of the picture
 * itself, then a new definition is filled in and stored as the last step. A refused call therefore
 * leaves the earlier definition in place.
 */
#include "platform/tracking/RuntimeImageSource.h"

#include <cmath>

#include "engine/log/Log.h"

namespace platform {

bool RuntimeImageSource::Check(float printedWidth, const std::string& targetName) const {
    if (!IsValidTargetName(targetName)) {
        engine::Log::Errorf("Run-time target name '{}' is not valid (1 to 64 of A-Z a-z 0-9 _ - .)",
                            targetName);
        return false;
    }
    // The negated comparison also refuses NaN, for which every ordering test is false; isfinite
    // then refuses infinity.
    if (!(printedWidth > 0) || !std::isfinite(printedWidth)) {
        engine::Log::Errorf("Run-time target '{}' needs a positive printed width, not {}", targetName,
                            printedWidth);
        return false;
    }
    return true;
}

bool RuntimeImageSource::SetImage(int width, int height, std::span<const std::uint8_t> rgba,
                                  float printedWidth, const std::string& targetName) {
    if (!Check(printedWidth, targetName)) return false;
    // The sign tests come first because the casts would turn a negative size into a huge one. A
    // 2x3 picture needs exactly 24 bytes.
    if (width <= 0 || height <= 0 || rgba.size() != std::size_t(width) * std::size_t(height) * 4) {
        engine::Log::Errorf("Run-time target '{}': the picture is empty or its pixels do not fill {}x{}",
                            targetName, width, height);
        return false;
    }
    auto d = std::make_shared<TargetDefinition>();
    d->name = targetName;
    d->pixelWidth = width;
    d->pixelHeight = height;
    d->width = printedWidth;
    // Keeps the pixel aspect: 200x100 pixels printed 0.5 wide are 0.25 high.
    d->height = printedWidth * float(height) / float(width);
    d->rgba.assign(rgba.begin(), rgba.end());
    // Replaces the pointer, not the contents, so whoever holds the former definition keeps it
    // unchanged.
    definition_ = std::move(d);
    return true;
}

bool RuntimeImageSource::SetPngImage(std::span<const std::byte> png, float printedWidth,
                                     const std::string& targetName) {
    if (!Check(printedWidth, targetName)) return false;
    int w = 0, h = 0;
    if (!ReadPngSize(png, w, h)) {
        engine::Log::Errorf("Run-time target '{}': the picture is not a readable PNG", targetName);
        return false;
    }
    auto d = std::make_shared<TargetDefinition>();
    d->name = targetName;
    d->pixelWidth = w;
    d->pixelHeight = h;
    d->width = printedWidth;
    d->height = printedWidth * float(h) / float(w);
    d->png.assign(png.begin(), png.end());
    definition_ = std::move(d);
    return true;
}

}  // namespace platform
