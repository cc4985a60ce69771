#pragma once
// CFileDialog over the open and save dialogs; the filter is written as
// "XML Files (*.xml)|*.xml||".
#include "platform/mfc/Wnd.h"
#include "platform/ui/dialogs/CommonDialogs.h"

class CFileDialog {
public:
    CFileDialog(BOOL openFileDialog, LPCWSTR defaultExtension = nullptr, LPCWSTR fileName = nullptr,
                DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCWSTR filter = nullptr, CWnd* parent = nullptr);
    virtual ~CFileDialog() = default;

    virtual INT_PTR DoModal();
    CString GetPathName() const { return CString(m_path); }
    CString GetFileName() const;
    CString GetFileExt() const;

    OPENFILENAMEW m_ofn{};

private:
    BOOL m_open;
    CString m_defaultExtension;
    std::u16string m_filter;  // NUL-separated
    WCHAR m_path[260] = {};
    CWnd* m_parent;
};

// The hourglass while the object lives; the count of waits is observable.
class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
    void Restore() {}
};

namespace qm::mfc {
int WaitCursorDepth();
}
