/*
 * Draws every random number through Next, which asks an installed source function first and
 * otherwise a process-wide Mersenne Twister seeded from the system, so a replaced source also
 * steers Range and Value.
 */
#include "quiz/trivia/QuizRandom.h"

#include <random>

namespace Zelvora {
namespace {

std::mt19937& Generator() {
    static std::mt19937 generator{std::random_device{}()};
    return generator;
}

QuizRandom::Source& Installed() {
    static QuizRandom::Source source;
    return source;
}

}  // namespace

void QuizRandom::SetSource(Source source) {
    Installed() = std::move(source);
}

void QuizRandom::Seed(std::uint32_t seed) {
    // An installed source would hide the generator, so it is dropped before seeding.
    Installed() = nullptr;
    Generator().seed(seed);
}

std::uint32_t QuizRandom::Next() {
    if (auto& source = Installed()) return source();
    return Generator()();
}

int QuizRandom::Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    // Widened to 64 bits because the difference of two ints can overflow an int. From -2 to 3 the
    // span is 5; a draw of 7 gives 7 % 5 = 2, so 0.
    auto span = std::uint32_t(std::int64_t(maxExclusive) - std::int64_t(min));
    return int(std::int64_t(min) + std::int64_t(Next() % span));
}

float QuizRandom::Value() {
    // 24 bits fit a float exactly, so the result stays below 1; the largest is 16777215 /
    // 16777216.
    return float(Next() >> 8) / float(1u << 24);
}

}  // namespace Zelvora
