/*
 * Fills two modal boxes at the end of a run: the summary with its ready-made text, and the list of
 * problems opened from it. Both take their problems by value at construction, and OnInitDialog
 * only shows them. The list's rows and the copied text are built from the same Cells and kColumns,
 * so what is copied matches what is listed.
 */
#include "app/run_summary_dlg.h"

#include <iterator>

#include "items/item_record.h"
#include "res/screen_texts.h"
#include "search/problem_lines.h"

namespace {

constexpr struct {
    ScreenText header;
    int width;
} kColumns[] = {
    {ScreenText::RunProblemColumnItem, 60},
    {ScreenText::RunProblemColumnEngine, 110},
    {ScreenText::RunProblemColumnCause, 220},
    {ScreenText::RunProblemColumnFile, 260},
};
constexpr int kColumnCount = static_cast<int>(std::size(kColumns));

// The cells of a problem's row, Shift-JIS.
std::vector<std::string> Cells(const RunProblem& p) {
    // A problem tied to no item gets an empty first cell, so the other three keep their columns.
    // The order here must follow kColumns.
    std::string number;
    if (p.itemNumber) {
        char text[16];
        FormatItemNumber(text, *p.itemNumber);
        number = text;
    }
    return {number, ProblemEngineLabel(p), ProblemCauseShort(p), ProblemFileShown(p)};
}

}  // namespace

BEGIN_ROUTES(CRunProblemsDlg)
ON_BN_CLICKED(IDC_RUN_PROBLEM_COPY, OnCopy)
END_ROUTES(CRunProblemsDlg)

BOOL CRunProblemsDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    ListSetExtendedStyle(IDC_RUN_PROBLEM_LIST, LVS_EX_FULLROWSELECT);
    for (int i = 0; i < kColumnCount; ++i)
        ListInsertColumn(IDC_RUN_PROBLEM_LIST, i, LVCFMT_LEFT, kColumns[i].width, ScreenTextSjis(kColumns[i].header));
    for (const RunProblem& p : problems_) {
        const std::vector<std::string> cells = Cells(p);
        // The pointers lead into cells, which must outlive the ListAppendRow call.
        const char* texts[kColumnCount];
        for (int i = 0; i < kColumnCount; ++i) texts[i] = cells[static_cast<std::size_t>(i)].c_str();
        ListAppendRow(IDC_RUN_PROBLEM_LIST, texts, kColumnCount);
    }
    return TRUE;
}

std::string CRunProblemsDlg::Text() const {
    std::string text;
    for (int i = 0; i < kColumnCount; ++i) text += std::string(i ? "\t" : "") + ScreenTextSjis(kColumns[i].header);
    for (const RunProblem& p : problems_) {
        // The line break comes before each row and once at the end, so an empty list still gives a
        // finished heading line.
        text += "\r\n";
        const std::vector<std::string> cells = Cells(p);
        for (std::size_t i = 0; i < cells.size(); ++i) text += (i ? "\t" : "") + cells[i];
    }
    return text + "\r\n";
}

void CRunProblemsDlg::OnCopy() { CopyToClipboard(Text()); }

BEGIN_ROUTES(CRunSummaryDlg)
ON_BN_CLICKED(IDC_RUN_SUMMARY_DETAILS, OnDetails)
END_ROUTES(CRunSummaryDlg)

BOOL CRunSummaryDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText(caption_.c_str());
    SetDlgItemText(IDC_RUN_SUMMARY_TEXT, text_.c_str());
    EnableDlgItem(IDC_RUN_SUMMARY_DETAILS, !problems_.empty());
    return TRUE;
}

void CRunSummaryDlg::OnDetails() {
    CRunProblemsDlg problems(problems_);
    problems.DoModal();
}
