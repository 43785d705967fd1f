#pragma once
#include "platform/ui/win_types.h"

// Enter and Escape never reach the dialog-key processing: they press no
// default button and cancel nothing, and go to the focused control instead.
// True when `msg` is such a key-down.
inline bool IsEnterOrEscapeKeyDown(const MSG* msg) {
    return msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE);
}
