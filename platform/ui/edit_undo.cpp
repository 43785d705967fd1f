#include "platform/ui/edit_undo.h"

#include <algorithm>
#include <utility>

namespace platform {

namespace {

struct Difference {
    std::size_t at;        // where the texts begin to differ
    std::size_t removed;   // characters of the first text from there
    std::size_t inserted;  // characters of the second text from there
};

// The common beginning and end of the two texts are left out.
Difference Between(const std::u32string& from, const std::u32string& to) {
    const std::size_t shorter = std::min(from.size(), to.size());
    std::size_t prefix = 0;
    while (prefix < shorter && from[prefix] == to[prefix]) ++prefix;
    std::size_t suffix = 0;
    while (suffix < shorter - prefix && from[from.size() - 1 - suffix] == to[to.size() - 1 - suffix]) ++suffix;
    return {prefix, from.size() - prefix - suffix, to.size() - prefix - suffix};
}

}  // namespace

void EditUndo::Reset(std::u32string text) {
    text_ = std::move(text);
    before_.clear();
    groupFrom_.clear();
    canUndo_ = false;
    groupOpen_ = false;
    run_ = Run::None;
    runAt_ = 0;
}

void EditUndo::Changed(std::u32string text) {
    if (!groupOpen_) {
        groupOpen_ = true;
        groupFrom_ = text_;
    }
    text_ = std::move(text);
}

void EditUndo::Seal() {
    if (!groupOpen_) return;
    groupOpen_ = false;
    if (text_ == groupFrom_) return;
    const Difference d = Between(groupFrom_, text_);
    bool continues = false;
    if (d.removed == 0 && d.inserted == 1) {
        continues = run_ == Run::Typing && d.at == runAt_;
        run_ = Run::Typing;
        runAt_ = d.at + 1;
    } else if (d.removed == 1 && d.inserted == 0) {
        // Backspace takes the character before the place, Delete the one after it.
        continues = run_ == Run::Deleting && (d.at + 1 == runAt_ || d.at == runAt_);
        run_ = Run::Deleting;
        runAt_ = d.at;
    } else {
        // Typing over a selection begins a run of typing; a paste or a cut
        // stands alone.
        run_ = d.inserted == 1 ? Run::Typing : Run::None;
        runAt_ = d.at + d.inserted;
    }
    if (!continues) {
        before_ = std::move(groupFrom_);
        canUndo_ = true;
    }
    groupFrom_.clear();
}

bool EditUndo::CanUndo() const { return canUndo_ || (groupOpen_ && text_ != groupFrom_); }

std::optional<EditUndo::Undone> EditUndo::Undo() {
    Seal();
    if (!canUndo_) return std::nullopt;
    const Difference d = Between(text_, before_);
    std::swap(text_, before_);
    run_ = Run::None;
    return Undone{text_, d.at, d.at + d.inserted};
}

}  // namespace platform
