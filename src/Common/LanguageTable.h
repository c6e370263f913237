// The installer's eleven languages: each row ties a language index (also the
// row's position in the settings page's language list) to its language file,
// licence control, licence height, event label and installer codes.
#pragma once

#include <string>

struct LanguageRow {
    const char* listEntry;       // the language's own name, as the list shows it
    const char* languageFile;    // under "language/" in the skin archive
    const char* licenceControl;  // the main window's licence text of this language
    int licenceHeight;           // fixed height of "license_text_layout"
    const char* eventLabel;      // label of the "LanguageSetting" event
    const char* nsisLanguage;    // "NSIS:Language" value
    const char* installerCode;   // Inno Setup "/LANG=" and "Inno Setup: Language"
    const char* productPageLabel;  // embedded-configuration label of the product page
};

constexpr int kLanguageCount = 11;
constexpr int kEnglishIndex = 0;
constexpr int kArabicIndex = 8;

// The row of `index`; an index outside 0..10 gives the English row.
const LanguageRow& languageRow(int index);

// Look-ups by index (English for an index outside the table).
std::string languageFileName(int index);
std::string installerLanguageCode(int index);
std::string productPageLabel(int index);
