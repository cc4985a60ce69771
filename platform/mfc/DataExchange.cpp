/*
 * Moves values between dialog controls and variables, and checks them. m_bSaveAndValidate sets the
 * direction: true reads the control into the variable, false writes the variable to the control.
 * Preparing a control records its id, and the DDV checks rely on that record, so a check must
 * directly follow the exchange of its own field. A failed check shows a prompt, puts the focus
 * back and leaves by a CUserException, which skips the rest of the exchange.
 */
#include "platform/mfc/DataExchange.h"

#include "platform/base/Locale.h"
#include "platform/mfc/WinApp.h"

namespace qm::mfc {
namespace {

bool Japanese() { return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE; }

// Whole numbers with optional blanks around and a sign; false for anything else or out of range.
bool ParseInt(const CString& text, long long low, long long high, long long& value) {
    CString t = text;
    t.Trim();
    if (t.IsEmpty()) return false;
    size_t i = 0;
    const std::u16string& s = t.Str();
    bool negative = s[0] == u'-';
    if (s[0] == u'-' || s[0] == u'+') ++i;
    if (i == s.size()) return false;
    long long v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < u'0' || s[i] > u'9') return false;
        v = v * 10 + (s[i] - u'0');
        // Stops long before long long can overflow; no caller here allows a larger value.
        // 4294967296 fails at its last digit, while 4294967295 goes on to the range test.
        if (v > 0xFFFFFFFFll) return false;
    }
    value = negative ? -v : v;
    return value >= low && value <= high;
}

// Does not return normally, because Fail throws. The box comes first so that the focus is set
// after it has closed.
void Prompt(CDataExchange* dx, const CString& text) {
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    dx->Fail();
}

}  // namespace

CString ParseIntPrompt() { return Japanese() ? CString(u"整数を入力してください。") : CString(u"Please enter an integer."); }

CString RangeIntPrompt(int minimum, int maximum) {
    CString text;
    if (Japanese()) text.Format(u"%d から %d までの整数を入力してください。", minimum, maximum);
    else text.Format(u"Please enter an integer between %d and %d.", minimum, maximum);
    return text;
}

CString MaxCharsPrompt(int count) {
    CString text;
    if (Japanese()) text.Format(u"%d 文字以内で入力してください。", count);
    else text.Format(u"Please enter no more than %d characters.", count);
    return text;
}

}  // namespace qm::mfc

HWND CDataExchange::PrepareCtrl(int id) {
    m_idLastControl = id;
    m_bEditLastControl = false;
    return ::GetDlgItem(m_pDlgWnd->m_hWnd, id);
}

HWND CDataExchange::PrepareEditCtrl(int id) {
    HWND control = PrepareCtrl(id);
    // Must follow PrepareCtrl, which clears the flag.
    m_bEditLastControl = true;
    return control;
}

void CDataExchange::Fail() {
    if (m_bSaveAndValidate && m_idLastControl) {
        HWND control = ::GetDlgItem(m_pDlgWnd->m_hWnd, m_idLastControl);
        if (control) {
            ::SetFocus(control);
            // Selects the whole text, so that typing replaces the rejected entry.
            if (m_bEditLastControl) ::SendMessageW(control, EM_SETSEL, 0, -1);
        }
    }
    throw CUserException();
}

void DDX_Text(CDataExchange* dx, int id, CString& value) {
    HWND control = dx->PrepareEditCtrl(id);
    if (dx->m_bSaveAndValidate) CWnd::FromHandle(control)->GetWindowText(value);
    else ::SetWindowTextW(control, value);
}

namespace {
// A whole number in an edit, kept within [low, high] of its type.
template <class Number>
void ExchangeNumber(CDataExchange* dx, int id, Number& value, long long low, long long high, const WCHAR* format) {
    HWND control = dx->PrepareEditCtrl(id);
    CString text;
    if (dx->m_bSaveAndValidate) {
        CWnd::FromHandle(control)->GetWindowText(text);
        long long parsed = 0;
        // Prompt throws, so a bad entry leaves value untouched. 3000000000 fails for an int but
        // passes for a UINT, and -1 the other way round.
        if (!qm::mfc::ParseInt(text, low, high, parsed)) qm::mfc::Prompt(dx, qm::mfc::ParseIntPrompt());
        value = static_cast<Number>(parsed);
    } else {
        text.Format(format, value);
        ::SetWindowTextW(control, text);
    }
}
}  // namespace

void DDX_Text(CDataExchange* dx, int id, int& value) { ExchangeNumber(dx, id, value, -0x80000000ll, 0x7FFFFFFFll, u"%d"); }

void DDX_Text(CDataExchange* dx, int id, UINT& value) { ExchangeNumber(dx, id, value, 0, 0xFFFFFFFFll, u"%u"); }

void DDX_Check(CDataExchange* dx, int id, int& value) {
    HWND control = dx->PrepareCtrl(id);
    // A three-state box also yields and accepts 2, BST_INDETERMINATE, so value is more than a
    // flag.
    if (dx->m_bSaveAndValidate) value = static_cast<int>(::SendMessageW(control, BM_GETCHECK, 0, 0));
    else ::SendMessageW(control, BM_SETCHECK, static_cast<WPARAM>(value), 0);
}

void DDX_Radio(CDataExchange* dx, int id, int& value) {
    // The group starting at `id`: the index of its checked button, -1 for none.
    HWND control = dx->PrepareCtrl(id);
    // -1 also means that none has been found yet: the test for value < 0 below lets only the first
    // checked button count.
    if (dx->m_bSaveAndValidate) value = -1;
    int index = 0;
    for (HWND c = control; c; c = ::GetWindow(c, GW_HWNDNEXT), ++index) {
        // The first button may carry WS_GROUP itself, so only a later control with that style ends
        // the group.
        if (c != control && (::GetWindowLongW(c, GWL_STYLE) & WS_GROUP)) break;
        if (!(::SendMessageW(c, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON)) continue;
        if (dx->m_bSaveAndValidate) {
            if (::SendMessageW(c, BM_GETCHECK, 0, 0) && value < 0) value = index;
        } else {
            ::SendMessageW(c, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
        }
    }
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
    // An object that already has its window is left alone, so repeated exchanges do not subclass
    // it twice.
    if (control.m_hWnd) return;
    // A control held by class id: the object stands for it.
    if (dx->m_pDlgWnd && dx->m_pDlgWnd->m_pCtrlCont && control.SubclassDlgItem(static_cast<UINT>(id), dx->m_pDlgWnd)) return;
    HWND item = dx->PrepareCtrl(id);
    if (item) control.SubclassWindow(item);
}

void DDV_MinMaxInt(CDataExchange* dx, int value, int minimum, int maximum) {
    // Both limits are themselves allowed, and nothing is checked while values go to the controls.
    if (dx->m_bSaveAndValidate && (value < minimum || value > maximum))
        qm::mfc::Prompt(dx, qm::mfc::RangeIntPrompt(minimum, maximum));
}

void DDV_MaxChars(CDataExchange* dx, const CString& value, int count) {
    if (dx->m_bSaveAndValidate && value.GetLength() > count) qm::mfc::Prompt(dx, qm::mfc::MaxCharsPrompt(count));
    // On the way to the control the limit is set in the edit box itself, so that typing stops at
    // count.
    if (!dx->m_bSaveAndValidate && dx->m_idLastControl)
        ::SendMessageW(::GetDlgItem(dx->m_pDlgWnd->m_hWnd, dx->m_idLastControl), EM_LIMITTEXT, static_cast<WPARAM>(count), 0);
}
