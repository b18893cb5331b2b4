#pragma once
// A content bundle: a zip file read with libzip. Entries are read whole into memory (the assets of a
// pack are small); names are the zip's own entry names ("templates/Trex.template.json").
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class ZipBundle {
  public:
    // The largest entry read into memory; larger ones are refused.
    static constexpr std::uint64_t kMaxEntryBytes = 512ull << 20;

    // Null with `error` set when the file is missing or not a zip.
    static std::unique_ptr<ZipBundle> Open(const std::filesystem::path& file, std::string& error);
    ~ZipBundle();
    ZipBundle(const ZipBundle&) = delete;
    ZipBundle& operator=(const ZipBundle&) = delete;

    bool Has(const std::string& entry) const;
    // nullopt with `error` set when the entry is missing or damaged (its CRC does not match).
    std::optional<std::vector<std::byte>> Read(const std::string& entry, std::string& error) const;
    std::vector<std::string> Entries() const;
    const std::filesystem::path& file() const { return file_; }

  private:
    ZipBundle() = default;
    void* zip_ = nullptr;  // zip_t*
    std::filesystem::path file_;
};

}  // namespace platform
