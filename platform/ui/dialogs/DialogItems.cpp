// Dialog items by id.
#include <string>

#include "platform/ui/Messaging.h"
#include "platform/ui/UserState.h"
#include "platform/ui/Windowing.h"
#include "platform/ui/controls/Controls.h"
#include "platform/ui/dialogs/Dialogs.h"

// One look at the dialog's children under the lock: a page that follows
// the device state asks for its items at every tick.
HWND GetDlgItem(HWND dialog, int id) {
    // The lock stays held for the whole walk, so the window found and its child list are read as
    // one consistent picture.
    auto& state = qm::ui::UserState::Get();
    auto lock = state.Lock();
    qm::ui::WindowObject* window = state.Find(dialog);
    if (!window) return nullptr;
    // Direct children only, in list order: when two items share an id, the first one is returned.
    for (HWND child : window->m_children)
        if (const qm::ui::WindowObject* item = state.Windows().Find(child); item && item->m_id == id) return child;
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd) { return static_cast<int>(GetWindowLongPtrW(hwnd, GWLP_ID)); }

// A missing item gives 0, which a caller cannot tell from a message that was answered with 0.
LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND item = GetDlgItem(dialog, id);
    return item ? SendMessageW(item, message, wParam, lParam) : 0;
}

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) {
    HWND item = GetDlgItem(dialog, id);
    return item ? SetWindowTextW(item, text) : FALSE;
}

UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR text, int maxCount) {
    HWND item = GetDlgItem(dialog, id);
    if (!item) {
        // Without the item the caller still gets an empty string, not whatever the buffer held
        // before.
        if (text && maxCount > 0) text[0] = 0;
        return 0;
    }
    return static_cast<UINT>(GetWindowTextW(item, text, maxCount));
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
    // The same 32 bits read two ways: 0xFFFFFFFF is written as "-1" when signed and as
    // "4294967295" when not.
    std::string digits = isSigned ? std::to_string(static_cast<int>(value)) : std::to_string(value);
    return SetDlgItemTextW(dialog, id, std::u16string(digits.begin(), digits.end()).c_str());
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
    // Set to FALSE first, so each early return below reports failure; the returned 0 alone could
    // also be a real value.
    if (translated) *translated = FALSE;
    WCHAR text[64] = {};
    if (!GetDlgItem(dialog, id)) return 0;
    GetDlgItemTextW(dialog, id, text, 64);
    std::string narrow;
    for (const WCHAR* p = text; *p; ++p) {
        // Checked before narrowing: the cast would cut U+0130 down to 0x30 and let it pass as the
        // digit '0'.
        if (*p > 0x7F) return 0;
        narrow += static_cast<char>(*p);
    }
    size_t begin = narrow.find_first_not_of(' ');
    size_t end = narrow.find_last_not_of(' ');
    if (begin == std::string::npos) return 0;
    narrow = narrow.substr(begin, end - begin + 1);
    const char* s = narrow.c_str();
    bool negative = *s == '-';
    if (negative && !isSigned) return 0;
    if (*s == '-' || *s == '+') ++s;
    if (!*s) return 0;
    unsigned long long magnitude = 0;
    for (; *s; ++s) {
        if (*s < '0' || *s > '9') return 0;
        magnitude = magnitude * 10 + static_cast<unsigned>(*s - '0');
        // Tested after each digit, so the 64-bit sum stays far from overflowing however many
        // digits follow.
        if (magnitude > 0xFFFFFFFFull) return 0;
    }
    // The signed range is lopsided: "-2147483648" is taken, "2147483648" is refused.
    if (isSigned && magnitude > (negative ? 0x80000000ull : 0x7FFFFFFFull)) return 0;
    if (translated) *translated = TRUE;
    // Negated in 64 bits, where 0x80000000 has a positive counterpart; "-5" comes back as
    // 0xFFFFFFFB.
    return negative ? static_cast<UINT>(-static_cast<long long>(magnitude)) : static_cast<UINT>(magnitude);
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    HWND item = GetDlgItem(dialog, id);
    if (!item) return FALSE;
    SendMessageW(item, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    HWND item = GetDlgItem(dialog, id);
    return item ? static_cast<UINT>(SendMessageW(item, BM_GETCHECK, 0, 0)) : 0;
}

// Both ends of the range are included and ids without a control are skipped. A checkId outside the
// range leaves the whole range unchecked.
BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId) {
    for (int id = firstId; id <= lastId; ++id)
        if (HWND item = GetDlgItem(dialog, id)) SendMessageW(item, BM_SETCHECK, id == checkId ? BST_CHECKED : BST_UNCHECKED, 0);
    return TRUE;
}
