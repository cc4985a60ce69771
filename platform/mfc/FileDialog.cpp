/*
 * Runs the system's open and save dialogs and shows the hourglass. CFileDialog fills m_ofn in its
 * constructor, DoModal lets the system write the chosen path into m_path, and the getters cut the
 * name and extension out of it by the offsets returned. The CWaitCursor objects share one nesting
 * count.
 */
#include "platform/mfc/FileDialog.h"

#include <algorithm>
#include <atomic>

#include "platform/mfc/WinApp.h"
#include "platform/ui/Cursors.h"

namespace {
std::atomic<int> g_waitDepth{0};
std::atomic<HCURSOR> g_beforeWait{nullptr};  // what the outermost wait puts back
}

CFileDialog::CFileDialog(BOOL openFileDialog, LPCWSTR defaultExtension, LPCWSTR fileName, DWORD flags, LPCWSTR filter,
                         CWnd* parent)
    : m_open(openFileDialog), m_defaultExtension(defaultExtension), m_parent(parent) {
    if (filter) {
        m_filter = filter;
        // "A|*.a" becomes A, NUL, *.a; the NUL added below and the string's own terminator close
        // the list even without trailing bars.
        for (auto& c : m_filter)
            if (c == u'|') c = 0;
        m_filter.push_back(0);
    }
    if (fileName) {
        std::u16string name = fileName;
        // 259 characters leave the last zero of m_path as terminator.
        name.resize(std::min<size_t>(name.size(), 259));
        std::copy(name.begin(), name.end(), m_path);
    }
    m_ofn.lStructSize = sizeof(m_ofn);
    m_ofn.Flags = flags | OFN_EXPLORER;
    m_ofn.lpstrFile = m_path;
    m_ofn.nMaxFile = 260;
    m_ofn.lpstrFilter = m_filter.empty() ? nullptr : m_filter.c_str();
    m_ofn.lpstrDefExt = m_defaultExtension.IsEmpty() ? nullptr : m_defaultExtension.GetString();
}

INT_PTR CFileDialog::DoModal() {
    CWnd* parent = m_parent ? m_parent : AfxGetMainWnd();
    m_ofn.hwndOwner = parent ? parent->m_hWnd : nullptr;
    m_ofn.lpstrFile = m_path;
    BOOL ok = m_open ? ::GetOpenFileNameW(&m_ofn) : ::GetSaveFileNameW(&m_ofn);
    return ok ? IDOK : IDCANCEL;
}

CString CFileDialog::GetFileName() const { return CString(m_path + m_ofn.nFileOffset); }

CString CFileDialog::GetFileExt() const { return m_ofn.nFileExtension ? CString(m_path + m_ofn.nFileExtension) : CString(); }

CWaitCursor::CWaitCursor() {
    HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    // With two nested waits only the step from 0 to 1 saves the cursor, and only the step from 1
    // to 0 restores it.
    if (g_waitDepth++ == 0) g_beforeWait = previous;
}

CWaitCursor::~CWaitCursor() {
    if (--g_waitDepth == 0) SetCursor(g_beforeWait.exchange(nullptr));
}

int qm::mfc::WaitCursorDepth() { return g_waitDepth.load(); }
