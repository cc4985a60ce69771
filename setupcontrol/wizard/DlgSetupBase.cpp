/*
 * Gives wizard pages their shared life cycle, their messages to the frame and the filling of
 * observation and lamp boxes. By default a page may be left and applied without any check.
 * SendStatus, SendError, BusyOn and BusyOff go through m_pParent, so a page must have it set
 * before calling them. A page with a parent ends in ForgetPage and then delete, through
 * PostNcDestroy if it had a window and directly from DestroyPage if not. FillObservationCombos
 * reads the global set-up and stores a code as item data, so that a choice can be read back
 * without parsing its text.
 */
#include "setupcontrol/wizard/DlgSetupBase.h"

#include <string>
#include <string_view>

#include "platform/ui/gdi/Gdi.h"
#include "setupcontrol/core/QMSetupApp.h"
#include "setupcontrol/wizard/DlgMainControl.h"
#include "setupcontrol/wizard/WizardIds.h"

namespace {

constexpr int kObservationCount = 5;
// Indexed by observation code 1 to 5; entry 0 is a filler so that the code itself can be the
// index.
const WCHAR* const kObservationNames[kObservationCount + 1] = {u"", u"BF", u"DF", u"DIC", u"FL1", u"FL2"};
// The memory pair code of each observation on controller type 4.
constexpr int kPairCodes[kObservationCount + 1] = {0, 1, 2, 0, 3, 4};

// Lamp texts by lamp state (rows) and lamp mode 1, 2, 3 (columns); empty: never listed.
const WCHAR* const kLampTexts[6][3] = {
    {u"---", u"---", u"---,---"}, {u"", u"", u"EPI"},     {u"", u"", u"DIA"},
    {u"EPI", u"", u"EPI,---"},    {u"", u"DIA", u"---,DIA"}, {u"", u"", u"EPI,DIA"},
};
const WCHAR* const kMemoryPairs[9] = {u"MEM,MEM", u"MEM,OFF", u"MEM,---", u"OFF,MEM", u"OFF,OFF",
                                      u"OFF,---", u"---,MEM", u"---,OFF", u"---,---"};
constexpr int kMemoryPairCount = 9;
constexpr DWORD kSeparatorData = 8;
constexpr DWORD kFirstUserOptionData = 7;
constexpr int kUserOptionCount = 6;

std::u16string Choice(int observation, const WCHAR* lamp) {
    return std::u16string(kObservationNames[observation]) + u"(" + lamp + u")";
}

// BF needs nothing; the others need the filter cassette, and DIC, FL1 and FL2 also a fitting cube
// code in the third or fourth place. DIC and FL1 exclude each other, since one asks for code 3
// there and the other for a code above 3.
bool Available(int observation, int withDic) {
    const SetupRecord& setup = theApp.m_SetupData.m_Setup;
    const bool cassette = setup.composeCurrent.bFilterCube != 0;
    const int cube3 = setup.filter.nCubeCode[2];
    const int cube4 = setup.filter.nCubeCode[3];
    switch (observation) {
        case 1: return true;
        case 2: return cassette;
        case 3: return cassette && withDic == 1 && cube3 == 3;
        case 4: return cassette && cube3 > 3;
        case 5: return cassette && cube4 > 2;
        default: return false;
    }
}

// The lamp states a lamp mode lists, and its column of kLampTexts.
struct LampStates {
    int first, second, count, column;
};
// A single-lamp mode lists two rows of kLampTexts: mode 1 gives rows 0 and 3 of column 0, "---"
// and "EPI"; mode 2 gives rows 0 and 4 of column 1, "---" and "DIA". Any other mode gives all six
// rows of column 2, and first and second then play no part.
LampStates StatesOf(int lampMode) {
    switch (lampMode) {
        case 1: return {0, 3, 2, 0};
        case 2: return {0, 4, 2, 1};
        default: return {0, 0, 6, 2};
    }
}

}  // namespace

CDlgSetupBase::CDlgSetupBase(UINT templateId, CWnd* parent)
    : CDialog(templateId, parent), m_pParent(nullptr), m_nOriginX(0), m_nOriginY(0) {
    m_pFixedFont = theApp.m_Util.CreateFixedFont();
    m_pSymbolFont = theApp.m_Util.CreateSymbolFont();
}

CDlgSetupBase::~CDlgSetupBase() {
    // The page owns both fonts. When it deletes itself in PostNcDestroy its window is already
    // gone, so no control still uses them.
    if (m_pFixedFont != nullptr) DeleteObject(m_pFixedFont);
    if (m_pSymbolFont != nullptr) DeleteObject(m_pSymbolFont);
}

BOOL CDlgSetupBase::CreatePage(CDlgMainControl*) { return TRUE; }
BOOL CDlgSetupBase::CanGoNext() { return TRUE; }
BOOL CDlgSetupBase::ApplyPage() { return TRUE; }
UINT CDlgSetupBase::GetGuidanceId() { return 0; }
int CDlgSetupBase::GetPageId() { return 0; }
void CDlgSetupBase::RefreshPage() {}

void CDlgSetupBase::DestroyPage() {
    if (m_hWnd != nullptr) {
        // DestroyWindow leads to PostNcDestroy, which can delete this page, so nothing here may
        // touch a member afterwards.
        DestroyWindow();
        return;
    }
    // A page that never made a window has no destruction hook to run.
    if (m_pParent != nullptr) {
        m_pParent->ForgetPage(this);
        delete this;
    }
}

void CDlgSetupBase::PostNcDestroy() {
    if (m_pParent == nullptr) return;
    m_pParent->ForgetPage(this);
    delete this;
}

