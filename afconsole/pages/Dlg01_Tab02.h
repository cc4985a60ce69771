#pragma once
// The set-up reservation table: per revolver address the objective label,
// the two jobs' marks and results, and Delete; Setup Start runs every
// reserved job. Statics 1163-1167 show the objective labels of addresses 1-5.
#include "afconsole/pages/ConsolePage.h"
#include "afconsole/pages/PageIds.h"

class CSetup;

class Dlg01_Tab02 : public CConsolePage {
public:
    enum { IDD = IDD_DLG01_TAB02 };
    Dlg01_Tab02() : CConsolePage(IDD) {}

    // "O" in the mark cells of the reserved jobs, empty in the others.
    void ShowMarks(const CSetup& setup);
    void ClearResults();
    void ShowResult(UINT cell, const CString& text) { SetDlgItemText(cell, text); }

    void OnBnClickedSetupStart();
    void OnBnClickedContinue();
    void OnBnClickedDelete(int address);
    void OnBnClickedExit();

    void EnableControls() override;
    void DisableControls() override;
    void SetJapaneseLabels() override;

protected:
    void OnBnClickedDelete1() { OnBnClickedDelete(1); }
    void OnBnClickedDelete2() { OnBnClickedDelete(2); }
    void OnBnClickedDelete3() { OnBnClickedDelete(3); }
    void OnBnClickedDelete4() { OnBnClickedDelete(4); }
    void OnBnClickedDelete5() { OnBnClickedDelete(5); }
    void EnableCommands(BOOL enable);

    DECLARE_MESSAGE_MAP()
};
