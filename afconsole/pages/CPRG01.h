#pragma once
// The progress window of a set-up reservation run. Its paint is what
// moves the run on: it sees a job's end and has the executor judge it.
#include "afconsole/pages/ConsolePage.h"
#include "afconsole/pages/PageIds.h"

class CPRG01 : public CConsolePage {
public:
    enum { IDD = IDD_CPRG01 };
    CPRG01() : CConsolePage(IDD) {}

    // A job starts: its magnification and title at 0%, the window centred
    // on its owner and shown on top.
    void ShowJob(const CString& magnification, const CString& title);
    void OnBnClickedAbort();
    void SetJapaneseLabels() override;

protected:
    void OnPaint();

    DECLARE_MESSAGE_MAP()

private:
    // The Abort question is open.
    bool m_bAsking = false;
};
