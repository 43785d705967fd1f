// Paths on POSIX systems: "/" alone separates, and names are UTF-8.
#include "platform/system/path_text.h"

#include "platform/base/codepage932.h"

namespace platform {

std::size_t LastSeparator(std::string_view path) { return path.rfind('/'); }

bool EndsWithSeparator(std::string_view path) { return !path.empty() && path.back() == '/'; }

std::string ShownPath(std::string_view path) { return cp932::FromUtf8(path); }

}  // namespace platform
