/*
 * Edits the lamp, interlock and preset settings kept per observation and nosepiece position, and
 * moves the microscope along with the selection. RefreshPage copies cells, locks and fixed
 * positions into page members, then selects the first observation. SelectObservation,
 * SelectPosition and ApplyLampCombination work on the current pair m_nObservation and m_nPosition,
 * updating record, hardware and controls. Page cells that were changed carry bSet, and ApplyPage
 * copies just those back; lamp words and the on/off switch go into the record at once. Controller
 * type 4 has its own branches and runs with interlocks suspended until ApplyPage.
 */
#include "setupcontrol/wizard/DlgSetupInterlock.h"

#include <string>
#include <string_view>

#include "platform/base/Format.h"
#include "platform/mfc/FileDialog.h"
#include "setupcontrol/core/SetupStrings.h"
#include "setupcontrol/core/SetupTables.h"
#include "setupcontrol/wizard/DlgMainControl.h"
#include "setupcontrol/wizard/InterlockAccess.h"
#include "setupcontrol/wizard/InterlockPageIds.h"
#include "setupcontrol/wizard/WizardIds.h"

using interlock::Log;
using interlock::PositionCount;
using interlock::Reach;
using interlock::Record;

namespace {

// Compares the whole text and minds case, so "off" does not match "OFF". The text must be
// terminated and not null.
bool Is(const WCHAR* text, const WCHAR* expected) { return std::u16string_view(text) == expected; }

// Cassette position of an observation 0 to 5, or of an optional
// observation mode; 0 moves nothing.
int CassetteOfObservation(int index) {
    // Observations 0 and 1 share position 1 through the default, so this function never returns
    // the 0 that stops a move; only the optional modes can do that.
    switch (index) {
        case 2: return 2;
        case 3:
        case 4: return 3;
        case 5: return 4;
        default: return 1;
    }
}
int CassetteOfOptionalMode(int mode) {
    // The modes are not in cassette order: 11 belongs with 1 and 2 on position 1. Mode 0 and
    // numbers above 11 give 0, and MoveCassette then leaves the cassette where it is.
    if (mode == 1 || mode == 2 || mode == 11) return 1;
    if (mode == 3 || mode == 4) return 2;
    if (mode >= 5 && mode <= 8) return 3;
    if (mode == 9 || mode == 10) return 4;
    return 0;
}

// Finds a row by its item data, because row numbers shift whenever a combo is refilled. The first
// match wins; -1 means the value is not offered.
int FindItemData(CComboBox* combo, DWORD_PTR data) {
    const int count = combo->GetCount();
    for (int i = 0; i < count; ++i)
        if (combo->GetItemData(i) == data) return i;
    return -1;
}

constexpr int kIlluminationRadios[] = {IDC_IL_EPIDIA, IDC_IL_ILLUM_EPI, IDC_IL_ILLUM_DIA};

}  // namespace

// Epi, aperture, dia and DIC each report in three ways: while typing, on leaving the field and on
// releasing the slider. The On and Off buttons share one handler, which reads the resulting check
// state.
BEGIN_MESSAGE_MAP(CDlgSetupInterlock, CDlgSetupBase)
    ON_CBN_SELCHANGE(IDC_IL_OBSERVATION, &CDlgSetupInterlock::OnSelchangeObservation)
    ON_CBN_SELCHANGE(IDC_IL_LAMP, &CDlgSetupInterlock::OnSelchangeSilCmbOptional)
    ON_NOTIFY(TCN_SELCHANGE, IDC_IL_TAB, &CDlgSetupInterlock::OnSelchangeTab)
    ON_BN_CLICKED(IDC_IL_EPIDIA, &CDlgSetupInterlock::OnIlluminationEpiDia)
    ON_BN_CLICKED(IDC_IL_ILLUM_EPI, &CDlgSetupInterlock::OnIlluminationEpi)
    ON_BN_CLICKED(IDC_IL_ILLUM_DIA, &CDlgSetupInterlock::OnIlluminationDia)
    ON_BN_CLICKED(IDC_IL_ON, &CDlgSetupInterlock::OnInterlockOnOff)
    ON_BN_CLICKED(IDC_IL_OFF, &CDlgSetupInterlock::OnInterlockOnOff)
    ON_BN_CLICKED(IDC_IL_FIX_OBJECTIVE, &CDlgSetupInterlock::OnFixObjective)
    ON_BN_CLICKED(IDC_IL_DEFAULT_CHECK, &CDlgSetupInterlock::OnDefaultCheck)
    ON_EN_KILLFOCUS(IDC_IL_EPI, &CDlgSetupInterlock::OnKillFocusEpi)
    ON_EN_KILLFOCUS(IDC_IL_APERTURE, &CDlgSetupInterlock::OnKillFocusAperture)
    ON_EN_KILLFOCUS(IDC_IL_DIA, &CDlgSetupInterlock::OnKillFocusDia)
    ON_EN_KILLFOCUS(IDC_IL_DIC, &CDlgSetupInterlock::OnKillFocusDic)
    ON_EN_CHANGE(IDC_IL_EPI, &CDlgSetupInterlock::OnChangeEpi)
    ON_EN_CHANGE(IDC_IL_APERTURE, &CDlgSetupInterlock::OnChangeAperture)
    ON_EN_CHANGE(IDC_IL_DIA, &CDlgSetupInterlock::OnChangeDia)
    ON_EN_CHANGE(IDC_IL_DIC, &CDlgSetupInterlock::OnChangeDic)
    ON_NOTIFY(NM_RELEASEDCAPTURE, IDC_IL_EPI_SLIDER, &CDlgSetupInterlock::OnReleasedCaptureEpi)
    ON_NOTIFY(NM_RELEASEDCAPTURE, IDC_IL_APERTURE_SLIDER, &CDlgSetupInterlock::OnReleasedCaptureAperture)
    ON_NOTIFY(NM_RELEASEDCAPTURE, IDC_IL_DIA_SLIDER, &CDlgSetupInterlock::OnReleasedCaptureDia)
    ON_NOTIFY(NM_RELEASEDCAPTURE, IDC_IL_DIC_SLIDER, &CDlgSetupInterlock::OnReleasedCaptureDic)
    ON_WM_HSCROLL()
    ON_CBN_SELCHANGE(IDC_IL_ND, &CDlgSetupInterlock::OnSelchangeNd)
    ON_BN_CLICKED(IDC_IL_DEFAULT_BUTTON, &CDlgSetupInterlock::OnDefaultButton)
    ON_BN_CLICKED(IDC_IL_CALIBRATION, &CDlgSetupInterlock::OnCalibration)
    ON_BN_CLICKED(IDC_IL_CLEAR, &CDlgSetupInterlock::OnClear)
    ON_CBN_SELCHANGE(IDC_IL_APERTURE_PRESET, &CDlgSetupInterlock::OnCbnSelchangeSilCmbAperture)
