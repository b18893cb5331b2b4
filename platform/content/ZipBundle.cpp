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
    const std::string bundle = file_.filename().string();
    if (zip_stat(Zip(zip_), entry.c_str(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
        error = fmt::format("the bundle {} has no entry {}", bundle, entry);
        return std::nullopt;
    }
    // The sizes come from the zip's own directory: refuse what no real entry of this bundle can be
    // before allocating for it. Deflate expands at most 1032 times; stored entries not at all.
    std::error_code ec;
    const std::uint64_t fileBytes = std::filesystem::file_size(file_, ec);
    const std::uint64_t packed = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : fileBytes;
    if (st.size > kMaxEntryBytes || (!ec && packed > fileBytes) || st.size / 1032 > packed) {
        error = fmt::format("cannot read {} in {}: it declares {} bytes, more than the bundle can hold",
                            entry, bundle, st.size);
        return std::nullopt;
    }
    zip_file_t* f = zip_fopen_index(Zip(zip_), st.index, 0);
    if (!f) {
        error = fmt::format("cannot read {} in {}: {}", entry, bundle, zip_strerror(Zip(zip_)));
        return std::nullopt;
    }
    std::vector<std::byte> data(static_cast<std::size_t>(st.size));
    zip_int64_t got = data.empty() ? 0 : zip_fread(f, data.data(), data.size());
    bool ok = got == static_cast<zip_int64_t>(data.size());
    // One more read reaches the end of the entry, where a damaged one fails its CRC check.
    char extra = 0;
    zip_int64_t more = ok ? zip_fread(f, &extra, 1) : 0;
    if (!ok || more != 0) {
        // A short entry is no failure of libzip's, whose message would read "No error".
        const bool libzipFailed = zip_error_code_zip(zip_file_get_error(f)) != ZIP_ER_OK;
        error = fmt::format("cannot read {} in {}: {}", entry, bundle,
                            libzipFailed ? zip_file_strerror(f)
                            : more > 0   ? "it holds more than it declares"
                                         : "it holds less than it declares");
        ok = false;
    }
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
