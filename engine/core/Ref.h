#pragma once
// Weak references to scene objects and components. A Ref reads as none once its target has been
// destroyed, so holding one never dangles. Targets derive from Tracked, which owns a small life token;
// a Ref keeps a weak pointer to that token beside the raw pointer.
#include <memory>

namespace engine {

class Tracked {
public:
    Tracked() = default;
    Tracked(const Tracked&) = delete;
    Tracked& operator=(const Tracked&) = delete;
    virtual ~Tracked() = default;

    const std::shared_ptr<char>& LifeToken() const { return life_; }

private:
    std::shared_ptr<char> life_ = std::make_shared<char>(0);
};

template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { Reset(target); }

    template <typename U>
    Ref(const Ref<U>& other) : ptr_(other.ptr_), life_(other.life_) {}

    void Reset(T* target = nullptr) {
        ptr_ = target;
        life_ = target ? std::weak_ptr<char>(static_cast<const Tracked*>(target)->LifeToken()) : std::weak_ptr<char>();
    }

    T* get() const { return ptr_ && !life_.expired() ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }

private:
    template <typename U>
    friend class Ref;
    T* ptr_ = nullptr;
    std::weak_ptr<char> life_;
};

}  // namespace engine