END_MESSAGE_MAP()

CDlgSetupInterlock::CDlgSetupInterlock()
    : CDlgSetupBase(IDD_SETUP_INTERLOCK),
      m_nObservation(-1),
      m_nPosition(0),
      m_cell{},
      m_bEpiAvailable(FALSE),
      m_bNdAvailable(FALSE),
      m_bApertureAvailable(FALSE),
      m_bDiaAvailable(FALSE),
      m_bDicAvailable(FALSE),
      m_bmpLampOff(nullptr),
      m_bmpLampOn(nullptr),
      m_nThumbX0(0),
      m_nThumbTop0(0),
      m_nThumbX1(0),
      m_nThumbTop1(0),
      m_nFixedPosition{},
      m_bObjectiveLock{},
      m_bStatusReplaced(FALSE),
      m_bNosepieceInterlockWasOn(FALSE),
      m_bCubeInterlockWasOn(FALSE),
      m_nIlluminationRadio(0) {}

// The page owns both bitmaps. LoadBitmapW handles are not freed with the window, so they are
// deleted here.
CDlgSetupInterlock::~CDlgSetupInterlock() {
    if (m_bmpLampOff != nullptr) DeleteObject(m_bmpLampOff);
    if (m_bmpLampOn != nullptr) DeleteObject(m_bmpLampOn);
}

BOOL CDlgSetupInterlock::CreatePage(CDlgMainControl* parent) {
    m_pParent = parent;
    return Create(IDD_SETUP_INTERLOCK, parent);
}

UINT CDlgSetupInterlock::GetGuidanceId() { return IDS_GUIDE_INTERLOCK; }
int CDlgSetupInterlock::GetPageId() { return IDD_SETUP_INTERLOCK; }

BOOL CDlgSetupInterlock::OnInitDialog() {
    CDlgSetupBase::OnInitDialog();
    Prologue();
    if (m_pFixedFont != nullptr) {
        GetDlgItem(IDC_IL_OBSERVATION)->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_pFixedFont), TRUE);
        GetDlgItem(IDC_IL_LAMP)->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_pFixedFont), TRUE);
        if (m_pSymbolFont != nullptr)
            GetDlgItem(IDC_IL_DIC_UNIT)->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_pSymbolFont), TRUE);
    }
    // Limits typing in the four value fields to 7 characters; text set by the program is not cut
    // by this message.
    for (int id : {IDC_IL_EPI, IDC_IL_APERTURE, IDC_IL_DIA, IDC_IL_DIC})
        GetDlgItem(id)->SendMessage(EM_LIMITTEXT, 7, 0);
    // Bitmaps from an earlier creation of the window are released first, otherwise loading again
    // would leak them.
    if (m_bmpLampOff != nullptr) DeleteObject(m_bmpLampOff);
    if (m_bmpLampOn != nullptr) DeleteObject(m_bmpLampOn);
    m_bmpLampOff = LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDB_IL_LAMP_OFF));
    m_bmpLampOn = LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDB_IL_LAMP_ON));
    RefreshPage();
    PlacePage();
    return TRUE;
}

// ---- small helpers ----

void CDlgSetupInterlock::Prologue() {
    // Run at the start of a user action: it clears the last error and, if a message had replaced
    // the guidance text, puts that text back once.
    SendError(0, 0);
    if (m_bStatusReplaced) {
        m_bStatusReplaced = FALSE;
        SendStatus(GetGuidanceId());
    }
}

void CDlgSetupInterlock::Flush() { theApp.m_Util.FlushMouseMessages(m_hWnd); }

