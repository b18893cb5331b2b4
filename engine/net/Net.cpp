/*
 * Drives all web requests through one libcurl multi handle. Start registers a request in active_;
 * Poll moves the transfers, takes ended ones out, lets each record its result through Complete,
 * and then runs callbacks from finished_. Requests that end without a transfer enter finished_
 * through Queue, so both kinds are delivered by the same loop. Wait repeats Poll while it sleeps
 * on sockets and an optional descriptor.
 */
#include "engine/net/Net.h"

#include <curl/curl.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>
#include <utility>

#include "engine/log/Log.h"
#include "engine/net/WebRequest.h"

namespace engine {

Net::Net() {
    static std::once_flag once;
    // The result is static so that a later Net, which skips the call, still learns that libcurl
    // failed. Without a multi handle Start refuses requests and Poll does nothing.
    static CURLcode initResult = CURLE_OK;
    std::call_once(once, [] { initResult = curl_global_init(CURL_GLOBAL_DEFAULT); });
    if (initResult != CURLE_OK) {
        Log::Errorf("Network: libcurl could not start: {}", curl_easy_strerror(initResult));
        return;
    }
    multi_ = curl_multi_init();
    if (!multi_) Log::Error("Network: libcurl could not make a multi handle; web requests will fail");
}

Net::~Net() {
    // Detach removes the entry, so take them out one at a time.
    while (!active_.empty())
        active_.begin()->second->Detach("Network service shut down before the request ended");
    // Last, because Detach still needs the multi handle to take the easy handles out.
    if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

bool Net::Start(WebRequest& request) {
    if (!multi_) return false;
    if (curl_multi_add_handle(static_cast<CURLM*>(multi_), static_cast<CURL*>(request.easy_)) != CURLM_OK)
        return false;
    // The map holds a plain pointer, so a request has to leave through Stop before it dies; its
    // destructor does that.
    active_[request.easy_] = &request;
    return true;
}

void Net::Stop(WebRequest& request) {
    auto it = active_.find(request.easy_);
    // A request that Poll has already taken out is not an error.
    if (it == active_.end()) return;
    active_.erase(it);
    curl_multi_remove_handle(static_cast<CURLM*>(multi_), static_cast<CURL*>(request.easy_));
}

void Net::Queue(WebRequest& request) {
    // A weak reference: a request its owner drops before the next Poll is not called back.
    finished_.push_back(request.weak_from_this());
}

void Net::Poll() {
    // A completion callback that polls again would re-enter curl_multi_perform mid-delivery.
    if (!multi_ || polling_) return;
    polling_ = true;
    auto* multi = static_cast<CURLM*>(multi_);

    int running = 0;
    if (CURLMcode code = curl_multi_perform(multi, &running); code != CURLM_OK)
        Log::Errorf("Network: {}", curl_multi_strerror(code));

    // Results are copied out first because a libcurl message is no longer valid once its handle is
    // removed.
    std::vector<std::pair<CURL*, CURLcode>> ended;
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left))
        if (message->msg == CURLMSG_DONE) ended.emplace_back(message->easy_handle, message->data.result);

    for (auto [easy, code] : ended) {
        auto it = active_.find(easy);
        if (it == active_.end()) continue;
        WebRequest* request = it->second;
        // The entry and the handle leave before Complete, which frees the easy handle.
        active_.erase(it);
        curl_multi_remove_handle(multi, easy);
        request->Complete(code);
        finished_.push_back(request->weak_from_this());
    }

    // Callbacks may send, abort or drop requests (this list included): hold each only while it is called.
    auto deliver = std::exchange(finished_, {});
    for (auto& weak : deliver)
        if (auto request = weak.lock()) request->Deliver();
    polling_ = false;
}

bool Net::Wait(double seconds, int fd) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(std::max(seconds, 0.0)));
    for (;;) {
        if (!active_.empty() || !finished_.empty()) Poll();
        auto left = std::chrono::duration<double, std::milli>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        // Rounding up turns 0.3 ms into 1 instead of a busy loop of zero waits; a 5000 ms wait is
        // split into steps of at most 1000.
        int ms = static_cast<int>(std::ceil(std::min(left, 1000.0)));
        // Inside a completion callback polling_ is set and Poll would do nothing, so this path is
        // taken then too.
        if (!multi_ || polling_ || active_.empty()) {
            // Nothing to move: wait for the descriptor alone, or for the time.
            if (fd < 0) {
                std::this_thread::sleep_until(deadline);
                return false;
            }
            pollfd one{fd, POLLIN, 0};
            if (::poll(&one, 1, ms) > 0 && one.revents != 0) return true;
            continue;
        }
        curl_waitfd extra{fd, CURL_WAIT_POLLIN, 0};
        int ready = 0;
        curl_multi_poll(static_cast<CURLM*>(multi_), fd >= 0 ? &extra : nullptr, fd >= 0 ? 1u : 0u, ms,
                        &ready);
        if (fd >= 0 && (extra.revents & CURL_WAIT_POLLIN)) {
            // Moves transfer data that arrived along with the descriptor's input before the caller
            // gets control.
            Poll();
            return true;
        }
    }
}

}  // namespace engine
