#include "uikit/TextLanguage.h"

#include <cstdint>

namespace uikit {
namespace {

// Decodes the next UTF-8 code point at `i` and advances `i` (invalid bytes
// count as one unknown code point).
char32_t nextCodePoint(const std::string& s, size_t& i) {
    const auto b = static_cast<unsigned char>(s[i++]);
    if (b < 0x80)
        return b;
    int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    char32_t c = extra == 3 ? (b & 0x07) : extra == 2 ? (b & 0x0F) : (b & 0x1F);
    if (extra == 0)
        return 0xFFFD;
    for (; extra > 0 && i < s.size(); --extra)
        c = (c << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    return c;
}

bool isKana(char32_t c) {
    return (c >= 0x3040 && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF);
}

bool isHangul(char32_t c) {
    return (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0x1100 && c <= 0x11FF);
}

bool isHan(char32_t c) {
    return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF);
}

// Common characters written only in traditional Chinese (their simplified
// forms differ), enough to tell an installer's traditional texts apart.
bool isTraditionalOnly(char32_t c) {
    static const char32_t kChars[] = {
        U'體', U'繁', U'與', U'請', U'這', U'裝', U'選', U'擇', U'語', U'檔', U'機', U'資',
        U'訊', U'價', U'點', U'啟', U'動', U'權', U'協', U'議', U'載', U'設', U'網', U'絡',
        U'錯', U'誤', U'確', U'認', U'關', U'閉', U'開', U'間', U'時', U'無', U'條', U'款',
        U'隱', U'私', U'務', U'軟', U'體', U'個', U'們', U'對', U'將', U'會', U'從', U'後'};
    for (char32_t t : kChars) {
        if (t == c)
            return true;
    }
    return false;
}

}  // namespace

std::string guessTextLanguage(const std::string& utf8) {
    bool han = false;
    bool traditional = false;
    for (size_t i = 0; i < utf8.size();) {
        const char32_t c = nextCodePoint(utf8, i);
        if (isKana(c))
            return "ja";
        if (isHangul(c))
            return "ko";
        if (isHan(c)) {
            han = true;
            traditional = traditional || isTraditionalOnly(c);
        }
    }
    if (!han)
        return {};
    return traditional ? "zh-tw" : "zh-cn";
}

}  // namespace uikit
