/*
 * Turns member calls into messages sent to the inherited m_hWnd. The classes add no fields, so
 * text, selection and range live in the control itself, and a call has meaning only once the
 * object is attached to a window. Results come straight from the control, negative error codes
 * included, so callers must test them. Drawing runs the other way: a WM_DRAWITEM reaches the
 * button through OnChildNotify and ends in the virtual DrawItem.
 */
#pragma once
// The control classes: a CWnd each, with the control's messages as members.
#include "platform/mfc/Wnd.h"
#include "platform/ui/controls/CommCtrl.h"
#include "platform/ui/controls/Controls.h"

class CButton : public CWnd {
public:
    int GetCheck() const { return static_cast<int>(::SendMessageW(m_hWnd, BM_GETCHECK, 0, 0)); }
    void SetCheck(int check) { ::SendMessageW(m_hWnd, BM_SETCHECK, static_cast<WPARAM>(check), 0); }
    UINT GetState() const { return static_cast<UINT>(::SendMessageW(m_hWnd, BM_GETSTATE, 0, 0)); }
    void SetState(BOOL highlight) { ::SendMessageW(m_hWnd, BM_SETSTATE, highlight, 0); }
    // The low 16 bits of GWL_STYLE hold the button's own BS_ styles, the high bits the general WS_
    // ones. A visible child auto check box with 0x50000003 answers 3.
    UINT GetButtonStyle() const { return static_cast<UINT>(::GetWindowLongW(m_hWnd, GWL_STYLE)) & 0xFFFF; }
    void SetButtonStyle(UINT style, BOOL redraw = TRUE) { ::SendMessageW(m_hWnd, BM_SETSTYLE, style, redraw); }

    // An owner-drawn button paints itself here; the parent's WM_DRAWITEM is
    // reflected to it. Nothing by default.
    virtual void DrawItem(LPDRAWITEMSTRUCT) {}

protected:
    // Takes only WM_DRAWITEM, whose lParam points to the DRAWITEMSTRUCT, and leaves other messages
    // to CWnd. TRUE reports the message as handled, so an override of DrawItem must do the whole
    // painting.
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        if (message != WM_DRAWITEM) return CWnd::OnChildNotify(message, wParam, lParam, result);
        DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        if (result != nullptr) *result = TRUE;
        return TRUE;
    }
};

