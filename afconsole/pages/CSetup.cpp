/*
 * Runs the reserved set-up jobs of five addresses one after another. ReserveCurrentPosition and
 * the pending setters fill the slots; StartNextJob picks a slot, RunJob sends its settings and
 * position, and StartProcedure starts the job. The end comes back through CheckResult, called from
 * the progress window's paint, and EndJob files the result and calls StartNextJob again until
 * nothing is left and Finish closes the run. m_bRunning and m_nCurrentSlot carry the run's state
 * between these calls.
 */
#include "afconsole/pages/CSetup.h"

#include "afconsole/rules/ReplyFields.h"
#include "afconsole/pages/ConsolePageHost.h"
#include "afconsole/pages/Dlg01.h"

namespace {

constexpr int kAddresses = 5;
constexpr int kJobCalibration = 1;
constexpr int kJobFocusInfo = 2;
constexpr int kResultSuccess = 0;
constexpr int kResultAborted = 100;
// What a job ends with when the device gave no result for it: a failure,
// never the result of the job before.
constexpr int kNoResult = -1;

CString Decimal(int value) {
    CString text;
    text.Format(u"%d", value);
    return text;
}

}  // namespace

// Addresses count from 1 and slots from 0: address 5 is slot 4, while 0 and 6 give null, which the
// callers take as nothing to do.
SetupReservation* CSetup::Slot(int address) {
    return address >= 1 && address <= kAddresses ? &m_reservation[address - 1] : nullptr;
}

const SetupReservation* CSetup::Slot(int address) const {
    return address >= 1 && address <= kAddresses ? &m_reservation[address - 1] : nullptr;
}

void CSetup::ReserveCurrentPosition() {
    StatusFields& status = m_host.DeviceStatus();
    const int address = status.m_nRevoAddress;
    SetupReservation* r = Slot(address);
    if (r == nullptr) return;
    r->nRecipe = m_host.SelectedRecipe();
    r->nAddress = address;
    r->nMic = status.m_nMic;
    r->nZPos = status.m_nZPos;
    // The address is known to be 1 to 5 here, as Slot has accepted it.
    r->nMagnification = m_host.m_nMagnification[address - 1];
    r->bInnerSurface = m_host.InnerSurfaceSelected() ? 1 : 0;
    m_nRecordedAddress = address;
    m_host.ReservationDialog().m_tab01.ShowPosition(*r);
}

void CSetup::SetFocusInfoPending(int address, int value) {
    if (SetupReservation* r = Slot(address)) r->bFocusInfoPending = value;
}

void CSetup::SetCalibrationPending(int address, int value) {
    if (SetupReservation* r = Slot(address)) r->bCalibrationPending = value;
}

int CSetup::IsFocusInfoPending(int address) const {
    const SetupReservation* r = Slot(address);
    return r != nullptr ? r->bFocusInfoPending : 0;
}

int CSetup::IsCalibrationPending(int address) const {
    const SetupReservation* r = Slot(address);
    return r != nullptr ? r->bCalibrationPending : 0;
}

void CSetup::StartNextJob() {
    if (!m_bRunning) {
        // The run keeps the console disabled against repaints that would re-enable it.
        m_bRunning = true;
        // Counted once for the run, though this method is called for each job; Finish or
        // EndRunOnRemoval gives it back.
        ++m_host.m_nDisableHolds;
    }
    m_host.DisableAllControls();
    m_host.SendCommand(CString(u"cWES3:00"));
    m_nMaxMagnification = 0;
    m_nCurrentSlot = -1;
    for (int slot = 0; slot < kAddresses; ++slot) {
        const SetupReservation& r = m_reservation[slot];
        // The highest magnification goes first, and on a tie the lower slot: with 10, 50 and 50
        // pending in slots 0 to 2, slot 1 is taken. A slot with magnification 0 is never picked.
        if ((r.bFocusInfoPending == 1 || r.bCalibrationPending == 1) && r.nMagnification > m_nMaxMagnification) {
            m_nMaxMagnification = r.nMagnification;
            m_nCurrentSlot = slot;
        }
    }
    if (m_nCurrentSlot < 0)
        Finish();
    else
        RunJob();
}

void CSetup::RunJob() {
    // Bound once, so it still names its slot if the run ends during the sends below and
    // m_nCurrentSlot becomes -1.
    const SetupReservation& r = m_reservation[m_nCurrentSlot];
    // Both sides come from the field in which Status folds 4 and 5 into 3, so like is compared
    // with like.
    if (m_host.DeviceStatus().m_nMic != r.nMic) m_host.SendCommand(u"cOBS" + Decimal(r.nMic));
    m_host.SendCommand(u"cI2S19," + Decimal(r.nRecipe));
    m_host.SendCommand(CString(u"rI2R19"));
    m_host.UpdateRecipeLists();
    m_host.SendCommand(u"cZMA" + Decimal(r.nZPos));
    m_host.m_nRequestedAddress = r.nAddress;
    m_host.SendCommand(u"cRDM0" + Decimal(r.nAddress));
    StartProcedure();
}

