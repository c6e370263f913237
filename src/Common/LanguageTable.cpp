/*
 * Holds the constant table of the installer's eleven languages and answers look-ups by index.
 * Every accessor goes through languageRow, so an index below 0 or from kLanguageCount up falls
 * back to the English row instead of reading past the array. The table has static storage, so
 * returned references and the C strings in them stay valid for the program's whole run.
 */
#include "src/Common/LanguageTable.h"

namespace {

// Simplified Chinese is "1028" and traditional Chinese "32772": the values the
// product's installer expects, not the system locale identifiers.
constexpr LanguageRow kLanguages[kLanguageCount] = {
    {"English", "language_english.xml", "license_english", 1095, "ChangeLanguageToEnglish", "1033",
     "en", "product_url_english"},
    {"日本語", "language_japanese.xml", "license_japanese", 1095, "ChangeLanguageToJapanese",
     "1041", "ja", "product_url_japanese"},
    {"简体中文", "language_chinese.xml", "license_chinese", 920, "ChangeLanguageToChinese", "1028",
     "zhcn", "product_url_chinesesimp"},
    {"Español", "language_spanish.xml", "license_spanish", 1165, "ChangeLanguageToSpanish", "1034",
     "es", "product_url_spanish"},
    {"Deutsch", "language_german.xml", "license_german", 1210, "ChangeLanguageToGerman", "1031",
     "de", "product_url_german"},
    {"Français", "language_french.xml", "license_french", 1135, "ChangeLanguageToFrench", "1036",
     "fr", "product_url_french"},
    {"Русский", "language_russian.xml", "license_russian", 1150, "ChangeLanguageToRussian", "1049",
     "ru", "product_url_russian"},
    {"Português", "language_portuguese.xml", "license_portuguese", 1070,
     "ChangeLanguageToPortuguese", "1046", "pt", "product_url_portuguese"},
    {"العربية", "language_arabic.xml", "license_arabic", 1070, "ChangeLanguageToArabic", "1025",
     "ar", "product_url_arabic"},
    {"Italiano", "language_italiano.xml", "license_italiano", 1070, "ChangeLanguageToItaliano",
     "1040", "it", "product_url_italiano"},
    {"繁體中文", "language_chinesetrad.xml", "license_chinesetrad", 920,
     "ChangeLanguageToChineseTrad", "32772", "zhtw", "product_url_chinesetrad"},
};

}  // namespace

// The bounds check makes the look-up total: index 11 or -1 both return kLanguages[0], the English
// row.
const LanguageRow& languageRow(int index) {
    return index >= 0 && index < kLanguageCount ? kLanguages[index] : kLanguages[kEnglishIndex];
}

// Copies the row's C string, for example languageFileName(99) gives "language_english.xml".
std::string languageFileName(int index) {
    return languageRow(index).languageFile;
}

// For example, index 10 gives "32772", and an out-of-range index gives "1033".
std::string installerLanguageCode(int index) {
    return languageRow(index).installerCode;
}

// This is a control label, not an address; the workflow reads the product page address from the
// control of that name.
std::string productPageLabel(int index) {
    return languageRow(index).productPageLabel;
}
