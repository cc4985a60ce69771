#include "afconsole/pages/Cus_Tab08.h"

#include <algorithm>
#include <filesystem>

#include "afconsole/rules/ExchangeRules.h"
#include "afconsole/rules/ObjectiveTables.h"
#include "afconsole/pages/CPRG02.h"
#include "afconsole/pages/Dlg01.h"
#include "afconsole/pages/ProcedureWatch.h"
#include "afconsole/rules/RecipeParameterFile.h"
#include "afconsole/pages/WorkerJoin.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/IniDocument.h"
#include "platform/base/Paths.h"
#include "platform/base/Threads.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/FileDialog.h"
#include "platform/ui/controls/CommCtrl.h"
#include "platform/ui/controls/Controls.h"
#include "platform/ui/dialogs/Dialogs.h"

namespace {

using namespace qm::console;

constexpr UINT WM_USER_UPLOAD_END = WM_USER + 1;
constexpr UINT WM_USER_UPLOAD_BLOCK = WM_USER + 2;
constexpr UINT WM_USER_DOWNLOAD_BLOCK = WM_USER + 3;
constexpr UINT WM_USER_DOWNLOAD_END = WM_USER + 4;

constexpr int kRecipes = 10;
constexpr int kAddresses = 5;
const char16_t* const kCaption = u"QM-RMX";
const char16_t* const kFilter = u"*.ini|*.ini||";
const char16_t* const kMissingValue = u"ERROR";

// The pictures and the hidden statics they are drawn at: the upload row
// reads document, arrow right, computer; the download row document, arrow
// left, computer.
constexpr UINT kImagePlaces[][2] = {
    {IDC_CUS_TAB08_IMAGE1, IDB_DOCUMENT},     {IDC_CUS_TAB08_IMAGE1 + 1, IDB_DOCUMENT},
    {IDC_CUS_TAB08_IMAGE1 + 2, IDB_DOCUMENT}, {IDC_CUS_TAB08_IMAGE1 + 3, IDB_ARROW_RIGHT},
    {IDC_CUS_TAB08_IMAGE1 + 4, IDB_COMPUTER}, {IDC_CUS_TAB08_IMAGE1 + 5, IDB_DOCUMENT},
    {IDC_CUS_TAB08_IMAGE1 + 6, IDB_ARROW_LEFT}, {IDC_CUS_TAB08_IMAGE1 + 7, IDB_COMPUTER},
};
constexpr int kImageSize = 32;

struct Caption {
    UINT id;
    const char16_t* japanese;
};
constexpr Caption kJapaneseCaptions[] = {
    {IDC_CUS_TAB08_COPY_GROUP, u"レシピコピー"},
    {IDC_CUS_TAB08_SOURCE_LABEL, u"コピー元"},
    {IDC_CUS_TAB08_DESTINATION_LABEL, u"コピー先"},
    {IDC_CUS_TAB08_COPY, u"コピー"},
    {IDC_CUS_TAB08_UPLOAD_GROUP, u"レシピアップロード"},
    {IDC_CUS_TAB08_UPLOAD_LABEL, u"レシピ"},
    {IDC_CUS_TAB08_UPLOAD, u"アップロード"},
    {IDC_CUS_TAB08_DOWNLOAD_GROUP, u"レシピダウンロード"},
    {IDC_CUS_TAB08_DOWNLOAD_LABEL, u"レシピ"},
    {IDC_CUS_TAB08_DOWNLOAD, u"ダウンロード"},
};

CString Decimal(int value) {
    CString text;
    text.Format(u"%d", value);
    return text;
}

CString Section(int block) { return CString(ParameterBlockSection(block).c_str()); }

}  // namespace

BEGIN_MESSAGE_MAP(Cus_Tab08, CustomisePage)
    ON_BN_CLICKED(IDC_CUS_TAB08_COPY, &Cus_Tab08::OnBnClickedCopy)
    ON_BN_CLICKED(IDC_CUS_TAB08_UPLOAD, &Cus_Tab08::OnBnClickedUpload)
    ON_BN_CLICKED(IDC_CUS_TAB08_DOWNLOAD, &Cus_Tab08::OnBnClickedDownload)
    ON_MESSAGE(WM_USER_UPLOAD_END, &Cus_Tab08::OnUploadEnd)
    ON_MESSAGE(WM_USER_UPLOAD_BLOCK, &Cus_Tab08::OnUploadBlock)
    ON_MESSAGE(WM_USER_DOWNLOAD_BLOCK, &Cus_Tab08::OnDownloadBlock)
    ON_MESSAGE(WM_USER_DOWNLOAD_END, &Cus_Tab08::OnDownloadEnd)
    ON_WM_PAINT()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