void CDlgSetupInterlock::Enable(int id, BOOL enable) {
    // An id without a control in the dialog is skipped, so callers may pass whole id lists.
    if (HWND item = ::GetDlgItem(m_hWnd, id)) ::EnableWindow(item, enable);
}
void CDlgSetupInterlock::Show(int id, BOOL show) {
    if (HWND item = ::GetDlgItem(m_hWnd, id)) ::ShowWindow(item, show ? SW_SHOW : SW_HIDE);
}
void CDlgSetupInterlock::EnableItems(const int* ids, int count, BOOL enable) {
    for (int i = 0; i < count; ++i) Enable(ids[i], enable);
}
BOOL CDlgSetupInterlock::Checked(int id) const { return IsDlgButtonChecked(id) == BST_CHECKED; }
void CDlgSetupInterlock::Check(int id, BOOL check) {
    const_cast<CDlgSetupInterlock*>(this)->CheckDlgButton(id, check ? BST_CHECKED : BST_UNCHECKED);
}
BOOL CDlgSetupInterlock::ItemEnabled(int id) const {
    HWND item = ::GetDlgItem(m_hWnd, id);
    // A control that does not exist counts as disabled.
    return item != nullptr && ::IsWindowEnabled(item);
}

BOOL CDlgSetupInterlock::IsType4() const { return theApp.m_InfoData.m_nControllerType == 4; }
BOOL CDlgSetupInterlock::IsUserObservation() const { return interlock::IsUserObservation(m_nObservation); }

// Gives 1 for epi, 2 for dia and 3 for both. No radio checked also gives 3, so the observation
// combos can be filled in that state too.
int CDlgSetupInterlock::LampMode() const {
    if (Checked(IDC_IL_ILLUM_EPI)) return 1;
    if (Checked(IDC_IL_ILLUM_DIA)) return 2;
    return 3;
}

// Refers straight into the global record, so writing through it takes effect without ApplyPage.
// Callers must make sure that m_nObservation is not -1, since nothing is checked here.
PresetCell& CDlgSetupInterlock::GlobalCell() {
    return Record().interlock.observation[m_nObservation].cell[m_nPosition];
}

// Returns the DIC position of the objective now in place, with 0 for none. Codes from
// kUserCodeFirst on are read from the position's own entry, lower ones from the catalogue.
int CDlgSetupInterlock::ObjectiveDicPosition() const {
    if (m_nPosition < 0 || m_nPosition >= kSetupNosepiecePositions) return 0;
    const SetupNosepiece& nosepiece = Record().nosepiece;
    const int code = nosepiece.nObjectiveCode[m_nPosition];
    if (code >= kUserCodeFirst) return nosepiece.optional[m_nPosition].nDic;
    // The entry starts zeroed, so a code that the lookup does not fill in ends as 0 below.
    ObjectiveEntry entry{};
    theApp.m_InfoData.FindObjective(code, entry);
    return entry.nCode != 0 ? entry.nDicPosition : 0;
}

int CDlgSetupInterlock::SelectedOptionalMode() const {
    Control<CComboBox> lampControl(this, IDC_IL_LAMP);
    auto* lamp = &lampControl;
    const int selected = lamp->GetCurSel();
    // -1 means that no row is selected, which differs from mode 0 of a selected row.
    if (selected < 0) return -1;
    int high = 0;
    int low = 0;
    // The item data packs two numbers: the optional observation in the high part and the lamp
    // combination in the low part. Only the high part matters here.
    theApp.m_Util.UnpackObservation(static_cast<int>(lamp->GetItemData(selected)), high, low);
    return interlock::OptionalModeOf(high);
}

// ---- refreshing ----

void CDlgSetupInterlock::RefillObservationCombo() {
    Control<CComboBox> comboControl(this, IDC_IL_OBSERVATION);
    auto* combo = &comboControl;
    combo->ResetContent();
    // Observation -1 and a null lamp combo ask for the observations alone. The list depends on the
    // illumination radios and the current objective, so both must be settled before this call.
    FillObservationCombos(LampMode(), -1, combo, nullptr, ObjectiveDicPosition() != 0 ? 1 : 0);
}

void CDlgSetupInterlock::RefillLampCombo() {
    Control<CComboBox> comboControl(this, IDC_IL_LAMP);
    auto* combo = &comboControl;
    combo->ResetContent();
    // Uses m_nObservation, so that member has to be set before the lamp rows are refilled.
    FillObservationCombos(LampMode(), m_nObservation, nullptr, combo, ObjectiveDicPosition() != 0 ? 1 : 0);
}

