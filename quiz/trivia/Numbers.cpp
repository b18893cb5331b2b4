/*
 * Converts between numbers and text with to_chars and from_chars, which ignore the locale, so the
 * decimal mark stays a point. The parsers trim blanks, then must match all the remaining text, and
 * report failure as nullopt instead of a default value.
 */
#include "quiz/trivia/Numbers.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace Zelvora {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

template <typename F>
std::string Shortest(F value) {
    if (!std::isfinite(value)) return "0";
    char buffer[128];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (ec != std::errc()) return "0";
    return std::string(buffer, end);
}

}  // namespace

std::string ShortNumber(float value) {
    return Shortest(value);
}
std::string ShortNumber(double value) {
    return Shortest(value);
}

std::optional<float> ParseDecimal(std::string_view text) {
    std::string_view s = TrimBlanks(text);
    std::size_t i = 0;
    bool negative = false;
    // The sign is taken off here and applied at the end, because from_chars does not accept a
    // leading plus.
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    std::size_t digitsStart = i, digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    }
    // Digits on both sides of the point are counted together, so "5." and ".5" pass while "."
    // fails. In "1e5" the scan stops at the "e", short of the end. Words such as "inf", which
    // from_chars would accept, have no digits and stop here too.
    if (digits == 0 || i != s.size()) return std::nullopt;
    float value = 0;
    auto [end, ec] =
        std::from_chars(s.data() + digitsStart, s.data() + s.size(), value, std::chars_format::fixed);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return negative ? -value : value;
}

std::optional<bool> ParseBool(std::string_view text) {
    std::string_view s = TrimBlanks(text);
    // Only the input is lowered, so `word` must be given in lower case.
    auto equalsIgnoringCase = [&](std::string_view word) {
        if (s.size() != word.size()) return false;
        for (std::size_t i = 0; i < s.size(); ++i) {
            char c = s[i];
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
            if (c != word[i]) return false;
        }
        return true;
    };
    if (equalsIgnoringCase("true")) return true;
    if (equalsIgnoringCase("false")) return false;
    return std::nullopt;
}

double RoundHalfEven(double value) {
    return std::nearbyint(value);  // the default rounding mode is to nearest, ties to even
}

}  // namespace Zelvora
