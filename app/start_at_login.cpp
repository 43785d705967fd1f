// The menu entry that starts the program when the user logs in. Its check
// mark is read from the system each time the menu opens, so that an entry
// removed or changed outside the program is shown as it is, and only an entry
// the desktop would start is shown as set.
#include "app/cmolvar_dlg.h"
#include "platform/base/codepage932.h"
#include "platform/system/executable_path.h"
#include "platform/system/login_start.h"
#include "res/dialog_templates.h"
#include "res/messages.h"
#include "res/resource.h"

using platform::Sjis;

// Last in the group of the item file's commands and the settings of a run.
void CmolvarDlg::AddStartAtLoginMenuEntry() {
    if (!HasSystemMenu()) return;
    const char* text = Sjis(res::LoadStringUtf8(IDS_START_AT_LOGIN));
    if (text[0] == '\0') return;
    AppendSystemMenuItem(IDM_START_AT_LOGIN, text);
}

void CmolvarDlg::ShowStartAtLoginState() {
    CheckSystemMenuItem(IDM_START_AT_LOGIN, platform::StartsAtLogin(platform::ExecutablePath()));
}

void CmolvarDlg::OnStartAtLogin() {
    const std::string exe = platform::ExecutablePath();
    switch (platform::SetStartAtLogin(exe, !platform::StartsAtLogin(exe))) {
        case platform::LoginStartChange::Done:
            break;
        case platform::LoginStartChange::PathNotStartable:
            ShowMessage(*this, MessageId::StartAtLoginFolderNameUnusable);
            break;
        case platform::LoginStartChange::Refused:
        default:
            ShowMessage(*this, MessageId::StartAtLoginNotChanged);
            break;
    }
}