class CStatic : public CWnd {
public:
    // Answers the handle shown before, null if there was none. Neither bitmap is deleted here, so
    // the caller has to keep track of both.
    HBITMAP SetBitmap(HBITMAP bitmap) {
        return reinterpret_cast<HBITMAP>(::SendMessageW(m_hWnd, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
    }
    HBITMAP GetBitmap() const { return reinterpret_cast<HBITMAP>(::SendMessageW(m_hWnd, STM_GETIMAGE, IMAGE_BITMAP, 0)); }
};

class CEdit : public CWnd {
public:
    void SetLimitText(UINT max) { ::SendMessageW(m_hWnd, EM_LIMITTEXT, max, 0); }
    // Zero does not forbid input: the edit control takes it as its largest limit. The limit
    // applies to what the user enters, not to text already there.
    void LimitText(int max = 0) { ::SendMessageW(m_hWnd, EM_LIMITTEXT, static_cast<WPARAM>(max), 0); }
    // Positions count from zero and end is exclusive, so 2 and 5 select three characters. 0 and -1
    // select everything, and a start of -1 drops the selection.
    void SetSel(int start, int end, BOOL noScroll = FALSE) {
        ::SendMessageW(m_hWnd, EM_SETSEL, static_cast<WPARAM>(start), end);
        // EM_SETSEL does not scroll by itself, so a second message brings the caret into view
        // unless the caller declines.
        if (!noScroll) ::SendMessageW(m_hWnd, EM_SCROLLCARET, 0, 0);
    }
    void GetSel(int& start, int& end) const {
        // The message's return value packs both positions into 16-bit halves, which cannot express
        // larger ones; these two receive them whole.
        DWORD s = 0, e = 0;
        ::SendMessageW(m_hWnd, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
        start = static_cast<int>(s);
        end = static_cast<int>(e);
    }
    void ReplaceSel(LPCWSTR text, BOOL canUndo = FALSE) { ::SendMessageW(m_hWnd, EM_REPLACESEL, canUndo, reinterpret_cast<LPARAM>(text)); }
    BOOL SetReadOnly(BOOL readOnly = TRUE) { return static_cast<BOOL>(::SendMessageW(m_hWnd, EM_SETREADONLY, readOnly, 0)); }
    BOOL GetModify() const { return static_cast<BOOL>(::SendMessageW(m_hWnd, EM_GETMODIFY, 0, 0)); }
    void SetModify(BOOL modified = TRUE) { ::SendMessageW(m_hWnd, EM_SETMODIFY, modified, 0); }
};

class CListBox : public CWnd {
public:
    int AddString(LPCWSTR text) { return Send(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)); }
    int InsertString(int index, LPCWSTR text) { return Send(LB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text)); }
    int DeleteString(UINT index) { return Send(LB_DELETESTRING, index, 0); }
    void ResetContent() { Send(LB_RESETCONTENT, 0, 0); }
    int GetCount() const { return Send(LB_GETCOUNT, 0, 0); }
    int GetCurSel() const { return Send(LB_GETCURSEL, 0, 0); }
    int SetCurSel(int index) { return Send(LB_SETCURSEL, static_cast<WPARAM>(index), 0); }
    int GetSel(int index) const { return Send(LB_GETSEL, static_cast<WPARAM>(index), 0); }
    int SetSel(int index, BOOL select = TRUE) { return Send(LB_SETSEL, select, index); }
    // Goes around Send, which narrows to int and would cut a pointer stored as item data in a
    // 64-bit build.
    DWORD_PTR GetItemData(int index) const { return static_cast<DWORD_PTR>(::SendMessageW(m_hWnd, LB_GETITEMDATA, static_cast<WPARAM>(index), 0)); }
    int SetItemData(int index, DWORD_PTR data) { return Send(LB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data)); }
    // Works in two steps, the length first and then a copy into the string's own buffer. The
    // length leaves out the terminator, so a three-character item asks for a buffer of four.
    void GetText(int index, CString& text) const {
        int length = Send(LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
        // LB_ERR for a bad index is negative and must not become a buffer size; the caller gets an
        // empty string instead.
        if (length < 0) {
            text.Empty();
            return;
        }
        ::SendMessageW(m_hWnd, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.GetBuffer(length + 1)));
        text.ReleaseBuffer();
    }
    void SetHorizontalExtent(int extent) { Send(LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(extent), 0); }

private:
    int Send(UINT message, WPARAM wParam, LPARAM lParam) const { return static_cast<int>(::SendMessageW(m_hWnd, message, wParam, lParam)); }
};

class CComboBox : public CWnd {
public:
    int AddString(LPCWSTR text) { return Send(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)); }
    int InsertString(int index, LPCWSTR text) { return Send(CB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text)); }
    int DeleteString(UINT index) { return Send(CB_DELETESTRING, index, 0); }
    void ResetContent() { Send(CB_RESETCONTENT, 0, 0); }
    int GetCount() const { return Send(CB_GETCOUNT, 0, 0); }
    int GetCurSel() const { return Send(CB_GETCURSEL, 0, 0); }
    int SetCurSel(int index) { return Send(CB_SETCURSEL, static_cast<WPARAM>(index), 0); }
    // The result is pointer-sized, so it must not pass through the int of Send.
    DWORD_PTR GetItemData(int index) const { return static_cast<DWORD_PTR>(::SendMessageW(m_hWnd, CB_GETITEMDATA, static_cast<WPARAM>(index), 0)); }
    int SetItemData(int index, DWORD_PTR data) { return Send(CB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data)); }
    void GetLBText(int index, CString& text) const {
        int length = Send(CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
        // A bad index answers CB_ERR, which is negative, and leaves the caller with an empty
        // string rather than its former text.
        if (length < 0) {
            text.Empty();
            return;
        }
        ::SendMessageW(m_hWnd, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.GetBuffer(length + 1)));
        text.ReleaseBuffer();
    }

private:
    int Send(UINT message, WPARAM wParam, LPARAM lParam) const { return static_cast<int>(::SendMessageW(m_hWnd, message, wParam, lParam)); }
};

