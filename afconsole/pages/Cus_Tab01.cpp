/*
 * Shows the unit's soft limits, auto lower limit and focus position in micrometres, and sends the
 * commands that change the limits or clear a recipe. Each limit change asks first, then reads back
 * through the host, so the labels show the host's figures and not the request. The sliders only
 * fill the edits; the Set buttons send what the edits hold. The host's controls stay disabled from
 * the question until the command and its read are done.
 */
#include "afconsole/pages/Cus_Tab01.h"

#include <string>

#include "platform/ui/dialogs/CommonDialogs.h"

namespace {

// A slider reports the end of a gesture (mouse or keyboard) with this code.
constexpr UINT kEndTrack = 8;
// The unit reports a cancelled limit as these positions (um).
constexpr int kLowerLimitOff = -1000;
constexpr int kUpperLimitOff = 19000;

CString Decimal(int value) { return CString(std::to_string(value).c_str()); }

}  // namespace

// The question, the command a Yes sends, and which of the two reads refreshes the page afterwards.
struct Cus_Tab01::ConfirmedCommand {
    const char16_t* english;
    const char16_t* japanese;
    const char16_t* command;
    bool readsAutoLimit;
};

BEGIN_MESSAGE_MAP(Cus_Tab01, CustomisePage)
    ON_BN_CLICKED(IDC_CUS_TAB01_LOWER_CANCEL, &Cus_Tab01::OnBnClickedLowerCancel)
    ON_BN_CLICKED(IDC_CUS_TAB01_LOWER_CURRENT, &Cus_Tab01::OnBnClickedLowerCurrent)
    ON_BN_CLICKED(IDC_CUS_TAB01_LOWER_SET, &Cus_Tab01::OnBnClickedLowerSet)
    ON_BN_CLICKED(IDC_CUS_TAB01_UPPER_SET, &Cus_Tab01::OnBnClickedUpperSet)
    ON_BN_CLICKED(IDC_CUS_TAB01_RECIPE_CLEAR, &Cus_Tab01::OnBnClickedRecipeClear)
    ON_BN_CLICKED(IDC_CUS_TAB01_AUTO_CANCEL, &Cus_Tab01::OnBnClickedAutoCancel)
    ON_BN_CLICKED(IDC_CUS_TAB01_AUTO_SET, &Cus_Tab01::OnBnClickedAutoSet)
    ON_BN_CLICKED(IDC_CUS_TAB01_UPPER_CANCEL, &Cus_Tab01::OnBnClickedUpperCancel)
    ON_BN_CLICKED(IDC_CUS_TAB01_UPPER_CURRENT, &Cus_Tab01::OnBnClickedUpperCurrent)
    ON_WM_HSCROLL()
    ON_WM_PAINT()
END_MESSAGE_MAP()

void Cus_Tab01::DoDataExchange(CDataExchange* dx) {
    CustomisePage::DoDataExchange(dx);
    // Relies on seven consecutive ids from IDC_CUS_TAB01_FOCUS on, in the order of m_values.
    for (int i = 0; i < 7; ++i) DDX_Control(dx, static_cast<int>(IDC_CUS_TAB01_FOCUS) + i, m_values[i]);
    DDX_Control(dx, IDC_CUS_TAB01_LOWER_SLIDER, m_lowerSlider);
    DDX_Control(dx, IDC_CUS_TAB01_UPPER_SLIDER, m_upperSlider);
    DDX_Control(dx, IDC_CUS_TAB01_LOWER_EDIT, m_lowerEdit);
    DDX_Control(dx, IDC_CUS_TAB01_UPPER_EDIT, m_upperEdit);
    DDX_Control(dx, IDC_CUS_TAB01_RECIPES, m_recipeList);
    DDX_Text(dx, IDC_CUS_TAB01_LOWER_EDIT, m_nLowerLimit);
    // Each range check must directly follow the DDX_Text of its own edit: on a failure MFC returns
    // the focus to the edit exchanged last.
    DDV_MinMaxInt(dx, m_nLowerLimit, kMinLimit, kMaxLimit);
    DDX_Text(dx, IDC_CUS_TAB01_UPPER_EDIT, m_nUpperLimit);
    DDV_MinMaxInt(dx, m_nUpperLimit, kMinLimit, kMaxLimit);
}

