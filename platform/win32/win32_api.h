// The Windows headers beside the platform layer's own names. The layer's
// headers come first: they declare, as constants and inline functions, names
// that <windows.h> makes macros, and the types the layer shapes after the
// system's (MSG, NMHDR, NMLISTVIEW, HICON) are renamed inside the system's headers.
// After this header the system's are Win32Msg, Win32Nmhdr, Win32Nmlistview and Win32Icon, and
// the ANSI calls are named with their A explicitly.
#pragma once
#include "platform/ui/dialog.h"
#include "platform/ui/tray_icon.h"
#include "platform/ui/win_types.h"
#include "platform/ui/window_backend.h"

#define MSG Win32Msg
#define NMHDR Win32Nmhdr
#define NMLISTVIEW Win32Nmlistview
#define HICON Win32Icon
// clang-format off
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>
// clang-format on
#undef MSG
#undef NMHDR
#undef NMLISTVIEW
#undef HICON
// Members of the layer's classes that the headers would rename to their A form.
#undef MessageBox
#undef SendMessage
#undef SetWindowText
#undef SetDlgItemText
#undef GetDlgItemText
#undef DrawIcon
