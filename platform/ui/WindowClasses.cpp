// Window classes: registration, look-up and class information.
#include <algorithm>

#include "platform/base/Errors.h"
#include "platform/ui/UiText.h"
#include "platform/ui/UserState.h"
#include "platform/ui/Windowing.h"

namespace qm::ui {
namespace {

// Limits the window and the class extra bytes separately; 40000 itself is still accepted.
constexpr int kMaxExtraBytes = 40000;

// Fills the new class before taking the user lock, so only the insertion into the table runs under
// it. The names arrive already converted to UTF-16.
template <class WC>
ATOM Register(const WC& wc, std::u16string name, std::u16string menuName, bool ansi) {
    if (!wc.lpfnWndProc || wc.cbWndExtra < 0 || wc.cbClsExtra < 0 || wc.cbWndExtra > kMaxExtraBytes ||
        wc.cbClsExtra > kMaxExtraBytes) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto cls = std::make_shared<WindowClass>();
    cls->m_name = std::move(name);
    cls->m_instance = wc.hInstance;
    cls->m_style = wc.style;
    cls->m_proc = wc.lpfnWndProc;
    cls->m_ansi = ansi;
    cls->m_windowExtra = wc.cbWndExtra;
    // The extra bytes start at zero. The size of this vector is what class queries later report as
    // cbClsExtra.
    cls->m_classExtra.assign(static_cast<size_t>(wc.cbClsExtra), 0);
    cls->m_icon = wc.hIcon;
    cls->m_cursor = wc.hCursor;
    cls->m_background = wc.hbrBackground;
    cls->m_menuName = std::move(menuName);
    // Only the EX structures have hIconSm; for the plain ones this line compiles to nothing and
    // the small icon stays null.
    if constexpr (requires { wc.hIconSm; }) cls->m_iconSmall = wc.hIconSm;
    auto lock = UserState::Get().Lock();
    return UserState::Get().Classes().Add(std::move(cls));
}

// A null name and a numeric resource id are both stored as an empty name, for which
// GetClassInfoExW reports a null menu name.
std::u16string MenuName(LPCWSTR name) { return IS_INTRESOURCE(name) ? std::u16string() : WideText(name); }
std::u16string MenuName(LPCSTR name) { return IS_INTRESOURCE(name) ? std::u16string() : WideFromUtf8(name); }

// The class name must be text here. A null pointer or an atom is refused, because a new class gets
// its atom from the table.
template <class WC>
ATOM RegisterChecked(const WC& wc, bool ansi) {
    if (IS_INTRESOURCE(wc.lpszClassName)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return Register(wc, ClassRefOf(wc.lpszClassName).m_name, MenuName(wc.lpszMenuName), ansi);
}

// A cbSize that does not match this exact structure is refused before the other fields are read.
template <class WCEX>
ATOM RegisterEx(const WCEX* wc, bool ansi) {
    if (!wc || wc->cbSize != sizeof(WCEX)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return RegisterChecked(*wc, ansi);
}

// One lock hold covers the window count check and the removal, so no window can be created from
// the class in between.
BOOL Unregister(const ClassRef& ref, HINSTANCE instance) {
    auto lock = UserState::Get().Lock();
    return UserState::Get().Classes().Remove(ref.m_name, ref.m_atom, instance) ? TRUE : FALSE;
}

}  // namespace
}  // namespace qm::ui

using qm::ui::UserState;

ATOM RegisterClassW(const WNDCLASSW* wc) {
    return wc ? qm::ui::RegisterChecked(*wc, false) : (SetLastError(ERROR_INVALID_PARAMETER), ATOM(0));
}
// The ansi flag is copied into each window made from the class and decides whether its creation
// strings arrive as narrow text or UTF-16.
ATOM RegisterClassA(const WNDCLASSA* wc) {
    return wc ? qm::ui::RegisterChecked(*wc, true) : (SetLastError(ERROR_INVALID_PARAMETER), ATOM(0));
}
ATOM RegisterClassExW(const WNDCLASSEXW* wc) { return qm::ui::RegisterEx(wc, false); }
ATOM RegisterClassExA(const WNDCLASSEXA* wc) { return qm::ui::RegisterEx(wc, true); }

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance) {
    return qm::ui::Unregister(qm::ui::ClassRefOf(className), instance);
}
BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance) {
    return qm::ui::Unregister(qm::ui::ClassRefOf(className), instance);
}

