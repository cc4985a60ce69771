/*
 * Shows the finished set-up as a list of lines and lets the user send it to the microscope or save
 * it as XML. Sending runs on a worker thread over a private copy of the set-up while the frame is
 * disabled; the thread posts WM_USER_SENDFIN, and the handler takes the result and enables the
 * frame again. If the page is destroyed first, PostNcDestroy does that work instead. A thread
 * handle that is not null marks a send whose result has not been taken yet.
 */
#include "setupcontrol/wizard/DlgSetupEnding.h"

#include <string>

#include "platform/base/Format.h"
#include "platform/base/HandleTable.h"
#include "platform/base/Synchronization.h"
#include "platform/base/Threads.h"
#include "platform/com/ComRuntime.h"
#include "platform/ui/gdi/Gdi.h"
#include "setupcontrol/core/DataControl.h"
#include "setupcontrol/core/QMSetupApp.h"
#include "setupcontrol/core/SetupStrings.h"
#include "setupcontrol/wizard/DlgMainControl.h"
#include "setupcontrol/wizard/SetupList.h"
#include "setupcontrol/wizard/WizardIds.h"
#include "setupcontrol/wizard/WizardPrompts.h"

BEGIN_MESSAGE_MAP(CDlgSetupEnding, CDlgSetupBase)
    ON_BN_CLICKED(IDC_ENDING_SEND, &CDlgSetupEnding::OnSend)
    ON_BN_CLICKED(IDC_ENDING_SAVE, &CDlgSetupEnding::OnSave)
    ON_MESSAGE(WM_USER_SENDFIN, &CDlgSetupEnding::OnSendFinished)
END_MESSAGE_MAP()

CDlgSetupEnding::CDlgSetupEnding()
    : CDlgSetupBase(IDD_SETUP_ENDING),
      m_hSendThread(nullptr),
      m_dwSendThreadId(0),
      m_nSendErrorId(0),
      m_hrSendError(0),
      m_hWndPage(nullptr) {}

// Defined here, where CDataControl is a complete type, which destroying the owned send copy
// requires.
CDlgSetupEnding::~CDlgSetupEnding() = default;

BOOL CDlgSetupEnding::CreatePage(CDlgMainControl* parent) {
    m_pParent = parent;
    return Create(IDD_SETUP_ENDING, parent);
}

UINT CDlgSetupEnding::GetGuidanceId() { return IDS_GUIDE_ENDING; }
int CDlgSetupEnding::GetPageId() { return IDD_SETUP_ENDING; }

BOOL CDlgSetupEnding::OnInitDialog() {
    CDlgSetupBase::OnInitDialog();
    m_hSendThread = nullptr;
    m_dwSendThreadId = 0;
    // Kept apart from m_hWnd so that the send thread has a plain handle to post to.
    m_hWndPage = m_hWnd;
    if (m_pFixedFont != nullptr)
        ::SendMessageW(::GetDlgItem(m_hWnd, IDC_ENDING_LIST), WM_SETFONT, reinterpret_cast<WPARAM>(m_pFixedFont), FALSE);
    RefreshPage();
    PlacePage();
    return TRUE;
}

// Rebuilds the list from the current set-up, so it can be called repeatedly. Sending is possible
// only once a set-up is loaded.
void CDlgSetupEnding::RefreshPage() {
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_ENDING_SEND), theApp.m_SetupData.m_bLoaded);
    HWND list = ::GetDlgItem(m_hWnd, IDC_ENDING_LIST);
    ::SendMessageW(list, LB_RESETCONTENT, 0, 0);

    LONG simulation = 0;
    // No device, or one that fails to answer, counts as a simulation.
    if (theApp.m_pDevice == nullptr || FAILED(theApp.m_pDevice->get_IsSimulation(&simulation))) simulation = 1;
    const CInfoData info(theApp.m_InfoData);
    const SetupListInput input{theApp.m_SetupData.m_Setup,
                               info,
                               theApp.m_InfoData.m_nControllerType,
                               theApp.m_bPasswordAccepted,
                               simulation != 0,
                               theApp.IsNosepieceControl(),
                               theApp.IsLampSelectable()};
    const SetupList built = BuildSetupList(input);
    for (const std::u16string& line : built.lines)
        ::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));

    // The width the observation lines need, measured in the list's default font.
    HDC dc = ::GetDC(list);
    const int oldMode = SetMapMode(dc, MM_TEXT);
    TEXTMETRICW metrics{};
    GetTextMetrics(dc, &metrics);
    SetMapMode(dc, oldMode);
    ::ReleaseDC(list, dc);
    // The mean of the average and the widest character, as an estimate per character: widths of 8
    // and 20 give 14, so a longest line of 50 characters makes the list scroll over 700 pixels.
    const int charWidth = (metrics.tmAveCharWidth + metrics.tmMaxCharWidth) / 2;
    ::SendMessageW(list, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(charWidth * static_cast<int>(built.longestObservationLine)),
                   0);
}

// ---- send ---------------------------------------------------------------------------

