/*
 * Draws raw 32-bit numbers from the installed source, or else from a shared Mersenne Twister, and
 * shapes them into ranges.
 */
#include "engine/core/Random.h"

#include <random>

namespace engine {
namespace {

std::mt19937& Generator() {
    static std::mt19937 generator{std::random_device{}()};
    return generator;
}

Random::Source& Installed() {
    static Random::Source source;
    return source;
}

}  // namespace

void Random::SetSource(Source source) {
    Installed() = std::move(source);
}

void Random::Seed(std::uint32_t seed) {
    Installed() = nullptr;
    Generator().seed(seed);
}

std::uint32_t Random::Next() {
    if (auto& source = Installed()) return source();
    return Generator()();
}

int Random::Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    // Widened because the difference can overflow int. Range(-2, 3) has span 5, so a raw 7 gives
    // -2 + 2 = 0.
    auto span = std::uint32_t(std::int64_t(maxExclusive) - std::int64_t(min));
    return int(std::int64_t(min) + std::int64_t(Next() % span));
}

float Random::Value() {
    return float(Next() >> 8) / float(1u << 24);
}

}  // namespace engine
