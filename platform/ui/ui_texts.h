// The words the platform shows of its own accord: a chart's, the text
// fields' own menu, a message box's Cancel button. The program hands them
// down with its resources; the platform holds no user text of its own.
#pragma once
#include <string>

#include "platform/ui/chart.h"

namespace platform {

// All Shift-JIS, as every text the platform is given.
struct UiTexts {
    ChartTexts chart;
    // The text fields' menu, each with its access key.
    std::string editUndo, editCut, editCopy, editPaste, editDelete, editSelectAll;
    std::string cancelButton;
};

}  // namespace platform