void CDlgSetupBase::PlacePage() {
    RECT rect;
    GetClientRect(&rect);
    // A client rectangle starts at 0,0, so the offset makes its corner the page's origin.
    OffsetRect(&rect, m_nOriginX, m_nOriginY);
    MoveWindow(&rect, TRUE);
    ShowWindow(SW_SHOW);
}

void CDlgSetupBase::SendStatus(UINT id) { m_pParent->SendMessage(WM_USER_STATUS, id, 0); }

void CDlgSetupBase::SendError(UINT id, HRESULT hr) {
    // Going through DWORD keeps a failure code from being sign-extended in a 64-bit LPARAM:
    // 0x80004005 arrives as 0x0000000080004005.
    m_pParent->SendMessage(WM_USER_ERROR, id, static_cast<LPARAM>(static_cast<DWORD>(hr)));
}

void CDlgSetupBase::BusyOn() { m_pParent->SendMessage(WM_USER_BUSYON, 0, 0); }
void CDlgSetupBase::BusyOff() { m_pParent->SendMessage(WM_USER_BUSYOFF, 0, 0); }

void CDlgSetupBase::AddListItem(CListBox* list, LPCWSTR text, DWORD data) {
    list->SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    int count = static_cast<int>(list->SendMessage(LB_GETCOUNT, 0, 0));
    list->SendMessage(LB_SETITEMDATA, static_cast<WPARAM>(count - 1), static_cast<LPARAM>(data));
}

int CDlgSetupBase::AddComboItem(CComboBox* combo, LPCWSTR text, DWORD data) {
    combo->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    int count = static_cast<int>(combo->SendMessage(CB_GETCOUNT, 0, 0));
    // The result is that of CB_SETITEMDATA, not the new item's index.
    return static_cast<int>(combo->SendMessage(CB_SETITEMDATA, static_cast<WPARAM>(count - 1), static_cast<LPARAM>(data)));
}

void CDlgSetupBase::FillObservationCombos(int lampMode, int observation, CComboBox* observationCombo,
                                          CComboBox* lampCombo, int withDic) {
    const SetupRecord& setup = theApp.m_SetupData.m_Setup;
    const int controllerType = theApp.m_InfoData.m_nControllerType;
    const CSetupUtil& util = theApp.m_Util;

    if (observationCombo != nullptr) {
        for (int code = 1; code <= kObservationCount; ++code) {
            if (Available(code, withDic)) AddComboItem(observationCombo, kObservationNames[code], static_cast<DWORD>(code));
        }
        if (setup.interlock.bLampMode == 1) {
            // Options 1 to 6 get the item data 7 to 12, clear of the observation codes 1 to 5.
            for (int n = 0; n < kUserOptionCount; ++n) {
                std::u16string text = u"User Option " + std::u16string(1, static_cast<char16_t>(u'1' + n));
                AddComboItem(observationCombo, text.c_str(), kFirstUserOptionData + static_cast<DWORD>(n));
            }
        }
    }
    if (lampCombo == nullptr) return;

    if (observation >= 1 && observation <= kObservationCount) {
        if (controllerType == 4) {
            const bool bothInner = std::u16string_view(setup.composeCurrent.szEpiLamp) == u"INNER" &&
                                   std::u16string_view(setup.composeCurrent.szDiaLamp) == u"INNER";
            // When both lamps are INNER the first pair, "MEM,MEM", is left out.
            for (int pair = bothInner ? 1 : 0; pair < kMemoryPairCount; ++pair) {
                AddComboItem(lampCombo, Choice(observation, kMemoryPairs[pair]).c_str(),
                             static_cast<DWORD>(util.PackObservation(kPairCodes[observation], pair)));
            }
            return;
        }
        if (lampMode < 1 || lampMode > 3) return;
        const LampStates states = StatesOf(lampMode);
        for (int n = 0; n < states.count; ++n) {
            // Two-row modes map n of 0 and 1 to first and second, so mode 2 takes rows 0 and 4;
            // otherwise n is the row itself. The item data is the bare state, since the caller
            // already knows the observation, whereas the full list below packs the observation
            // with it.
            const int state = states.count == 2 ? (n == 0 ? states.first : states.second) : n;
            AddComboItem(lampCombo, Choice(observation, kLampTexts[state][states.column]).c_str(), static_cast<DWORD>(state));
        }
        return;
    }

    AddComboItem(lampCombo, u"--------------------", kSeparatorData);
    if (controllerType == 4) {
        const bool cassette = setup.composeCurrent.bFilterCube != 0;
        const bool listed[kObservationCount + 1] = {false, true, cassette, false,
                                                    cassette && setup.filter.nCubeCode[2] > 3,
                                                    cassette && setup.filter.nCubeCode[3] > 2};
        for (int code = 1; code <= kObservationCount; ++code) {
            if (!listed[code]) continue;
            for (int pair = 0; pair < kMemoryPairCount; ++pair) {
                AddComboItem(lampCombo, Choice(code, kMemoryPairs[pair]).c_str(),
                             static_cast<DWORD>(util.PackObservation(kPairCodes[code], pair)));
            }
        }
        return;
    }
    // A lamp mode outside 1 to 3 is treated like 3 here, while the single-observation branch lists
    // nothing for it.
    const LampStates states = StatesOf(lampMode);
    for (int code = 1; code <= kObservationCount; ++code) {
        if (!Available(code, withDic)) continue;
        for (int n = 0; n < states.count; ++n) {
            const int state = states.count == 2 ? (n == 0 ? states.first : states.second) : n;
            AddComboItem(lampCombo, Choice(code, kLampTexts[state][states.column]).c_str(),
                         static_cast<DWORD>(util.PackObservation(code, state)));
        }
    }
}
