#pragma once
// The asynchronous operations of the content system: handles that a routine polls once a frame
// (isDone, percentComplete, status) or that call back when they end. Everything is on the main thread:
// progress is refreshed and completion callbacks run in the engine's input phase, after the network poll.
//
// An operation never completes inside the call that started it; the earliest is the next frame, so a
// caller can always subscribe first. A callback added after the operation ended runs at once. Callbacks
// run even when the scene of whoever asked is gone by then (a scene load replaces it): capture Refs, not
// raw pointers to components.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform {

enum class OperationStatus { None, Succeeded, Failed };

class ContentOperation {
  public:
    virtual ~ContentOperation() = default;

    bool isDone() const { return done_; }
    OperationStatus status() const { return status_; }
    bool failed() const { return status_ == OperationStatus::Failed; }
    float percentComplete() const { return progress_; }  // 0..1
    const std::string& error() const { return error_; }  // "" unless failed
    const std::string& key() const { return key_; }      // the address or label asked for
    // Downloads only (0 otherwise): bytes still missing when the operation started, and received so far.
    std::int64_t totalBytes() const { return totalBytes_; }
    std::int64_t downloadedBytes() const { return downloadedBytes_; }

  protected:
    friend class ContentSystem;
    virtual void RunCallbacks() = 0;

    std::string key_;
    std::string error_;
    OperationStatus status_ = OperationStatus::None;
    float progress_ = 0;
    std::int64_t totalBytes_ = 0, downloadedBytes_ = 0;
    bool done_ = false;
    bool delivered_ = false;         // callbacks ran
    bool holdsReference_ = false;    // a load handle that counts towards its address
    bool releaseRequested_ = false;  // released before it finished: it takes no reference
};

template <typename T>
class Operation : public ContentOperation {
  public:
    using Callback = std::function<void(Operation<T>&)>;

    // Valid once succeeded; the type's empty value otherwise.
    const T& result() const { return result_; }

    void OnCompleted(Callback callback) {
        if (!callback) return;
        if (delivered_) {
            callback(*this);
            return;
        }
        callbacks_.push_back(std::move(callback));
    }

  protected:
    friend class ContentSystem;
    void RunCallbacks() override {
        delivered_ = true;
        auto callbacks = std::exchange(callbacks_, {});
        for (auto& c : callbacks) c(*this);
    }

    T result_{};
    std::vector<Callback> callbacks_;
};

}  // namespace platform
