// One level of undo for a text field, as the platform's edit controls keep
// it: 元に戻す puts back the text of before the last change, and a second
// 元に戻す puts back what the first one took away.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace platform {

class EditUndo {
public:
    struct Undone {
        std::u32string text;
        // The text that came back is selected; where the undo only took
        // text away, both are where it was.
        std::size_t selectionStart;
        std::size_t selectionEnd;
    };

    // The program set the text: there is nothing to undo.
    void Reset(std::u32string text);
    // The user changed the text to `text`. The changes until Seal() are one
    // change (the toolkit reports typing over a selection as a deletion and
    // then an insertion).
    void Changed(std::u32string text);
    // The end of one editing action. Typing character after character at
    // the same place stays one change, as does deleting one character after
    // another; anything else starts a new one.
    void Seal();

    bool CanUndo() const;
    // The text to show instead of the field's, or nothing when there is
    // nothing to undo. The field shows it without reporting a change.
    std::optional<Undone> Undo();

private:
    enum class Run { None, Typing, Deleting };

    std::u32string text_;       // what the field shows
    std::u32string before_;     // what it showed before the last change
    std::u32string groupFrom_;  // what it showed when the open group began
    bool canUndo_ = false;
    bool groupOpen_ = false;
    Run run_ = Run::None;
    std::size_t runAt_ = 0;  // where the next character of the run goes or goes from
};

}  // namespace platform
