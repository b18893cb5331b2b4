/*
 * Carries one HTTP or file transfer from setup to callback. Send opens the download file and
 * digest, configures a libcurl handle and gives it to the Net; libcurl then feeds OnHeader,
 * OnWrite and OnProgress. When the transfer ends, Net::Poll calls Complete, which settles the
 * result, and later Deliver, which runs on_complete once. Failures go through Fail, which drops
 * the partial file and frees the handle. Setters for headers, file and expected content work only
 * before Send.
 */
#include "engine/net/WebRequest.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <system_error>
#include <type_traits>

#include "engine/config/Settings.h"
#include "engine/log/Log.h"
#include "engine/net/Net.h"
#include "engine/net/Sha256Stream.h"

namespace engine {
namespace fs = std::filesystem;
namespace {

CURL* Easy(void* handle) {
    return static_cast<CURL*>(handle);
}

std::string Lower(std::string_view text) {
    std::string out(text);
    // The lambda takes unsigned char because tolower is undefined for negative values, which bytes
    // above 127 can be as plain char.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// application/x-www-form-urlencoded: unreserved characters stay, a space is '+', the rest is %XX.
std::string FormEncode(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            // The two halves of the byte index the digit table: '&' is 0x26, so it becomes %26.
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// A line break in a header would begin another header line, and a zero byte would cut the text
// short where it is passed on as a C string.
bool HasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos || text.find('\0') != std::string_view::npos;
}

// Errors in taking or decoding the body count as processing errors; everything else libcurl
// reports counts as a connection error.
WebResult ResultOf(CURLcode code) {
    switch (code) {
        case CURLE_OK:
            return WebResult::Success;
        case CURLE_WRITE_ERROR:
        case CURLE_BAD_CONTENT_ENCODING:
        case CURLE_OUT_OF_MEMORY:
            return WebResult::DataProcessingError;
        default:
            return WebResult::ConnectionError;
    }
}

static_assert(std::is_same_v<curl_off_t, std::int64_t>,
              "OnProgress is handed to libcurl as its xferinfo callback");

}  // namespace

WebRequest::WebRequest(std::string method, std::string url)
    : method_(std::move(method)), url_(std::move(url)) {}

// The factories return a shared_ptr because Net::Queue calls weak_from_this, which yields an empty
// reference for an object not owned by one.
std::shared_ptr<WebRequest> WebRequest::Get(std::string url) {
    return std::shared_ptr<WebRequest>(new WebRequest("GET", std::move(url)));
}

std::shared_ptr<WebRequest> WebRequest::Post(std::string url, const Form& form) {
    std::shared_ptr<WebRequest> request(new WebRequest("POST", std::move(url)));
    for (const auto& [name, value] : form) {
        // The body is empty only before the first pair, since each pair adds at least '='. The
        // form a="1 2", b="x&y" becomes a=1+2&b=x%26y.
        if (!request->uploadBody_.empty()) request->uploadBody_ += '&';
        request->uploadBody_ += FormEncode(name) + "=" + FormEncode(value);
    }
    return request;
}

std::shared_ptr<WebRequest> WebRequest::Put(std::string url, std::vector<std::byte> body) {
    std::shared_ptr<WebRequest> request(new WebRequest("PUT", std::move(url)));
    // The length is passed along, so zero bytes in the body are kept.
    request->uploadBody_.assign(reinterpret_cast<const char*>(body.data()), body.size());
    return request;
}

std::shared_ptr<WebRequest> WebRequest::Put(std::string url, std::string_view body) {
    std::shared_ptr<WebRequest> request(new WebRequest("PUT", std::move(url)));
    request->uploadBody_ = std::string(body);
    return request;
}

WebRequest::~WebRequest() {
    // libcurl wants an easy handle out of its multi handle before it is cleaned up, so this comes
    // before ReleaseHandle.
    if (net_ && easy_) net_->Stop(*this);
    DiscardDownloadFile();
    ReleaseHandle();
}

void WebRequest::SetHeader(std::string name, std::string value) {
    if (sent_) {
        Log::Errorf("Web request {}: header \"{}\" set after Send is ignored", url_, name);
        return;
    }
    bool badName = name.empty() || HasLineBreak(name) || name.find_first_of(": \t") != std::string::npos;
    if (badName || HasLineBreak(value)) {
        Log::Errorf(
            "Web request {}: refused header \"{}\": a header name or value may not hold a line break, "
            "and a name no colon or blank",
            url_, name);
        return;
    }
    // Names match without regard to case: setting "accept" after "Accept" replaces the value and
    // keeps the first spelling, so one header is sent.
    for (auto& [n, v] : headers_)
        if (Lower(n) == Lower(name)) {
            v = std::move(value);
            return;
        }
    headers_.emplace_back(std::move(name), std::move(value));
}

void WebRequest::SetTimeout(double seconds) {
    // Zero, negative, infinite and NaN all become 0, which makes Configure fall back to the stall
    // setting.
    timeoutSeconds_ = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
}

void WebRequest::SetDownloadFile(fs::path path, fs::path tempFolder, Durability durability) {
    if (sent_) {
        Log::Errorf("Web request {}: download file set after Send is ignored", url_);
        return;
    }
    downloadPath_ = std::move(path);
    tempFolder_ = std::move(tempFolder);
    durability_ = durability;
}

void WebRequest::ExpectContent(std::uint64_t size, std::string sha256) {
    if (sent_) {
        Log::Errorf("Web request {}: expected content set after Send is ignored", url_);
        return;
    }
    expectContent_ = true;
    expectedSize_ = size;
    // Compared later as plain text with the digest from Sha256Stream, so it has to be 64
    // lower-case hex digits.
    expectedSha256_ = std::move(sha256);
}

// Problems are not returned: each one is recorded with Fail and queued, so on_complete runs from a
// later Poll and not inside Send. The caller must keep the request alive until then.
void WebRequest::Send(Net& net) {
    if (sent_) {
        Log::Errorf("Web request {}: sent twice; the second Send is ignored", url_);
        return;
    }
    sent_ = true;
    net_ = &net;
    if (done_) {  // aborted before it was sent
        net.Queue(*this);
        return;
    }
    std::string problem;
    if (expectContent_ && downloadPath_.empty()) {
        Fail(WebResult::DataProcessingError, "expected content is checked only for a download file");
        net.Queue(*this);
        return;
    }
    if (!downloadPath_.empty() && !OpenDownloadFile(problem)) {
        Fail(WebResult::DataProcessingError, problem);
        net.Queue(*this);
        return;
    }
    if (expectContent_) {
        digest_ = std::make_unique<Sha256Stream>();
        // Adding no bytes asks whether the digest could start at all, before any transfer is set
        // up.
        if (!digest_->Add(nullptr, 0)) {
            Fail(WebResult::DataProcessingError, "the SHA-256 digest of the download could not be started");
            net.Queue(*this);
            return;
        }
    }
    if (!Configure(problem)) {
        Fail(WebResult::ConnectionError, problem);
        net.Queue(*this);
        return;
    }
    if (!net.Start(*this)) {
        Fail(WebResult::ConnectionError, "The network service could not take the request");
        net.Queue(*this);
    }
}

// Returns false only when no handle can be made. Once easy_ is set, ReleaseHandle owns the cleanup
// on every path.
bool WebRequest::Configure(std::string& problem) {
    CURL* easy = curl_easy_init();
    if (!easy) {
        problem = "libcurl could not make a request handle";
        return false;
    }
    easy_ = easy;
    curl_easy_setopt(easy, CURLOPT_URL, url_.c_str());
    // libcurl writes into this member, and the callbacks below get this as their argument, so the
    // handle must not outlive the request.
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer_);
    // Keeps libcurl from using signals for its timeouts, which would affect the whole process.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Sending to a file:// address would write a local file; only reading one is meant.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, method_ == "GET" ? "http,https,file" : "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    // A server's redirect therefore cannot lead to a local file, even for GET.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, 128L * 1024);

    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WebRequest::OnWrite);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &WebRequest::OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &WebRequest::OnProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
    // libcurl calls the progress function only when this is switched off.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);

