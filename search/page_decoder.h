// A fetched page (UTF-8 bytes up to the first zero byte) turned into Shift-JIS text.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

// Decodes the bytes of `pageBuffer` before its first zero byte with the tool's
// own one-to-three-byte decoder. Sets *count to the units written (terminator
// not counted) and returns the zero-terminated units; release with ReleaseText.
// Returns no text, with a count of 0, when no buffer can be had.
char16_t* DecodeUtf8(const char* pageBuffer, int* count);

// Converts units up to the first zero unit to code page 932, dropping a leading
// byte order mark; a unit without a form becomes one space. Sets *count to the
// bytes written (terminator not counted). Given no text, returns no text and
// leaves *count as it was. Release with ReleaseText.
char* WideToShiftJis(const char16_t* text, int* count);

// The page in one pass from its UTF-8 bytes to code page 932: the bytes of
// `pageBuffer` before its first zero byte among the `size` there (all `size`
// when none is zero) give the same text as WideToShiftJis of their DecodeUtf8,
// without the units in between. Reads nothing outside pageBuffer[0, size).
// Sets *count to the bytes written (terminator not counted) and returns the
// text, to be released with ReleaseText; returns no text, leaving *count as it
// was, when no buffer can be had.
char* PageToShiftJis(const char* pageBuffer, std::size_t size, int* count);

// Releases a text of DecodeUtf8, WideToShiftJis or PageToShiftJis (nothing for no text). The
// buffers of the last page are kept and handed out again for the next one;
// bytes behind a text's terminator are not cleared.
void ReleaseText(void* text);

// A text of DecodeUtf8, WideToShiftJis or PageToShiftJis that releases itself when it goes.
struct TextRelease {
    void operator()(void* text) const { ReleaseText(text); }
};
using WideText = std::unique_ptr<char16_t, TextRelease>;
using SjisText = std::unique_ptr<char, TextRelease>;

// Lets the decoding and conversion use the machine's wider vector instructions
// where it has them (the default), or keeps them to the plain paths. The texts
// are the same either way; tests compare the two.
void AllowWideDecoderPaths(bool allow);
