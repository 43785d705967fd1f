// The buffers that hold a page's decoded and converted texts.
#pragma once
#include <cstddef>

namespace page_text {

// A buffer of at least `bytes` bytes, or nullptr. Its contents are not cleared:
// every caller writes its whole text and terminator. Released with ReleaseText.
void* AcquireBlock(std::size_t bytes);

// The size in bytes that a buffer handed out and not yet released was asked
// for, when its data begins at `text`; 0 for any other text.
std::size_t LiveSize(const void* text);

}  // namespace page_text
