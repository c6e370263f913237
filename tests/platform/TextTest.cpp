/*
 * Checks the text helpers. atolRule and atoi64Rule parse a leading number and clamp at their
 * type's limits. equalsIgnoreCase compares whole strings without regard to case. replaceAll
 * substitutes every occurrence.
 */
#include "platform/Text.h"

#include <gtest/gtest.h>

namespace {

TEST(TextTest, AtolRuleReadsLikeTheCRuntime) {
    const struct {
        const char* text;
        int32_t expected;
    } cases[] = {
        {"57", 57},
        {"  \t42", 42},
        {"+7", 7},
        {"-13", -13},
        {"102abc", 102},
        {"abc102", 0},
        {"", 0},
        {"-", 0},
        {" 12 34", 12},
        {"2147483647", 2147483647},
        {"2147483648", 2147483647},
        {"-2147483649", -2147483647 - 1},
        {"99999999999999", 2147483647},
    };
    // Leading blanks and one sign are skipped, and parsing stops at the first non-digit.
    // Out-of-range input clamps rather than wraps: "2147483648" gives INT32_MAX and "-2147483649"
    // gives INT32_MIN.
    for (const auto& c : cases)
        EXPECT_EQ(platform::atolRule(c.text), c.expected) << '"' << c.text << '"';
}

TEST(TextTest, Atoi64RuleKeepsTenDigitValues) {
    EXPECT_EQ(platform::atoi64Rule("5000000000"), 5000000000LL);
    EXPECT_EQ(platform::atoi64Rule("1212565"), 1212565);
    EXPECT_EQ(platform::atoi64Rule("-9223372036854775808"), INT64_MIN);
    EXPECT_EQ(platform::atoi64Rule("9223372036854775808"), INT64_MAX);
    EXPECT_EQ(platform::atoi64Rule("x5"), 0);
}

TEST(TextTest, CaseFoldingAndReplacement) {
    EXPECT_TRUE(platform::equalsIgnoreCase("SoftWare", "SOFTWARE"));
    EXPECT_FALSE(platform::equalsIgnoreCase("SoftWare", "SOFTWARES"));
    EXPECT_EQ(platform::replaceAll("a\\b\\c", "\\", "/"), "a/b/c");
    // Inserted text is not rescanned: each of the three "a" becomes "aa", giving six.
    EXPECT_EQ(platform::replaceAll("aaa", "a", "aa"), "aaaaaa");
}

}  // namespace
