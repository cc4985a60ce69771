/*
 * Adds constructors, operators and arithmetic to SIZE, POINT and RECT. The classes derive from the
 * structures and add no fields, so an object can be passed where Windows expects the plain
 * structure. Rectangles exclude their right and bottom edges, and the helpers do not reorder the
 * sides unless NormalizeRect is called.
 */
#pragma once
// CPoint, CSize and CRect: the Windows structures with the members the
// programs use.
#include <utility>

#include "platform/ui/gdi/Gdi.h"

class CSize : public SIZE {
public:
    CSize() : SIZE{0, 0} {}
    CSize(int x, int y) : SIZE{x, y} {}
    CSize(SIZE size) : SIZE(size) {}
    bool operator==(const SIZE& other) const { return cx == other.cx && cy == other.cy; }
};

class CPoint : public POINT {
public:
    CPoint() : POINT{0, 0} {}
    CPoint(int px, int py) : POINT{px, py} {}
    CPoint(POINT point) : POINT(point) {}
    void Offset(int dx, int dy) { x += dx, y += dy; }
    bool operator==(const POINT& other) const { return x == other.x && y == other.y; }
    CPoint operator+(const SIZE& size) const { return CPoint(x + size.cx, y + size.cy); }
    CPoint operator-(const SIZE& size) const { return CPoint(x - size.cx, y - size.cy); }
    // Point minus point gives a distance; the overload above, point minus size, gives another
    // point.
    CSize operator-(const POINT& other) const { return CSize(x - other.x, y - other.y); }
    // Lets the object itself be passed where a POINT pointer is wanted, without taking its
    // address.
    operator LPPOINT() { return this; }
};

class CRect : public RECT {
public:
    CRect() : RECT{0, 0, 0, 0} {}
    CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
    CRect(const RECT& rect) : RECT(rect) {}
    // Top left 10,20 with size 30,40 gives right 40 and bottom 60.
    CRect(POINT topLeft, SIZE size) : RECT{topLeft.x, topLeft.y, topLeft.x + size.cx, topLeft.y + size.cy} {}
    CRect(POINT topLeft, POINT bottomRight) : RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y} {}

    // Negative while left lies beyond right; NormalizeRect cures that.
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    CPoint TopLeft() const { return CPoint(left, top); }
    CPoint BottomRight() const { return CPoint(right, bottom); }
    // The division drops the fraction: left 0 and right 5 give 2.
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
    BOOL IsRectEmpty() const { return ::IsRectEmpty(this); }
    // Stricter than IsRectEmpty: 5,5,5,5 is empty but not null.
    BOOL IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    // A point on the right or bottom edge is outside.
    BOOL PtInRect(POINT point) const { return ::PtInRect(this, point); }

    void SetRect(int l, int t, int r, int b) { *this = CRect(l, t, r, b); }
    void SetRectEmpty() { *this = CRect(); }
    void CopyRect(const RECT* source) { *static_cast<RECT*>(this) = *source; }
    // Both sides move, so dx 3 widens the rectangle by 6.
    void InflateRect(int dx, int dy) { ::InflateRect(this, dx, dy); }
    // Here each side has its own amount, counted outwards.
    void InflateRect(int l, int t, int r, int b) { left -= l, top -= t, right += r, bottom += b; }
    void DeflateRect(int dx, int dy) { ::InflateRect(this, -dx, -dy); }
    void DeflateRect(int l, int t, int r, int b) { left += l, top += t, right -= r, bottom -= b; }
    void OffsetRect(int dx, int dy) { ::OffsetRect(this, dx, dy); }
    void OffsetRect(POINT point) { ::OffsetRect(this, point.x, point.y); }
    // Keeps the size: 10,10,30,40 moved to 0,5 is offset by -10,-5 and becomes 0,5,20,35.
    void MoveToXY(int x, int y) { OffsetRect(x - left, y - top); }
    // Wanted after a rectangle is drawn from its far corner, since PtInRect and IsRectEmpty expect
    // ordered sides.
    void NormalizeRect() {
        if (left > right) std::swap(left, right);
        if (top > bottom) std::swap(top, bottom);
    }
    BOOL IntersectRect(const RECT* a, const RECT* b) { return ::IntersectRect(this, a, b); }
    BOOL UnionRect(const RECT* a, const RECT* b) { return ::UnionRect(this, a, b); }

    bool operator==(const RECT& other) const { return ::EqualRect(this, &other) != FALSE; }
    operator LPRECT() { return this; }
    operator const RECT*() const { return this; }
};
