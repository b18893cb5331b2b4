#pragma once
// A web request (GET, POST of form fields, PUT of bytes; http, https and, for GET, file://) that never
// blocks: Send() hands it to a Net, and Net::Poll(), once per frame on the main thread, moves it along.
//
// Ownership: requests are std::shared_ptr. Whoever wants the answer keeps a reference; the Net keeps none
// of its own. Dropping the last reference while the request is in flight aborts the transfer and frees its
// handle, and no callback follows. on_complete is called exactly once for every sent request (success,
// failure or Abort), always from Poll(), never from inside Send(); while it runs the Net holds a
// reference, so the callback may drop the caller's pointer. on_complete is released right after it ran,
// so a callback that captures its own request (fire and forget) keeps it alive only until then.
//
// Timeouts: by default a request fails when no data moves for net.timeoutSeconds (a large download may
// take as long as it needs); SetTimeout() puts a limit on the whole request instead.
// TLS peers and host names are always verified. Redirects are followed to http and https only.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/storage/Files.h"

namespace engine {

class Net;
class Sha256Stream;

enum class WebResult { InProgress, Success, ConnectionError, ProtocolError, DataProcessingError };

class WebRequest : public std::enable_shared_from_this<WebRequest> {
  public:
    using Form = std::vector<std::pair<std::string, std::string>>;

    static std::shared_ptr<WebRequest> Get(std::string url);
    // Sent as application/x-www-form-urlencoded.
    static std::shared_ptr<WebRequest> Post(std::string url, const Form& form);
    static std::shared_ptr<WebRequest> Put(std::string url, std::vector<std::byte> body);
    static std::shared_ptr<WebRequest> Put(std::string url, std::string_view body);
    ~WebRequest();
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    // Before Send. A header with a line break or a bad name is refused (logged).
    void SetHeader(std::string name, std::string value);
    void SetTimeout(double seconds);
    // Streams the body to a temporary file (in `tempFolder`, or beside `path`; same file system), renamed
    // to `path` only when the request succeeds; on any failure `path` keeps what it had and the temporary
    // file is removed. `durability` as for AtomicFileWriter (engine/storage/Files.h).
    void SetDownloadFile(std::filesystem::path path, std::filesystem::path tempFolder = {},
                         Durability durability = Durability::Synced);
    // With a download file: the body must be exactly `size` bytes whose SHA-256 is `sha256` (64 lower-case
    // hex digits). The digest is taken as the bytes arrive (on the digest thread, so it overlaps the
    // transfer), so no second read of the file is needed; a
    // body that runs past `size` is stopped at once, and one of another size or digest fails as a
    // DataProcessingError and never takes the file's name.
    void ExpectContent(std::uint64_t size, std::string sha256);

    void Send(Net& net);
    void Abort();

    std::function<void(WebRequest&)> on_complete;

    bool IsDone() const { return done_; }
    WebResult Result() const { return result_; }
    long ResponseCode() const { return responseCode_; }  // 0 until an HTTP answer arrives; 0 for file://
    const std::string& Error() const { return error_; }  // "" unless Result() is a failure
    float DownloadProgress() const;                      // 0..1; needs a known content length until done
    float UploadProgress() const;
    std::uint64_t DownloadedBytes() const { return downloadedBytes_; }
    // The body, unless it went to a download file.
    const std::string& Text() const { return body_; }
    std::span<const std::byte> Bytes() const;
    // "" when absent; the name is matched without regard to case.
    std::string ResponseHeader(std::string_view name) const;

    const std::string& url() const { return url_; }
    const std::string& method() const { return method_; }

  private:
    friend class Net;
    WebRequest(std::string method, std::string url);

    bool Configure(std::string& problem);
    bool OpenDownloadFile(std::string& problem);
    void Complete(int curlCode);  // from Net::Poll when the transfer ended
    void Fail(WebResult result, std::string error);
    void Detach(std::string error);  // the Net goes away under a running request
    bool CheckExpectedContent(std::string& problem);
    bool CommitDownloadFile(std::string& problem);
    void DiscardDownloadFile();
    void ReleaseHandle();
    void Deliver();

    static std::size_t OnWrite(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* self);
    static int OnProgress(void* self, std::int64_t dlTotal, std::int64_t dlNow, std::int64_t ulTotal,
                          std::int64_t ulNow);

    std::string method_;
    std::string url_;
    std::string uploadBody_;
    std::vector<std::pair<std::string, std::string>> headers_;
    double timeoutSeconds_ = 0;  // 0: the stall timeout from the settings
    std::filesystem::path downloadPath_;
    std::filesystem::path tempFolder_;
    Durability durability_ = Durability::Synced;
    AtomicFileWriter downloadFile_;
    bool expectContent_ = false;
    std::uint64_t expectedSize_ = 0;
    std::string expectedSha256_;
    std::unique_ptr<Sha256Stream> digest_;  // while the expected content arrives

    Net* net_ = nullptr;
    void* easy_ = nullptr;        // CURL*
    void* headerList_ = nullptr;  // curl_slist*
    char errorBuffer_[256] = {};
    std::string writeError_;
    bool sent_ = false;
    bool done_ = false;
    bool delivered_ = false;

    WebResult result_ = WebResult::InProgress;
    long responseCode_ = 0;
    std::string error_;
    std::string statusLine_;
    std::map<std::string, std::string> responseHeaders_;  // lower-case names
    std::string body_;
    std::uint64_t downloadedBytes_ = 0;
    std::int64_t dlTotal_ = 0, dlNow_ = 0, ulTotal_ = 0, ulNow_ = 0;
};

}  // namespace engine