    if (timeoutSeconds_ > 0) {
        // An explicit timeout limits the whole transfer. 0.0004 seconds would truncate to 0 ms,
        // which libcurl takes as no limit of ours, so it is raised to 1.
        auto ms = static_cast<long>(timeoutSeconds_ * 1000);
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, std::max(ms, 1L));
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, std::max(ms, 1L));
    } else if (double stall = Settings::Instance().GetDouble("net.timeoutSeconds");
               std::isfinite(stall) && stall > 0) {
        // Without an explicit timeout a long download may run on as long as data keeps coming. A
        // setting of 2.5 allows 2500 ms to connect and ends the transfer after 3 seconds below 1
        // byte per second.
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(stall * 1000));
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, std::max(1L, static_cast<long>(std::ceil(stall))));
    }

    bool hasContentType = false;
    curl_slist* list = nullptr;
    for (const auto& [name, value] : headers_) {
        hasContentType = hasContentType || Lower(name) == "content-type";
        list = curl_slist_append(list, (name + ": " + value).c_str());
    }
    if (method_ == "POST" || method_ == "PUT") {
        // libcurl keeps this pointer without copying the data, so uploadBody_ must not change
        // while the handle exists. The explicit size lets the body contain zero bytes.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, uploadBody_.data());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(uploadBody_.size()));
        // PUT reuses the POST path and changes only the verb, so the body options above serve
        // both.
        if (method_ == "PUT") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "PUT");
        if (!hasContentType)
            list =
                curl_slist_append(list, method_ == "POST" ? "Content-Type: application/x-www-form-urlencoded"
                                                          : "Content-Type: application/octet-stream");
        // Waiting for "100 Continue" costs a round trip (or a second) and some servers never send it.
        list = curl_slist_append(list, "Expect:");
    }
    // libcurl does not copy the list either; it is kept here until ReleaseHandle.
    headerList_ = list;
    if (list) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list);
    return true;
}

