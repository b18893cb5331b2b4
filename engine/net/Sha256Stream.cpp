#include "engine/net/Sha256Stream.h"

#include <openssl/evp.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace engine {

// The one thread that hashes every stream's batches, in the order they were handed over.
class DigestThread {
  public:
    // Made on first use and kept to the end of the process (never destroyed, so that a stream that
    // outlives main's objects still finds it); its thread ends with the process.
    static DigestThread& Instance() {
        static DigestThread* thread = new DigestThread;
        return *thread;
    }
    bool running() const { return worker_.joinable(); }

    // Waits for room, then queues the batch. False when the stream failed.
    bool Queue(Sha256Stream& stream, std::vector<unsigned char>& batch) {
        std::unique_lock lock(mutex_);
        room_.wait(lock, [&] {
            return queuedBytes_ == 0 || queuedBytes_ + batch.size() <= Sha256Stream::kMaxWaitingBytes ||
                   stream.failed_;
        });
        if (stream.failed_) return false;
        const bool wasIdle = jobs_.empty();
        queuedBytes_ += batch.size();
        stream.waiting_ += batch.size();
        jobs_.push_back({&stream, std::move(batch)});
        batch = {};
        if (!spare_.empty()) {
            batch = std::move(spare_.back());
            spare_.pop_back();
            batch.clear();
        }
        lock.unlock();
        if (wasIdle) work_.notify_one();
        return true;
    }

    // Waits until nothing of the stream is queued or being hashed.
    void Drain(Sha256Stream& stream) {
        std::unique_lock lock(mutex_);
        room_.wait(lock, [&] { return stream.waiting_ == 0; });
    }

    // Drops what of the stream is still queued and waits for a batch of it being hashed.
    void Forget(Sha256Stream& stream) {
        std::unique_lock lock(mutex_);
        for (auto it = jobs_.begin(); it != jobs_.end();) {
            if (it->stream == &stream) {
                queuedBytes_ -= it->bytes.size();
                stream.waiting_ -= it->bytes.size();
                it = jobs_.erase(it);
            } else {
                ++it;
            }
        }
        room_.wait(lock, [&] { return stream.waiting_ == 0; });
        room_.notify_all();
    }

    bool Failed(Sha256Stream& stream) {
        std::lock_guard lock(mutex_);
        return stream.failed_;
    }

  private:
    struct Job {
        Sha256Stream* stream;
        std::vector<unsigned char> bytes;
    };

    DigestThread() {
        try {
            worker_ = std::thread(&DigestThread::Run, this);
        } catch (const std::system_error&) {
            // No thread to be had: streams refuse their bytes, and downloads fail with a clear error.
        }
    }

    void Run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            work_.wait(lock, [&] { return !jobs_.empty(); });
            Job job = std::move(jobs_.front());
            jobs_.pop_front();
            const bool failed = job.stream->failed_;
            auto* context = static_cast<EVP_MD_CTX*>(job.stream->context_);
            lock.unlock();
            bool ok = failed || EVP_DigestUpdate(context, job.bytes.data(), job.bytes.size()) == 1;
            lock.lock();
            queuedBytes_ -= job.bytes.size();
            job.stream->waiting_ -= job.bytes.size();
            if (!ok) job.stream->failed_ = true;
            if (spare_.size() < 16) spare_.push_back(std::move(job.bytes));
            room_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable work_;  // the thread waits here for batches
    std::condition_variable room_;  // owners wait here for room, or for their stream to be done
    std::deque<Job> jobs_;
    std::vector<std::vector<unsigned char>> spare_;  // batches handed back for reuse
    std::size_t queuedBytes_ = 0;
    std::thread worker_;
};

Sha256Stream::Sha256Stream() {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    if (!context || EVP_DigestInit_ex(context, EVP_sha256(), nullptr) != 1 ||
        !DigestThread::Instance().running()) {
        failed_ = true;
        EVP_MD_CTX_free(context);
        return;
    }
    context_ = context;
}

Sha256Stream::~Sha256Stream() {
    if (context_) DigestThread::Instance().Forget(*this);
    EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(context_));
}

bool Sha256Stream::Add(const void* data, std::size_t size) {
    if (!context_ || finished_) return false;
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (size > 0) {
        if (batch_.capacity() < kBatchBytes) batch_.reserve(kBatchBytes);
        std::size_t n = std::min(size, kBatchBytes - batch_.size());
        batch_.insert(batch_.end(), bytes, bytes + n);
        bytes += n;
        size -= n;
        if (batch_.size() == kBatchBytes && !Push()) return false;
    }
    return !DigestThread::Instance().Failed(*this);
}

bool Sha256Stream::Push() {
    return DigestThread::Instance().Queue(*this, batch_);
}

std::optional<std::string> Sha256Stream::Finish() {
    if (!context_ || finished_) return std::nullopt;
    finished_ = true;
    if (!batch_.empty() && !Push()) return std::nullopt;
    auto& thread = DigestThread::Instance();
    thread.Drain(*this);
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    if (thread.Failed(*this) || EVP_DigestFinal_ex(static_cast<EVP_MD_CTX*>(context_), out, &length) != 1)
        return std::nullopt;
    static const char* hex = "0123456789abcdef";
    std::string text;
    text.reserve(length * 2);
    for (unsigned i = 0; i < length; ++i) (text += hex[out[i] >> 4]) += hex[out[i] & 15];
    return text;
}

}  // namespace engine