Cus_Tab08::~Cus_Tab08() { JoinTransferThread(); }

void Cus_Tab08::DoDataExchange(CDataExchange* dx) {
    CustomisePage::DoDataExchange(dx);
    DDX_Control(dx, IDC_CUS_TAB08_SOURCE, m_listSource);
    DDX_Control(dx, IDC_CUS_TAB08_DESTINATION, m_listDestination);
}

void Cus_Tab08::InitRecipeSelection() {
    ConsolePageHost* host = Host();
    if (host == nullptr || m_hWnd == nullptr) return;
    const int current = host->m_nCurrentRecipe;
    ::SendDlgItemMessageW(m_hWnd, IDC_CUS_TAB08_SOURCE, LB_SETCURSEL, current, 0);
    ::SendDlgItemMessageW(m_hWnd, IDC_CUS_TAB08_DESTINATION, LB_SETCURSEL, (current + 1) % kRecipes, 0);
}

void Cus_Tab08::ShowText(const CString& text, UINT icon) { ::MessageBoxW(m_hWnd, text, kCaption, icon); }

void Cus_Tab08::OnBnClickedCopy() {
    ConsolePageHost* host = Host();
    if (host == nullptr) return;
    const int source = static_cast<int>(::SendDlgItemMessageW(m_hWnd, IDC_CUS_TAB08_SOURCE, LB_GETCURSEL, 0, 0));
    const int destination =
        static_cast<int>(::SendDlgItemMessageW(m_hWnd, IDC_CUS_TAB08_DESTINATION, LB_GETCURSEL, 0, 0));
    // Every refill of the lists clears their selections: -1 is no recipe.
    if (source < 0 || destination < 0) {
        ShowText(Localised(u"Select the source and destination.", u"コピー元とコピー先を選択してください。"),
                 MB_ICONEXCLAMATION);
        return;
    }
    if (source == destination) {
        ShowText(Localised(u"The source and destination is same.", u"コピー元とコピー先が同じです。"),
                 MB_ICONEXCLAMATION);
        return;
    }
    if (::MessageBoxW(m_hWnd,
                      Localised(u"The source recipe will be copied to the destination recipe.",
                                u"コピー元をコピー先にコピーします。"),
                      kCaption, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    if (!m_bCopying) {
        // The main page's repaints would enable the console while the unit copies.
        m_bCopying = true;
        ++host->m_nDisableHolds;
    }
    host->DisableAllControls();
    StartProgress(Localised(u"Copy...", u"コピー"));
    host->DeviceStatus().m_nProgress = 0;
    CString command;
    command.Format(u"cCPY%d,%d", source, destination);
    host->m_strReplyHead.Empty();
    SendCommand(command);
    // A copy the unit did not take runs no procedure whose end would close it.
    if (host->m_strReplyHead != u"oCPY") AbandonCopy();
}

void Cus_Tab08::EndCopy() {
    if (!m_bCopying) return;
    m_bCopying = false;
    ConsolePageHost* host = Host();
    if (host->m_nDisableHolds > 0) --host->m_nDisableHolds;
}

void Cus_Tab08::EndOnRemoval() {
    if (m_bCopying) AbandonCopy();
    // Said now, not at the next block: that block's command, and each one
    // after it, would first ask for a device in a box of its own, under the
    // progress window still in front.
    if (m_transfer == Transfer::Uploading && m_nNextBlock == kParameterBlocks) CompleteUpload();
    else if (Transferring()) FailTransfer(std::min(m_nNextBlock, kLastParameterBlock));
}

void Cus_Tab08::AbandonCopy() {
    ConsolePageHost* host = Host();
    EndCopy();
    ForgetProcedureEnd(host->DeviceStatus(), kCopyProcedure, kCopyProcedure);
    CPRG02& progress = host->ReservationDialog().m_progress2;
    if (progress.m_hWnd != nullptr) progress.ShowWindow(SW_HIDE);
    host->EnableAllControls();
}

void Cus_Tab08::StartProgress(const CString& title) {
    ConsolePageHost* host = Host();
    CPRG02& progress = host->ReservationDialog().m_progress2;
    host->m_strProgressTitle = title;
    if (progress.m_hWnd != nullptr) {
        progress.CenterWindow();
        progress.SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
        progress.SetDlgItemText(IDC_CPRG02_TITLE, title);
        ::SendDlgItemMessageW(progress.m_hWnd, IDC_CPRG02_BAR, PBM_SETRANGE32, 0, 100);
    }
    ShowProgress(0);
}

void Cus_Tab08::ShowProgress(int percent) {
    CPRG02& progress = Host()->ReservationDialog().m_progress2;
    if (progress.m_hWnd == nullptr) return;
    ::SendDlgItemMessageW(progress.m_hWnd, IDC_CPRG02_BAR, PBM_SETPOS, percent, 0);
    progress.SetDlgItemText(IDC_CPRG02_PERCENT, Decimal(percent) + u"%");
}

void Cus_Tab08::OnBnClickedUpload() {
    if (Host() == nullptr || Transferring()) return;
    CFileDialog dialog(FALSE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kFilter, this);
    if (dialog.DoModal() != IDOK) return;
    SendCommand(CString(u"cAFG1"));
    m_strFilePath = CString(UploadFilePath(dialog.GetPathName().Str()));
    StartProgress(Localised(u"Upload", u"アップロード"));
    StartTransfer(Transfer::Uploading, &Cus_Tab08::UploadThread);
}

void Cus_Tab08::OnBnClickedDownload() {
    ConsolePageHost* host = Host();
    if (host == nullptr || Transferring()) return;
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kFilter, this);
    if (dialog.DoModal() != IDOK) return;
    // The whole file is checked before anything reaches the unit: a missing
    // key or a value that is no number would be stored there as it is.
    m_strFilePath = dialog.GetPathName();
    const int invalid = LoadFile() ? FirstUnsoundParameterBlock(m_file) : 0;
    if (invalid >= 0) {
        CString text;
        text.Format(Localised(u"The file has no valid BLOCK%d.", u"ファイルのBLOCK%dが正しくありません。"), invalid);
        ShowText(text, MB_ICONEXCLAMATION);
        return;
    }
    SendCommand(CString(u"cAFG1"));
    host->m_bTransferring = 1;
    StartProgress(Localised(u"Download", u"ダウンロード"));
    StartTransfer(Transfer::Downloading, &Cus_Tab08::DownloadThread);
}

bool Cus_Tab08::StartTransfer(Transfer kind, LPTHREAD_START_ROUTINE thread) {
    ConsolePageHost* host = Host();
    ++host->m_nDisableHolds;
    host->DisableAllControls();
    JoinTransferThread();
    m_transfer = kind;
    m_nNextBlock = 0;
    m_hTransferThread = CreateThread(nullptr, 0, thread, this, 0, nullptr);
    if (m_hTransferThread != nullptr) return true;
    EndTransfer();
    return false;
}

void Cus_Tab08::EndTransfer() {
    ConsolePageHost* host = Host();
    m_transfer = Transfer::Idle;
    host->m_bTransferring = 0;
    CPRG02& progress = host->ReservationDialog().m_progress2;
    if (progress.m_hWnd != nullptr) progress.ShowWindow(SW_HIDE);
    if (host->m_nDisableHolds > 0) --host->m_nDisableHolds;
    host->EnableAllControls();
}

LRESULT Cus_Tab08::FailTransfer(int block) {
    CString failed;
    if (m_transfer == Transfer::Uploading) {
        failed.Format(Localised(u"Upload failed at block %d.", u"ブロック%dでアップロードに失敗しました。"), block);
    } else {
        failed.Format(Localised(u"Download failed at block %d.", u"ブロック%dでダウンロードに失敗しました。"), block);
    }
    EndTransfer();
    ShowText(failed, MB_ICONEXCLAMATION);
    return 0;
}

void Cus_Tab08::CompleteUpload() {
    EndTransfer();
    ShowText(Localised(u"Complete upload", u"アップロードが完了しました。"), MB_ICONINFORMATION);
}

void Cus_Tab08::JoinTransferThread() {
    qm::console::JoinServingSends(m_hTransferThread);
    m_hTransferThread = nullptr;
}

DWORD Cus_Tab08::Pace(LPVOID page, UINT blockMessage, UINT endMessage) {
    // Only the window handle is touched here; the page handles each block on
    // its own thread and answers 0 when the transfer has stopped.
    const HWND hwnd = static_cast<Cus_Tab08*>(page)->m_hWnd;
    for (int block = 0; block < kParameterBlocks; ++block)
        if (::SendMessageW(hwnd, blockMessage, static_cast<WPARAM>(block), 0) == 0) return 0;
    ::SendMessageW(hwnd, endMessage, 0, 0);
    return 0;
}

DWORD Cus_Tab08::UploadThread(LPVOID page) { return Pace(page, WM_USER_UPLOAD_BLOCK, WM_USER_UPLOAD_END); }
DWORD Cus_Tab08::DownloadThread(LPVOID page) { return Pace(page, WM_USER_DOWNLOAD_BLOCK, WM_USER_DOWNLOAD_END); }

LRESULT Cus_Tab08::OnUploadBlock(WPARAM wParam, LPARAM) {
    if (m_bClosing || m_transfer != Transfer::Uploading) return 0;
    ConsolePageHost* host = Host();
    const int block = static_cast<int>(wParam);

    // A refused or unanswered read leaves the last answer as it was: only an
    // answer naming this block is this block's data.
    host->m_strLastParameterBlock.Empty();
    SendCommand(CString(u"rPRR") + Decimal(block));
    const std::optional<std::string> data = ParameterBlockData(host->m_strLastParameterBlock.Utf8(), block);
    if (!data) return FailTransfer(block);
    host->m_strLastParameterBlock = CString(data->c_str());

    if (block == 0 && !(LoadFile() && ProbeUploadFile())) return FailTransfer(block);
    // A block the download would refuse makes the whole file worthless as a
    // backup: the upload stops here rather than report it complete.
    if (!StoreParameterBlock(m_file, block, *data)) return FailTransfer(block);
    if (block == kLastParameterBlock && !SaveFile()) return FailTransfer(block);
    m_nNextBlock = block + 1;
    ShowProgress(ParameterBlockProgress(block));
    return 1;
}

bool Cus_Tab08::ProbeUploadFile() {
    // The file is written whole only once every block is in, so that a
    // failed or killed upload leaves it as it was, or leaves none where there
    // was none. Whether it can be written at all is known at once.
    const std::optional<std::filesystem::path> file = qm::HostPath(m_strFilePath.Utf8());
    return file && qm::ProbeAtomicWrite(*file) == ERROR_SUCCESS;
}

bool Cus_Tab08::LoadFile() {
    // What the file already holds stays, unless the upload writes it.
    std::string content;
    const std::optional<std::filesystem::path> file = qm::HostPath(m_strFilePath.Utf8());
    if (!file) return false;
    const DWORD read = qm::ReadWholeFile(*file, content);
    if (read != ERROR_SUCCESS && (read != ERROR_FILE_NOT_FOUND || m_transfer != Transfer::Uploading)) return false;
    m_file = qm::IniDocument::Parse(content);
    return true;
}

bool Cus_Tab08::SaveFile() const {
    const std::optional<std::filesystem::path> file = qm::HostPath(m_strFilePath.Utf8());
    return file && qm::WriteFileAtomically(*file, m_file.Serialize()) == ERROR_SUCCESS;
}

LRESULT Cus_Tab08::OnUploadEnd(WPARAM, LPARAM) {
    if (m_bClosing || m_transfer != Transfer::Uploading) return 0;
    CString select;
    select.Format(u"cI2S19,%d", Host()->m_nCurrentRecipe);
    SendCommand(select);
    CompleteUpload();
    return 1;
}

LRESULT Cus_Tab08::OnDownloadBlock(WPARAM wParam, LPARAM) {
    if (m_bClosing || m_transfer != Transfer::Downloading) return 0;
    ConsolePageHost* host = Host();
    const int block = static_cast<int>(wParam);
    if (IsParameterStorePoint(block)) SendCommand(CString(u"cDEA7"));
    const CString section = Section(block);
    CString values;
    for (int key = 1; key <= ParameterBlockKeyCount(block); ++key) {
        if (key > 1) values += u",";
        values += ReadIniValue(section, Decimal(key));
    }
    // A block the unit did not take (or a unit gone) ends the download: the
    // rest would be written over a half-changed unit and stored.
    host->m_strReplyHead.Empty();
    SendCommand(CString(u"cPRW") + Decimal(block) + u"," + values);
    if (host->m_strReplyHead != u"oPRW") return FailTransfer(block);
    m_nNextBlock = block + 1;
    ShowProgress(ParameterBlockProgress(block));
    return 1;
}

LRESULT Cus_Tab08::OnDownloadEnd(WPARAM, LPARAM) {
    if (m_bClosing || m_transfer != Transfer::Downloading) return 0;
    ConsolePageHost* host = Host();
    if (host->m_nConnectKind == kConnectController) {
        // Block 18 holds the codes of the objectives registered at the five
        // addresses; the controller knows them under its own numbers.
        const CString section = Section(kRegisteredObjectivesBlock);
        for (int address = 1; address <= kAddresses; ++address) {
            const CString value = ReadIniValue(section, Decimal(address));
            SendCommand(CString(u"cOSA") + Decimal(address));
            // The file was checked: every code there is one of the table's.
            const int code = RegisteredObjectiveCode(value.Utf8()).value_or(0);
            SendCommand(CString(u"cOIS") + Decimal(ControllerObjectiveNumber(code)));
        }
        SendCommand(CString(u"cDEC2:1"));
    }
    SendCommand(CString(u"cDEA2"));
    CString select;
    select.Format(u"cI2S19,%d", host->m_nCurrentRecipe);
    SendCommand(select);
    SendCommand(CString(u"rPNM0"));
    host->ReadCustomizeSettings();
    EndTransfer();
    ShowText(Localised(u"Complete download", u"ダウンロードが完了しました。"), MB_ICONINFORMATION);
    return 0;
}

CString Cus_Tab08::ReadIniValue(const CString& section, const CString& key) const {
    const std::optional<std::string> value = m_file.Value(section.Utf8(), key.Utf8());
    if (!value) return CString(kMissingValue);
    const CString text(value->c_str());
    return text.GetLength() < kIniValueBuffer ? text : text.Left(kIniValueBuffer - 1);
}

void Cus_Tab08::EnableControls() {
    for (UINT id : {IDC_CUS_TAB08_DOWNLOAD, IDC_CUS_TAB08_UPLOAD, IDC_CUS_TAB08_COPY})
        if (CWnd* button = GetDlgItem(id)) button->EnableWindow(TRUE);
}

void Cus_Tab08::DisableControls() {
    for (UINT id : {IDC_CUS_TAB08_DOWNLOAD, IDC_CUS_TAB08_UPLOAD, IDC_CUS_TAB08_COPY})
        if (CWnd* button = GetDlgItem(id)) button->EnableWindow(FALSE);
}

void Cus_Tab08::SetJapaneseLabels() {
    for (const Caption& caption : kJapaneseCaptions) SetDlgItemText(caption.id, caption.japanese);
}

void Cus_Tab08::OnPaint() {
    CPaintDC dc(this);
    CDC memory;
    memory.CreateCompatibleDC(&dc);
    for (const auto& [place, image] : kImagePlaces) {
        CWnd* anchor = GetDlgItem(place);
        CBitmap bitmap;
        if (anchor == nullptr || !bitmap.LoadBitmap(image)) continue;
        RECT rect{};
        anchor->GetWindowRect(&rect);
        ScreenToClient(&rect);
        CBitmap* previous = memory.SelectObject(&bitmap);
        dc.BitBlt(rect.left, rect.top, kImageSize, kImageSize, &memory, 0, 0, SRCCOPY);
        memory.SelectObject(previous);
    }
}

void Cus_Tab08::OnDestroy() {
    // A block already sent by the pacing thread is answered without being
    // handled, so the thread ends and is joined before the page goes.
    m_bClosing = true;
    JoinTransferThread();
    CustomisePage::OnDestroy();
}