// Folders are created before anything is sent, so an unusable target fails without network
// traffic.
bool WebRequest::OpenDownloadFile(std::string& problem) {
    if (downloadPath_.filename().empty()) {
        problem = fmt::format("\"{}\" is not a file name", downloadPath_.string());
        return false;
    }
    fs::path folder = downloadPath_.parent_path();
    std::error_code ec;
    if (!folder.empty()) fs::create_directories(folder, ec);
    if (ec) {
        problem = fmt::format("Could not make folder {}: {}", folder.string(), ec.message());
        return false;
    }
    if (!tempFolder_.empty()) fs::create_directories(tempFolder_, ec);
    if (ec) {
        problem = fmt::format("Could not make folder {}: {}", tempFolder_.string(), ec.message());
        return false;
    }
    return downloadFile_.Open(downloadPath_, problem, tempFolder_, "part");
}

// The body as a whole against what was expected: a short body or a wrong digest never takes the name.
bool WebRequest::CheckExpectedContent(std::string& problem) {
    if (!expectContent_) return true;
    // Checked first, so a short body fails without waiting for the digest. A long one has already
    // been stopped in OnWrite.
    if (downloadedBytes_ != expectedSize_) {
        problem = fmt::format("the download has {} bytes instead of {}", downloadedBytes_, expectedSize_);
        return false;
    }
    // Finish blocks until the digest thread has hashed this stream's batches, so Net::Poll waits
    // here too.
    auto sha = digest_ ? digest_->Finish() : std::nullopt;
    digest_.reset();
    if (!sha) {
        problem = "OpenSSL could not finish the SHA-256 digest of the download";
        return false;
    }
    if (*sha != expectedSha256_) {
        problem =
            fmt::format("the download failed its checksum (SHA-256 {} instead of {})", *sha, expectedSha256_);
        return false;
    }
    return true;
}

bool WebRequest::CommitDownloadFile(std::string& problem) {
    // No open file means the body was kept in memory, which leaves nothing to commit.
    if (!downloadFile_.isOpen()) return true;
    return downloadFile_.Commit(problem, durability_);
}

void WebRequest::DiscardDownloadFile() {
    downloadFile_.Discard();
}

