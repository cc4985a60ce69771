/*
 * Turns a reply line from the device into dialog state and control contents. DispatchReply splits
 * the line into head and data and picks a branch by the head; short answers are stored on the
 * spot, longer ones go to the Show helpers. An identification reply also starts
 * RunConnectSequence, which sends the start-up reads through SendCommand, so their replies come
 * back into DispatchReply while the first call is still running. Number fields are mostly kept as
 * they were when a reply carries no usable number.
 */
#include <functional>
#include <map>

#include "afconsole/rules/ExchangeRules.h"
#include "afconsole/rules/ObjectiveTables.h"
#include "afconsole/core/QMRMXDlg.h"
#include "afconsole/rules/ReplyFields.h"
#include "platform/ui/controls/CommCtrl.h"
#include "platform/ui/controls/Controls.h"
#include "platform/ui/dialogs/Dialogs.h"

namespace {

using namespace qm::console;

// Bounds both the scans and the loops over the per-address arrays, so the two have to change
// together.
constexpr int kAddresses = 5;
// The console's own version, shown beside the device's.
const char16_t* const kConsoleVersion = u"V2.21";
// The searches of the main operation page run while the AF status is this.
constexpr int kAfStatusReady = 9;

CString Text(const std::string& utf8) { return CString(utf8.c_str()); }

// Falls back to the old value when the data holds no number, so a garbled reply does not reset the
// field to 0.
int IntOr(const std::string& data, int previous) {
    const std::vector<int> value = ScanInts(data, 1);
    return value.empty() ? previous : value[0];
}

void EnableItems(CWnd& page, std::initializer_list<UINT> ids, bool enable) {
    for (UINT id : ids)
        if (CWnd* item = page.GetDlgItem(id)) item->EnableWindow(enable);
}

}  // namespace

// Heads are compared exactly; an unknown one changes nothing but the two reply strings. The
// branches work on the local head and data because a nested call overwrites m_strReplyHead and
// m_strReplyData.
void CQMRMXDlg::DispatchReply(const CString& reply) {
    const FramedReply framed = FrameReply(reply.Utf8());
    m_strReplyHead = Text(framed.head);
    m_strReplyData = Text(framed.data);
    const std::string& head = framed.head;
    const std::string& data = framed.data;

    if (head == "aPNM") {
        const int kind = ConnectKindOfIdentification(data);
        if (kind == kConnectUnknown) {
            ShowText(CString(u"The connected device is not correct."), MB_ICONEXCLAMATION);
            return;
        }
        // Has to be stored before the sequence runs: RouteCommand reads it for each command sent.
        m_nConnectKind = kind;
        RunConnectSequence();
    } else if (head == "aVEN") {
        // The first two characters are cut off: "3:1.05" would show as "1.05", and data of two
        // characters or fewer shows as empty.
        SetDlgItemText(IDC_DEVICE_VERSION, Text(data.size() > 2 ? data.substr(2) : std::string()));
        SetDlgItemText(IDC_CONSOLE_VERSION, kConsoleVersion);
    } else if (head == "aAFR") {
        // The numbering is turned round here: "1" becomes mode 0 and anything else, empty data
        // included, becomes 1.
        m_status.m_nAfMode = data == "1" ? 0 : 1;
    } else if (head == "aOMY") {
        m_status.m_nOffsetMode = data == "0" ? 0 : 1;
    } else if (head == "aZLM") {
        m_status.m_nLimitStatus = IntOr(data, m_status.m_nLimitStatus);
    } else if (head == "aRAR") {
        m_status.m_nRevoAddress = IntOr(data, m_status.m_nRevoAddress);
        UpdateRevolverButtons();
    } else if (head == "oRDM") {
        // This reply's data is not read. The address comes from m_nRequestedAddress, which must
        // therefore be set before the command goes out.
        m_status.m_nRevoAddress = m_nRequestedAddress;
    } else if (head == "aOBR") {
        // "4" and "5" are both stored as 3; other numbers are stored as they come.
        m_status.m_nMic = data == "4" || data == "5" ? 3 : IntOr(data, m_status.m_nMic);
    } else if (head == "aRFR") {
        ShowRotationInhibit(data);
    } else if (head == "aMGR") {
        ShowMagnifications(data);
        // Comes after ShowMagnifications because the buttons take their text from
        // m_strMagnification.
        SetRevolverButtonLabels();
    } else if (head == "aMGS") {
        ShowObjectiveCodes(data);
    } else if (head == "aSVC") {
        ShowOffsetSlider(data);
    } else if (head == "aGSR") {
        ShowSearchMode(data);
    } else if (head == "nGSC") {
        m_tab01.Invalidate(FALSE);
    } else if (head == "aAFS") {
        m_status.m_nAfStatus = IntOr(data, m_status.m_nAfStatus);
    } else if (head == "aSPR") {
        m_status.m_nZPos = IntOr(data, m_status.m_nZPos);
    } else if (head == "aPRR") {
        ShowBlock19(data);
        m_strLastParameterBlock = Text(data);
    } else if (head == "aI2R") {
        // Selector 19 carries the current recipe's number and 20 a recipe name; other selectors
        // are ignored.
        const RecipeReply recipe = RecipeReplyOf(data);
        if (recipe.selector == 19) m_nCurrentRecipe = IntOr(recipe.text, m_nCurrentRecipe);
        if (recipe.selector == 20) m_strLastRecipeName = Text(recipe.text);
    } else if (head == "aFLR") {
        // The numbers start after two leading characters. The first is the upper limit, the second
        // the lower; if just one comes, the lower limit stays.
        const std::vector<int> limits = ScanInts(data.size() > 2 ? data.substr(2) : std::string(), 2);
        if (limits.size() > 0) SetUpperSoftLimit(limits[0]);
        if (limits.size() > 1) SetLowerSoftLimit(limits[1]);
    } else if (head == "aALR") {
        const std::vector<int> values = ScanInts(data, 2);
        if (values.size() > 0) m_nAutoLowerLimitOn = values[0];
        if (values.size() > 1) m_nAutoLowerLimit = values[1];
    } else if (head == "aERR") {
        m_setup.m_nResult = IntOr(data, m_setup.m_nResult);
    } else if (head == "aAJO") {
        const std::vector<int> values = ScanInts(data, kAddresses);
        for (size_t i = 0; i < values.size(); ++i) m_nLastAjo[i] = values[i];
    } else if (head == "aVCR") {
        m_cusDlg01.m_tab02.SetSpeedValues(Text(data));
    } else if (head == "aRCD") {
        m_strLastCellReply = Text(data);
    } else if (head == "aBLA") {
        m_tab06.SetDlgItemText(IDC_TAB06_NAME_EDIT, Text(data));
    } else if (head == "oDEC") {
        ShowDownloadEnd(true);
    } else if (head == "oDEA") {
        // Ignored while m_bTransferring is set, so no completion message appears in the middle of
        // a transfer.
        if (!m_bTransferring) ShowDownloadEnd(false);
    }
}