// The command goes first because the host's fields are read straight after it. Without a host the
// page keeps what it showed.
void Cus_Tab01::ReadSoftLimits() {
    SendCommand(CString(u"rFLR8"));
    ConsolePageHost* host = Host();
    if (host == nullptr) return;
    // The division drops any fraction of a micrometre before the off marks are compared: a lower
    // limit of -1000 um reads "um OFF", one of -999 "um ON".
    const int lower = host->m_nLowerSoftLimit / kUnitsPerMicrometre;
    const int upper = host->m_nUpperSoftLimit / kUnitsPerMicrometre;
    SetDlgItemText(IDC_CUS_TAB01_LOWER, Decimal(lower));
    SetDlgItemText(IDC_CUS_TAB01_UPPER, Decimal(upper));
    SetDlgItemText(IDC_CUS_TAB01_LOWER_STATE, lower == kLowerLimitOff ? u"um OFF" : u"um ON");
    SetDlgItemText(IDC_CUS_TAB01_UPPER_STATE, upper == kUpperLimitOff ? u"um OFF" : u"um ON");
    m_lowerSlider.SetPos(lower);
    m_upperSlider.SetPos(upper);
    m_nLowerLimit = lower;
    m_nUpperLimit = upper;
    UpdateData(FALSE);
}

void Cus_Tab01::ReadAutoLowerLimit() {
    SendCommand(CString(u"rALR"));
    ConsolePageHost* host = Host();
    if (host == nullptr) return;
    SetDlgItemText(IDC_CUS_TAB01_AUTO_MODE, host->m_nAutoLowerLimitOn != 0 ? u"ON" : u"OFF");
    SetDlgItemText(IDC_CUS_TAB01_AUTO_POS, Decimal(host->m_nAutoLowerLimit / kUnitsPerMicrometre));
    // This also writes both limit members into their edits, replacing a number typed there but not
    // yet set.
    UpdateData(FALSE);
}

// Common path of the six limit buttons that take no number. The controls are enabled again on
// either answer; a No sends nothing and leaves the page as it was.
void Cus_Tab01::RunConfirmed(const ConfirmedCommand& command) {
    ConsolePageHost* host = Host();
    if (host != nullptr) host->DisableAllControls();
    if (ShowMessage(command.english, command.japanese, MB_YESNO) == IDYES) {
        SendCommand(CString(command.command));
        if (command.readsAutoLimit)
            ReadAutoLowerLimit();
        else
            ReadSoftLimits();
    }
    if (host != nullptr) host->EnableAllControls();
}

// In these commands cFLQ8 addresses the lower limit and cFLP8 the upper. The figure after the
// colon picks the action: 0 cancels, 1 takes the current position, 2 takes a number that follows.
void Cus_Tab01::OnBnClickedLowerCancel() {
    RunConfirmed({u"The lower soft limit will be canceled.", u"下限ソフトリミットを解除します。", u"cFLQ8:0", false});
}

void Cus_Tab01::OnBnClickedLowerCurrent() {
    RunConfirmed({u"The current focus position will be set as the limit.",
                  u"現在の上下動位置を下限ソフトリミットを設定します。", u"cFLQ8:1", false});
}

void Cus_Tab01::OnBnClickedUpperCancel() {
    RunConfirmed({u"The upper soft limit will be canceled.", u"上限ソフトリミットを解除します。", u"cFLP8:0", false});
}

void Cus_Tab01::OnBnClickedUpperCurrent() {
    RunConfirmed({u"The current focus position will be set as the limit.",
                  u"現在の上下動位置を上限ソフトリミットを設定します。", u"cFLP8:1", false});
}

void Cus_Tab01::OnBnClickedAutoCancel() {
    // The unit knows no command of its own for this: the lower limit's cancel is what is sent.
    RunConfirmed({u"The auto lower soft limit will be canceled.", u"自動下限ソフトリミットを解除します。", u"cFLQ8:0",
                  true});
}

void Cus_Tab01::OnBnClickedAutoSet() {
    RunConfirmed({u"The auto lower soft limit will be set.", u"自動下限ソフトリミットを設定します。", u"cFLQ8:3", true});
}

// UpdateData checks both edits, so an upper number out of range also stops the lower limit from
// being set. It runs before the controls are disabled, so the early return has nothing to enable
// again.
void Cus_Tab01::SetLimitFromEdit(bool lower) {
    if (!UpdateData(TRUE)) return;
    ConsolePageHost* host = Host();
    if (host != nullptr) host->DisableAllControls();
    const int answer = lower ? ShowMessage(u"The lower limit will be set.", u"下限ソフトリミットを設定します。", MB_YESNO)
                             : ShowMessage(u"The upper limit will be set.", u"上限ソフトリミットを設定します。", MB_YESNO);
    if (answer == IDYES) {
        // Turns the edit's micrometres back into the unit's scale, the reverse of the division in
        // ReadSoftLimits.
        const int value = (lower ? m_nLowerLimit : m_nUpperLimit) * kUnitsPerMicrometre;
        SendCommand(CString(lower ? u"cFLQ8:2," : u"cFLP8:2,") + Decimal(value));
        ReadSoftLimits();
    }
    if (host != nullptr) host->EnableAllControls();
}

void Cus_Tab01::OnBnClickedLowerSet() { SetLimitFromEdit(true); }
void Cus_Tab01::OnBnClickedUpperSet() { SetLimitFromEdit(false); }

