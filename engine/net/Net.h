#pragma once
// The network service: one libcurl multi handle that all web requests share. Poll() once per frame on the
// main thread (the engine does it in the input phase); it moves every transfer as far as it can without
// blocking and then calls the completion callbacks of the requests that ended. A front end that waits
// for its next frame waits in Wait(), which keeps the transfers going meanwhile. No threads of its own.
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
    // For a front end between its frames: waits up to `seconds`, moving the transfers as their data
    // arrives and delivering what ends (as Poll does), so that a download is not held to one read per
    // frame. With `fd` (such as the terminal's input), returns as soon as that becomes readable: true
    // then, false when the time ran out.
    bool Wait(double seconds, int fd = -1);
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