void CDlgSetupInterlock::RefreshPage() {
    SetupRecord& record = Record();
    SetupInterlock& il = record.interlock;
    const SetupComposition& compose = record.composeCurrent;
    const BOOL password = theApp.m_bPasswordAccepted;

    // The page works on copies. bSet is cleared in each one so that ApplyPage can tell the cells
    // changed here from those merely loaded.
    for (int o = 0; o < kSetupObservationCount; ++o) {
        m_nFixedPosition[o] = il.observation[o].nNosepieceNo;
        m_bObjectiveLock[o] = il.observation[o].bObjectiveLock;
        for (int p = 0; p < kSetupNosepiecePositions; ++p) {
            m_cell[o][p] = il.observation[o].cell[p];
            m_cell[o][p].bSet = FALSE;
        }
    }

    if (compose.bNosepiece) {
        Control<CTabCtrl> tabControl(this, IDC_IL_TAB);
    auto* tab = &tabControl;
        // Without the password the tab control gets no tabs, so no other position can be chosen.
        if (password) {
            for (int p = 0; p < PositionCount(); ++p) tab->InsertItem(p, qm::Format(u"%d", p + 1).c_str());
        }
        // Position 1 is assumed if the nosepiece cannot be reached or read; the error is shown and
        // the page still opens.
        LONG position = 1;
        CComPtr<INosepiece> nosepiece;
        HRESULT hr = Reach(&IOrvekQm::get_Nosepiece, nosepiece);
        if (FAILED(hr)) {
            SendError(IDS_SDK_ACCESS_ERROR, hr);
        } else {
            LONG value = 0;
            hr = nosepiece->get__Value(&value);
            if (FAILED(hr)) {
                SendError(IDS_RECEIVE_ERROR, hr);
            } else {
                position = value;
            }
        }
        // The microscope counts from 1, the page from 0: a reading of 3 becomes index 2. A reading
        // outside the nosepiece, such as 0, falls back to index 0.
        m_nPosition = position >= 1 && position <= kSetupNosepiecePositions ? position - 1 : 0;
        // Paired with RestoreInterlocks in ApplyPage. The pointer is null here if the nosepiece
        // could not be reached.
        if (IsType4()) SuspendInterlocks(nosepiece);
    } else if (IsType4()) {
        SuspendInterlocks(nullptr);
    }

    const BOOL type4 = IsType4();
    Enable(IDC_IL_ON, !type4);
    Enable(IDC_IL_OFF, !type4);
    Enable(IDC_IL_MODE_DEFAULT, !type4);
    Enable(IDC_IL_MODE_OPTIONAL, !type4);
    if (!type4) {
        Check(IDC_IL_MODE_OPTIONAL, il.bOptionalControl != 0);
        Check(IDC_IL_MODE_DEFAULT, il.bOptionalControl == 0);
    }

    if (type4) {
        EnableItems(kIlluminationRadios, FALSE);
    } else if (il.bLampMode == 1) {
        // All three radios are enabled first and then narrowed, so a restriction from an earlier
        // refresh does not stay behind.
        EnableItems(kIlluminationRadios, TRUE);
        BOOL epiAllowed = TRUE;
        BOOL diaAllowed = TRUE;
        int mode = 3;
        // A mode that cannot be read or taken as a number narrows nothing.
        if (ReadEpiDiaLampMode(mode, IDS_RECEIVE_ERROR) == S_OK) {
            // -1 and 0 allow neither lamp, 1 allows epi alone and 2 allows dia alone. Other values
            // leave both allowed.
            if (mode == -1 || mode == 0) {
                epiAllowed = diaAllowed = FALSE;
            } else if (mode == 1) {
                diaAllowed = FALSE;
            } else if (mode == 2) {
                epiAllowed = FALSE;
            }
        }
        // Losing one lamp also rules out the combined choice, and the mode word is changed in the
        // record at once. If both lamps are ruled out, the dia test below runs last, so the word
        // ends as "EPI" with all three radios disabled.
        if (Is(compose.szEpiLamp, u"OFF") || !epiAllowed) {
            Enable(IDC_IL_EPIDIA, FALSE);
            Enable(IDC_IL_ILLUM_EPI, FALSE);
            SetupCopyText(il.szIlluminationMode, u"DIA");
        }
        if (Is(compose.szDiaLamp, u"OFF") || !diaAllowed) {
            Enable(IDC_IL_EPIDIA, FALSE);
            Enable(IDC_IL_ILLUM_DIA, FALSE);
            SetupCopyText(il.szIlluminationMode, u"EPI");
        }
        // CheckDlgButton does not clear the other radios of a group, so they are all cleared
        // before one is set.
        for (int id : kIlluminationRadios) Check(id, FALSE);
        if (Is(il.szIlluminationMode, u"EPI")) {
            m_nIlluminationRadio = IDC_IL_ILLUM_EPI;
        } else if (Is(il.szIlluminationMode, u"DIA")) {
            m_nIlluminationRadio = IDC_IL_ILLUM_DIA;
        } else {
            m_nIlluminationRadio = IDC_IL_EPIDIA;
        }
        // m_nIlluminationRadio must match the checked radio, because Illumination compares a click
        // with it to see whether anything changed.
        Check(m_nIlluminationRadio, TRUE);
    } else {
        // Without lamp mode 1 the choice is locked to both lamps, whatever word the record holds.
        EnableItems(kIlluminationRadios, FALSE);
        for (int id : kIlluminationRadios) Check(id, id == IDC_IL_EPIDIA);
        m_nIlluminationRadio = IDC_IL_EPIDIA;
    }

    FillNdList();
    SetupSliders();

    // Without a motorised nosepiece or the password the page only shows.
    SetupComposition shown = compose;
    const BOOL live = compose.bNosepiece && password;
    // Only the local copy is blanked. The availability flags below then come out false while the
    // record keeps its real composition.
    if (!live) {
        SetupCopyText(shown.szEpiLamp, u"OFF");
        SetupCopyText(shown.szDiaLamp, u"OFF");
        shown.bApertureStop = FALSE;
        shown.bDic = FALSE;
    }
    Enable(IDC_IL_DEFAULT_BUTTON, live);
    Enable(IDC_IL_OBSERVATION, live);
    Enable(IDC_IL_LAMP, live);
    // With one of these two lamp words the ND group takes the place of the epi group, so the two
    // are never available together.
    const bool fibre = Is(shown.szEpiLamp, u"FIBER") || Is(shown.szEpiLamp, u"EXFO");
    const CInfoData& info = theApp.m_InfoData;
    // A quantity whose range has no value per unit cannot be shown or sent.
    m_bEpiAvailable = !type4 && !Is(shown.szEpiLamp, u"OFF") && !fibre && info.m_rangeEpi.nValuePerUnit > 0;
    m_bNdAvailable = !type4 && fibre;
    m_bApertureAvailable = !type4 && shown.bApertureStop && info.m_rangeAperture.nValuePerUnit > 0;
    m_bDiaAvailable = !type4 && !Is(shown.szDiaLamp, u"OFF") && info.m_rangeDia.nValuePerUnit > 0;
    m_bDicAvailable = !type4 && shown.bDic && info.m_rangeDic.nValuePerUnit > 0;
    EnableItems(kInterlockEpiItems, m_bEpiAvailable);
    EnableItems(kInterlockNdItems, m_bNdAvailable);
    EnableItems(kInterlockApertureItems, m_bApertureAvailable);
    EnableItems(kInterlockDiaItems, m_bDiaAvailable);
    EnableItems(kInterlockDicItems, m_bDicAvailable);

    SetDlgItemText(IDC_IL_EPI_UNIT, il.szUnit[SetupUnitEpi]);
    SetDlgItemText(IDC_IL_DIA_UNIT, il.szUnit[SetupUnitDia]);
    SetDlgItemText(IDC_IL_ND_UNIT, il.szUnit[SetupUnitND]);
    SetDlgItemText(IDC_IL_APERTURE_UNIT, il.szUnit[SetupUnitAperture]);
    SetDlgItemText(IDC_IL_DIC_UNIT, il.szUnit[SetupUnitDic]);

    // GetWindowRect gives screen coordinates but MoveWindow expects the parent's, hence the
    // conversion. The tab is stretched to end 4 pixels above the group's lower edge: with the edge
    // at 300 and the tab's top at 100, its height becomes 196.
    RECT group{};
    RECT tab{};
    GetDlgItem(IDC_IL_POSITION_GROUP)->GetWindowRect(&group);
    GetDlgItem(IDC_IL_TAB)->GetWindowRect(&tab);
    ScreenToClient(&group);
    ScreenToClient(&tab);
    GetDlgItem(IDC_IL_TAB)->MoveWindow(tab.left, tab.top, tab.right - tab.left, group.bottom - 4 - tab.top);

    if (type4) {
        LayoutType4();
    } else {
        Show(IDC_IL_APERTURE_PRESET, FALSE);
        Show(IDC_IL_DEFAULT_CHECK, FALSE);
    }

    // Comes after the radios and m_nPosition are set, since the list of observations is built from
    // both.
    RefillObservationCombo();
    SelectObservation(0);
}

