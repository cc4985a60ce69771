#pragma once
// The step that moves the focusing module to the focus position and records
// it as a reservation: focus information step 3 (Tab05) and calibration
// step 2 (Tab08). The two differ in their captions only.
#include <span>

#include "afconsole/pages/ConsolePage.h"
#include "afconsole/pages/JogControl.h"
#include "afconsole/pages/PageIds.h"
#include "afconsole/pages/StepPageText.h"

class FocusStepPage : public CConsolePage {
public:
    using Captions = std::span<const qm::console::Caption>;

    FocusStepPage(UINT templateId, Captions japanese);

    void EnableControls() override;
    void DisableControls() override;
    void SetJapaneseLabels() override;

    // A press of UP or DOWN starts the jog; Enter is swallowed.
    BOOL PreTranslateMessage(MSG* msg) override;
    // The click of UP or DOWN stops the jog.
    void OnBnClickedUp();
    void OnBnClickedDown();
    // Stops a jog in progress (the console closes, the device went away).
    void StopJog() { m_jog.Stop(); }

    // Records the current position for the current address after the
    // address, registration and soft-limit checks, and shows the reservation.
    void OnBnClickedSet();

    // The revolver address the jog speed was last chosen for.
    int m_nShownAddress = 0;

protected:
    BOOL OnInitDialog() override;
    // Follows the device: condition labels, and the jog speed of a newly
    // reached address.
    void OnPaint();
    // A hidden page stops its jog.
    LRESULT OnShowWindow(WPARAM shown, LPARAM status);
    DECLARE_MESSAGE_MAP()

private:
    void EnableCommands(BOOL enable);
    // Refuses a position with a message, TRUE when it may be recorded.
    bool PositionAllowed(ConsolePageHost& host);

    Captions m_japanese;
    JogControl m_jog;
};
