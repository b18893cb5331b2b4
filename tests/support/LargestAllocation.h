#pragma once
// Include in exactly one source file of a test binary. It replaces the global operator new to remember
// the largest single request since the last Reset, so a test can show that a reader allocated for the
// bytes it was given and not for what their header claimed.
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace testsupport {
struct LargestAllocation {
    static inline std::atomic<std::size_t> bytes{0};
    static void Reset() { bytes = 0; }
};
}  // namespace testsupport

// Every operator new here takes from malloc, so every operator delete gives back with free.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    std::size_t seen = testsupport::LargestAllocation::bytes.load(std::memory_order_relaxed);
    while (n > seen && !testsupport::LargestAllocation::bytes.compare_exchange_weak(seen, n)) {
    }
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    return operator new(n);
}
// The library's temporary buffers (std::stable_sort) come from these and go back through plain delete.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return operator new(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t& tag) noexcept {
    return operator new(n, tag);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop
