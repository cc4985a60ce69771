/*
 * Shows a recorded revolver position and turns it into a pending job. The job is kept as a flag in
 * the CSetup object, under the recorded address, not in this page. Reserve sets the flag,
 * refreshes the table page from it, sends the recipe commands and then changes over to that page.
 */
#include "afconsole/pages/Dlg01_Tab01.h"

#include "afconsole/rules/ReplyFields.h"
#include "afconsole/pages/CSetup.h"
#include "afconsole/pages/Dlg01.h"

BEGIN_MESSAGE_MAP(Dlg01_Tab01, CConsolePage)
    ON_BN_CLICKED(IDC_RESERVE, &Dlg01_Tab01::OnBnClickedReserve)
    ON_BN_CLICKED(IDC_RESERVE_EXIT, &Dlg01_Tab01::OnBnClickedExit)
END_MESSAGE_MAP()

void Dlg01_Tab01::ShowPosition(const SetupReservation& r) {
    CString text;
    // Recipes are stored from zero and shown from one: 0 appears as "1".
    text.Format(u"%d", r.nRecipe + 1);
    SetDlgItemText(IDC_RESERVE_VALUE1, text);
    text.Format(u"%d", r.nAddress);
    SetDlgItemText(IDC_RESERVE_VALUE1 + 1, text);
    SetDlgItemText(IDC_RESERVE_VALUE1 + 2, CString(qm::console::MagnificationLabel(r.nMagnification).c_str()));
    // Every value other than 1 and 2 is shown as OP.
    SetDlgItemText(IDC_RESERVE_VALUE1 + 3, r.nMic == 1 ? u"BF" : r.nMic == 2 ? u"DF" : u"OP");
    // Twenty units make one um, and the division drops the rest: 12345 is shown as "617um".
    text.Format(u"%dum", r.nZPos / 20);
    SetDlgItemText(IDC_RESERVE_VALUE1 + 4, text);
    SetDlgItemText(IDC_RESERVE_VALUE1 + 5, r.bInnerSurface == 1 ? u"TRUE" : u"FALSE");
}

void Dlg01_Tab01::OnBnClickedReserve() {
    ConsolePageHost* host = Host();
    if (host == nullptr) return;
    host->DisableAllControls();
    CSetup& setup = host->SetupExecutor();
    // The job goes to the position this form shows, whatever address the
    // revolver reports now: another address's slot may hold a stale
    // position, or none. Nothing recorded, nothing flagged.
    const int address = setup.RecordedAddress();
    if (host->FocusInfoPageSelected())
        setup.SetFocusInfoPending(address, 1);
    else
        setup.SetCalibrationPending(address, 1);
    Dlg01& dialog = host->ReservationDialog();
    // Has to follow the flag set above, because the marks are read from it.
    dialog.m_tab02.ShowMarks(setup);
    dialog.m_tab02.ClearResults();
    CString command;
    command.Format(u"cI2S19,%d", host->SelectedRecipe());
    SendCommand(command);
    SendCommand(CString(u"rI2R19"));
    host->UpdateRecipeLists();
    dialog.ShowPage(dialog.m_tab02);
    host->EnableAllControls();
}

void Dlg01_Tab01::OnBnClickedExit() {
    if (ConsolePageHost* host = Host()) host->ReservationDialog().HideAll();
}

void Dlg01_Tab01::EnableControls() {
    // Exit is not switched, so the dialog can be closed while the console is disabled.
    if (CWnd* reserve = GetDlgItem(IDC_RESERVE)) reserve->EnableWindow(TRUE);
}

void Dlg01_Tab01::DisableControls() {
    if (CWnd* reserve = GetDlgItem(IDC_RESERVE)) reserve->EnableWindow(FALSE);
}

void Dlg01_Tab01::SetJapaneseLabels() {
    SetDlgItemText(IDC_RESERVE_GROUP, u"設定条件");
    SetDlgItemText(IDC_RESERVE, u"上記設定で予約する");
}
