#pragma once
// CDialog: a dialog object over the dialog manager, modal (its own loop,
// with the pre-translate walk) or modeless (a child page or a pop-up), or
// just an object with no window at all.
#include <exception>
#include <vector>

#include "platform/mfc/Wnd.h"

class CDataExchange;

// Thrown by CDataExchange::Fail and caught by UpdateData.
class CUserException : public std::exception {
public:
    const char* what() const noexcept override { return "data exchange failed"; }
};

class CDialog : public CWnd {
public:
    explicit CDialog(UINT templateId = 0, CWnd* parent = nullptr);

    BOOL Create(UINT templateId, CWnd* parent = nullptr);
    virtual INT_PTR DoModal();
    void EndDialog(int result);
    virtual BOOL OnInitDialog();
    // Controls to members (FALSE) or members from controls with their checks
    // (TRUE); FALSE when a check failed (the user has been told).
    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    virtual void OnOK();
    virtual void OnCancel();
    virtual void DoDataExchange(CDataExchange*) {}

    UINT m_nIDHelp = 0;
    // Where the template is looked up: these resources when set, else the
    // framework's resource handle, else the module that defines the class.
    HINSTANCE m_hResources = nullptr;
    UINT m_templateId = 0;
    CWnd* m_pParentWnd = nullptr;

    DECLARE_MESSAGE_MAP()

private:
    friend INT_PTR AfxDlgProc(HWND, UINT, WPARAM, LPARAM);
    HWND CreateFromTemplate(CWnd* parent);
    const qm::res::DialogTemplate* FindTemplate(HINSTANCE* found) const;
    // Controls named by class id are taken out of the template the dialog
    // manager sees and made here when the dialog initialises.
    BOOL CreateOleControls();

    std::vector<qm::res::DialogItem> m_plainItems;
    qm::res::DialogTemplate m_plainTemplate{};
    std::vector<qm::res::DialogItem> m_oleItems;

    bool m_modal = false;
    bool m_continueModal = false;
    int m_modalResult = -1;
};

INT_PTR AfxDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
