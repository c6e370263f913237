// Fills the printf-style placeholders of language-file texts. The texts come
// from the skin, not from code, so they are never handed to printf as a
// format: only the one conversion each text may hold is honoured, and any
// other "%" sequence is kept as written (a stray "%s" or "%n" in a
// translation cannot crash the installer).
#pragma once

#include <string>

// `format` with its first floating-point conversion ("%.1f", "%0.f", "%5.2f",
// also %e and %g, flags, width and precision up to 2 digits each) replaced by
// `value`, written with `decimalSeparator` as the decimal point; "%%" gives "%".
std::string formatLanguageNumber(const std::string& format, double value,
                                 const std::string& decimalSeparator);

// `format` with its first string conversion ("%s", "%S", "%ls") replaced by
// `value`; "%%" gives "%".
std::string formatLanguageString(const std::string& format, const std::string& value);

// The decimal separator of a language of the language table ("," for the
// European languages but English, "." otherwise).
std::string languageDecimalSeparator(int languageIndex);