void CDlgSetupEnding::OnSend() {
    // The check box works as a push button: a click checks it and it is cleared at once. Clearing
    // it from code raises no further BN_CLICKED.
    if (IsDlgButtonChecked(IDC_ENDING_SEND) != BST_CHECKED) return;
    CheckDlgButton(IDC_ENDING_SEND, BST_UNCHECKED);
    SendError(0, 0);
    // An earlier send still owns the copy and the handle, so a second one is refused.
    if (m_hSendThread != nullptr) {
        WizardNotice(m_hWnd, SetupLoadString(IDS_SEND_ERROR));
        return;
    }
    if (!WizardAsk(m_hWnd, SetupLoadString(IDS_REALLY))) return;
    // The thread gets its own copy, made here while nothing else changes the set-up.
    m_pSendCopy = std::make_unique<CDataControl>(theApp.m_SetupData);
    m_pSendCopy->m_hWndOwner = m_pParent->m_hWnd;
    m_nSendErrorId = 0;
    m_hrSendError = 0;
    m_hSendThread = ::CreateThread(nullptr, 0, &CDlgSetupEnding::SendThread, this, 0, &m_dwSendThreadId);
    // Without a thread no finish message would come, so the copy is dropped here and the frame
    // stays enabled.
    if (m_hSendThread == nullptr) {
        m_pSendCopy.reset();
        WizardNotice(m_hWnd, SetupLoadString(IDS_SEND_ERROR));
        return;
    }
    SendStatus(IDS_BUSY_SENDING);
    m_pParent->EnableWindow(FALSE);
    BusyOn();
}

// Runs on the worker thread and touches the page only through its window handle and the send copy.
// The result is posted, not sent: OnSendFinished waits for this thread to end, so a sent message
// would leave both waiting for each other.
DWORD CDlgSetupEnding::SendThread(LPVOID parameter) {
    auto* page = static_cast<CDlgSetupEnding*>(parameter);
    const HWND target = page->m_hWndPage;
    const HRESULT init = CoInitialize(nullptr);
    const BOOL sent = page->SendWork();
    if (init == S_OK) CoUninitialize();
    // A page already gone drops this: its destruction took the result.
    ::PostMessageW(target, WM_USER_SENDFIN, sent, 0);
    return 0;
}

BOOL CDlgSetupEnding::SendWork() { return m_pSendCopy->SendDevice(); }

// Call only after the thread has ended, because this frees the copy it works on. Only the sent
// flag returns to the application's set-up; the error id and code stay in the page for
// OnSendFinished. A second call finds neither handle nor copy and changes nothing.
void CDlgSetupEnding::TakeSendResult() {
    if (m_hSendThread != nullptr) {
        ::CloseHandle(m_hSendThread);
        m_hSendThread = nullptr;
        m_dwSendThreadId = 0;
    }
    if (m_pSendCopy == nullptr) return;
    theApp.m_SetupData.m_bSent = m_pSendCopy->m_bSent;
    m_nSendErrorId = static_cast<UINT>(m_pSendCopy->m_nErrorId);
    m_hrSendError = m_pSendCopy->m_hResult;
    m_pSendCopy.reset();
}

LRESULT CDlgSetupEnding::OnSendFinished(WPARAM wParam, LPARAM) {
    theApp.m_Util.FlushMouseMessages(m_hWnd);
    // The thread posts as its last act; its end is a moment away.
    if (m_hSendThread != nullptr) ::WaitForSingleObject(m_hSendThread, INFINITE);
    TakeSendResult();
    BusyOff();
    m_pParent->EnableWindow(TRUE);
    SendStatus(IDS_GUIDE_ENDING);
    // wParam carries the return value of SendWork; the error fields were filled by TakeSendResult
    // above.
    if (wParam == FALSE) SendError(m_nSendErrorId, m_hrSendError);
    return 0;
}

// A handle still set here means OnSendFinished never ran, so its clean-up is done now, before the
// base class finishes with the page. The frame is touched only if its window still exists.
void CDlgSetupEnding::PostNcDestroy() {
    if (m_hSendThread != nullptr) {
        // The send goes on with the microscope until it is done; what it
        // sent still counts, so it is waited for and its result kept.
        CDlgMainControl::WaitPumping(m_hSendThread);
        TakeSendResult();
        if (m_pParent != nullptr && m_pParent->m_hWnd != nullptr) {
            if (m_pParent->BusyRunning()) m_pParent->StopBusy();
            m_pParent->EnableWindow(TRUE);
        }
    }
    CDlgSetupBase::PostNcDestroy();
}

// ---- save ---------------------------------------------------------------------------

void CDlgSetupEnding::OnSave() {
    if (IsDlgButtonChecked(IDC_ENDING_SAVE) != BST_CHECKED) return;
    CheckDlgButton(IDC_ENDING_SAVE, BST_UNCHECKED);
    SendError(0, 0);
    std::u16string name = theApp.m_SetupData.m_strFileName;
    // A set-up without a file name opens the dialog in the documents folder with a wildcard as the
    // name.
    if (name.empty()) name = qm::Format(u"%s\\*.xml", theApp.m_strMyDocuments.c_str());
    CFileDialog dialog(FALSE, u"xml", name.c_str(), OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NONETWORKBUTTON,
                       u"XML Files (*.xml)|*.xml||", this);
    if (dialog.DoModal() != IDOK) return;
    const CString path = dialog.GetPathName();
    // The dialog flags do not include OFN_OVERWRITEPROMPT, so the question about an existing file
    // is asked here; declining ends the save with nothing written.
    if (theApp.m_Util.FileExists(path.GetString())) {
        const std::u16string question = SetupLoadString(IDS_OVERWRITE) + u"\n" + path.GetString();
        if (!WizardAsk(m_hWnd, question)) return;
    }
    // Written from a copy, so an error id left by a failed write does not end up in the
    // application's own set-up data.
    auto copy = std::make_unique<CDataControl>(theApp.m_SetupData);
    if (!copy->WriteXml(path.GetString())) {
        SendError(static_cast<UINT>(copy->m_nErrorId), 0);
        return;
    }
    WizardNotice(m_hWnd, SetupLoadString(IDS_COMPLETED));
}
