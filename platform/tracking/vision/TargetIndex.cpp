#include "platform/tracking/vision/TargetIndex.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform::vision {
namespace {

constexpr int kTables = 6;
// Each table's entries carry one pair of the descriptor's four 64-bit words; six tables use every pair.
// With this many descriptors (some 400 targets) four tables do: the tables no longer fit in cache, each
// costs as much again, and the first four find nearly every match the six do (1,000 targets: 14.5 ms a
// frame instead of 24, recall 90.2 % instead of 91.8 % on generated views).
constexpr std::size_t kFewerTablesFrom = 200000;
constexpr int kFewerTables = 4;
constexpr int kPairs[kTables][2] = {{0, 1}, {2, 3}, {0, 2}, {1, 3}, {0, 3}, {1, 2}};

// Built twice: with the popcount instruction, and without for machines that lack it.
__attribute__((target_clones("popcnt", "default"))) int Distance(const std::uint64_t* a,
                                                                 const std::uint64_t* b) {
    return __builtin_popcountll(a[0] ^ b[0]) + __builtin_popcountll(a[1] ^ b[1]) +
           __builtin_popcountll(a[2] ^ b[2]) + __builtin_popcountll(a[3] ^ b[3]);
}

struct Probe {
    const std::uint32_t* offsets;
    const void* entries;
    std::uint32_t key;
    std::uint64_t half[2];
};

// The nearest few descriptors, of different targets, nearest first. With many targets a query's true
// match is often not its nearest descriptor (a look-alike on another card is), but it is among the few.
struct Nearest {
    static constexpr int kMax = 3;
    struct Hit {
        int distance;
        std::uint32_t target, feature;
    };
    Hit hits[kMax];
    int count = 0, keep = 1, limit = 0;
    int Worst() const { return count < keep ? limit + 1 : hits[count - 1].distance; }
    void Offer(int d, std::uint32_t target, std::uint32_t feature) {
        int at = -1;
        for (int i = 0; i < count; ++i)
            if (hits[i].target == target) {
                if (d >= hits[i].distance) return;
                at = i;
                break;
            }
        if (at < 0) {
            if (count < keep)
                at = count++;
            else if (d < hits[count - 1].distance)
                at = count - 1;
            else
                return;
        }
        hits[at] = Hit{d, target, feature};
        for (int i = at; i > 0 && hits[i].distance < hits[i - 1].distance; --i)
            std::swap(hits[i], hits[i - 1]);
    }
};

// The inner loop of a query, with every popcount inlined (the ifunc picks the clone once per call).
// clang multiversions no function templates (the fuzzing build uses it): there the default one serves.
#if defined(__clang__)
#define QUORREL_POPCNT_CLONES
#else
#define QUORREL_POPCNT_CLONES __attribute__((target_clones("popcnt", "default")))
#endif
template <typename Entry>
QUORREL_POPCNT_CLONES void ScanProbes(const Probe* probes, int tables, int keyBits, const char* skip,
                                      std::size_t skipSize, Nearest& nearest) {
    for (int t = 0; t < tables; ++t) {
        const Probe& p = probes[t];
        const Entry* entries = static_cast<const Entry*>(p.entries);
        for (int probe = -1; probe < keyBits; ++probe) {
            std::uint32_t k = probe < 0 ? p.key : p.key ^ (1u << probe);
            for (std::uint32_t e = p.offsets[k], end = p.offsets[k + 1]; e < end; ++e) {
                const Entry& entry = entries[e];
                int d = __builtin_popcountll(entry.half[0] ^ p.half[0]) +
                        __builtin_popcountll(entry.half[1] ^ p.half[1]);
                if (d >= nearest.Worst()) continue;
                if (entry.target < skipSize && skip[entry.target]) continue;
                nearest.Offer(d, entry.target, entry.feature);
            }
        }
    }
}

}  // namespace

int Hamming256(const std::uint8_t* a, const std::uint8_t* b) {
    std::uint64_t x[4], y[4];
    std::memcpy(x, a, 32);
    std::memcpy(y, b, 32);
    return Distance(x, y);
}