// ---- observation, position and lamp combination ----

void CDlgSetupInterlock::SelectObservation(int index) {
    Control<CComboBox> observationsControl(this, IDC_IL_OBSERVATION);
    auto* observations = &observationsControl;
    if (index < 0 || index >= observations->GetCount()) return;
    const int observation = static_cast<int>(observations->GetItemData(index));
    if (observation < 0 || observation >= kSetupObservationCount) return;
    // Pending edits belong to the old observation, so they are committed before m_nObservation
    // changes. -1 means nothing has been selected yet.
    if (m_nObservation != -1 && m_nObservation != observation) CommitEdits(0);
    m_nObservation = observation;
    if (!IsType4()) Check(IDC_IL_FIX_OBJECTIVE, m_bObjectiveLock[m_nObservation] != 0);
    RefillLampCombo();
    observations->SetCurSel(index);

    SetupRecord& record = Record();
    ObservationPresets& entry = record.interlock.observation[m_nObservation];
    Control<CComboBox> lampControl(this, IDC_IL_LAMP);
    auto* lamp = &lampControl;
    if (IsType4()) {
        SelectType4Combination();
    } else {
        // A word missing from the table gives a negative index, which is treated as entry 0.
        const int word = SetupTableIndexOf(kLampWords, entry.szLamp);
        const int l = word < 0 ? 0 : word;
        if (IsUserObservation()) {
            const int optional = SetupTableIndexOf(kOptionalObservationWords, entry.szOptional);
            const int k = optional < 0 ? 0 : optional;
            // A user observation's rows carry the packed pair, so both words are needed to find
            // the row. For other observations the data is the lamp index alone.
            const int item = FindItemData(lamp, static_cast<DWORD_PTR>(theApp.m_Util.PackObservation(k, l)));
            if (item < 0) {
                // The saved pair may no longer be offered, for example after an illumination
                // change. The record is then reset to match the first row, which gets selected.
                SetupCopyText(entry.szOptional, u"OFF");
                SetupCopyText(entry.szLamp, u"OFF");
                lamp->SetCurSel(0);
            } else {
                lamp->SetCurSel(item);
            }
        } else if (record.interlock.bLampMode == 1) {
            const int item = FindItemData(lamp, static_cast<DWORD_PTR>(l));
            if (item < 0) {
                SetupCopyText(entry.szLamp, u"OFF");
                lamp->SetCurSel(0);
            } else {
                lamp->SetCurSel(item);
            }
            // Only a page that drives the microscope offers the lamp combinations.
            lamp->EnableWindow(record.composeCurrent.bNosepiece && theApp.m_bPasswordAccepted);
        } else {
            lamp->SetCurSel(0);
            // With the combo disabled, ApplyLampCombination below returns early and sends no lamp
            // preset.
            lamp->EnableWindow(FALSE);
        }
        Check(IDC_IL_ON, entry.bInterlock != 0);
        Check(IDC_IL_OFF, entry.bInterlock == 0);
        UpdateDicGroup();
        // The cassette is driven only if the set-up has one. A user observation passes its mode
        // with index -1, the others pass their index with mode -1.
        if (record.composeCurrent.bFilterCube) {
            if (IsUserObservation()) {
                MoveCassette(-1, interlock::OptionalModeOf(SetupTableIndexOf(kOptionalObservationWords, entry.szOptional)));
            } else {
                MoveCassette(m_nObservation, -1);
            }
        }
    }

    if (record.composeCurrent.bNosepiece) {
        int target = m_nPosition;
        const int fixed = m_nFixedPosition[m_nObservation];
        // A fixed position the nosepiece does not have is no target.
        if (m_bObjectiveLock[m_nObservation] == 1 && fixed >= 0 && fixed < PositionCount()) target = fixed;
        // SetCurSel does not raise TCN_SELCHANGE, so SelectPosition is called directly. With the
        // target unchanged it refreshes the groups without moving the nosepiece.
        Control<CTabCtrl>(this, IDC_IL_TAB).SetCurSel(target);
        SelectPosition(target);
    }
    // FALSE keeps errors reported by the cassette or nosepiece moves above on display.
    ApplyLampCombination(FALSE);
}

