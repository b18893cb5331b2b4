/*
 * Formats numbers by working on their decimal digits as text. The fixed forms print the value once
 * in exponent form, cut the digits at the wanted place, round by carrying through the string and
 * lay the result around a point. The double and float overloads share that path and differ in the
 * significant digits they start from. The general form leaves the digits to the formatter, and NaN
 * and the infinities come out as words in both.
 */
#include "content/NumberFormat.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace content {
namespace {

// 9.996 to 2 decimals: the digits start 9996 with exponent 0, so 3 are kept; the 6 rounds up, the
// carry turns 999 into 1000 and the exponent into 1, giving "10.00".
std::string Fixed(double value, int decimals, int significant) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    if (decimals < 0) decimals = 0;
    const bool negative = std::signbit(value);
    // d.ddd…e±x: `significant` digits, rounded once by the formatter on the exact binary value.
    std::string e = fmt::format("{:.{}e}", std::fabs(value), significant - 1);
    auto ePos = e.find('e');
    std::string digits;
    for (std::size_t i = 0; i < ePos; ++i)
        if (e[i] != '.') digits += e[i];
    int exponent = std::atoi(e.c_str() + ePos + 1);
    // Digits before the point: exponent + 1. Keep those and `decimals` more, rounding half away from zero.
    int keep = exponent + 1 + decimals;
    // The first digit lies more than one place past the last decimal, so it cannot round up: 0.001
    // to 1 decimal gives keep -1. At keep 0 it still can: 0.06 becomes "0.1".
    if (keep < 0) {
        digits.clear();
    } else if (std::size_t(keep) < digits.size()) {
        bool up = digits[std::size_t(keep)] >= '5';
        digits.resize(std::size_t(keep));
        if (up) {
            int i = keep - 1;
            for (; i >= 0; --i) {
                if (digits[std::size_t(i)] == '9') {
                    digits[std::size_t(i)] = '0';
                } else {
                    ++digits[std::size_t(i)];
                    break;
                }
            }
            if (i < 0) {
                digits.insert(digits.begin(), '1');
                ++exponent;
            }
        }
    }
    // Lay the kept digits out around the point.
    int intDigits = exponent + 1;
    std::string whole, fraction;
    if (intDigits <= 0) {
        whole = "0";
        fraction.assign(std::size_t(std::min(-intDigits, decimals)), '0');
        fraction += digits;
    } else {
        whole = digits.substr(0, std::min<std::size_t>(digits.size(), std::size_t(intDigits)));
        // Places beyond the significant digits are filled with zeros: seven digits 1234568 with
        // exponent 8 become "123456800".
        whole.append(std::size_t(intDigits) - whole.size(), '0');
        if (digits.size() > std::size_t(intDigits)) fraction = digits.substr(std::size_t(intDigits));
    }
    fraction.resize(std::size_t(decimals), '0');
    auto firstNonZero = whole.find_first_not_of('0');
    whole = firstNonZero == std::string::npos ? "0" : whole.substr(firstNonZero);
    // A negative value that rounds to nothing loses its sign: -0.004 to 2 decimals is "0.00".
    bool zero = whole == "0" && fraction.find_first_not_of('0') == std::string::npos;
    std::string out = (negative && !zero ? "-" : "") + whole;
    if (decimals > 0) out += "." + fraction;
    return out;
}

}  // namespace

std::string FormatFixed(double value, int decimals) {
    return Fixed(value, decimals, 15);
}
std::string FormatFixed(float value, int decimals) {
    return Fixed(double(value), decimals, 7);
}

std::string FormatGeneral(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    return fmt::format("{}", value);
}

}  // namespace content
