/*
 * Turns card images into a dataset pair on disk. ParseCardImage reads one command argument into a
 * file, a target name and a width; BuildDataSet loads the cards, computes their features together,
 * optionally rates them and writes the pair. A failure puts its reason in `error`, and a bad card
 * stops the build before anything is written.
 */
#include "platform/tracking/DataSetBuilder.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>

#include "engine/storage/Files.h"
#include "platform/tracking/DataSetFile.h"
#include "platform/tracking/vision/CardFeatures.h"
#include "platform/tracking/vision/ImageCodec.h"
#include "platform/tracking/vision/Recognizer.h"

namespace platform {

std::optional<CardImage> ParseCardImage(std::string_view arg, std::string& error) {
    CardImage card;
    std::string_view file = arg, rest;
    bool named = false;
    // Splitting at the last '=' lets the file path contain one itself.
    if (auto eq = arg.rfind('='); eq != std::string_view::npos) {
        file = arg.substr(0, eq);
        rest = arg.substr(eq + 1);
        named = true;
    }
    if (file.empty()) {
        error = fmt::format("'{}': no image file given", arg);
        return std::nullopt;
    }
    card.file = std::string(file);
    std::string_view target = rest;
    // The colon is looked for after the '=' alone, so one in the file path, as in a drive letter,
    // is not taken for a width.
    if (auto colon = rest.rfind(':'); named && colon != std::string_view::npos) {
        target = rest.substr(0, colon);
        std::string_view width = rest.substr(colon + 1);
        auto [ptr, ec] = std::from_chars(width.data(), width.data() + width.size(), card.width);
        // The whole text must be consumed: "0.2m" stops at the 'm' and is refused. Writing !(width
        // > 0) also catches NaN, which a plain width <= 0 would let through.
        if (ec != std::errc() || ptr != width.data() + width.size() || !(card.width > 0) ||
            !std::isfinite(card.width)) {
            error = fmt::format("'{}': the width '{}' is not a positive number", arg, width);
            return std::nullopt;
        }
    }
    // An empty target takes the file's stem, so "fox.png=:0.2" still gets the name "fox".
    card.target = target.empty() ? card.file.stem().string() : std::string(target);
    if (!IsValidTargetName(card.target)) {
        error = fmt::format("'{}': the target name '{}' is not valid (1 to 64 of A-Z a-z 0-9 _ - .)", arg,
                            card.target);
        return std::nullopt;
    }
    return card;
}

bool BuildDataSet(const std::string& name, const std::filesystem::path& folder,
                  const std::vector<CardImage>& cards, std::string& error, std::vector<BuiltCard>* built) {
    if (cards.empty()) {
        error = "a dataset needs at least one card image";
        return false;
    }
    // `targets`, `names` and `images` grow together, one element per card; the steps after the
    // loop match them by index.
    std::vector<TargetDefinition> targets;
    std::vector<std::string> names;
    std::vector<cv::Mat> images;
    for (auto& c : cards) {
        auto bytes = engine::ReadBytes(c.file);
        if (!bytes) {
            error = fmt::format("{}: cannot be read", c.file.string());
            return false;
        }
        TargetDefinition t;
        t.name = c.target;
        t.width = c.width;
        // Done before decoding, so a file that is not a PNG gets a different error from a PNG
        // whose picture is damaged.
        if (!ReadPngSize(*bytes, t.pixelWidth, t.pixelHeight)) {
            error = fmt::format("{}: not a readable PNG image", c.file.string());
            return false;
        }
        cv::Mat image = vision::DecodeImage(*bytes);
        if (image.empty()) {
            error = fmt::format("{}: the PNG image cannot be decoded", c.file.string());
            return false;
        }
        // The name is copied out before `t` is moved into `targets`, and the bytes are moved after
        // decoding has used them.
        names.push_back(t.name);
        images.push_back(image);
        t.png = std::move(*bytes);
        targets.push_back(std::move(t));
    }
    // Each card's features are spent mostly where it differs from the others of the dataset.
    std::vector<vision::CardFeatures> allFeatures = vision::ComputeDataSetFeatures(images);
    for (std::size_t i = 0; i < targets.size(); ++i) targets[i].features = allFeatures[i].Serialize();
    if (built) {
        auto ratings = vision::RateDataSet(names, images, allFeatures);
        // Ratings are appended without clearing `built`, and before the write, so they are there
        // even when the write fails.
        for (std::size_t i = 0; i < ratings.size(); ++i) built->push_back(BuiltCard{names[i], ratings[i]});
    }
    return WriteDataSetPair(folder, name, std::move(targets), error);
}

}  // namespace platform
