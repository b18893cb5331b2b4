#include "engine/net/Sha256Stream.h"

#include <openssl/evp.h>

#include <algorithm>
#include <system_error>
#include <utility>

namespace engine {

Sha256Stream::Sha256Stream() {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    if (!context || EVP_DigestInit_ex(context, EVP_sha256(), nullptr) != 1) {
        failed_ = true;
        EVP_MD_CTX_free(context);
        return;
    }
    context_ = context;
    try {
        worker_ = std::thread(&Sha256Stream::Run, this);
    } catch (const std::system_error&) {
        failed_ = true;  // no thread to be had: Add refuses, and the download fails with a clear error
    }
}

Sha256Stream::~Sha256Stream() {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
        waiting_.clear();
        waitingBytes_ = 0;
    }
    work_.notify_one();
    if (worker_.joinable()) worker_.join();
    EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(context_));
}

bool Sha256Stream::Add(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (size > 0) {
        if (batch_.capacity() < kBatchBytes) batch_.reserve(kBatchBytes);
        std::size_t n = std::min(size, kBatchBytes - batch_.size());
        batch_.insert(batch_.end(), bytes, bytes + n);
        bytes += n;
        size -= n;
        if (batch_.size() == kBatchBytes && !Push()) return false;
    }
    std::lock_guard lock(mutex_);
    return !failed_ && !closing_;
}

bool Sha256Stream::Push() {
    std::unique_lock lock(mutex_);
    if (failed_ || closing_) return false;
    ownerWaiting_ = true;
    room_.wait(lock, [&] {
        return waitingBytes_ == 0 || waitingBytes_ + batch_.size() <= kMaxWaitingBytes || failed_;
    });
    ownerWaiting_ = false;
    if (failed_) return false;
    const bool wasIdle = waiting_.empty();
    waitingBytes_ += batch_.size();
    waiting_.push_back(std::move(batch_));
    batch_ = {};
    if (!spare_.empty()) {
        batch_ = std::move(spare_.back());
        spare_.pop_back();
        batch_.clear();
    }
    lock.unlock();
    if (wasIdle) work_.notify_one();
    return true;
}

std::optional<std::string> Sha256Stream::Finish() {
    if (!batch_.empty() && !Push()) return std::nullopt;
    {
        std::unique_lock lock(mutex_);
        if (closing_) return std::nullopt;
        ownerWaiting_ = true;
        room_.wait(lock, [&] { return (waiting_.empty() && !busy_) || failed_; });
        ownerWaiting_ = false;
        closing_ = true;
    }
    work_.notify_one();
    if (worker_.joinable()) worker_.join();
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    if (failed_ || EVP_DigestFinal_ex(static_cast<EVP_MD_CTX*>(context_), out, &length) != 1)
        return std::nullopt;
    static const char* hex = "0123456789abcdef";
    std::string text;
    text.reserve(length * 2);
    for (unsigned i = 0; i < length; ++i) (text += hex[out[i] >> 4]) += hex[out[i] & 15];
    return text;
}

void Sha256Stream::Run() {
    auto* context = static_cast<EVP_MD_CTX*>(context_);
    std::unique_lock lock(mutex_);
    for (;;) {
        work_.wait(lock, [&] { return !waiting_.empty() || closing_; });
        if (waiting_.empty()) return;  // closing with nothing left
        std::vector<unsigned char> piece = std::move(waiting_.front());
        waiting_.pop_front();
        busy_ = true;
        lock.unlock();
        bool ok = EVP_DigestUpdate(context, piece.data(), piece.size()) == 1;
        lock.lock();
        busy_ = false;
        waitingBytes_ -= std::min(waitingBytes_, piece.size());
        if (!ok) failed_ = true;
        if (spare_.size() < 4) spare_.push_back(std::move(piece));
        // The owner waits only for room (Push) or for the end (Finish), and is woken only then.
        if (ownerWaiting_) room_.notify_one();
        if (failed_) return;
    }
}

}  // namespace engine
