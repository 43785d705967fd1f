/*
 * Lets the user edit the list of rival host names held in the settings, one name to a field.
 * Opening fills the fields from that list, and OK reads them back, reduces each to a host name and
 * hands over the whole list in one call. The first field refused ends the pass before that call,
 * so a partly checked list is never stored.
 */
#include "app/rivals_dlg.h"

#include <cstdio>
#include <string>
#include <vector>

#include "res/messages.h"
#include "res/resource.h"
#include "search/rival_places.h"

namespace {

constexpr int kReadBufferSize = 512;

bool Blank(const char* text) {
    for (const char* p = text; *p != '\0'; ++p)
        if (*p != ' ' && *p != '\t') return false;
    return true;
}

}  // namespace

CRivalsDlg::CRivalsDlg(Settings& settings) : CDialog(IDD_RIVALS), settings_(settings) {}

BEGIN_ROUTES(CRivalsDlg)
ON_BN_CLICKED(IDOK, OnOkClicked)
ON_BN_CLICKED(IDCANCEL, OnCancelClicked)
END_ROUTES(CRivalsDlg)

BOOL CRivalsDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    const std::vector<std::string>& rivals = settings_.Rivals();
    for (int i = 0; i < search::kMaxRivals; ++i) {
        const auto k = static_cast<std::size_t>(i);
        // The field ids must run on without a gap from IDC_RIVAL_FIRST.
        SetDlgItemText(IDC_RIVAL_FIRST + i, k < rivals.size() ? rivals[k].c_str() : "");
    }
    return TRUE;
}

void CRivalsDlg::OnOkClicked() {
    // The fields in order, the empty ones left out.
    std::vector<std::string> rivals;
    for (int i = 0; i < search::kMaxRivals; ++i) {
        char text[kReadBufferSize] = {};
        GetDlgItemText(IDC_RIVAL_FIRST + i, text, sizeof text);
        // Gaps close up: names in fields 1 and 3 become entries 0 and 1.
        if (Blank(text)) continue;
        std::string host = search::RivalHostName(text);
        if (host.empty()) {
            char message[256];
            std::snprintf(message, sizeof message, MessageText(MessageId::RivalHostInvalid), i + 1);
            ShowMessage(*this, MessageId::RivalHostInvalid, message);
            // Puts the user back in the refused field.
            GotoDlgCtrl(IDC_RIVAL_FIRST + i);
            return;
        }
        rivals.push_back(std::move(host));
    }
    // When they cannot be written nothing has changed, and the dialog stays open.
    if (!settings_.SetRivals(rivals)) {
        ShowMessage(*this, MessageId::SettingsNotWritten);
        return;
    }
    OnOK();
}

void CRivalsDlg::OnCancelClicked() { OnCancel(); }
