#pragma once
#include "platform/ui/dialog.h"
#include "res/resource.h"

// The About box keeps the platform's dialog keys: Enter and Escape close it.
class CAboutDlg : public CDialog {
public:
    CAboutDlg() : CDialog(IDD_ABOUTBOX) {}
};
