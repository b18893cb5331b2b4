#pragma once
// Numbers as the quiz reads and writes them: scores, bonuses and times in their shortest decimal form
// with a point ("10", "12.5"), and the decimal numbers of question files.
#include <optional>
#include <string>
#include <string_view>

namespace Zelvora {

// Shortest text that reads back as the same float, never in exponent form. Non-finite values have no
// decimal form and are written as "0".
std::string ShortNumber(float value);
std::string ShortNumber(double value);

// An optional sign, digits, optionally a point and more digits, with blanks around allowed ("  -12 ",
// "2.5"). nullopt for anything else, including exponents and values out of the float range.
std::optional<float> ParseDecimal(std::string_view text);

// "true" / "false" in any letter case, blanks around allowed.
std::optional<bool> ParseBool(std::string_view text);

// Rounds to the nearest whole number, halves to the even neighbour (2.5 → 2, 3.5 → 4).
double RoundHalfEven(double value);

}  // namespace Zelvora
