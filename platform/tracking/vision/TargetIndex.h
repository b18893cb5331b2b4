#pragma once
// Nearest-neighbour search over the binary descriptors of every target, fast as targets grow: multi-probe
// LSH. Each table hashes a descriptor by a few of its bits and probes its own bucket and the buckets one
// bit away. A bucket entry carries the half of its descriptor that the key is not taken from, and the
// distance is estimated from that half: the search streams through bucket lists and never jumps to the
// full descriptors (which do not fit in cache with a thousand targets).
#include <cstdint>
#include <opencv2/core.hpp>
#include <vector>

namespace platform::vision {

struct IndexMatch {
    int query = 0;    // row of the query descriptors
    int target = 0;   // which target, in the order given to Build
    int feature = 0;  // row of that target's descriptors
    int distance = 0;
};

class TargetIndex {
  public:
    // Indexes the descriptors of each target (CV_8UC1, 32 bytes a row; an empty Mat for a target without
    // any).
    void Build(const std::vector<cv::Mat>& targets);
    // Appends, for each query descriptor, its nearest indexed descriptors within `maxDistance` bits, one
    // per target for up to `neighbours` (1 to 3) targets, skipping targets whose `skip` entry is set (skip
    // may be empty).
    void Query(const cv::Mat& query, int maxDistance, const std::vector<char>& skip,
               std::vector<IndexMatch>& out, int neighbours = 1) const;
    std::size_t size() const { return count_; }

  private:
    struct Descriptor {
        std::uint64_t w[4];
    };
    struct Entry {
        std::uint32_t target;
        std::uint32_t feature;
        std::uint64_t half[2];
    };
    struct Table {
        std::vector<int> bits;               // key bit positions, from the two words the entries do not carry
        int words[2] = {0, 1};               // the descriptor words the entries carry
        std::vector<std::uint32_t> offsets;  // 2^keyBits + 1
        std::vector<Entry> entries;
    };
    static std::uint32_t Key(const Descriptor& d, const Table& t);

    int keyBits_ = 12;
    std::size_t count_ = 0;
    std::vector<Table> tables_;
};

// Hamming distance of two 32-byte descriptors.
int Hamming256(const std::uint8_t* a, const std::uint8_t* b);

}  // namespace platform::vision
