/*
 * Declares the types passed between callers, window procedures and queues, with helpers that pack
 * and unpack message parameters. The structure templates are instantiated per character type, so
 * the W and A variants differ only in their string pointers, and the unsuffixed names mean the
 * wide ones.
 */
#pragma once
// Handles, callbacks and structures of the window core. Window handles are
// small integers dressed as pointers so they fit in 32 bits wherever the
// system passes them as 32-bit values.
#include "platform/base/Types.h"

// Each handle points to its own incomplete type, so passing an HMENU for an HWND fails to compile.
// HCURSOR is the same type as HICON, so the compiler cannot tell those two apart.
struct HWND__;
using HWND = HWND__*;
struct HDC__;
using HDC = HDC__*;
struct HMENU__;
using HMENU = HMENU__*;
struct HICON__;
using HICON = HICON__*;
using HCURSOR = HICON;
struct HBRUSH__;
using HBRUSH = HBRUSH__*;
struct HFONT__;
using HFONT = HFONT__*;
struct HBITMAP__;
using HBITMAP = HBITMAP__*;
using HGDIOBJ = void*;

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);

struct POINT {
    LONG x;
    LONG y;
};
using LPPOINT = POINT*;

struct SIZE {
    LONG cx;
    LONG cy;
};

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
using LPRECT = RECT*;
using LPCRECT = const RECT*;

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
using LPMSG = MSG*;

template <class Char>
struct WNDCLASSEX_T {
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    const Char* lpszMenuName;
    const Char* lpszClassName;
    HICON hIconSm;
};
using WNDCLASSEXW = WNDCLASSEX_T<WCHAR>;
using WNDCLASSEXA = WNDCLASSEX_T<char>;
using WNDCLASSEX = WNDCLASSEXW;

template <class Char>
struct WNDCLASS_T {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    const Char* lpszMenuName;
    const Char* lpszClassName;
};
using WNDCLASSW = WNDCLASS_T<WCHAR>;
using WNDCLASSA = WNDCLASS_T<char>;
using WNDCLASS = WNDCLASSW;

template <class Char>
struct CREATESTRUCT_T {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    // Height comes before width and y before x, so positional initialization in x, y, width,
    // height order fills the wrong fields.
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    const Char* lpszName;
    const Char* lpszClass;
    DWORD dwExStyle;
};
using CREATESTRUCTW = CREATESTRUCT_T<WCHAR>;
using CREATESTRUCTA = CREATESTRUCT_T<char>;
using CREATESTRUCT = CREATESTRUCTW;
using LPCREATESTRUCTW = CREATESTRUCTW*;
using LPCREATESTRUCT = CREATESTRUCTW*;

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};
using LPPAINTSTRUCT = PAINTSTRUCT*;
using PDWORD_PTR = DWORD_PTR*;

// A class name may be an atom instead of a string.
inline bool IS_INTRESOURCE(const void* p) { return (reinterpret_cast<ULONG_PTR>(p) >> 16) == 0; }
// Atom 0xC001 becomes a pointer with nothing above its low 16 bits, which IS_INTRESOURCE
// recognises; it must not be dereferenced. Null passes that test too, so ClassRefOf turns it into
// atom 0.
inline LPCWSTR MAKEINTATOM(ATOM a) { return reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(a)); }

// The cast to SHORT keeps the sign: a low word of 0xFFF6 gives -10, not 65526, as needed for
// points left of the origin.
inline constexpr LONG GET_X_LPARAM(LPARAM lp) { return static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lp))); }
inline constexpr LONG GET_Y_LPARAM(LPARAM lp) { return static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(lp))); }
inline constexpr LPARAM MAKELPARAM(WORD lo, WORD hi) { return static_cast<LPARAM>(MAKELONG(lo, hi)); }
inline constexpr WPARAM MAKEWPARAM(WORD lo, WORD hi) { return static_cast<WPARAM>(MAKELONG(lo, hi)); }
inline constexpr LRESULT MAKELRESULT(WORD lo, WORD hi) { return static_cast<LRESULT>(MAKELONG(lo, hi)); }
