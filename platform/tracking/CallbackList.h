#pragma once
// The controller's moments (initialised, started, trackables updated, pause) as lists of callbacks,
// registered and unregistered one by one by the id Add returns.
//
// A callback may add or remove callbacks (itself included) while the list runs: one added during a run
// is first called at the next one, one removed is not called again. A callback added with an owner (a
// component, a scene object) is skipped and dropped once the owner is gone, so a component that forgets
// to unregister leaves nothing dangling behind.
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Ref.h"

namespace platform {

template <typename... Args>
class CallbackList {
  public:
    using Callback = std::function<void(Args...)>;

    int Add(Callback fn) { return Insert(std::move(fn), nullptr); }
    int Add(Callback fn, const engine::Tracked& owner) { return Insert(std::move(fn), &owner); }
    // Unknown or already removed ids are ignored.
    void Remove(int id) {
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if ((*it)->id == id) {
                (*it)->removed = true;
                entries_.erase(it);
                return;
            }
    }
    void Clear() {
        for (auto& e : entries_) e->removed = true;
        entries_.clear();
    }

    void Invoke(Args... args) {
        auto snapshot = entries_;
        for (auto& e : snapshot) {
            if (e->removed) continue;
            if (e->owned && e->owner.expired()) {
                Remove(e->id);
                continue;
            }
            auto fn = e->fn;  // the callback may remove itself
            fn(args...);
        }
    }

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }

  private:
    struct Entry {
        int id = 0;
        Callback fn;
        bool owned = false;
        std::weak_ptr<char> owner;
        bool removed = false;
    };

    int Insert(Callback fn, const engine::Tracked* owner) {
        auto e = std::make_shared<Entry>();
        e->id = nextId_++;
        e->fn = std::move(fn);
        if (owner) {
            e->owned = true;
            e->owner = owner->LifeToken();
        }
        entries_.push_back(e);
        return e->id;
    }

    std::vector<std::shared_ptr<Entry>> entries_;
    int nextId_ = 1;
};

}  // namespace platform