void WebRequest::ReleaseHandle() {
    // The handle goes before the list it refers to. Both pointers are nulled on the way, so
    // calling this again does nothing.
    if (easy_) curl_easy_cleanup(Easy(std::exchange(easy_, nullptr)));
    if (headerList_) curl_slist_free_all(static_cast<curl_slist*>(std::exchange(headerList_, nullptr)));
}

// Called after the Net has taken the handle out. Everything needed is read from the handle first,
// since each branch ends by freeing it. The checks run from transport to status to content, and
// the file takes its final name only after all of them pass.
void WebRequest::Complete(int curlCode) {
    auto code = static_cast<CURLcode>(curlCode);
    CURL* easy = Easy(easy_);
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &responseCode_);
    curl_off_t total = -1, now = 0;
    // libcurl reports -1 for an unknown length; dlTotal_ then keeps the last value from
    // OnProgress.
    if (curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total) == CURLE_OK && total >= 0)
        dlTotal_ = total;
    if (curl_easy_getinfo(easy, CURLINFO_SIZE_DOWNLOAD_T, &now) == CURLE_OK) dlNow_ = now;

    if (code != CURLE_OK) {
        if (!writeError_.empty()) Log::Errorf("Web request {}: {}", url_, writeError_);
        // When OnWrite refuses data, libcurl knows only that writing failed, so the stored reason
        // goes first, then libcurl's detailed text, then its general one.
        std::string text = !writeError_.empty() ? writeError_
                           : errorBuffer_[0]    ? std::string(errorBuffer_)
                                                : std::string(curl_easy_strerror(code));
        Fail(!writeError_.empty() ? WebResult::DataProcessingError : ResultOf(code), std::move(text));
    } else if (responseCode_ >= 400) {
        // The server's own line, such as "HTTP/1.1 404 Not Found", says more than the bare number.
        Fail(WebResult::ProtocolError,
             !statusLine_.empty() ? statusLine_ : fmt::format("HTTP {}", responseCode_));
    } else if (std::string problem; !CheckExpectedContent(problem)) {
        Log::Errorf("Web request {}: {}", url_, problem);
        Fail(WebResult::DataProcessingError, std::move(problem));
    } else if (!CommitDownloadFile(problem)) {
        Log::Errorf("Web request {}: {}", url_, problem);
        Fail(WebResult::DataProcessingError, std::move(problem));
    } else {
        // The handle is freed at once; headers, body and counters live in members and stay
        // readable.
        result_ = WebResult::Success;
        done_ = true;
        ReleaseHandle();
    }
}

// Records the failure but does not schedule the callback: Send, Abort and Net::Poll queue the
// request themselves.
void WebRequest::Fail(WebResult result, std::string error) {
    DiscardDownloadFile();
    digest_.reset();
    ReleaseHandle();
    result_ = result;
    error_ = std::move(error);
    done_ = true;
}

void WebRequest::Abort() {
    if (done_) return;
    // A running transfer is taken out of the Net before Fail frees its handle, and on_complete
    // follows at the next Poll.
    if (net_ && easy_) {
        net_->Stop(*this);
        Fail(WebResult::ConnectionError, "Request aborted");
        net_->Queue(*this);
        return;
    }
    // Not sent yet: the request is only marked as done, and a later Send queues it without opening
    // a file or a connection.
    Fail(WebResult::ConnectionError, "Request aborted");
}

void WebRequest::Detach(std::string error) {
    if (net_ && easy_) net_->Stop(*this);
    // The Net is being destroyed, so the pointer is dropped to keep the destructor and Abort from
    // using it. No callback is queued.
    net_ = nullptr;
    if (!done_) Fail(WebResult::ConnectionError, std::move(error));
}

void WebRequest::Deliver() {
    if (delivered_) return;
    delivered_ = true;
    // Moved out before the call, so whatever the callback captures is released afterwards. A
    // callback that holds its own request would otherwise keep it alive for good.
    auto callback = std::move(on_complete);
    on_complete = nullptr;
    if (callback) callback(*this);
}

