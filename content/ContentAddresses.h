#pragma once
// Addresses and local names shared by the download components: where each service lives (settings,
// with defaults under the content store), how addresses are joined, and which file names are safe to
// write under a folder of ours.
#include <string>
#include <string_view>

namespace content {

// `base` and `path` with exactly one "/" between them ("" base → `path`).
std::string JoinUrl(std::string_view base, std::string_view path);
// An address with a scheme ("http://…", "file://…") as it is; anything else is taken under `base`, so a
// store's own index can name its files relative to wherever the store is served from.
std::string ResolveUrl(std::string_view base, std::string_view address);
// The text after the last "/" (query and fragment cut off).
std::string LastPathSegment(std::string_view url);

// "file://" and the path, with every byte but letters, digits, "/" and "-._~" percent-encoded.
std::string FileUrl(std::string_view path);

// A name that stays inside the folder it is joined to: not empty, not "." or "..", no "/", "\\" or NUL.
bool IsPlainFileName(std::string_view name);

// What a parent is told about a failed download, as a phrase term, from the error text the content
// system or a web request gave: "Dlc/CannotReach" (no answer from the store), "Dlc/Refused" (the store
// answered with an error, or does not have the content) or "Dlc/Damaged" (what arrived failed its check).
std::string FailureTerm(std::string_view error);

// Service addresses. Each is a setting when the settings know its key, else the default shown.
std::string DatasetsUrl();          // "datasets.url": <store>Tandrel/datasets
std::string VideoUrl();             // "media.videoUrl": <store>video/ (a file name is appended directly)
std::string MediaFolderUrl();       // "media.folderUrl": <store>Tandrel/version1/video
std::string UploadUrl();            // "media.uploadUrl": <store>upload
std::string WebServiceUrl();        // "webService.url": <store>api/zim/zimdata.php
double WebServiceTimeoutSeconds();  // "webService.timeoutSeconds": 30

}  // namespace content