// Each SendCommand returns after its reply has been dispatched or has timed out, and the result is
// not looked at: a missed answer leaves its field as it was and the sequence goes on. The rRAR
// reply updates the revolver buttons before the inhibit, magnifications and objective codes are
// read, but both page calls at the end go through EnableAllControls, which updates them again.
void CQMRMXDlg::RunConnectSequence() {
    for (const char16_t* command : {u"rVEN3", u"rAFR", u"rOMY", u"rZLM", u"rRAR", u"rRFR1", u"rOBR", u"rMGR", u"rMGS",
                                    u"rSVC", u"rGSR", u"rAFS", u"rSPR"})
        SendCommand(CString(command));
    ReadRecipeNames();
    SendCommand(CString(u"rPRR19"));
    ReadCustomizeSettings();
    ShowCellSettings();
    SendCommand(CString(u"cWES3:01"));
    SendCommand(CString(u"cWBS3:1"));
    m_bConnected = 1;
    ShowMainControls();
    Invalidate();
    bool anyRegistered = false;
    // A label counts as unregistered only when it is exactly one space; an empty string would
    // count as registered.
    for (const CString& label : m_strMagnification) anyRegistered = anyRegistered || label != u" ";
    if (!anyRegistered) {
        ShowText(Localised(u"Set the objective lens", u"対物レンズを登録してください。"), MB_ICONEXCLAMATION);
        OnBnClickedObjInfo();
    } else {
        OnBnClickedMain();
    }
}

void CQMRMXDlg::ShowRotationInhibit(const std::string& data) {
    const std::optional<int> inhibit = RotationInhibitOf(data);
    if (!inhibit) return;
    m_tab01.m_nRotationInhibit = *inhibit;
    m_tab01.CheckDlgButton(IDC_TAB01_INHIBIT, *inhibit != 0 ? BST_CHECKED : BST_UNCHECKED);
    // CheckDlgButton sends no click notification, so the handler is called by hand, after the box
    // has its new state.
    m_tab01.OnBnClickedInhibit();
}

void CQMRMXDlg::ShowMagnifications(const std::string& data) {
    const std::vector<double> values = ScanNumbers(data, kAddresses);
    for (size_t i = 0; i < values.size(); ++i) {
        m_nMagnification[i] = MagnificationValue(values[i]);
        // The label is made from the converted value, not from the number as received.
        m_strMagnification[i] = Text(MagnificationLabel(m_nMagnification[i]));
    }
}