// Success counts as 1 even when the size was never known; until then an unknown size gives 0. With
// 512 of 2048 bytes the result is 0.25.
float WebRequest::DownloadProgress() const {
    if (done_ && result_ == WebResult::Success) return 1.0f;
    if (dlTotal_ <= 0) return 0.0f;
    return std::clamp(static_cast<float>(static_cast<double>(dlNow_) / static_cast<double>(dlTotal_)), 0.0f,
                      1.0f);
}

float WebRequest::UploadProgress() const {
    if (done_ && result_ == WebResult::Success) return 1.0f;
    if (ulTotal_ <= 0) return 0.0f;
    return std::clamp(static_cast<float>(static_cast<double>(ulNow_) / static_cast<double>(ulTotal_)), 0.0f,
                      1.0f);
}

std::span<const std::byte> WebRequest::Bytes() const {
    // A view into body_, valid only while the request lives, and empty when the body went to a
    // download file.
    return {reinterpret_cast<const std::byte*>(body_.data()), body_.size()};
}

std::string WebRequest::ResponseHeader(std::string_view name) const {
    // OnHeader stores names in lower case, so the lookup lowers its argument too. A missing header
    // and an empty one both give "".
    auto it = responseHeaders_.find(Lower(name));
    return it == responseHeaders_.end() ? "" : it->second;
}

// Receives the body piece by piece. Returning less than was offered stops the transfer, and the
// text left in writeError_ becomes the request's error in Complete.
std::size_t WebRequest::OnWrite(char* data, std::size_t size, std::size_t count, void* self) {
    auto* request = static_cast<WebRequest*>(self);
    std::size_t bytes = size * count;
    // An error page is not the expected content; the request fails on its status instead.
    long status = 0;
    if (request->expectContent_ &&
        curl_easy_getinfo(Easy(request->easy_), CURLINFO_RESPONSE_CODE, &status) == CURLE_OK &&
        status < 400) {
        // Tested before the piece is used: with 100 bytes expected and 90 taken, a piece of 16 is
        // refused whole.
        if (request->downloadedBytes_ + bytes > request->expectedSize_) {
            request->writeError_ =
                fmt::format("the download runs past the {} bytes expected", request->expectedSize_);
            return 0;
        }
        // Add may wait for room when hashing falls behind, which slows the transfer instead of
        // piling up memory.
        if (!request->digest_ || !request->digest_->Add(data, bytes)) {
            request->writeError_ = "OpenSSL could not take the download into its SHA-256 digest";
            return 0;
        }
    }
    if (request->downloadFile_.isOpen()) {
        if (!request->downloadFile_.Write(data, bytes, request->writeError_))
            return 0;  // anything but `bytes` makes libcurl stop with a write error
    } else {
        request->body_.append(data, bytes);
    }
    // Counted only once the piece is stored, because CheckExpectedContent compares this number
    // with the expected size.
    request->downloadedBytes_ += bytes;
    return bytes;
}

std::size_t WebRequest::OnHeader(char* data, std::size_t size, std::size_t count, void* self) {
    auto* request = static_cast<WebRequest*>(self);
    std::size_t bytes = size * count;
    std::string_view line(data, bytes);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (line.starts_with("HTTP/")) {
        // A new status line starts a new answer (after a redirect or an interim 1xx).
        request->statusLine_ = std::string(line);
        request->responseHeaders_.clear();
    } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
        std::string_view value = line.substr(colon + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
        request->responseHeaders_[Lower(line.substr(0, colon))] = std::string(value);
    }
    // Lines that are neither status nor header, such as the blank one at the end, are accepted
    // too; any other count would end the transfer.
    return bytes;
}

int WebRequest::OnProgress(void* self, std::int64_t dlTotal, std::int64_t dlNow, std::int64_t ulTotal,
                           std::int64_t ulNow) {
    auto* request = static_cast<WebRequest*>(self);
    // Totals are 0 while libcurl does not know them, which is why the progress methods treat 0 as
    // unknown.
    request->dlTotal_ = dlTotal;
    request->dlNow_ = dlNow;
    request->ulTotal_ = ulTotal;
    request->ulNow_ = ulNow;
    // Any other value would make libcurl abort the transfer.
    return 0;
}

}  // namespace engine