BOOL GetClassInfoExW(HINSTANCE instance, LPCWSTR className, WNDCLASSEXW* wc) {
    if (!wc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto ref = qm::ui::ClassRefOf(className);
    auto lock = UserState::Get().Lock();
    auto cls = UserState::Get().Classes().Find(ref.m_name, ref.m_atom, instance);
    if (!cls) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    // The names point into the class, which lives as long as it is registered.
    *wc = WNDCLASSEXW{sizeof(WNDCLASSEXW), cls->m_style, cls->m_proc,
                      static_cast<int>(cls->m_classExtra.size()), cls->m_windowExtra, cls->m_instance,
                      cls->m_icon, cls->m_cursor, cls->m_background,
                      cls->m_menuName.empty() ? nullptr : cls->m_menuName.c_str(), cls->m_name.c_str(),
                      cls->m_iconSmall};
    // The atom serves as the true value: registered classes have atoms from 0xC000 up, so it is
    // not zero.
    return cls->m_atom;
}

// Goes through the extended form and drops cbSize and the small icon. The two name pointers still
// point into the class's own strings.
BOOL GetClassInfoW(HINSTANCE instance, LPCWSTR className, WNDCLASSW* wc) {
    WNDCLASSEXW ex{};
    if (!wc || !GetClassInfoExW(instance, className, &ex)) return FALSE;
    *wc = WNDCLASSW{ex.style,   ex.lpfnWndProc, ex.cbClsExtra,    ex.cbWndExtra,    ex.hInstance,
                    ex.hIcon,   ex.hCursor,     ex.hbrBackground, ex.lpszMenuName, ex.lpszClassName};
    return TRUE;
}

// The lock is held through the copy, because the name is read in place from the class.
int GetClassNameW(HWND hwnd, LPWSTR name, int maxCount) {
    auto lock = UserState::Get().Lock();
    qm::ui::WindowObject* w = UserState::Get().Find(hwnd);
    return w ? qm::ui::CopyText(w->m_class->m_name, name, maxCount) : 0;
}

// The named indexes are negative and answered by the switch; what is left is taken as a byte
// offset into the class's extra bytes.
ULONG_PTR GetClassLongPtrW(HWND hwnd, int index) {
    auto lock = UserState::Get().Lock();
    qm::ui::WindowObject* w = UserState::Get().Find(hwnd);
    if (!w) return 0;
    const qm::ui::WindowClass& cls = *w->m_class;
    switch (index) {
        case GCLP_WNDPROC: return reinterpret_cast<ULONG_PTR>(cls.m_proc);
        case GCLP_HBRBACKGROUND: return reinterpret_cast<ULONG_PTR>(cls.m_background);
        case GCLP_HCURSOR: return reinterpret_cast<ULONG_PTR>(cls.m_cursor);
        case GCL_STYLE: return cls.m_style;
        case GCL_CBWNDEXTRA: return static_cast<ULONG_PTR>(cls.m_windowExtra);
        case GCL_CBCLSEXTRA: return cls.m_classExtra.size();
        case GCW_ATOM: return cls.m_atom;
        default: break;
    }
    // The whole value must fit: with 16 extra bytes and an 8-byte ULONG_PTR, offset 8 passes and 9
    // fails. The negative test is needed because -1 cast to size_t plus 8 wraps round to 7, which
    // would pass.
    if (index < 0 || static_cast<size_t>(index) + sizeof(ULONG_PTR) > cls.m_classExtra.size()) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    ULONG_PTR value = 0;
    // Copied as bytes, since the offset need not be aligned for a ULONG_PTR.
    std::copy_n(cls.m_classExtra.data() + index, sizeof(value), reinterpret_cast<BYTE*>(&value));
    return value;
}
