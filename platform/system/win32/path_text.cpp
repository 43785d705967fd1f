// Paths on Windows: "\" and "/" separate, and names are Shift-JIS already. A
// separator is found only where a character starts: 表 is 0x95 0x5C.
#include "platform/system/path_text.h"

#include "platform/base/codepage932.h"

namespace platform {

std::size_t LastSeparator(std::string_view path) {
    std::size_t last = std::string_view::npos;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const auto b = static_cast<unsigned char>(path[i]);
        if (b == '\\' || b == '/') {
            last = i;
        } else if (cp932::IsLeadByte(b) && i + 1 < path.size()) {
            ++i;
        }
    }
    return last;
}

bool EndsWithSeparator(std::string_view path) { return !path.empty() && LastSeparator(path) == path.size() - 1; }

std::string ShownPath(std::string_view path) { return std::string(path); }

}  // namespace platform
