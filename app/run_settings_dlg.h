// 「動作の設定」: the settings of a run that live in [詳細] of the settings
// file (the wait between items), changed in the window and written at once.
#pragma once
#include "app/settings.h"
#include "platform/ui/dialog.h"
#include "res/resource.h"

class CRunSettingsDlg : public CDialog {
    using ThisClass = CRunSettingsDlg;

public:
    explicit CRunSettingsDlg(Settings& settings) : CDialog(IDD_RUN_SETTINGS), settings_(settings) {}
    BOOL OnInitDialog() override;
    // OK: a valid value is written and the dialog ends; an invalid one is
    // pointed out and the dialog stays with the field's text as typed.
    void OnOkClicked();

private:
    DECLARE_ROUTES()
    Settings& settings_;
};
