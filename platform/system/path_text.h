// Paths as the program cuts and shows them. Paths stay in file-system bytes:
// UTF-8 here, Shift-JIS on Windows, where the second byte of a two-byte
// character may be 0x5C, the backslash.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// The place of the last path separator of `path` that is a whole character;
// npos when there is none.
std::size_t LastSeparator(std::string_view path);
// Whether `path` ends with a separator that is a whole character.
bool EndsWithSeparator(std::string_view path);
// The path in the program's text (Shift-JIS), for a message.
std::string ShownPath(std::string_view path);

}  // namespace platform
