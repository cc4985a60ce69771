#pragma once
// The console's About box, opened from the system menu.
#include "afconsole/core/QMRMXIds.h"
#include "platform/mfc/Mfc.h"

class CAboutDlg : public CDialog {
public:
    enum { IDD = IDD_ABOUTBOX };
    explicit CAboutDlg(CWnd* parent = nullptr) : CDialog(IDD, parent) {}

protected:
    BOOL OnInitDialog() override;
};
