#pragma once
// Builds a dataset pair from card images: what `quorrel dataset build` runs.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/tracking/vision/CardRating.h"

namespace platform {

inline constexpr float kDefaultPrintedWidth = 0.1f;

struct CardImage {
    std::filesystem::path file;  // a PNG
    std::string target;          // the file's stem when not given
    float width = kDefaultPrintedWidth;
};

// "IMAGE", "IMAGE=TARGET", "IMAGE=TARGET:WIDTH" or "IMAGE=:WIDTH" (split at the last '=', then at the
// last ':'); nullopt with `error` set when the target or width is not valid.
std::optional<CardImage> ParseCardImage(std::string_view arg, std::string& error);
struct BuiltCard {
    std::string target;
    vision::CardRating rating;
};

// Reads each image, finds its features and writes "<folder>/<name>.dat" and "<folder>/<name>.xml"
// (DataSetFile.h). Nothing is written when any image cannot be read or is not a PNG. `built`, when
// given, gets each card's rating in the order of `cards`.
bool BuildDataSet(const std::string& name, const std::filesystem::path& folder,
                  const std::vector<CardImage>& cards, std::string& error,
                  std::vector<BuiltCard>* built = nullptr);

}  // namespace platform
