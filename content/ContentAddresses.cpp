/*
 * Builds the addresses used for downloads and reduces raw error text to a phrase term. Service
 * addresses share one lookup that prefers a setting over a default path under the store; the other
 * functions work on their arguments alone.
 */
#include "content/ContentAddresses.h"

#include <cctype>

#include "engine/config/Settings.h"

namespace content {
namespace {

// A known setting replaces the whole address, store part included. The default is appended with no
// slash added, so the store URL has to end in one.
std::string SettingOr(std::string_view key, std::string_view underStore) {
    if (engine::Settings::Find(key)) return engine::Settings::Instance().GetString(key);
    return engine::Settings::Instance().StoreUrl() + std::string(underStore);
}

}  // namespace

// "store" and "//a/b" give "store/a/b"; an empty base returns the path with its leading slashes
// intact.
std::string JoinUrl(std::string_view base, std::string_view path) {
    if (base.empty()) return std::string(path);
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    std::string out(base);
    if (out.back() != '/') out += '/';
    out += path;
    return out;
}

std::string ResolveUrl(std::string_view base, std::string_view address) {
    if (address.find("://") != std::string_view::npos) return std::string(address);
    return JoinUrl(base, address);
}

std::string LastPathSegment(std::string_view url) {
    // The query is cut first because it may hold a slash itself: "a/b.xml?p=c/d" gives "b.xml".
    url = url.substr(0, url.find_first_of("?#"));
    auto slash = url.rfind('/');
    return std::string(slash == std::string_view::npos ? url : url.substr(slash + 1));
}

std::string FileUrl(std::string_view path) {
    static const char* hex = "0123456789ABCDEF";
    std::string out = "file://";
    // Unsigned bytes keep isalnum and the hex index in range for UTF-8: 0xC3 becomes "%C3".
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

bool IsPlainFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    // The explicit length keeps the NUL in the set; a view of the bare literal would end before
    // it.
    return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

std::string DatasetsUrl() {
    return SettingOr("datasets.url", "Tandrel/datasets");
}
std::string VideoUrl() {
    return SettingOr("media.videoUrl", "video/");
}
std::string MediaFolderUrl() {
    return SettingOr("media.folderUrl", "Tandrel/version1/video");
}
std::string UploadUrl() {
    return SettingOr("media.uploadUrl", "upload");
}
std::string WebServiceUrl() {
    return SettingOr("webService.url", "api/zim/zimdata.php");
}

double WebServiceTimeoutSeconds() {
    if (engine::Settings::Find("webService.timeoutSeconds"))
        return engine::Settings::Instance().GetDouble("webService.timeoutSeconds");
    return 30.0;
}

// Damage markers are tried first, so a text that also contains "HTTP/" still counts as damaged.
std::string FailureTerm(std::string_view error) {
    for (const char* damaged : {"failed its checksum", "bytes instead of", "not cached", "damaged"})
        if (error.find(damaged) != std::string_view::npos) return "Dlc/Damaged";
    // An HTTP status ("HTTP/1.1 404 Not Found", "HTTP 500"), a catalog that is not one, or content the
    // store does not list: the store answered, and said no.
    for (const char* refused :
         {"HTTP/", "HTTP ", "no content is labelled", "not a valid", "catalog:", "content index"})
        if (error.find(refused) != std::string_view::npos) return "Dlc/Refused";
    return "Dlc/CannotReach";
}

}  // namespace content