// Takes either an observation index or an optional mode; mode -1 selects the index.
void CDlgSetupInterlock::MoveCassette(int index, int mode) {
    CComPtr<IFilterBlockCassette> cassette;
    HRESULT hr = Reach(&IOrvekQm1::get_FilterBlockCassette, cassette);
    if (FAILED(hr)) {
        SendError(IDS_SDK_ACCESS_ERROR, hr);
        return;
    }
    const int position = mode == -1 ? CassetteOfObservation(index) : CassetteOfOptionalMode(mode);
    if (position == 0) return;
    hr = cassette->DisableInterlock();
    // Anything but S_OK is reported: a positive code such as S_FALSE as a send error, a failure as
    // an access error. The move is tried in either case.
    if (hr != S_OK) SendError(hr > 0 ? IDS_SEND_ERROR : IDS_SDK_ACCESS_ERROR, hr);
    hr = cassette->put__Value(position);
    if (FAILED(hr)) SendError(IDS_SEND_ERROR, hr);
}

// Leaves the current position, drives the nosepiece to the new one and refreshes the controls. The
// member changes only after the microscope has accepted the move.
void CDlgSetupInterlock::SelectPosition(int position) {
    if (position < 0 || position >= kSetupNosepiecePositions || m_nObservation < 0) return;
    // Both this commit and the copy below must run while m_nPosition still names the cell being
    // left.
    if (m_nPosition >= 0 && position != m_nPosition) CommitEdits(0);
    // A changed cell goes into the record here already, not first in ApplyPage.
    if (Cell().bSet) GlobalCell() = Cell();
    if (position != m_nPosition) {
        CComPtr<INosepiece> nosepiece;
        HRESULT hr = Reach(&IOrvekQm::get_Nosepiece, nosepiece);
        if (FAILED(hr)) {
            SendError(IDS_SDK_ACCESS_ERROR, hr);
        } else if (FAILED(hr = nosepiece->DisableInterlock())) {
            SendError(IDS_SDK_ACCESS_ERROR, hr);
        } else if (FAILED(hr = nosepiece->put__Value(position + 1))) {
            // The microscope counts from 1, so tab index 2 is sent as 3.
            LONG controlError = 0;
            // After a refused move, a nosepiece control error brings the safety lock message and
            // sets the tab back to the position still in force.
            if (SUCCEEDED(nosepiece->get_IsNosepieceControlError(&controlError)) && controlError != 0) {
                SendError(IDS_SAFETY_LOCK, 0);
                Control<CTabCtrl>(this, IDC_IL_TAB).SetCurSel(m_nPosition);
            } else {
                SendError(IDS_SEND_ERROR, hr);
            }
        } else {
            m_nPosition = position;
        }
    }
    // Runs after a failed move as well, so the controls then describe the position that
    // m_nPosition still holds.
    UpdateLampGroup();
    UpdateApertureGroup();
    UpdateInterlockButtons();
    UpdateCell(0, TRUE, TRUE);
}

void CDlgSetupInterlock::OnSelchangeObservation() {
    CWaitCursor wait;
    Prologue();
    SelectObservation(Control<CComboBox>(this, IDC_IL_OBSERVATION).GetCurSel());
    Flush();
}