void Cus_Tab01::OnBnClickedRecipeClear() {
    const int recipe = m_recipeList.GetCurSel();
    // Every refill of the list drops its selection; without one there is
    // no recipe to clear, and -1 is not a recipe the unit knows.
    if (recipe < 0) {
        ShowMessage(u"Select a recipe.", u"レシピを選択してください。", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    ConsolePageHost* host = Host();
    if (host != nullptr) host->DisableAllControls();
    // The commands take the list index, counted from 0, while the texts and the new name count
    // from 1: for the third row the question names Recipe3, and cAJC2 and cI2S20,2,SAMPLE3 are
    // sent.
    const CString number = Decimal(recipe + 1);
    const CString english = CString(u"Recipe") + number + u"will be clear.";
    const CString japanese = CString(u"レシピ") + number + u"をクリアします。";
    if (ShowMessage(english.GetString(), japanese.GetString(), MB_YESNO) == IDYES) {
        SendCommand(CString(u"cAJC") + Decimal(recipe));
        SendCommand(CString(u"cI2S20,") + Decimal(recipe) + u",SAMPLE" + number);
        if (host != nullptr) host->ReadRecipeNames();
    }
    if (host != nullptr) host->EnableAllControls();
}

void Cus_Tab01::OnHScroll(UINT code, UINT, CWnd* scrollBar) {
    // Only where the thumb came to rest goes into the edit; Set sends it.
    if (code != kEndTrack || scrollBar == nullptr) return;
    // Compared by handle, since MFC may pass a temporary CWnd instead of the member. The limit
    // member takes the number only when Set calls UpdateData(TRUE).
    if (scrollBar->m_hWnd == m_lowerSlider.m_hWnd)
        SetDlgItemText(IDC_CUS_TAB01_LOWER_EDIT, Decimal(m_lowerSlider.GetPos()));
    else if (scrollBar->m_hWnd == m_upperSlider.m_hWnd)
        SetDlgItemText(IDC_CUS_TAB01_UPPER_EDIT, Decimal(m_upperSlider.GetPos()));
}

// The CPaintDC is needed although nothing is drawn with it: it validates the window, and without
// it Windows would keep sending WM_PAINT. The focus text is refreshed only when the page repaints.
void Cus_Tab01::OnPaint() {
    CPaintDC dc(this);
    if (ConsolePageHost* host = Host())
        SetDlgItemText(IDC_CUS_TAB01_FOCUS, Decimal(host->DeviceStatus().m_nZPos.load(std::memory_order_relaxed) /
                                                    kUnitsPerMicrometre));
}

// Must name the same ids as DisableControls, or a button left out here would stay disabled.
void Cus_Tab01::EnableControls() {
    EnableItems(IDC_CUS_TAB01_LOWER_CANCEL, IDC_CUS_TAB01_RECIPE_CLEAR, true);
    EnableItems(IDC_CUS_TAB01_AUTO_CANCEL, IDC_CUS_TAB01_UPPER_CURRENT, true);
}

void Cus_Tab01::DisableControls() {
    EnableItems(IDC_CUS_TAB01_LOWER_CANCEL, IDC_CUS_TAB01_RECIPE_CLEAR, false);
    EnableItems(IDC_CUS_TAB01_AUTO_CANCEL, IDC_CUS_TAB01_UPPER_CURRENT, false);
}

void Cus_Tab01::SetJapaneseLabels() {
    struct Caption {
        UINT id;
        const char16_t* text;
    };
    static constexpr Caption kCaptions[] = {
        {1122, u"セットアップ状況"},
        {1127, u"現在の上下動位置"},
        {1128, u"現在の上限リミット位置"},
        {1129, u"現在の下限リミット位置"},
        {1130, u"自動下限リミット位置"},
        {1131, u"自動下限ソフトリミット"},
        {1124, u"下限ソフトウェアリミット設定"},
        {IDC_CUS_TAB01_LOWER_CANCEL, u"下限リミット　解除"},
        {IDC_CUS_TAB01_LOWER_CURRENT, u"現在位置を下限リミットに設定"},
        {IDC_CUS_TAB01_LOWER_SET, u"設定"},
        {1125, u"上限ソフトウェアリミット設定"},
        {IDC_CUS_TAB01_UPPER_CANCEL, u"上限リミット　解除"},
        {IDC_CUS_TAB01_UPPER_CURRENT, u"現在位置を上限リミットに設定"},
        {IDC_CUS_TAB01_UPPER_SET, u"設定"},
        {1123, u"自動下限ソフトウェアリミット設定"},
        {IDC_CUS_TAB01_AUTO_CANCEL, u"自動下限リミット　解除"},
        {IDC_CUS_TAB01_AUTO_SET, u"自動下限リミット　設定"},
        {1126, u"レシピのクリア"},
        {IDC_CUS_TAB01_RECIPE_CLEAR, u"選択されたレシピをクリア"},
    };
    for (const Caption& caption : kCaptions) SetDlgItemText(caption.id, caption.text);
}
