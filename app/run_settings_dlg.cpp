/*
 * Shows the wait between items in one field and, on OK, leaves the judging of the typed text to
 * Settings, so that the limits are kept there.
 */
#include "app/run_settings_dlg.h"

#include <string>

#include "res/messages.h"

namespace {
// A typed "6000" must arrive whole, not cut to a valid "600".
constexpr int kIntervalFieldSize = 8;  // three digits, and room to see a longer mistake
}

BEGIN_ROUTES(CRunSettingsDlg)
ON_BN_CLICKED(IDOK, OnOkClicked)
END_ROUTES(CRunSettingsDlg)

BOOL CRunSettingsDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_ITEM_INTERVAL, std::to_string(settings_.ItemInterval()).c_str());
    return TRUE;
}

void CRunSettingsDlg::OnOkClicked() {
    char text[kIntervalFieldSize] = {};
    GetDlgItemText(IDC_ITEM_INTERVAL, text, sizeof text);
    if (!settings_.SetItemInterval(text)) {
        ShowMessage(*this, MessageId::ItemIntervalInvalid);
        GotoDlgCtrl(IDC_ITEM_INTERVAL);
        return;
    }
    OnOK();
}
