#pragma once
// The step that chooses the observation method (MIC) and the revolver
// address: focus information step 2 (Tab04) and calibration step 1 (Tab07).
// The two differ in their lamp placeholders and captions only.
#include <array>
#include <span>

#include "afconsole/pages/StepPageText.h"

#include "afconsole/pages/ConsolePage.h"
#include "afconsole/pages/PageIds.h"

class MicAddressPage : public CConsolePage {
public:
    // The placeholder statics of the lamps BF, DF, OP and addresses 1-5.
    using LampTable = std::array<UINT, 8>;
    using Captions = std::span<const qm::console::Caption>;

    MicAddressPage(UINT templateId, const LampTable& lamps, Captions japanese)
        : CConsolePage(templateId), m_lamps(lamps), m_japanese(japanese) {}

    void EnableControls() override;
    void DisableControls() override;
    void SetJapaneseLabels() override;
    // Layout hook of the console's arrangement.
    void ArrangeLayout() {}

    // Steps the unit's observation method BF, DF, OP, BF.
    void OnBnClickedMic();
    // Turns the revolver to address 1-5.
    void OnBnClickedAddress(int address);
    void OnBnClickedAddress1() { OnBnClickedAddress(1); }
    void OnBnClickedAddress2() { OnBnClickedAddress(2); }
    void OnBnClickedAddress3() { OnBnClickedAddress(3); }
    void OnBnClickedAddress4() { OnBnClickedAddress(4); }
    void OnBnClickedAddress5() { OnBnClickedAddress(5); }

protected:
    // Follows the device: condition labels, lamps and the address buttons' captions.
    void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    void EnableCommands(BOOL enable);
    void DrawLamp(CDC& dc, UINT placeholder, bool lit);

    LampTable m_lamps;
    Captions m_japanese;
};
