#pragma once
// Dataset pairs: "<name>.xml" lists the targets by name and printed size; "<name>.dat" beside it is a
// versioned binary container holding each target's reference image and (from version 2) its features. The
// layout of both files is in docs/formats.md. Readers refuse a corrupt, truncated or foreign file with
// an error that names the file; writers write the ".dat" first and the ".xml" last, each atomically,
// so a pair only appears to someone listing ".xml" files once both halves are in place.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct TargetDefinition {
    std::string name;
    float width = 0, height = 0;  // printed size in scene units
    int pixelWidth = 0, pixelHeight = 0;
    std::vector<std::byte> png;      // the reference image
    std::vector<std::uint8_t> rgba;  // run-time images instead of png: pixelWidth * pixelHeight * 4
    // The recogniser's features of the image (vision/CardFeatures.h), empty when the file has none:
    // they are then computed from the image when the target is added to the recogniser.
    std::vector<std::byte> features = {};  // (initialised here so older brace-initialisations stay complete)
};

struct DataSetContents {
    std::string name;  // the file name without ".xml"
    std::vector<TargetDefinition> targets;
};

// Version 2 added the features section; version 1 files are still read.
inline constexpr std::uint16_t kDatVersion = 2;
inline constexpr std::size_t kMaxDatBytes = std::size_t(512) << 20;
inline constexpr std::size_t kMaxXmlBytes = std::size_t(8) << 20;

// Reads the pair of `xmlPath` (its ".dat" is the same path with ".dat" for ".xml"). Every target the
// ".xml" lists must be in the ".dat" with a readable PNG.
std::optional<DataSetContents> ReadDataSetPair(const std::filesystem::path& xmlPath, std::string& error);
// Writes "<folder>/<name>.dat" then "<folder>/<name>.xml". Targets need a valid name, a positive width
// and PNG bytes; a height of 0 is taken from the image's aspect.
bool WriteDataSetPair(const std::filesystem::path& folder, const std::string& name,
                      std::vector<TargetDefinition> targets, std::string& error);

// The two halves on their own; `file` only names the source in errors.
std::vector<std::byte> EncodeDat(const std::vector<TargetDefinition>& targets);
std::optional<std::vector<TargetDefinition>> DecodeDat(std::span<const std::byte> bytes,
                                                       const std::string& file, std::string& error);
std::string EncodeXml(const std::vector<TargetDefinition>& targets);
// Names, widths and heights only.
std::optional<std::vector<TargetDefinition>> DecodeXml(std::string_view text, const std::string& file,
                                                       std::string& error);

// Names of targets and datasets: 1 to 64 of A-Z a-z 0-9 _ - . (they become parts of object and file names).
bool IsValidTargetName(std::string_view name);
// The size from a PNG's header; false when the bytes are not a PNG.
bool ReadPngSize(std::span<const std::byte> png, int& width, int& height);

}  // namespace platform
