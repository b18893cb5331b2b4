#pragma once
// The network service: one libcurl multi handle that all web requests share. Poll() once per frame on the
// main thread (the engine does it in the input phase); it moves every transfer as far as it can without
// blocking and then calls the completion callbacks of the requests that ended. No threads of its own.
//
// A Net may be destroyed with requests still running: they end as connection errors and are not polled
// again. See WebRequest.h for how requests are owned.
#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

namespace engine {

class WebRequest;

class Net {
  public:
    Net();
    ~Net();
    Net(const Net&) = delete;
    Net& operator=(const Net&) = delete;

    void Poll();
    std::size_t activeCount() const { return active_.size(); }

  private:
    friend class WebRequest;
    bool Start(WebRequest& request);
    void Stop(WebRequest& request);
    // For requests that ended without a transfer (refused at Send, aborted): delivered at the next Poll.
    void Queue(WebRequest& request);

    void* multi_ = nullptr;                          // CURLM*
    std::unordered_map<void*, WebRequest*> active_;  // easy handle → request
    std::vector<std::weak_ptr<WebRequest>> finished_;
    bool polling_ = false;
};

}  // namespace engine
