#pragma once
// Dialog data exchange and validation. Saving (UpdateData(TRUE)) reads
// every control in the order DoDataExchange names them and stops at the
// first one that fails: the framework's prompt is shown (in the UI
// language), the focus goes to that control (an edit's text selected) and
// UpdateData answers FALSE.
#include "platform/mfc/Dialog.h"
#include "platform/mfc/String.h"

class CDataExchange {
public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate) : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}

    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
    int m_idLastControl = 0;
    bool m_bEditLastControl = false;

    HWND PrepareCtrl(int id);
    HWND PrepareEditCtrl(int id);
    // Focuses the last control and ends the exchange.
    [[noreturn]] void Fail();
};

void DDX_Text(CDataExchange* dx, int id, CString& value);
void DDX_Text(CDataExchange* dx, int id, int& value);
void DDX_Text(CDataExchange* dx, int id, UINT& value);
void DDX_Check(CDataExchange* dx, int id, int& value);
void DDX_Radio(CDataExchange* dx, int id, int& value);
// Attaches the member object to the dialog's control (once).
void DDX_Control(CDataExchange* dx, int id, CWnd& control);
void DDV_MinMaxInt(CDataExchange* dx, int value, int minimum, int maximum);
void DDV_MaxChars(CDataExchange* dx, const CString& value, int count);

namespace qm::mfc {
// The framework's prompts, in the UI language.
CString ParseIntPrompt();
CString RangeIntPrompt(int minimum, int maximum);
CString MaxCharsPrompt(int count);
}  // namespace qm::mfc