void CSetup::StartProcedure() {
    if (!m_bRunning || m_nCurrentSlot < 0) return;  // the device went away while positioning
    SetupReservation& r = m_reservation[m_nCurrentSlot];
    CString command;
    // A slot with both jobs pending is calibrated first and picked again later for the focus
    // information. The flag is cleared before the command goes out, so a failed job is not
    // repeated for ever.
    if (r.bCalibrationPending == 1) {
        r.bCalibrationPending = 0;
        m_nJobKind = kJobCalibration;
        command = u"cAJT6";
    } else if (r.bFocusInfoPending == 1) {
        r.bFocusInfoPending = 0;
        m_nJobKind = kJobFocusInfo;
        command = r.bInnerSurface == 1 ? u"cAJT9" : u"cAJT7";
    } else {
        return;
    }
    CPRG01& progress = m_host.ReservationDialog().m_progress1;
    progress.ShowJob(MagnificationText(), JobTitle(m_nJobKind == kJobCalibration));
    // Emptied so that the "oAJT" of an earlier job cannot pass for the answer to this one.
    m_host.m_strReplyHead.Empty();
    m_host.SendCommand(command);
    // A job the device refused or did not answer never starts a procedure,
    // so no paint would ever see it end: it ends here, failed.
    if (m_host.m_strReplyHead != CString(u"oAJT")) {
        m_nResult = kNoResult;
        EndJob();
    }
}

void CSetup::CheckResult() {
    if (!m_bRunning || m_nCurrentSlot < 0) return;
    // Set beforehand, so the job counts as failed unless the exchange of rERR puts a result here.
    m_nResult = kNoResult;
    m_host.SendCommand(CString(u"rERR"));
    EndJob();
}

void CSetup::EndJob() {
    SetupReservation& r = m_reservation[m_nCurrentSlot];
    const int address = m_nCurrentSlot + 1;
    Dlg01_Tab02& table = m_host.ReservationDialog().m_tab02;
    if (m_nJobKind == kJobCalibration) {
        r.nCalibrationResult = m_nResult;
        table.ShowResult(IDC_RESERVE_CALIBRATION_RESULT[address - 1], ResultText(m_nResult));
    } else if (m_nJobKind == kJobFocusInfo) {
        r.nFocusInfoResult = m_nResult;
        table.ShowResult(IDC_RESERVE_FOCUS_RESULT[address - 1], ResultText(m_nResult));
    }
    // Jobs refused in a row nest these calls, but each job uses up one pending flag, so five slots
    // with two flags bound the depth.
    StartNextJob();
}

void CSetup::Finish() {
    m_host.SendCommand(CString(u"rPNM0"));
    m_host.ReservationDialog().m_progress1.ShowWindow(SW_HIDE);
    // The text depends on the last job's result alone; the results of the single jobs stand in the
    // table.
    m_host.ShowConsoleMessage(m_nResult == kResultAborted
                                  ? m_host.LanguageText(u"The setup was aborted.", u"セットアップを中止しました。")
                                  : m_host.LanguageText(u"Complete", u"完了しました。"),
                              MB_OK | MB_ICONINFORMATION);
    m_host.SendCommand(CString(u"cWES3:01"));
    // Asked again because EndRunOnRemoval may have ended the run meanwhile; the hold must not be
    // given back twice.
    if (m_bRunning) {
        m_bRunning = false;
        --m_host.m_nDisableHolds;
    }
    m_host.EnableAllControls();
}

void CSetup::EndRunOnRemoval() {
    if (!m_bRunning) return;
    m_bRunning = false;
    --m_host.m_nDisableHolds;
    // Makes StartProcedure and CheckResult return at once if they are still reached. Jobs not yet
    // started keep their pending flags.
    m_nCurrentSlot = -1;
    // Without this a later procedure 0 would still be taken for the end of the set-up procedure
    // painted last.
    m_host.DeviceStatus().m_nLastProcedure = 0;
    m_host.ReservationDialog().m_progress1.ShowWindow(SW_HIDE);
    m_host.EnableAllControls();
}

CString CSetup::ResultText(int result) const {
    if (result == kResultSuccess) return m_host.LanguageText(u"Success", u"成功");
    if (result == kResultAborted) return m_host.LanguageText(u"Abort", u"中止");
    // Covers every other number, kNoResult included.
    return m_host.LanguageText(u"Failure", u"失敗");
}

CString CSetup::JobTitle(bool calibration) const {
    return calibration ? m_host.LanguageText(u"Calibration", u"キャリブレーション")
                       : m_host.LanguageText(u"Focus Info. Setup", u"ピント情報の設定");
}

CString CSetup::ProgressTitle(int procedure) const {
    // Procedure 1 is a calibration, unless the job is an inner-surface set-up.
    const bool inner = m_nCurrentSlot >= 0 && m_reservation[m_nCurrentSlot].bInnerSurface == 1;
    return JobTitle(procedure == 1 && !inner);
}

CString CSetup::MagnificationText() const {
    if (m_nCurrentSlot < 0) return CString();
    return CString(qm::console::MagnificationLabel(m_reservation[m_nCurrentSlot].nMagnification).c_str());
}
