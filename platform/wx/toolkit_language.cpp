#include "platform/wx/toolkit_language.h"

#include <clocale>
#include <cstdlib>
#include <cstring>

namespace platform::wx {

void UseJapaneseToolkitTexts() {
    setenv("LANGUAGE", "ja", 1);
    const char* messages = std::setlocale(LC_MESSAGES, nullptr);
    if (messages == nullptr || std::strcmp(messages, "C") == 0 || std::strcmp(messages, "POSIX") == 0)
        std::setlocale(LC_MESSAGES, "C.UTF-8");
}

}  // namespace platform::wx
