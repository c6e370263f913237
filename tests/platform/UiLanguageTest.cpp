/*
 * Checks how a locale name maps to a Windows language identifier and which environment variable
 * picks the locale. LC_ALL is consulted first, then LC_MESSAGES, then LANG. An empty value passes
 * to the next one.
 */
#include "platform/UiLanguage.h"

#include <gtest/gtest.h>

#include "tests/TempFolder.h"

namespace {

TEST(UiLanguageTest, LocaleNamesGiveWindowsLanguageIdentifiers) {
    const struct {
        const char* locale;
        uint16_t id;
    } cases[] = {
        {"en_US.UTF-8", 1033},  {"en_US", 1033},       {"en_GB.UTF-8", 2057}, {"de_DE.UTF-8", 1031},
        {"de_CH.UTF-8", 2055},  {"de_AT", 3079},       {"fr_BE@euro", 2060},  {"fr_CA.UTF-8", 3084},
        {"es_ES.UTF-8", 3082},  {"es_MX", 2058},       {"it_CH.UTF-8", 2064}, {"pt_BR.UTF-8", 1046},
        {"pt_PT.UTF-8", 2070},  {"ja_JP.UTF-8", 1041}, {"zh_CN.UTF-8", 2052}, {"zh_TW.UTF-8", 1028},
        {"zh_HK.UTF-8", 3076},  {"zh_SG.UTF-8", 4100}, {"ar_SA.UTF-8", 1025}, {"ru_RU.UTF-8", 1049},
        {"nl_NL.UTF-8", 1043},
        // A territory the table lacks falls back to the language; an unknown
        // language, C and POSIX to American English.
        {"de_BE.UTF-8", 1031},  {"ru_UA.UTF-8", 1049}, {"xx_YY.UTF-8", 1033}, {"C", 1033},
        {"C.UTF-8", 1033},      {"POSIX", 1033},       {"", 1033},            {"DE_ch.utf8", 2055},
    };
    // Matching ignores case and anything after the territory. "DE_ch.utf8" gives the same 2055 as
    // "de_CH.UTF-8", and "fr_BE@euro" matches fr_BE.
    for (const auto& c : cases)
        EXPECT_EQ(c.id, platform::windowsLanguageId(c.locale)) << c.locale;
}

TEST(UiLanguageTest, LcAllThenLcMessagesThenLang) {
    using testing_support::ScopedEnv;
    const struct {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        uint16_t id;
    } cases[] = {
        {"fr_FR.UTF-8", "de_DE.UTF-8", "ja_JP.UTF-8", 1036},
        {"", "de_DE.UTF-8", "ja_JP.UTF-8", 1031},
        {"", "", "ja_JP.UTF-8", 1041},
        {"", "", "", 1033},
    };
    // In the second row LC_ALL is empty and LC_MESSAGES decides (1031); in the last row all three
    // are empty and the fallback 1033 is returned.
    for (const auto& c : cases) {
        ScopedEnv all("LC_ALL", c.lcAll);
        ScopedEnv messages("LC_MESSAGES", c.lcMessages);
        ScopedEnv lang("LANG", c.lang);
        EXPECT_EQ(c.id, platform::userUiLanguage()) << c.lcAll << "|" << c.lcMessages << "|" << c.lang;
    }
}

}  // namespace