class CListCtrl : public CWnd {
public:
    int InsertColumn(int column, LPCWSTR heading, int format = LVCFMT_LEFT, int width = -1, int subItem = -1) {
        LVCOLUMNW c{LVCF_TEXT | LVCF_FMT, format, width, const_cast<LPWSTR>(heading), 0, subItem};
        // The control reads cx and iSubItem only when their mask bits are set, so the -1 defaults
        // never count as values. A width of 80 without a subItem sets text, format and width.
        if (width >= 0) c.mask |= LVCF_WIDTH;
        if (subItem >= 0) c.mask |= LVCF_SUBITEM;
        return static_cast<int>(::SendMessageW(m_hWnd, LVM_INSERTCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&c)));
    }
    // Creates the row with the text of its first column; SetItemText then fills the others. Use
    // the index answered here for that, since a sorted list may place the row elsewhere than
    // asked.
    int InsertItem(int index, LPCWSTR text) {
        LVITEMW item{LVIF_TEXT, index, 0, 0, 0, const_cast<LPWSTR>(text), 0, 0, 0, 0};
        return static_cast<int>(::SendMessageW(m_hWnd, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    }
    BOOL SetItemText(int index, int subItem, LPCWSTR text) {
        LVITEMW item{LVIF_TEXT, index, subItem, 0, 0, const_cast<LPWSTR>(text), 0, 0, 0, 0};
        return static_cast<BOOL>(::SendMessageW(m_hWnd, LVM_SETITEMTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)));
    }
    CString GetItemText(int index, int subItem) const {
        // Limits the answer to 511 characters and a terminator; longer text is cut. The zero fill
        // makes a failed read come out empty.
        WCHAR buffer[512] = {};
        LVITEMW item{LVIF_TEXT, index, subItem, 0, 0, buffer, 512, 0, 0, 0};
        ::SendMessageW(m_hWnd, LVM_GETITEMTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
        return CString(buffer);
    }
    BOOL SetItemState(int index, UINT state, UINT mask) {
        // The index travels in wParam, so the item's own index stays zero. Only bits in mask
        // change: a mask of selected and focused with a state of selected selects the row and
        // takes its focus away. An index of -1 addresses all rows.
        LVITEMW item{};
        item.state = state;
        item.stateMask = mask;
        return static_cast<BOOL>(::SendMessageW(m_hWnd, LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)));
    }
    UINT GetItemState(int index, UINT mask) const { return static_cast<UINT>(::SendMessageW(m_hWnd, LVM_GETITEMSTATE, static_cast<WPARAM>(index), mask)); }
    // The zero wParam makes style replace all extended bits, so a caller adding one must combine
    // it with GetExtendedStyle first.
    DWORD SetExtendedStyle(DWORD style) { return static_cast<DWORD>(::SendMessageW(m_hWnd, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, style)); }
    DWORD GetExtendedStyle() const { return static_cast<DWORD>(::SendMessageW(m_hWnd, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0)); }
    // Clears remove first and then sets add, so a bit in both ends up set: style 6 with remove 2
    // and add 1 becomes 5. The answer is TRUE whatever the window call does.
    BOOL ModifyStyle(DWORD remove, DWORD add) {
        ::SetWindowLongW(m_hWnd, GWL_STYLE, static_cast<LONG>((static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_STYLE)) & ~remove) | add));
        return TRUE;
    }
    int GetItemCount() const { return static_cast<int>(::SendMessageW(m_hWnd, LVM_GETITEMCOUNT, 0, 0)); }
    BOOL DeleteAllItems() { return static_cast<BOOL>(::SendMessageW(m_hWnd, LVM_DELETEALLITEMS, 0, 0)); }
    BOOL RedrawItems(int first, int last) { return static_cast<BOOL>(::SendMessageW(m_hWnd, LVM_REDRAWITEMS, static_cast<WPARAM>(first), last)); }
    // The search begins after start, and -1 begins at the first row. Feeding each answer back in
    // walks the matches until -1 comes back.
    int GetNextItem(int start, int flags) const { return static_cast<int>(::SendMessageW(m_hWnd, LVM_GETNEXTITEM, static_cast<WPARAM>(start), flags)); }
};

