// The shape of the temporary names, the same on every platform; creating,
// moving and clearing them away live in each platform's body.
#include "platform/system/temporary_files.h"

namespace platform {
namespace {

bool IsSuffixLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

}  // namespace

bool IsTemporaryName(const std::string& name) {
    const std::size_t markLength = sizeof kTemporaryMark - 1;
    const std::size_t tail = markLength + kTemporarySuffixLength;
    if (name.size() <= tail) return false;
    const std::size_t at = name.size() - tail;
    if (name.compare(at, markLength, kTemporaryMark) != 0) return false;
    for (std::size_t i = at + markLength; i < name.size(); ++i)
        if (!IsSuffixLetter(name[i])) return false;
    return true;
}

}  // namespace platform
