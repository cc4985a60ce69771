#pragma once
// The tool's one dialog: the controller type the simulator plays and the
// accessories of each type, stored by OK in the simulator settings.
#include "platform/wtl/Wtl.h"
#include "simsetup/SimSetupResources.h"

// The program's module (defined by the program, or by a test in its place).
extern CAppModule _Module;

class CMainDlg : public CDialogImpl<CMainDlg>,
                 public CUpdateUI<CMainDlg>,
                 public CMessageFilter,
                 public CIdleHandler {
public:
    enum { IDD = IDD_MAINDLG };

    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnIdle() override { return FALSE; }

    BEGIN_UPDATE_UI_MAP(CMainDlg)
    END_UPDATE_UI_MAP()

    BEGIN_MSG_MAP(CMainDlg)
        MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
        COMMAND_HANDLER(IDC_DEVICE, CBN_SELCHANGE, OnDeviceChange)
        COMMAND_HANDLER(IDC_DEFAULT, BN_CLICKED, OnDefault)
        COMMAND_ID_HANDLER(IDOK, OnOK)
        COMMAND_ID_HANDLER(IDCANCEL, OnCancel)
    END_MSG_MAP()

    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDeviceChange(WORD, WORD, HWND, BOOL&);
    LRESULT OnDefault(WORD, WORD, HWND, BOOL&);
    LRESULT OnOK(WORD, WORD wID, HWND, BOOL&);
    LRESULT OnCancel(WORD, WORD wID, HWND, BOOL&);

private:
    // The type of the selected device entry, -1 when none is selected.
    int SelectedType() const;
    // Shows the rows of the selected type, from its default string or from
    // the settings file.
    void ShowAccessoryRows(bool useDefault);
    // Writes the selected type and its string; TRUE when done.
    BOOL Save();
    void CloseDialog(int nVal);
};

// Creates the dialog and runs the thread's message loop until the dialog
// quits; the quit code, or 0 when the dialog cannot be created.
int Run(LPWSTR lpstrCmdLine = nullptr, int nCmdShow = SW_SHOW);