class CTabCtrl : public CWnd {
public:
    LONG InsertItem(int index, LPCWSTR text) {
        TCITEMW item{TCIF_TEXT, 0, 0, const_cast<LPWSTR>(text), 0, 0, 0};
        return static_cast<LONG>(::SendMessageW(m_hWnd, TCM_INSERTITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)));
    }
    BOOL DeleteAllItems() { return static_cast<BOOL>(::SendMessageW(m_hWnd, TCM_DELETEALLITEMS, 0, 0)); }
    int GetCurSel() const { return static_cast<int>(::SendMessageW(m_hWnd, TCM_GETCURSEL, 0, 0)); }
    // Answers the index selected before. The control sends no TCN_SELCHANGE for this message, so
    // the caller must switch the page itself.
    int SetCurSel(int index) { return static_cast<int>(::SendMessageW(m_hWnd, TCM_SETCURSEL, static_cast<WPARAM>(index), 0)); }
    int GetItemCount() const { return static_cast<int>(::SendMessageW(m_hWnd, TCM_GETITEMCOUNT, 0, 0)); }
};

class CSliderCtrl : public CWnd {
public:
    // The minimum goes out without a redraw, so the control repaints at most once, with both ends
    // in place.
    void SetRange(int minimum, int maximum, BOOL redraw = FALSE) {
        ::SendMessageW(m_hWnd, TBM_SETRANGEMIN, FALSE, minimum);
        ::SendMessageW(m_hWnd, TBM_SETRANGEMAX, redraw, maximum);
    }
    void SetPos(int pos) { ::SendMessageW(m_hWnd, TBM_SETPOS, TRUE, pos); }
    int GetPos() const { return static_cast<int>(::SendMessageW(m_hWnd, TBM_GETPOS, 0, 0)); }
    void SetTicFreq(int frequency) { ::SendMessageW(m_hWnd, TBM_SETTICFREQ, static_cast<WPARAM>(frequency), 0); }
    BOOL SetTic(int position) { return static_cast<BOOL>(::SendMessageW(m_hWnd, TBM_SETTIC, 0, position)); }
    void ClearTics(BOOL redraw = FALSE) { ::SendMessageW(m_hWnd, TBM_CLEARTICS, redraw, 0); }
    int SetPageSize(int size) { return static_cast<int>(::SendMessageW(m_hWnd, TBM_SETPAGESIZE, 0, size)); }
    int SetLineSize(int size) { return static_cast<int>(::SendMessageW(m_hWnd, TBM_SETLINESIZE, 0, size)); }
    void GetThumbRect(LPRECT rect) const { ::SendMessageW(m_hWnd, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(rect)); }
};

class CSpinButtonCtrl : public CWnd {
public:
    // The upper end goes in the low word and the lower in the high word, the reverse of
    // CProgressCtrl::SetRange. A range of 0 to 100 travels as 100 low and 0 high.
    void SetRange(short lower, short upper) { ::SendMessageW(m_hWnd, UDM_SETRANGE, 0, MAKELPARAM(static_cast<WORD>(upper), static_cast<WORD>(lower))); }
    void SetRange32(int lower, int upper) { ::SendMessageW(m_hWnd, UDM_SETRANGE32, static_cast<WPARAM>(lower), upper); }
    int SetPos(int pos) { return static_cast<int>(::SendMessageW(m_hWnd, UDM_SETPOS, 0, MAKELPARAM(static_cast<WORD>(pos), 0))); }
    // The low word is the position, the high word non-zero when the buddy holds no number.
    int GetPos() const { return static_cast<int>(::SendMessageW(m_hWnd, UDM_GETPOS, 0, 0)); }
    CWnd* SetBuddy(CWnd* buddy) {
        return CWnd::FromHandle(reinterpret_cast<HWND>(::SendMessageW(m_hWnd, UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy ? buddy->m_hWnd : nullptr), 0)));
    }
};

class CProgressCtrl : public CWnd {
public:
    void SetRange(short lower, short upper) { ::SendMessageW(m_hWnd, PBM_SETRANGE, 0, MAKELPARAM(static_cast<WORD>(lower), static_cast<WORD>(upper))); }
    int SetPos(int pos) { return static_cast<int>(::SendMessageW(m_hWnd, PBM_SETPOS, static_cast<WPARAM>(pos), 0)); }
    int GetPos() const { return static_cast<int>(::SendMessageW(m_hWnd, PBM_GETPOS, 0, 0)); }
};
