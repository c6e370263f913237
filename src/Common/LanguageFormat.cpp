#include "src/Common/LanguageFormat.h"

#include <cctype>
#include <clocale>
#include <cstdio>

namespace {

// The conversion that starts at format[at] ("%"), if it is one of `kinds`:
// its length, else 0.
size_t conversionLength(const std::string& format, size_t at, const std::string& kinds,
                        bool numeric) {
    size_t i = at + 1;
    if (numeric) {
        while (i < format.size() && std::string("-+ #0").find(format[i]) != std::string::npos)
            ++i;
        for (int digits = 0;
             digits < 2 && i < format.size() && std::isdigit(static_cast<unsigned char>(format[i]));
             ++digits)
            ++i;
        if (i < format.size() && format[i] == '.') {
            ++i;
            for (int digits = 0; digits < 2 && i < format.size() &&
                                 std::isdigit(static_cast<unsigned char>(format[i]));
                 ++digits)
                ++i;
        }
    } else if (i < format.size() && format[i] == 'l') {
        ++i;
    }
    if (i < format.size() && kinds.find(format[i]) != std::string::npos)
        return i + 1 - at;
    return 0;
}

// Walks `format`: "%%" becomes "%", the first conversion of `kinds` becomes
// what `fill` makes of it, every other character stays.
template <typename Fill>
std::string substitute(const std::string& format, const std::string& kinds, bool numeric,
                       Fill fill) {
    std::string out;
    bool filled = false;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out += format[i];
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        const size_t length = filled ? 0 : conversionLength(format, i, kinds, numeric);
        if (length == 0) {
            out += '%';
            continue;
        }
        out += fill(format.substr(i, length));
        filled = true;
        i += length - 1;
    }
    return out;
}

}  // namespace

std::string formatLanguageNumber(const std::string& format, double value,
                                 const std::string& decimalSeparator) {
    return substitute(format, "fFeEgG", true, [&](const std::string& conversion) {
        char buffer[128];
        // The conversion is checked above: flags, two-digit width and
        // precision, one floating-point letter.
        std::snprintf(buffer, sizeof buffer, conversion.c_str(), value);
        std::string number = buffer;
        // The C library writes the decimal point of the process's locale.
        const std::string point = std::localeconv()->decimal_point;
        const size_t at = number.find(point);
        if (at != std::string::npos)
            number.replace(at, point.size(), decimalSeparator);
        return number;
    });
}

std::string formatLanguageString(const std::string& format, const std::string& value) {
    return substitute(format, "sS", false, [&](const std::string&) { return value; });
}

std::string languageDecimalSeparator(int languageIndex) {
    // Spanish, German, French, Russian, Portuguese, Italian.
    switch (languageIndex) {
        case 3:
        case 4:
        case 5:
        case 6:
        case 7:
        case 9:
            return ",";
        default:
            return ".";
    }
}
