#pragma once
// The engine's one source of chance (shuffles, random picks, generated operands, random colours). By
// default a generator seeded once per process; tests install their own source, or a seed, so every
// draw is known in advance. Main thread only.
#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

class Random {
  public:
    // Each call returns the next raw number; the ranges below are taken from it by remainder.
    using Source = std::function<std::uint32_t()>;

    // Replaces the source; an empty one goes back to the seeded generator.
    static void SetSource(Source source);
    // Back to the seeded generator, seeded with `seed`.
    static void Seed(std::uint32_t seed);

    // A whole number in [min, maxExclusive); `min` when the range is empty.
    static int Range(int min, int maxExclusive);
    // A float in [0, 1).
    static float Value();

    // Fisher–Yates: for i from 0, swaps entry i with a uniformly chosen entry from i to the end.
    template <typename T>
    static void Shuffle(std::vector<T>& list) {
        for (int i = 0; i < int(list.size()); ++i) {
            int j = Range(i, int(list.size()));
            if (j != i) std::swap(list[std::size_t(i)], list[std::size_t(j)]);
        }
    }

  private:
    static std::uint32_t Next();
};

}  // namespace engine
