#pragma once
// The set-up reservation executor: the reservations of the five revolver
// addresses, and the run of every reserved job one after the other. It has
// no window; the progress window's paint moves a run from job to job.
#include "afconsole/pages/SetupReservation.h"
#include "platform/mfc/Mfc.h"

class ConsolePageHost;

class CSetup {
public:
    explicit CSetup(ConsolePageHost& host) : m_host(host) {}

    // Records the device's current position for its current revolver
    // address and shows it on the reservation form.
    void ReserveCurrentPosition();
    // The address whose position was recorded last, 0 when none was.
    int RecordedAddress() const { return m_nRecordedAddress; }

    // Flags of address 1-5; other addresses are ignored (read as 0).
    void SetFocusInfoPending(int address, int value);
    void SetCalibrationPending(int address, int value);
    int IsFocusInfoPending(int address) const;
    int IsCalibrationPending(int address) const;

    // The steps of a run: choose the next job (or finish), position for it,
    // start its procedure, judge its end.
    void StartNextJob();
    void RunJob();
    void StartProcedure();
    void CheckResult();
    void Finish();
    // The device went away: a run ends where it is and gives the console back.
    void EndRunOnRemoval();
    bool IsRunning() const { return m_bRunning; }

    // The result texts of a "rERR" value, and the progress title of a
    // reported procedure, in the console's language.
    CString ResultText(int result) const;
    CString JobTitle(bool calibration) const;
    CString ProgressTitle(int procedure) const;
    // The running job's magnification label ("2.5x" for 2); empty with none.
    CString MagnificationText() const;

    SetupReservation m_reservation[5];
    int m_nMaxMagnification = 0;
    int m_nCurrentSlot = -1;
    int m_nJobKind = 0;  // 1 calibration, 2 focus information
    // The last "rERR" value: 0 success, 100 aborted, any other failure.
    int m_nResult = 0;

private:
    SetupReservation* Slot(int address);
    const SetupReservation* Slot(int address) const;
    // The job just ended: its result into the reservation and the table, then the next job.
    void EndJob();

    ConsolePageHost& m_host;
    int m_nRecordedAddress = 0;
    bool m_bRunning = false;
};
