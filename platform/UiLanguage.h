// The user's interface language as a Windows language identifier (the
// number GetUserDefaultUILanguage reports), taken from the POSIX locale.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

constexpr uint16_t kEnglishUnitedStates = 1033;

// The identifier of a locale name such as "de_CH.UTF-8" or "fr_BE@euro":
// language and territory when the table knows the pair, else the language's
// main identifier ("de_BE" gives 1031), else 1033. "C", "POSIX" and an empty
// name give 1033.
uint16_t windowsLanguageId(const std::string& locale);

// The locale that names the user's messages: the first non-empty of LC_ALL,
// LC_MESSAGES and LANG ("" when none is set).
std::string messagesLocale();

// windowsLanguageId(messagesLocale()).
uint16_t userUiLanguage();

}  // namespace platform
