/*
 * Carries out the device context operations that take more than one step. Ownership turns on
 * m_hDC: Attach fills it, Detach empties it, and the CDC destructor deletes whatever is left. The
 * paint and window kinds therefore hand their handle back to the window and detach it before the
 * base destructor runs.
 */
#include "platform/mfc/DC.h"

#include "platform/mfc/TemporaryMap.h"
#include "platform/mfc/Wnd.h"

namespace {

// The object a selection replaced, as the kind the caller selected.
template <class T>
T* Previous(HGDIOBJ old) {
    return qm::mfc::Temporary<T>(old);
}

}  // namespace

CDC::~CDC() {
    if (m_hDC) DeleteDC();
}

BOOL CDC::Attach(HDC hdc) {
    // One object holds one DC, so a second Attach is refused until Detach or DeleteDC has emptied
    // it.
    if (!hdc || m_hDC) return FALSE;
    m_hDC = hdc;
    return TRUE;
}

HDC CDC::Detach() {
    HDC hdc = m_hDC;
    m_hDC = nullptr;
    return hdc;
}

CDC* CDC::FromHandle(HDC hdc) { return qm::mfc::Temporary<CDC>(hdc); }

BOOL CDC::DeleteDC() {
    if (!m_hDC) return FALSE;
    // Detach clears m_hDC before the delete, so the destructor cannot delete the same handle
    // again.
    return ::DeleteDC(Detach());
}

CPen* CDC::SelectObject(CPen* pen) { return Previous<CPen>(::SelectObject(m_hDC, pen ? pen->m_hObject : nullptr)); }
CBrush* CDC::SelectObject(CBrush* brush) { return Previous<CBrush>(::SelectObject(m_hDC, brush ? brush->m_hObject : nullptr)); }
CFont* CDC::SelectObject(CFont* font) { return Previous<CFont>(::SelectObject(m_hDC, font ? font->m_hObject : nullptr)); }
CBitmap* CDC::SelectObject(CBitmap* bitmap) {
    return Previous<CBitmap>(::SelectObject(m_hDC, bitmap ? bitmap->m_hObject : nullptr));
}

CGdiObject* CDC::SelectStockObject(int index) { return Previous<CGdiObject>(::SelectObject(m_hDC, ::GetStockObject(index))); }

CPoint CDC::MoveTo(int x, int y) {
    POINT previous{0, 0};
    ::MoveToEx(m_hDC, x, y, &previous);
    return CPoint(previous);
}

void CDC::FillSolidRect(const RECT* rect, COLORREF color) {
    // The DC keeps the colour as its background colour, as the original leaves it.
    ::SetBkColor(m_hDC, color);
    HBRUSH brush = ::CreateSolidBrush(color);
    ::FillRect(m_hDC, rect, brush);
    ::DeleteObject(brush);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color) {
    RECT r{x, y, x + cx, y + cy};
    FillSolidRect(&r, color);
}

void CDC::Draw3dRect(const RECT* rect, COLORREF topLeft, COLORREF bottomRight) {
    Draw3dRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, topLeft, bottomRight);
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight) {
    // For 10 by 5 at the origin, the top covers x 0 to 8 and the left y 0 to 3, one pixel short
    // each. The right and bottom edges run full length and so own the top right and bottom left
    // corners.
    FillSolidRect(x, y, cx - 1, 1, topLeft);
    FillSolidRect(x, y, 1, cy - 1, topLeft);
    FillSolidRect(x + cx - 1, y, 1, cy, bottomRight);
    FillSolidRect(x, y + cy - 1, cx, 1, bottomRight);
}

CSize CDC::GetTextExtent(LPCWSTR text, int count) const {
    SIZE size{0, 0};
    ::GetTextExtentPoint32W(m_hDC, text, count, &size);
    return CSize(size);
}

CWnd* CDC::GetWindow() const { return CWnd::FromHandle(::WindowFromDC(m_hDC)); }

CPaintDC::CPaintDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : nullptr) { Attach(::BeginPaint(m_hWnd, &m_ps)); }

CPaintDC::~CPaintDC() {
    ::EndPaint(m_hWnd, &m_ps);
    // Without this the base destructor would call DeleteDC on a handle that EndPaint has already
    // taken back.
    Detach();
}

CClientDC::CClientDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : nullptr) { Attach(::GetDC(m_hWnd)); }

CClientDC::~CClientDC() { ::ReleaseDC(m_hWnd, Detach()); }

CWindowDC::CWindowDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : nullptr) { Attach(::GetWindowDC(m_hWnd)); }

CWindowDC::~CWindowDC() { ::ReleaseDC(m_hWnd, Detach()); }