std::uint32_t TargetIndex::Key(const Descriptor& d, const Table& t) {
    std::uint32_t k = 0;
    for (std::size_t i = 0; i < t.bits.size(); ++i) {
        int b = t.bits[i];
        k |= std::uint32_t((d.w[b >> 6] >> (b & 63)) & 1u) << i;
    }
    return k;
}

void TargetIndex::Build(const std::vector<cv::Mat>& targets) {
    tables_.clear();
    struct Source {
        Descriptor d;
        std::uint32_t target, feature;
    };
    std::vector<Source> all;
    for (std::size_t t = 0; t < targets.size(); ++t) {
        const cv::Mat& m = targets[t];
        if (m.empty() || m.type() != CV_8UC1 || m.cols != 32) continue;
        for (int r = 0; r < m.rows; ++r) {
            Source s;
            std::memcpy(s.d.w, m.ptr(r), 32);
            s.target = std::uint32_t(t);
            s.feature = std::uint32_t(r);
            all.push_back(s);
        }
    }
    count_ = all.size();
    // About four descriptors a bucket (measured: longer lists cost more scanning than the extra
    // recall of a shorter key is worth).
    double n = std::max<double>(1, double(all.size()));
    keyBits_ = std::clamp(int(std::lround(std::log2(n / 4))), 8, 20);
    cv::RNG rng(0x5EED1D5);
    const int tables = all.size() >= kFewerTablesFrom ? kFewerTables : kTables;
    tables_.resize(tables);
    for (int t = 0; t < tables; ++t) {
        Table& table = tables_[t];
        table.words[0] = kPairs[t][0];
        table.words[1] = kPairs[t][1];
        std::vector<int> pool;
        for (int b = 0; b < 256; ++b)
            if ((b >> 6) != table.words[0] && (b >> 6) != table.words[1]) pool.push_back(b);
        for (int i = 0; i < keyBits_; ++i) {
            int j = rng.uniform(i, int(pool.size()));
            std::swap(pool[i], pool[j]);
            table.bits.push_back(pool[i]);
        }
        std::size_t buckets = std::size_t(1) << keyBits_;
        table.offsets.assign(buckets + 1, 0);
        std::vector<std::uint32_t> keys(all.size());
        for (std::size_t i = 0; i < all.size(); ++i) {
            keys[i] = Key(all[i].d, table);
            ++table.offsets[keys[i] + 1];
        }
        for (std::size_t b = 0; b < buckets; ++b) table.offsets[b + 1] += table.offsets[b];
        table.entries.resize(all.size());
        std::vector<std::uint32_t> fill(table.offsets.begin(), table.offsets.end() - 1);
        for (std::size_t i = 0; i < all.size(); ++i)
            table.entries[fill[keys[i]]++] = Entry{
                all[i].target, all[i].feature, {all[i].d.w[table.words[0]], all[i].d.w[table.words[1]]}};
    }
}

void TargetIndex::Query(const cv::Mat& query, int maxDistance, const std::vector<char>& skip,
                        std::vector<IndexMatch>& out, int neighbours) const {
    if (tables_.empty() || count_ == 0 || query.empty() || query.type() != CV_8UC1 || query.cols != 32)
        return;
    // The distance is twice that over the carried half; a true match's half is off by about half its bits.
    const int halfLimit = maxDistance / 2;
    Probe probes[kTables];
    for (int q = 0; q < query.rows; ++q) {
        Descriptor d;
        std::memcpy(d.w, query.ptr(q), 32);
        for (int t = 0; t < int(tables_.size()); ++t) {
            const Table& table = tables_[t];
            probes[t] = Probe{table.offsets.data(),
                              table.entries.data(),
                              Key(d, table),
                              {d.w[table.words[0]], d.w[table.words[1]]}};
        }
        Nearest nearest;
        nearest.keep = std::clamp(neighbours, 1, Nearest::kMax);
        nearest.limit = halfLimit;
        ScanProbes<Entry>(probes, int(tables_.size()), keyBits_, skip.data(), skip.size(), nearest);
        for (int i = 0; i < nearest.count; ++i)
            out.push_back(IndexMatch{q, int(nearest.hits[i].target), int(nearest.hits[i].feature),
                                     2 * nearest.hits[i].distance});
    }
}

}  // namespace platform::vision