// Fewer than five codes leave the remaining addresses as they were, yet the texts below are
// rebuilt for all five from the stored arrays.
void CQMRMXDlg::ShowObjectiveCodes(const std::string& data) {
    const std::vector<int> codes = ScanInts(data, kAddresses);
    for (size_t i = 0; i < codes.size(); ++i) {
        m_nObjectiveCode[i] = codes[i];
        m_strObjectiveName[i] = Text(ObjectiveNameOf(codes[i]));
    }
    CString names;
    for (int i = 0; i < kAddresses; ++i) {
        CString line;
        line.Format(u"OBJ. %d:", i + 1);
        names += line + m_strObjectiveName[i] + u"\r\n";
    }
    m_tab02.SetDlgItemText(IDC_TAB02_NAMES1, names);
    m_tab02.SetDlgItemText(IDC_TAB02_NAMES2, names);
    for (int i = 0; i < kAddresses; ++i) {
        // A code without an entry leaves the list's selection as it was.
        if (IsObjectiveCode(m_nObjectiveCode[i]))
            ::SendDlgItemMessageW(m_tab02.m_hWnd, IDC_TAB02_LIST1 + i, LB_SETCURSEL,
                                  Tab02::CodeToListIndex(m_nObjectiveCode[i]), 0);
        // The calibration page shows the same registered objectives: after a
        // registration it must not wait for the next connect to show them.
        const CString label = Text(ObjectiveLabelOf(m_nObjectiveCode[i]));
        m_dlg01.m_tab02.SetDlgItemText(IDC_DLG01_TAB02_LABEL1 + i, label);
        m_tab07.SetDlgItemText(IDC_TAB07_LABELS[i], label);
    }
}

void CQMRMXDlg::ShowOffsetSlider(const std::string& data) {
    const std::optional<OffsetSlider> slider = OffsetSliderOf(data);
    CWnd* control = m_tab01.GetDlgItem(IDC_TAB01_OFFSET);
    if (!slider || control == nullptr) return;
    // The range is set before the position because a trackbar clamps the position to its current
    // range. Only the position message asks for a redraw.
    control->SendMessage(TBM_SETRANGEMIN, FALSE, slider->minimum);
    control->SendMessage(TBM_SETRANGEMAX, FALSE, slider->maximum);
    control->SendMessage(TBM_SETTICFREQ, slider->tickFrequency);
    control->SendMessage(TBM_SETPOS, TRUE, slider->position);
    control->SendMessage(TBM_SETPAGESIZE, 0, 100);
    control->SendMessage(TBM_SETLINESIZE, 0, 5);
}

// Relies on four consecutive button ids. Mode 1 leaves just the second enabled and mode 2 just the
// fourth; mode 0 enables all four if the AF status is 9 and disables them otherwise. Other data
// changes nothing.
void CQMRMXDlg::ShowSearchMode(const std::string& data) {
    const UINT s1 = IDC_TAB01_SEARCH1, s2 = s1 + 1, s3 = s1 + 2, s4 = s1 + 3;
    if (data == "1") {
        m_status.m_nSearchMode2 = 1;
        EnableItems(m_tab01, {s2}, true);
        EnableItems(m_tab01, {s1, s3, s4}, false);
    } else if (data == "2") {
        m_status.m_nSearchMode2 = 2;
        EnableItems(m_tab01, {s4}, true);
        EnableItems(m_tab01, {s1, s2, s3}, false);
    } else if (data == "0") {
        m_status.m_nSearchMode2 = 0;
        EnableItems(m_tab01, {s1, s2, s3, s4}, m_status.m_nAfStatus == kAfStatusReady);
    }
}

// Writes the same calibration labels as ShowObjectiveCodes, but from the block's codes, so
// whichever reply comes later decides the text. In the connect sequence that is this one.
void CQMRMXDlg::ShowBlock19(const std::string& data) {
    const std::optional<std::vector<int>> codes = Block19CodesOf(data);
    if (!codes) return;
    for (size_t i = 0; i < codes->size(); ++i) m_nBlock19Code[i] = (*codes)[i];
    for (int i = 0; i < kAddresses; ++i)
        m_tab07.SetDlgItemText(IDC_TAB07_LABELS[i], Text(ObjectiveLabelOf(m_nBlock19Code[i])));
}

void CQMRMXDlg::ShowDownloadEnd(bool objectiveChangeOnly) {
    if (m_bObjectiveChanged) {
        // Cleared before the box opens, since a modal box keeps handling messages and the notice
        // is meant to appear once per change.
        m_bObjectiveChanged = 0;
        ShowText(Localised(u"The objective lens was set. Calibrate for the setup objecteve lens.",
                           u"対物レンズが登録されました。キャリブレーションを行ってください。"),
                 MB_ICONINFORMATION);
    } else if (!objectiveChangeOnly) {
        ShowText(Localised(u"Complete", u"完了しました。"), MB_ICONINFORMATION);
    }
}
