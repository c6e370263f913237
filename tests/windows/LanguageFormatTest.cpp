// Language texts are filled without handing them to printf as formats.
#include "src/Common/LanguageFormat.h"

#include <gtest/gtest.h>

namespace {

TEST(LanguageFormatTest, NumberTexts) {
    const struct {
        const char* format;
        double value;
        const char* separator;
        const char* expected;
    } cases[] = {
        {"Space available: %.1f GB", 10.5, ".", "Space available: 10.5 GB"},
        {"Verfügbarer Speicher: %.1fGB", 10.46, ",", "Verfügbarer Speicher: 10,5GB"},
        {"%0.f%%", 42.6, ".", "43%"},
        {"%5.2f|", 3.14159, ",", " 3,14|"},
        {"no placeholder", 1.0, ".", "no placeholder"},
        // Only one number is filled in; anything else stays as written.
        {"%.1f and %.1f", 2.0, ".", "2.0 and %.1f"},
        {"%s %n %d %.1f", 2.0, ".", "%s %n %d 2.0"},
        {"%100.1f", 2.0, ".", "%100.1f"},
        {"50%", 1.0, ".", "50%"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatLanguageNumber(c.format, c.value, c.separator), c.expected) << c.format;
}

TEST(LanguageFormatTest, StringTexts) {
    const struct {
        const char* format;
        const char* expected;
    } cases[] = {
        {"Space required: 2.3M", "Space required: 2.3M"},
        {"Space required: %s", "Space required: 20.2M"},
        {"%ls / %s", "20.2M / %s"},
        {"%S", "20.2M"},
        {"100%% %n %x", "100% %n %x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatLanguageString(c.format, "20.2M"), c.expected) << c.format;
}

TEST(LanguageFormatTest, DecimalSeparators) {
    // English, Japanese, Chinese, Spanish, German, French, Russian,
    // Portuguese, Arabic, Italian, traditional Chinese.
    const char* expected[] = {".", ".", ".", ",", ",", ",", ",", ",", ".", ",", "."};
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(languageDecimalSeparator(i), expected[i]) << i;
}

}  // namespace
