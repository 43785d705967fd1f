// The end of a run of many items that met problems: a short box (the counts,
// a few short lines, the hints) whose 「詳細...」 opens the list of every
// problem, which can be copied as text.
#pragma once
#include <string>
#include <vector>

#include "platform/ui/dialog.h"
#include "res/resource.h"
#include "search/run_problem.h"

class CRunProblemsDlg : public CDialog {
    using ThisClass = CRunProblemsDlg;

public:
    explicit CRunProblemsDlg(std::vector<RunProblem> problems)
        : CDialog(IDD_RUN_PROBLEMS), problems_(std::move(problems)) {}
    BOOL OnInitDialog() override;
    // Every problem as text: a line of headings, then a line each, tab between the columns.
    std::string Text() const;
    void OnCopy();

private:
    DECLARE_ROUTES()
    std::vector<RunProblem> problems_;
};

class CRunSummaryDlg : public CDialog {
    using ThisClass = CRunSummaryDlg;

public:
    // `caption` and `text` in Shift-JIS.
    CRunSummaryDlg(std::string caption, std::string text, std::vector<RunProblem> problems)
        : CDialog(IDD_RUN_SUMMARY),
          caption_(std::move(caption)),
          text_(std::move(text)),
          problems_(std::move(problems)) {}
    BOOL OnInitDialog() override;
    void OnDetails();

private:
    DECLARE_ROUTES()
    std::string caption_, text_;
    std::vector<RunProblem> problems_;
};
