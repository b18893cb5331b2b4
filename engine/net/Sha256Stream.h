#pragma once
// The SHA-256 of bytes handed over piece by piece (a download as it arrives), taken on a worker thread of
// its own so that hashing overlaps the transfer instead of adding to it. Add copies the piece and returns
// at once, unless kMaxWaitingBytes are already waiting, in which case it waits for room: memory stays
// bounded however fast the bytes come. Finish waits for the rest and gives the digest.
//
// One owner thread calls Add and Finish; the worker touches nothing but the queue and its digest.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace engine {

class Sha256Stream {
  public:
    static constexpr std::size_t kMaxWaitingBytes = 4u << 20;
    // Pieces are gathered into batches of this size before the worker is woken (a download arrives in
    // pieces of 16 KB; waking a thread for each costs more than hashing it).
    static constexpr std::size_t kBatchBytes = 64u << 10;

    Sha256Stream();
    ~Sha256Stream();  // stops the worker; a digest not finished is dropped
    Sha256Stream(const Sha256Stream&) = delete;
    Sha256Stream& operator=(const Sha256Stream&) = delete;

    // False when OpenSSL could not start or take the bytes (then Finish gives nullopt too).
    bool Add(const void* data, std::size_t size);
    // The digest as 64 lower-case hex digits; nullopt when hashing failed. Once only.
    std::optional<std::string> Finish();

  private:
    void Run();
    bool Push();  // hands the gathered batch to the worker

    std::mutex mutex_;
    std::condition_variable work_;  // the worker waits here for batches
    std::condition_variable room_;  // the owner waits here for room, or for the end
    bool ownerWaiting_ = false;
    std::deque<std::vector<unsigned char>> waiting_;
    std::vector<std::vector<unsigned char>> spare_;  // buffers handed back for reuse
    std::vector<unsigned char> batch_;               // being gathered; the owner's alone
    std::size_t waitingBytes_ = 0;
    bool closing_ = false;
    bool failed_ = false;
    bool busy_ = false;        // the worker holds a piece
    void* context_ = nullptr;  // EVP_MD_CTX*, the worker's while it runs
    std::thread worker_;
};

}  // namespace engine
