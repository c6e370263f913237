// Guesses the language of a text from its script, so that the shaper picks
// the right regional glyphs of CJK fonts (Japanese, simplified and
// traditional Chinese draw some shared characters differently).
#pragma once

#include <string>

namespace uikit {

// "ja" for text with kana, "ko" for Hangul, "zh-tw" for Han text with
// traditional-only characters, "zh-cn" for other Han text; empty otherwise.
std::string guessTextLanguage(const std::string& utf8);

}  // namespace uikit
