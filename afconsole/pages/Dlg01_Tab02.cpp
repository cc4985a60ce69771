/*
 * Shows which jobs are pending for the revolver addresses 1 to 5, and starts or cancels them. The
 * pending flags live in the CSetup object; the cells here are only a view of them, so a change to
 * a flag must be followed by an update of its cell. Addresses count from one, the cell arrays from
 * zero.
 */
#include "afconsole/pages/Dlg01_Tab02.h"

#include "afconsole/pages/CSetup.h"
#include "afconsole/pages/Dlg01.h"

namespace {
constexpr int kAddresses = 5;
// The pages "Continue" goes back to: focus information step 1, calibration step 1.
constexpr int kFocusInfoStep1 = 3;
constexpr int kCalibrationStep1 = 7;
const char16_t* const kMark = u"O";
}  // namespace

// Each Delete button has an entry of its own because the ids do not form one range: four run from
// 1108 to 1111, the fifth is 1017.
BEGIN_MESSAGE_MAP(Dlg01_Tab02, CConsolePage)
    ON_BN_CLICKED(IDC_RESERVE, &Dlg01_Tab02::OnBnClickedSetupStart)
    ON_BN_CLICKED(IDC_RESERVE_CONTINUE, &Dlg01_Tab02::OnBnClickedContinue)
    ON_BN_CLICKED(IDC_RESERVE_EXIT, &Dlg01_Tab02::OnBnClickedExit)
    ON_BN_CLICKED(1108, &Dlg01_Tab02::OnBnClickedDelete1)
    ON_BN_CLICKED(1109, &Dlg01_Tab02::OnBnClickedDelete2)
    ON_BN_CLICKED(1110, &Dlg01_Tab02::OnBnClickedDelete3)
    ON_BN_CLICKED(1111, &Dlg01_Tab02::OnBnClickedDelete4)
    ON_BN_CLICKED(1017, &Dlg01_Tab02::OnBnClickedDelete5)
END_MESSAGE_MAP()

void Dlg01_Tab02::ShowMarks(const CSetup& setup) {
    // Writes all five rows, blanks included, so the mark of a job no longer pending disappears.
    for (int address = 1; address <= kAddresses; ++address) {
        SetDlgItemText(IDC_RESERVE_FOCUS_MARK[address - 1], setup.IsFocusInfoPending(address) ? kMark : u"");
        SetDlgItemText(IDC_RESERVE_CALIBRATION_MARK[address - 1], setup.IsCalibrationPending(address) ? kMark : u"");
    }
}

// Leaves the marks alone; without this the results of an earlier run would stand beside new
// reservations.
void Dlg01_Tab02::ClearResults() {
    for (int i = 0; i < kAddresses; ++i) {
        SetDlgItemText(IDC_RESERVE_FOCUS_RESULT[i], u"");
        SetDlgItemText(IDC_RESERVE_CALIBRATION_RESULT[i], u"");
    }
}

void Dlg01_Tab02::OnBnClickedSetupStart() {
    ConsolePageHost* host = Host();
    if (host == nullptr) return;
    const CString question = Localised(u"The setup will be started.", u"セットアップを開始します。");
    if (host->ShowConsoleMessage(question, MB_YESNO) != IDYES) return;
    // Goes out before the first job is started; after a No neither happens.
    SendCommand(CString(u"cAFG1"));
    host->SetupExecutor().StartNextJob();
}

void Dlg01_Tab02::OnBnClickedContinue() {
    ConsolePageHost* host = Host();
    if (host == nullptr) return;
    // Only hides the dialog: the flags stay set, so the next reservation is added to them.
    host->ReservationDialog().HideAll();
    host->ShowPageNumber(host->FocusInfoPageSelected() ? kFocusInfoStep1 : kCalibrationStep1);
}

void Dlg01_Tab02::OnBnClickedDelete(int address) {
    ConsolePageHost* host = Host();
    // Also guards the array indexes below: address 3 uses index 2, address 0 would use -1.
    if (host == nullptr || address < 1 || address > kAddresses) return;
    host->SetupExecutor().SetFocusInfoPending(address, 0);
    host->SetupExecutor().SetCalibrationPending(address, 0);
    for (UINT cell : {IDC_RESERVE_FOCUS_MARK[address - 1], IDC_RESERVE_FOCUS_RESULT[address - 1],
                      IDC_RESERVE_CALIBRATION_MARK[address - 1], IDC_RESERVE_CALIBRATION_RESULT[address - 1]})
        SetDlgItemText(cell, u"");
}

void Dlg01_Tab02::OnBnClickedExit() {
    if (ConsolePageHost* host = Host()) host->ReservationDialog().HideAll();
}

// Exit is left out, so the table can still be closed while its commands are disabled.
void Dlg01_Tab02::EnableCommands(BOOL enable) {
    for (UINT id : {IDC_RESERVE, IDC_RESERVE_CONTINUE})
        if (CWnd* button = GetDlgItem(id)) button->EnableWindow(enable);
    for (UINT id : IDC_RESERVE_DELETE)
        if (CWnd* button = GetDlgItem(id)) button->EnableWindow(enable);
}

void Dlg01_Tab02::EnableControls() { EnableCommands(TRUE); }
void Dlg01_Tab02::DisableControls() { EnableCommands(FALSE); }

void Dlg01_Tab02::SetJapaneseLabels() {
    SetDlgItemText(IDC_RESERVE_GROUP, u"セットアップ予約");
    SetDlgItemText(IDC_RESERVE_FOCUS_HEADING, u"ﾋﾟﾝﾄ情報の設定");
    SetDlgItemText(IDC_RESERVE_CALIBRATION_HEADING, u"ｷｬﾘﾌﾞﾚｰｼｮﾝ");
    SetDlgItemText(IDC_RESERVE, u"セットアップ実行");
    SetDlgItemText(IDC_RESERVE_CONTINUE, u"セットアップ予約を続ける");
    for (UINT id : IDC_RESERVE_DELETE) SetDlgItemText(id, u"予約取消");
}