void CDlgSetupInterlock::OnSelchangeTab(NMHDR*, LRESULT* result) {
    CWaitCursor wait;
    Prologue();
    SelectPosition(Control<CTabCtrl>(this, IDC_IL_TAB).GetCurSel());
    *result = 0;
    // The new objective may offer other observations (DIC needs a prism).
    Control<CComboBox> comboControl(this, IDC_IL_OBSERVATION);
    auto* combo = &comboControl;
    const int oldCount = combo->GetCount();
    const int oldSelection = combo->GetCurSel();
    // Remembers the observation by its data, as its row may shift. -1 stands for no selection.
    const DWORD_PTR oldData = oldSelection >= 0 ? combo->GetItemData(oldSelection) : static_cast<DWORD_PTR>(-1);
    RefillObservationCombo();
    const int newCount = combo->GetCount();
    int index = oldSelection;
    // An equal count is taken as the same list, so the row is kept. Otherwise the observation is
    // searched by data: if a list of 0 to 5 loses 3, observation 4 moves from row 4 to row 3.
    if (newCount != oldCount) {
        // Observation 3 returns to the first row when the list has become shorter; any other one
        // that is no longer found does the same.
        index = newCount < oldCount && oldData == 3 ? 0 : FindItemData(combo, oldData);
        if (index < 0) index = 0;
    }
    combo->SetCurSel(index);
    // Needed even if the row is unchanged, because the lamp rows also depend on the objective.
    SelectObservation(index);
    Flush();
}

void CDlgSetupInterlock::Illumination(int id) {
    // A click on the radio already in force changes nothing and must not rebuild the lists.
    if (m_nIlluminationRadio == id) return;
    m_nIlluminationRadio = id;
    CWaitCursor wait;
    SendError(0, 0);
    Control<CComboBox> comboControl(this, IDC_IL_OBSERVATION);
    auto* combo = &comboControl;
    const int selected = combo->GetCurSel();
    const DWORD_PTR data = selected >= 0 ? combo->GetItemData(selected) : static_cast<DWORD_PTR>(-1);
    RefillObservationCombo();
    // Keeps the current observation if the new illumination still offers it, otherwise takes the
    // first row.
    const int index = FindItemData(combo, data);
    SelectObservation(index < 0 ? 0 : index);
    Flush();
    // Sent after all the other work. The flag makes the next Prologue restore the guidance text.
    SendStatus(IDS_ILLUMINATION_CHANGED);
    m_bStatusReplaced = TRUE;
}

void CDlgSetupInterlock::OnIlluminationEpiDia() { Illumination(IDC_IL_EPIDIA); }
void CDlgSetupInterlock::OnIlluminationEpi() { Illumination(IDC_IL_ILLUM_EPI); }
void CDlgSetupInterlock::OnIlluminationDia() { Illumination(IDC_IL_ILLUM_DIA); }

void CDlgSetupInterlock::OnSelchangeSilCmbOptional() { ApplyLampCombination(TRUE); }

// Takes the selected lamp row into the record and sends it to the microscope. It serves both the
// user's own choice and the final step of SelectObservation; byUser tells them apart.
void CDlgSetupInterlock::ApplyLampCombination(BOOL byUser) {
    Log(u"---- CDlgSetupInterlock::OnSelchangeSilCmbOptional()  start \n");
    Control<CComboBox> lampControl(this, IDC_IL_LAMP);
    auto* lamp = &lampControl;
    // A disabled combo means the combination is not the user's to set, so neither record nor
    // microscope is touched.
    if (!lamp->IsWindowEnabled()) {
        Log(u"---- CDlgSetupInterlock::OnSelchangeSilCmbOptional()  return !pcmb->IsWindowEnabled() \n");
        return;
    }
    const int selected = lamp->GetCurSel();
    if (selected < 0) {
        Log(u"---- CDlgSetupInterlock::OnSelchangeSilCmbOptional()  return pcmb->GetCurSel() < 0 \n");
        return;
    }
    if (m_nObservation < 0) return;
    CWaitCursor wait;
    // Inside another action the error area keeps what that action reported.
    if (byUser) Prologue();
    int high = 0;
    int low = 0;
    theApp.m_Util.UnpackObservation(static_cast<int>(lamp->GetItemData(selected)), high, low);

    if (IsType4()) {
        ApplyType4Combination(high, low);
    } else {
        SetupRecord& record = Record();
        ObservationPresets& entry = record.interlock.observation[m_nObservation];
        if (IsUserObservation()) {
            // A code outside the table becomes 0, which keeps the word lookup within bounds.
            const int code = high >= 0 && high < kOptionalObservationCount ? high : 0;
            SetupCopyText(entry.szOptional, kOptionalObservationWords[code]);
            // Marks the record's cell, not the page's copy, because the word itself was also
            // written straight to the record.
            GlobalCell().bSet = TRUE;
            UpdateDicGroup();
            if (record.composeCurrent.bFilterCube) MoveCassette(-1, interlock::OptionalModeOf(code));
        }
        // One index serves both kLampWords and kLampPresetValues, so the two tables must keep the
        // same order.
        const int word = interlock::LampWordOf(low);
        SetupCopyText(entry.szLamp, kLampWords[word]);
        GlobalCell().bSet = TRUE;
        CComPtr<IPresets> presets;
        HRESULT hr = Reach(&IOrvekQm::get_Presets, presets);
        if (FAILED(hr)) {
            SendError(IDS_SDK_ACCESS_ERROR, hr);
        } else {
            // The observation number is cast directly to the microscope's mode, so both numberings
            // must agree. The record already holds the new word and keeps it if this call fails.
            hr = presets->SetLampPresets(static_cast<EnumObservationMode>(m_nObservation),
                                         static_cast<EnumLampPresets>(kLampPresetValues[word]));
            if (hr != S_OK) SendError(hr > 0 ? IDS_SEND_ERROR : IDS_SDK_ACCESS_ERROR, hr);
        }
        UpdateLampGroup();
        UpdateApertureGroup();
        UpdateInterlockButtons();
    }
    UpdateCell(0, TRUE, TRUE);
    Flush();
    Log(u"---- CDlgSetupInterlock::OnSelchangeSilCmbOptional()  end \n");
}

