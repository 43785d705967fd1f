// The order in which Tab and Shift+Tab visit a dialog's controls, and the
// arrows' moves inside a group of radio buttons, from the template alone.
#pragma once
#include <functional>
#include <vector>

#include "platform/ui/dialog_template.h"

namespace platform {

// The controls of `tmpl` in the order Tab visits them: those its tabOrder
// names, in that order, then the others in template order.
std::vector<const ControlTemplate*> ControlsInTabOrder(const DialogTemplate& tmpl);

// What the window says of a control as the focus moves: whether it can take
// the focus now (shown and enabled) and whether it is checked.
struct TabStopState {
    bool available = false;
    bool checked = false;
};
using TabStopProbe = std::function<TabStopState(int id)>;

// The control that Tab (`forward`) or Shift+Tab moves the focus to from the
// control `from` (0 or a control that is no stop: from before the first), or
// 0 when no control can take it. Buttons, check boxes, fields and lists are
// stops unless the template marks them StyleNoTabStop; radio buttons next to
// each other in the order are one stop, the checked one (else the first).
int NextTabStop(const DialogTemplate& tmpl, int from, bool forward, const TabStopProbe& probe);

// The radio button an arrow moves to from the radio button `from`: the next
// (`forward`) or previous available one of its group, round; 0 for none.
int NextInRadioGroup(const DialogTemplate& tmpl, int from, bool forward, const TabStopProbe& probe);

}  // namespace platform
