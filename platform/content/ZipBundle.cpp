#include "platform/content/ZipBundle.h"

#include <fmt/format.h>
#include <zip.h>

namespace platform {
namespace {

zip_t* Zip(void* handle) {
    return static_cast<zip_t*>(handle);
}

}  // namespace

std::unique_ptr<ZipBundle> ZipBundle::Open(const std::filesystem::path& file, std::string& error) {
    int code = 0;
    zip_t* zip = zip_open(file.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!zip) {
        zip_error_t e;
        zip_error_init_with_code(&e, code);
        error = fmt::format("cannot open the bundle {}: {}", file.string(), zip_error_strerror(&e));
        zip_error_fini(&e);
        return nullptr;
    }
    std::unique_ptr<ZipBundle> bundle(new ZipBundle());
    bundle->zip_ = zip;
    bundle->file_ = file;
    return bundle;
}

ZipBundle::~ZipBundle() {
    if (zip_) zip_discard(Zip(zip_));
}

bool ZipBundle::Has(const std::string& entry) const {
    return zip_name_locate(Zip(zip_), entry.c_str(), 0) >= 0;
}

std::optional<std::vector<std::byte>> ZipBundle::Read(const std::string& entry, std::string& error) const {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(Zip(zip_), entry.c_str(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
        error = fmt::format("the bundle {} has no entry {}", file_.filename().string(), entry);
        return std::nullopt;
    }
    zip_file_t* f = zip_fopen_index(Zip(zip_), st.index, 0);
    if (!f) {
        error = fmt::format("cannot read {} in {}: {}", entry, file_.filename().string(),
                            zip_strerror(Zip(zip_)));
        return std::nullopt;
    }
    std::vector<std::byte> data(static_cast<std::size_t>(st.size));
    zip_int64_t got = data.empty() ? 0 : zip_fread(f, data.data(), data.size());
    // A damaged entry shows up as a failed read (the CRC is checked at the end of the entry).
    bool ok = got == static_cast<zip_int64_t>(data.size());
    // One more read reaches the end of the entry, where a damaged one fails its CRC check.
    char extra = 0;
    if (ok) ok = zip_fread(f, &extra, 1) == 0;
    if (!ok)
        error =
            fmt::format("cannot read {} in {}: {}", entry, file_.filename().string(), zip_file_strerror(f));
    zip_fclose(f);
    if (!ok) return std::nullopt;
    return data;
}

std::vector<std::string> ZipBundle::Entries() const {
    std::vector<std::string> out;
    zip_int64_t n = zip_get_num_entries(Zip(zip_), 0);
    for (zip_int64_t i = 0; i < n; ++i)
        if (const char* name = zip_get_name(Zip(zip_), static_cast<zip_uint64_t>(i), 0))
            out.emplace_back(name);
    return out;
}

}  // namespace platform
