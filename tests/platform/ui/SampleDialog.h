#pragma once
// A dialog with one control of each kind and the program behind it, in
// English and in Japanese: driven by the dialog tests, captured by the
// drawing tests and painted by the paint benchmark.
#include "platform/ui/User.h"
#include "platform/ui/controls/CommCtrl.h"
#include "platform/ui/controls/Controls.h"
#include "platform/ui/dialogs/Dialogs.h"

namespace qm::test {

enum SampleId : int {
    kSave = 100, kApply, kCheck, kRadio1, kRadio2, kLabel, kNumber, kList, kCombo, kTable, kTabs, kSlider, kCount,
    kSpin, kProgress, kFrame, kReset, kIcon
};

// The template in English (0x0409) or Japanese (0x0411).
const qm::res::DialogTemplate& SampleTemplate(bool japanese = false);

// The dialog's procedure; the dialog's parameter says the language (0 for
// English, 1 for Japanese) of the texts it fills in.
INT_PTR SampleProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace qm::test
