// The dialog 「競合サイトの設定」: up to ten rival host names, one a field,
// checked as host names and kept in the settings file's [競合] on OK. Each
// run then records where each rival stands in the entries it counted.
#pragma once
#include "app/settings.h"
#include "platform/ui/dialog.h"

class CRivalsDlg : public CDialog {
    using ThisClass = CRivalsDlg;

public:
    // `settings`: where the rivals are read from and written to.
    explicit CRivalsDlg(Settings& settings);

    BOOL OnInitDialog() override;
    void OnOkClicked();
    void OnCancelClicked();

private:
    DECLARE_ROUTES()

    Settings& settings_;
};