// Decides which switches the current observation allows. Standard observations get the default
// button but no on/off choice; user observations get both for modes 1 to 11 and neither for mode
// 0.
void CDlgSetupInterlock::UpdateInterlockButtons() {
    if (m_nObservation < 0) return;
    if (IsType4()) {
        Check(IDC_IL_DEFAULT_CHECK, Cell().bDefault != 0);
        return;
    }
    BOOL onOff = FALSE;
    BOOL byDefault = TRUE;
    if (IsUserObservation()) {
        const int mode = SelectedOptionalMode();
        // Without a selected row the mode is unknown, and the buttons stay as they were.
        if (mode < 0) return;
        onOff = byDefault = mode >= 1 && mode <= 11;
    }
    const BOOL password = theApp.m_bPasswordAccepted;
    Enable(IDC_IL_ON, onOff && password);
    Enable(IDC_IL_OFF, onOff && password);
    Enable(IDC_IL_DEFAULT_BUTTON, byDefault && password && Record().composeCurrent.bNosepiece);
    UpdateDicGroup();
}

// Takes the current cell off its default and keeps the check box in step; bSet makes ApplyPage
// carry the change over.
void CDlgSetupInterlock::DefaultCheckOff() {
    if (m_nObservation < 0) return;
    Cell().bDefault = FALSE;
    Cell().bSet = TRUE;
    Check(IDC_IL_DEFAULT_CHECK, FALSE);
}

// ---- switches ----

void CDlgSetupInterlock::OnInterlockOnOff() {
    CWaitCursor wait;
    Prologue();
    if (m_nObservation < 0) return;
    // The switch is held once per observation, not per position, and goes into the record at once.
    Record().interlock.observation[m_nObservation].bInterlock = Checked(IDC_IL_ON) ? 1 : 0;
    GlobalCell().bSet = TRUE;
}

void CDlgSetupInterlock::OnFixObjective() {
    CWaitCursor wait;
    Prologue();
    ApplyFixObjective();
}

void CDlgSetupInterlock::ApplyFixObjective() {
    if (m_nObservation < 0) return;
    const BOOL fixed = Checked(IDC_IL_FIX_OBJECTIVE);
    m_bObjectiveLock[m_nObservation] = fixed ? 1 : 0;
    // Stores the current position as the fixed one, or -1 for none. SelectObservation accepts only
    // values from 0 up as a target, and the record receives both members in ApplyPage.
    m_nFixedPosition[m_nObservation] = fixed ? m_nPosition : -1;
    // While the objective is fixed the tab is disabled, so the user cannot move away from the
    // stored position.
    Enable(IDC_IL_TAB, !fixed);
}

void CDlgSetupInterlock::OnDefaultCheck() {
    if (m_nObservation < 0) return;
    Cell().bDefault = Checked(IDC_IL_DEFAULT_CHECK) ? 1 : 0;
    // Without bSet, ApplyPage would pass over this cell and the new check state would be lost.
    Cell().bSet = TRUE;
    Flush();
}

// ---- leaving ----

BOOL CDlgSetupInterlock::ApplyPage() {
    SendError(0, 0);
    m_bStatusReplaced = FALSE;
    // Ends the suspension begun in RefreshPage for this controller type.
    if (IsType4()) RestoreInterlocks();
    // Must come before the copy below, so that a value still being edited reaches its cell first.
    CommitEdits(0);
    SetupInterlock& il = Record().interlock;
    for (int o = 0; o < kSetupObservationCount; ++o) {
        // Locks and fixed positions are written back for all observations, whereas a cell is
        // copied only if it was changed. The others keep what the record holds.
        il.observation[o].bObjectiveLock = m_bObjectiveLock[o];
        il.observation[o].nNosepieceNo = m_nFixedPosition[o];
        for (int p = 0; p < kSetupNosepiecePositions; ++p)
            if (m_cell[o][p].bSet) il.observation[o].cell[p] = m_cell[o][p];
    }
    il.bOptionalControl = Checked(IDC_IL_MODE_OPTIONAL) ? 1 : 0;
    // With neither single lamp checked the word becomes "EPI+DIA", which also covers the case of
    // no radio checked at all.
    if (Checked(IDC_IL_ILLUM_EPI)) {
        SetupCopyText(il.szIlluminationMode, u"EPI");
    } else if (Checked(IDC_IL_ILLUM_DIA)) {
        SetupCopyText(il.szIlluminationMode, u"DIA");
    } else {
        SetupCopyText(il.szIlluminationMode, u"EPI+DIA");
    }
    return TRUE;
}
