// The numbers the download screens show: fixed decimals rounded half away from zero on the value's
// decimal form, a float's plain text, the size token and the progress line.
#include <gtest/gtest.h>

#include "content/DlcManager.h"
#include "content/NumberFormat.h"

namespace {

TEST(NumberFormat, FixedDecimalsRoundHalfAwayFromZeroOnTheDecimalForm) {
    struct Case {
        double value;
        int decimals;
        const char* text;
    } cases[] = {
        {5.5, 2, "5.50"},
        {2.75, 0, "3"},
        {2.5, 0, "3"},
        {0.5, 0, "1"},
        {0.49, 0, "0"},
        {2.675, 2, "2.68"},
        {1.005, 2, "1.01"},
        {999.5, 0, "1000"},
        {0.005, 2, "0.01"},
        {0.004, 2, "0.00"},
        {0.0004, 2, "0.00"},
        {0, 2, "0.00"},
        {123456.789, 1, "123456.8"},
        {-1.5, 0, "-2"},
        {-0.4, 0, "0"},
        {0.0537, 2, "0.05"},
    };
    for (const Case& c : cases) EXPECT_EQ(content::FormatFixed(c.value, c.decimals), c.text) << c.value;
    // A float keeps its own seven digits: 0.1f is 0.100000001..., not a midpoint anywhere.
    EXPECT_EQ(content::FormatFixed(42.5f, 0), "43");
    EXPECT_EQ(content::FormatFixed(0.1f, 3), "0.100");
}

TEST(NumberFormat, AFloatsDefaultTextIsItsShortestForm) {
    EXPECT_EQ(content::FormatGeneral(42.0f), "42");
    EXPECT_EQ(content::FormatGeneral(42.5f), "42.5");
    EXPECT_EQ(content::FormatGeneral(0.1f), "0.1");
}

TEST(NumberFormat, TheSizeTokenAndTheProgressLine) {
    EXPECT_EQ(DlcManager::SizeText(5767168), "5.50");  // 5.5 MB of 1,048,576 bytes
    EXPECT_EQ(DlcManager::SizeText(56280), "0.05");
    EXPECT_EQ(DlcManager::SizeText(0), "0.00");
    // Half of 5.5 MB: 2.75 shown as 3; the total is truncated to 5.
    EXPECT_EQ(DlcManager::ProgressText(0.5f, 5767168, 5767168 / 1048576), "50% (3/5) MB");
    EXPECT_EQ(DlcManager::ProgressText(0.0f, 5767168, 5), "0% (0/5) MB");
    EXPECT_EQ(DlcManager::ProgressText(0.125f, 10485760, 10), "13% (1/10) MB");  // 12.5 → 13, 1.25 → 1
}

}  // namespace
