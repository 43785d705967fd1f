// The item dialog: enters a new item, changes one, or shows one before it is
// deleted. It touches no file and no list; the opener reads `record` only when
// the dialog ends with IDOK.
#pragma once
#include <cstdint>

#include "items/item_record.h"
#include "platform/ui/dialog.h"

enum ItemDialogMode : std::int32_t {
    ModeNew = 0,
    ModeEdit = 1,
    ModeDelete = 2,
};

class Cdlg_sinki : public CDialog {
    using ThisClass = Cdlg_sinki;

public:
    // Type identification only; the dialog is never created by class name.
    static constexpr const char* kClassName = "Cdlg_sinki";

    Cdlg_sinki();

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnOkClicked();
    void OnCancelClicked();

    // Set by the opener before DoModal.
    ItemDialogMode mode = ModeNew;
    ItemRecord record{};

private:
    DECLARE_ROUTES()
};

// The decimal value of a management number as shown in the list and the
// number field ("0000012" gives 12): leading digits, clamped to 32 bits.
std::int32_t ItemNumberFromText(const char* text);
