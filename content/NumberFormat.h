#pragma once
// Numbers shown to the user and written to the log in the forms the screens were designed with: the
// custom patterns "0" and "0.00" (a fixed number of decimals, the last rounded half away from zero,
// as those patterns do), and a float's plain default text. The decimal separator is "." for every
// language the app offers.
#include <string>

namespace content {

// The value to 15 significant digits (a float: 7, its own precision), then rounded to `decimals`.
std::string FormatFixed(double value, int decimals);
std::string FormatFixed(float value, int decimals);
// The shortest text that reads back as the same float: "42", "42.5", "0.1".
std::string FormatGeneral(float value);

}  // namespace content
