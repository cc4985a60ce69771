/*
 * Edits one user objective per nosepiece position on working copies, which ApplyPage copies into
 * the set-up when they are changed and complete. RefreshPage fills m_Working from the position's
 * own objective or from the catalogue; ShowTab loads one entry into the controls, and StoreTab
 * checks them and takes them back before another tab is shown. m_nCurrentTab says which entry the
 * controls belong to, m_nChanged which entries are to be written. For controller type 3 the
 * descriptive fields are empty and StoreTab uses fixed values for working distance and aperture.
 */
#include "setupcontrol/wizard/DlgSetupOptionalobj.h"

#include <algorithm>

#include "setupcontrol/core/QMSetupApp.h"
#include "setupcontrol/core/SetupStrings.h"
#include "setupcontrol/wizard/DlgMainControl.h"
#include "setupcontrol/wizard/ObjectiveCubeIds.h"
#include "setupcontrol/wizard/ObjectiveTexts.h"
#include "setupcontrol/wizard/PageControls.h"
#include "setupcontrol/wizard/WizardIds.h"
#include "setupcontrol/wizard/WizardPrompts.h"

namespace {

// The autofocus controller's list entry for "no magnification".
constexpr WCHAR kNoMagnification[] = u"-----";
// The 0 is no real magnification: ShowTab turns it into the dashes of kNoMagnification.
constexpr double kAutofocusMagnifications[] = {0, 1, 2, 2.5, 4, 5, 10, 20, 40, 50, 60, 100, 150};
constexpr double kMagnifications[] = {0.5, 1, 1.5, 2, 2.5, 4, 5, 10, 20, 40, 50, 60, 100, 150, 200};

// Held within the size of the per-position arrays, which are indexed up to this count.
int NosepiecePositions() { return std::clamp(theApp.m_InfoData.m_nNosepieceNum, 0, kSetupNosepiecePositions); }
bool Autofocus() { return theApp.m_InfoData.m_nControllerType == 3; }
// Only the start is compared, so text that goes on after the dashes counts too.
bool IsNoMagnification(const std::u16string& text) { return text.rfind(kNoMagnification, 0) == 0; }

// A negative row, as GetCurSel and SelectText give for no selection, yields empty text, so their
// results can be passed in unchecked.
std::u16string ListText(CListBox* list, int row) {
    if (row < 0) return {};
    CString text;
    list->GetText(row, text);
    return std::u16string(text.GetString());
}

// Selects the row whose text is `text`; -1 when none is.
int SelectText(CListBox* list, const std::u16string& text) {
    // The comparison is exact, upper and lower case included, which LB_FINDSTRINGEXACT would not
    // be.
    for (int row = 0; row < list->GetCount(); ++row) {
        if (ListText(list, row) == text) {
            list->SetCurSel(row);
            return row;
        }
    }
    // Takes away any earlier selection, so that a text not found does not leave another row
    // chosen.
    list->SetCurSel(-1);
    return -1;
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgSetupOptionalobj, CDlgSetupBase)
    ON_NOTIFY(TCN_SELCHANGE, IDC_OPTOBJ_TAB, &CDlgSetupOptionalobj::OnTabChange)
    ON_LBN_SELCHANGE(IDC_OPTOBJ_SERIES_LIST, &CDlgSetupOptionalobj::OnSeriesChange)
    ON_LBN_SELCHANGE(IDC_OPTOBJ_TYPE_LIST, &CDlgSetupOptionalobj::OnTypeChange)
    ON_LBN_SELCHANGE(IDC_OPTOBJ_MAG_LIST, &CDlgSetupOptionalobj::OnMagnificationChange)
END_MESSAGE_MAP()

CDlgSetupOptionalobj::CDlgSetupOptionalobj()
    : CDlgSetupBase(IDD_SETUP_OPTIONALOBJ), m_nChanged{}, m_Working{}, m_nCurrentTab(-1) {}

BOOL CDlgSetupOptionalobj::CreatePage(CDlgMainControl* parent) {
    m_pParent = parent;
    return Create(IDD_SETUP_OPTIONALOBJ, parent);
}

UINT CDlgSetupOptionalobj::GetGuidanceId() { return IDS_GUIDE_OPTIONAL_OBJ; }
int CDlgSetupOptionalobj::GetPageId() { return IDD_SETUP_OPTIONALOBJ; }

BOOL CDlgSetupOptionalobj::OnInitDialog() {
    CDlgSetupBase::OnInitDialog();
    EnableItem(this, IDC_OPTOBJ_DIC, FALSE);
    SetFixedFont(this,
                 {IDC_OPTOBJ_NAME, IDC_OPTOBJ_SERIES, IDC_OPTOBJ_SERIES_LIST, IDC_OPTOBJ_TYPE, IDC_OPTOBJ_TYPE_LIST,
                  IDC_OPTOBJ_MAG, IDC_OPTOBJ_MAG_LIST, IDC_OPTOBJ_WD, IDC_OPTOBJ_NA, IDC_OPTOBJ_DIC});
    DlgItem<CEdit>(this, IDC_OPTOBJ_NAME)->SetLimitText(20);
    for (int id : {IDC_OPTOBJ_MAG, IDC_OPTOBJ_WD, IDC_OPTOBJ_NA}) DlgItem<CEdit>(this, id)->SetLimitText(7);
    RefreshPage();
    PlacePage();
    return TRUE;
}

// Loads the working entries anew, which drops edits not yet applied, then sets the fields up for
// the controller type and shows the first position.
void CDlgSetupOptionalobj::RefreshPage() {
    const int positions = NosepiecePositions();
    FillPositionTabs(DlgItem<CTabCtrl>(this, IDC_OPTOBJ_TAB).get(), positions);
    m_nCurrentTab = -1;
    std::fill(std::begin(m_nChanged), std::end(m_nChanged), 0);
    std::fill(std::begin(m_Working), std::end(m_Working), OptionalObjective{});

    const SetupNosepiece& nosepiece = theApp.m_SetupData.m_Setup.nosepiece;
    const CInfoData& info = theApp.m_InfoData;
    for (int i = 0; i < positions; ++i) {
        OptionalObjective& entry = m_Working[i];
        const int code = nosepiece.nObjectiveCode[i];
        entry.nCode = code;
        // Only the user code that belongs to this position, 243 for index 2, leads to the
        // position's own objective. Other codes are looked up in the catalogue.
        if (code == kUserCodeFirst + i) {
            entry = nosepiece.optional[i];
            // The copy above brought the stored objective's own code along; the one in the
            // nosepiece's code table counts.
            entry.nCode = code;
        } else if (code != 0) {
            ObjectiveEntry found{};
            info.FindObjective(code, found);
            if (found.nCode == 0) continue;  // a code the catalogue lacks keeps only the code
            info.GetObjectiveModelName(found.nModel, entry.szSeries, std::size(entry.szSeries));
            info.GetObjectiveTypeName(found.nType, entry.szType, std::size(entry.szType));
            entry.dMagnification = found.dMagnification;
            entry.dWorkingDistance = found.dWorkingDistance;
            entry.dNumericalAperture = found.dNumericalAperture;
            entry.nDic = found.nDicPosition;
            SetupCopyText(entry.szName, found.szName);
            info.GetObjectiveDicName(found.nDicPosition, entry.szDic, std::size(entry.szDic));
        }
        // The smallest values the fields accept, so that an empty position can be stored as it shows.
        if (!Autofocus()) {
            // Counted in steps: 0.5 is 5 tenths, 0.01 one hundredth and 0.001 one thousandth, the
            // same lowest values that StoreTab accepts. The raised value goes into the working
            // entry without setting m_nChanged, so merely showing an empty position does not count
            // as an edit.
            if (WholeSteps(entry.dMagnification, 10) < 5) entry.dMagnification = 0.5;
            if (WholeSteps(entry.dWorkingDistance, 100) < 1) entry.dWorkingDistance = 0.01;
            if (WholeSteps(entry.dNumericalAperture, 1000) < 1) entry.dNumericalAperture = 0.001;
        }
    }

    const BOOL editable = Autofocus() ? FALSE : TRUE;
    for (int id : {IDC_OPTOBJ_NAME, IDC_OPTOBJ_SERIES, IDC_OPTOBJ_SERIES_LIST, IDC_OPTOBJ_TYPE, IDC_OPTOBJ_TYPE_LIST,
                   IDC_OPTOBJ_MAG_LIST, IDC_OPTOBJ_WD, IDC_OPTOBJ_NA})
        EnableItem(this, id, editable);
    DlgItem<CEdit>(this, IDC_OPTOBJ_MAG)->SetReadOnly(!editable);
    EnableItem(this, IDC_OPTOBJ_DIC, FALSE);
    // Without positions m_nCurrentTab stays -1, and StoreTab then returns TRUE with nothing to do.
    if (positions == 0) return;
    DlgItem<CTabCtrl>(this, IDC_OPTOBJ_TAB)->SetCurSel(0);
    ShowTab(0);
}

// Replaces what the controls hold without storing it, so a tab change calls StoreTab first.
void CDlgSetupOptionalobj::ShowTab(int position) {
    if (position < 0 || position >= NosepiecePositions()) return;
    const OptionalObjective& entry = m_Working[position];
    DlgItem<CListBox> series(this, IDC_OPTOBJ_SERIES_LIST);
    DlgItem<CListBox> type(this, IDC_OPTOBJ_TYPE_LIST);
    DlgItem<CListBox> magnifications(this, IDC_OPTOBJ_MAG_LIST);
    // The lists are filled again at each call; without the reset their rows would pile up.
    series->ResetContent();
    type->ResetContent();
    magnifications->ResetContent();
    SetItemText(this, IDC_OPTOBJ_MAG, MagnificationNumber(entry.dMagnification));
    if (Autofocus()) {
        for (int id :
             {IDC_OPTOBJ_NAME, IDC_OPTOBJ_SERIES, IDC_OPTOBJ_TYPE, IDC_OPTOBJ_WD, IDC_OPTOBJ_NA, IDC_OPTOBJ_DIC})
            SetItemText(this, id, u"");
        for (double m : kAutofocusMagnifications)
            AddListItem(&magnifications, m == 0 ? kNoMagnification : MagnificationText(m).c_str(), 0);
    } else {
        const CInfoData& info = theApp.m_InfoData;
        SetItemText(this, IDC_OPTOBJ_NAME, entry.szName);
        for (int k = 0; k < std::clamp(info.m_nObjectiveModelNum, 0, kInfoObjectiveNameCapacity); ++k)
            AddListItem(&series, info.m_ObjectiveModel[k].szName, static_cast<DWORD>(info.m_ObjectiveModel[k].nCode));
        for (int k = 0; k < std::clamp(info.m_nObjectiveTypeNum, 0, kInfoObjectiveNameCapacity); ++k)
            AddListItem(&type, info.m_ObjectiveType[k].szName, static_cast<DWORD>(info.m_ObjectiveType[k].nCode));
        // A series that the list lacks gives row -1, which leaves the list unselected and the edit
        // empty. The type below works the same way.
        SetItemText(this, IDC_OPTOBJ_SERIES, ListText(&series, SelectText(&series, entry.szSeries)));
        SetItemText(this, IDC_OPTOBJ_TYPE, ListText(&type, SelectText(&type, entry.szType)));
        // The item data is 0 throughout: magnification rows are found by their text, not by a
        // code.
        for (double m : kMagnifications) AddListItem(&magnifications, MagnificationText(m).c_str(), 0);
        SetItemText(this, IDC_OPTOBJ_WD, WorkingDistanceText(entry.dWorkingDistance));
        SetItemText(this, IDC_OPTOBJ_NA, NumericalApertureText(entry.dNumericalAperture));
        SetItemText(this, IDC_OPTOBJ_DIC, entry.szDic);
    }
    const std::u16string shown = entry.dMagnification == 0 && Autofocus() ? std::u16string(kNoMagnification)
                                                                          : MagnificationText(entry.dMagnification);
    // A selection made from code sends no LBN_SELCHANGE. For type 3 the handler is called
    // directly, so that the edit shows the row's text, dashes for 0 included. For the others it
    // would empty the DIC field that was just filled.
    if (SelectText(&magnifications, shown) >= 0 && Autofocus()) OnMagnificationChange();
    // Set once the controls show the entry, since StoreTab writes them into the one named here.
    m_nCurrentTab = position;
}

// All fields are read into locals and checked before the entry is touched, so a refusal leaves it
// whole. With no tab shown the result is TRUE.
BOOL CDlgSetupOptionalobj::StoreTab() {
    const int position = m_nCurrentTab;
    if (position < 0 || position >= NosepiecePositions()) return TRUE;
    OptionalObjective& entry = m_Working[position];
    std::u16string name, series, type, magnification = ItemText(this, IDC_OPTOBJ_MAG), wd, na;
    if (Autofocus()) {
        // Type 3 has no entry for these two, so fixed texts go through the same comparisons as
        // typed ones further down.
        wd = u"0.1";
        na = u"0.01";
    } else {
        DlgItem<CListBox> seriesList(this, IDC_OPTOBJ_SERIES_LIST);
        DlgItem<CListBox> typeList(this, IDC_OPTOBJ_TYPE_LIST);
        name = ItemText(this, IDC_OPTOBJ_NAME);
        // The selected rows count, not the texts in the edits beside them; no selection gives
        // empty text.
        series = ListText(&seriesList, seriesList->GetCurSel());
        type = ListText(&typeList, typeList->GetCurSel());
        wd = ItemText(this, IDC_OPTOBJ_WD);
        na = ItemText(this, IDC_OPTOBJ_NA);

        const CSetupUtil& util = theApp.m_Util;
        const bool noMagnification = IsNoMagnification(magnification);
        // A value already stored passes, so that a catalogue value outside the range can be kept.
        auto inRange = [](const std::u16string& text, double stored, int steps, double lowest, double highest) {
            // Text and stored value are both turned into steps, and the limits are steps as well.
            // With 10 steps "2.5" becomes 25, which lies within 5 to 2000, that is 0.5 to 200;
            // "250" becomes 2500 and passes only if that is the stored value.
            const double value = WholeSteps(TextToNumber(text), steps);
            return value == WholeSteps(stored, steps) || (value >= lowest && value <= highest);
        };
        // The comma operator runs RefuseField first and makes FALSE the result, here and in the
        // checks below.
        if (!util.IsValidName(name.c_str())) return RefuseField(this, IDC_OPTOBJ_NAME, IDS_INPUT_AGAIN), FALSE;
        if (!noMagnification && !util.IsNumeric(magnification.c_str()))
            return RefuseField(this, IDC_OPTOBJ_MAG, IDS_NUMERIC_ONLY), FALSE;
        if (!noMagnification && !inRange(magnification, entry.dMagnification, 10, 5, 2000))
            return RefuseField(this, IDC_OPTOBJ_MAG, IDS_MAG_RANGE), FALSE;
        if (!util.IsNumeric(wd.c_str())) return RefuseField(this, IDC_OPTOBJ_WD, IDS_NUMERIC_ONLY), FALSE;
        // In hundredths: 0.01 to 40.
        if (!inRange(wd, entry.dWorkingDistance, 100, 1, 4000))
            return RefuseField(this, IDC_OPTOBJ_WD, IDS_WD_RANGE), FALSE;
        if (!util.IsNumeric(na.c_str())) return RefuseField(this, IDC_OPTOBJ_NA, IDS_NUMERIC_ONLY), FALSE;
        // In thousandths: 0.001 to 2.
        if (!inRange(na, entry.dNumericalAperture, 1000, 1, 2000))
            return RefuseField(this, IDC_OPTOBJ_NA, IDS_NA_RANGE), FALSE;
    }

    // Refers to the position's flag, which this method sets but never clears; RefreshPage does
    // that.
    int& changed = m_nChanged[position];
    if (series != entry.szSeries) {
        SetupCopyText(entry.szSeries, series.c_str());
        changed = 1;
    }
    if (type != entry.szType) {
        SetupCopyText(entry.szType, type.c_str());
        changed = 1;
    }
    // Dashes mean 0 for type 3. For the other types they keep the stored magnification, which is
    // why they skip the numeric checks above.
    const double magnificationValue =
        IsNoMagnification(magnification) ? (Autofocus() ? 0.0 : entry.dMagnification) : TextToNumber(magnification);
    // For type 3 each store counts as a change, even with an equal magnification, so ApplyPage
    // writes every position whose tab was stored.
    if (Autofocus() || WholeSteps(magnificationValue, 10) != WholeSteps(entry.dMagnification, 10)) {
        entry.dMagnification = magnificationValue;
        changed = 1;
    }
    const double wdValue = TextToNumber(wd), naValue = TextToNumber(na);
    // Compared in steps so that another spelling is no change: "4" and "4.00" are both 400
    // hundredths.
    if (WholeSteps(wdValue, 100) != WholeSteps(entry.dWorkingDistance, 100)) {
        entry.dWorkingDistance = wdValue;
        changed = 1;
    }
    if (WholeSteps(naValue, 1000) != WholeSteps(entry.dNumericalAperture, 1000)) {
        entry.dNumericalAperture = naValue;
        changed = 1;
    }
    if (name != entry.szName) {
        SetupCopyText(entry.szName, name.c_str());
        changed = 1;
    }
    // A changed objective is no longer the catalogue's: its DIC data is dropped and it gets the
    // position's own user code, 242 for index 1, by which RefreshPage finds it again.
    if (changed) {
        entry.szDic[0] = 0;
        entry.nDic = 0;
        entry.nCode = kUserCodeFirst + position;
    }
    return TRUE;
}

void CDlgSetupOptionalobj::OnTabChange(NMHDR*, LRESULT* result) {
    *result = 0;
    SendError(0, 0);
    DlgItem<CTabCtrl> tab(this, IDC_OPTOBJ_TAB);
    // The control already stands on the new tab while m_nCurrentTab still names the old one, so
    // the old entry is stored first, and a refusal moves the tab back.
    if (StoreTab())
        ShowTab(tab->GetCurSel());
    else
        tab->SetCurSel(m_nCurrentTab);
}

void CDlgSetupOptionalobj::OnSeriesChange() {
    DlgItem<CListBox> list(this, IDC_OPTOBJ_SERIES_LIST);
    SetItemText(this, IDC_OPTOBJ_SERIES, ListText(&list, list->GetCurSel()));
    // StoreTab drops the DIC data of a changed objective, so the field is emptied as soon as
    // another series is picked. The working entry itself is not touched yet.
    SetItemText(this, IDC_OPTOBJ_DIC, u"");
}

void CDlgSetupOptionalobj::OnTypeChange() {
    DlgItem<CListBox> list(this, IDC_OPTOBJ_TYPE_LIST);
    SetItemText(this, IDC_OPTOBJ_TYPE, ListText(&list, list->GetCurSel()));
    SetItemText(this, IDC_OPTOBJ_DIC, u"");
}

void CDlgSetupOptionalobj::OnMagnificationChange() {
    DlgItem<CListBox> list(this, IDC_OPTOBJ_MAG_LIST);
    std::u16string text = ListText(&list, list->GetCurSel());
    // Without a selection there is nothing to copy, and pop_back must not run on an empty string.
    if (text.empty()) return;
    // The "x" goes; the entry for no magnification goes in as it is.
    if (!IsNoMagnification(text)) text.pop_back();
    SetItemText(this, IDC_OPTOBJ_MAG, text);
    SetItemText(this, IDC_OPTOBJ_DIC, u"");
}

BOOL CDlgSetupOptionalobj::ApplyPage() {
    // The shown tab's edits are still in the controls alone, so they are taken over before the
    // entries are looked at.
    if (!StoreTab()) return FALSE;
    SetupNosepiece& nosepiece = theApp.m_SetupData.m_Setup.nosepiece;
    bool asked = false;
    for (int i = 0; i < NosepiecePositions(); ++i) {
        if (!m_nChanged[i]) continue;
        const OptionalObjective& entry = m_Working[i];
        // Type 3 needs no descriptive fields. Otherwise name, series and type must be filled and
        // each number must reach its smallest step: a magnification of 0.4 is 4 tenths and fails,
        // 0.5 is 5 and passes.
        const bool complete =
            Autofocus() || (entry.szName[0] != 0 && entry.szSeries[0] != 0 && entry.szType[0] != 0 &&
                            WholeSteps(entry.dMagnification, 10) > 4 && WholeSteps(entry.dWorkingDistance, 100) > 0 &&
                            WholeSteps(entry.dNumericalAperture, 1000) > 0);
        if (complete) {
            // Code and objective go in together, because RefreshPage reads optional[i] only under
            // the position's own user code.
            nosepiece.nObjectiveCode[i] = entry.nCode;
            OptionalObjective& stored = nosepiece.optional[i];
            stored = entry;
            if (std::u16string_view(entry.szDic) == u"-") stored.szDic[0] = 0;
            continue;
        }
        // One question for all: OK leaves this and every later incomplete position as it was.
        if (asked) continue;
        asked = true;
        CString question;
        question.Format(SetupLoadString(IDS_CLEAR_OPTIONAL_OBJ).c_str(), i + 1);
        // The question names the position counted from 1. Declining it ends the apply with FALSE.
        if (!WizardAsk(m_hWnd, question.GetString())) return FALSE;
    }
    return TRUE;
}
