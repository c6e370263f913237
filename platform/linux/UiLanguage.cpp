/*
 * Turns the user's message locale from the environment into a 16-bit language id. It first strips
 * the codeset and modifier, then normalises the case, then looks up the language-and-territory
 * pair in the table. If the pair is not found it looks up the language alone, and it falls back to
 * kEnglishUnitedStates when neither is known.
 */
#include "platform/UiLanguage.h"

#include <cctype>
#include <cstdlib>

namespace platform {
namespace {

// A locale name in its normalised form (lowercase language, uppercase territory) with the id it
// maps to.
struct LocaleId {
    const char* name;  // "ll_TT" or "ll"
    uint16_t id;
};

// Language and territory pairs first, then each language alone (its main
// identifier). Covers every identifier the installer's region table knows
// and the other common interface languages.
constexpr LocaleId kLocales[] = {
    {"en_US", 1033},  {"en_GB", 2057},  {"en_AU", 3081},  {"en_CA", 4105},  {"en_NZ", 5129},
    {"en_IE", 6153},  {"en_ZA", 7177},  {"en_JM", 8201},  {"en_BZ", 10249}, {"en_TT", 11273},
    {"en_PH", 13321}, {"en_IN", 16393}, {"en_SG", 18441}, {"ja_JP", 1041},  {"zh_CN", 2052},
    {"zh_TW", 1028},  {"zh_HK", 3076},  {"zh_SG", 4100},  {"zh_MO", 5124},  {"es_ES", 3082},
    {"es_MX", 2058},  {"es_GT", 4106},  {"es_CR", 5130},  {"es_PA", 6154},  {"es_DO", 7178},
    {"es_VE", 8202},  {"es_CO", 9226},  {"es_PE", 10250}, {"es_AR", 11274}, {"es_EC", 12298},
    {"es_CL", 13322}, {"es_UY", 14346}, {"es_PY", 15370}, {"es_BO", 16394}, {"es_SV", 17418},
    {"es_HN", 18442}, {"es_NI", 19466}, {"es_PR", 20490}, {"es_US", 21514}, {"de_DE", 1031},
    {"de_CH", 2055},  {"de_AT", 3079},  {"de_LU", 4103},  {"de_LI", 5127},  {"fr_FR", 1036},
    {"fr_BE", 2060},  {"fr_CA", 3084},  {"fr_CH", 4108},  {"fr_LU", 5132},  {"fr_MC", 6156},
    {"ru_RU", 1049},  {"pt_BR", 1046},  {"pt_PT", 2070},  {"ar_SA", 1025},  {"ar_IQ", 2049},
    {"ar_EG", 3073},  {"ar_LY", 4097},  {"ar_DZ", 5121},  {"ar_MA", 6145},  {"ar_TN", 7169},
    {"ar_OM", 8193},  {"ar_YE", 9217},  {"ar_SY", 10241}, {"ar_JO", 11265}, {"ar_LB", 12289},
    {"ar_KW", 13313}, {"ar_AE", 14337}, {"ar_BH", 15361}, {"ar_QA", 16385}, {"it_IT", 1040},
    {"it_CH", 2064},  {"nl_NL", 1043},  {"nl_BE", 2067},  {"sv_SE", 1053},  {"sv_FI", 2077},
    {"nn_NO", 2068},
    // Languages alone.
    {"en", 1033}, {"ja", 1041}, {"zh", 2052}, {"es", 3082}, {"de", 1031}, {"fr", 1036},
    {"ru", 1049}, {"pt", 1046}, {"ar", 1025}, {"it", 1040}, {"nl", 1043}, {"sv", 1053},
    {"da", 1030}, {"nb", 1044}, {"no", 1044}, {"nn", 2068}, {"fi", 1035}, {"pl", 1045},
    {"cs", 1029}, {"sk", 1051}, {"hu", 1038}, {"ro", 1048}, {"bg", 1026}, {"el", 1032},
    {"tr", 1055}, {"he", 1037}, {"uk", 1058}, {"ko", 1042}, {"th", 1054}, {"vi", 1066},
    {"id", 1057}, {"ms", 1086}, {"hi", 1081}, {"hr", 1050}, {"sl", 1060}, {"sr", 2074},
    {"lt", 1063}, {"lv", 1062}, {"et", 1061}, {"ca", 1027}, {"eu", 1069}, {"gl", 1110},
    {"fa", 1065}, {"is", 1039},
};

// A linear scan with an exact, case-sensitive comparison that returns the first match, or -1 when
// no entry matches.
int lookUp(const std::string& name) {
    for (const LocaleId& entry : kLocales) {
        if (name == entry.name)
            return entry.id;
    }
    return -1;
}

// An unset variable and an empty one both give "".
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

}  // namespace

// For example, "pt_br.UTF-8@euro" becomes the bare "pt_br", then language "pt" and territory "BR",
// so "pt_BR" is found. "sv_AX" misses as a pair and falls back to "sv". "", "C" and "POSIX" match
// nothing, so they give kEnglishUnitedStates.
uint16_t windowsLanguageId(const std::string& locale) {
    // language[_territory][.codeset][@modifier]
    const std::string bare = locale.substr(0, locale.find_first_of(".@"));
    const size_t underscore = bare.find('_');
    std::string language = bare.substr(0, underscore);
    std::string territory = underscore == std::string::npos ? "" : bare.substr(underscore + 1);
    for (char& c : language)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : territory)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));

    // Without a territory, the pair lookup is skipped and only the language is looked up.
    int id = territory.empty() ? -1 : lookUp(language + "_" + territory);
    if (id < 0)
        id = lookUp(language);
    return id < 0 ? kEnglishUnitedStates : static_cast<uint16_t>(id);
}

// Follows the POSIX order of precedence: the first of LC_ALL, LC_MESSAGES and LANG that is set and
// not empty wins. When none is set, the result is "".
std::string messagesLocale() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        std::string value = environment(name);
        if (!value.empty())
            return value;
    }
    return {};
}

uint16_t userUiLanguage() {
    return windowsLanguageId(messagesLocale());
}

}  // namespace platform
