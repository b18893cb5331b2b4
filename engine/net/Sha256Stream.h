#pragma once
// The SHA-256 of bytes handed over piece by piece (a download as it arrives), taken on the process's
// digest thread so that hashing overlaps the transfer instead of adding to it. Add gathers the pieces
// into batches and hands each to the thread; it returns at once unless kMaxWaitingBytes (of all streams)
// are already waiting, in which case it waits for room: memory stays bounded however fast the bytes
// come. Finish waits for this stream's batches and gives the digest.
//
// One owner thread calls Add and Finish of a stream; the digest thread touches nothing but the queue
// and the digests of the streams in it. Streams of several owners share the one thread.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class Sha256Stream {
  public:
    static constexpr std::size_t kMaxWaitingBytes = 8u << 20;
    // Pieces are gathered into batches of this size before the thread is woken (a download arrives in
    // pieces of 16 KB; waking a thread for each costs more than hashing it).
    static constexpr std::size_t kBatchBytes = 64u << 10;

    Sha256Stream();
    ~Sha256Stream();  // a digest not finished is dropped (its waiting batches with it)
    Sha256Stream(const Sha256Stream&) = delete;
    Sha256Stream& operator=(const Sha256Stream&) = delete;

    // False when OpenSSL could not start or take the bytes (then Finish gives nullopt too).
    bool Add(const void* data, std::size_t size);
    // The digest as 64 lower-case hex digits; nullopt when hashing failed. Once only.
    std::optional<std::string> Finish();

  private:
    friend class DigestThread;
    bool Push();  // hands the gathered batch to the digest thread

    void* context_ = nullptr;           // EVP_MD_CTX*; the digest thread's while batches are waiting
    std::vector<unsigned char> batch_;  // being gathered; the owner's alone
    bool finished_ = false;             // the owner's alone
    // Guarded by the digest thread's lock:
    std::size_t waiting_ = 0;  // bytes of this stream queued or being hashed
    bool failed_ = false;
};

}  // namespace engine
