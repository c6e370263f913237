// Guesses the language of a text from its script, so that the shaper picks
// the right regional glyphs of CJK fonts (Japanese, simplified and
// traditional Chinese draw some shared characters differently).
#pragma once

#include <string>

namespace uikit {

// "ja" for text with kana, "ko" for Hangul; for other Han text "zh-tw" when
// it holds more characters written only in traditional Chinese than ones
// written only in simplified Chinese, else "zh-cn" (characters both scripts
// share do not count); empty for text without Han characters.
std::string guessTextLanguage(const std::string& utf8);

}  // namespace uikit
