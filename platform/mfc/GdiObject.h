/*
 * Wraps a GDI handle in an object that frees it. The creation members of the derived classes pass
 * the new handle to Attach, which takes it only while the object is empty, so reusing an object
 * means calling DeleteObject or Detach first. The typed conversion operators let the objects stand
 * directly in GDI calls.
 */
#pragma once
// CGdiObject and its kinds: CPen, CBrush, CFont, CBitmap. An object owns the
// handle it created or attached and deletes it when it goes.
#include "platform/mfc/Geometry.h"

class CGdiObject {
public:
    CGdiObject() = default;
    // To keep the handle alive beyond the object, call Detach before this runs.
    virtual ~CGdiObject() { DeleteObject(); }
    // Copies are ruled out because two objects would delete the same handle.
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;

    HGDIOBJ m_hObject = nullptr;
    HGDIOBJ GetSafeHandle() const { return m_hObject; }
    operator HGDIOBJ() const { return m_hObject; }
    BOOL Attach(HGDIOBJ object);
    // Hands the handle over without deleting it; from then on the caller must free it.
    HGDIOBJ Detach();
    BOOL DeleteObject();
    // Gives the number of bytes written, 0 on failure.
    int GetObject(int size, LPVOID buffer) const { return ::GetObjectW(m_hObject, size, buffer); }
    BOOL CreateStockObject(int index);
};

class CPen : public CGdiObject {
public:
    CPen() = default;
    // The result of CreatePen is dropped here; a null GetSafeHandle tells that it failed.
    CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
    BOOL CreatePen(int style, int width, COLORREF color) { return Attach(::CreatePen(style, width, color)); }
    operator HPEN() const { return static_cast<HPEN>(m_hObject); }
};

class CBrush : public CGdiObject {
public:
    CBrush() = default;
    // As with CPen, failure shows only as a null handle.
    explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
    BOOL CreateSolidBrush(COLORREF color) { return Attach(::CreateSolidBrush(color)); }
    // The shared system-colour brush: never deleted.
    BOOL CreateSysColorBrush(int index);
    operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }
    // A temporary object for a handle the caller keeps.
    static CBrush* FromHandle(HBRUSH brush);
};

class CFont : public CGdiObject {
public:
    BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                    BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality,
                    BYTE pitchAndFamily, LPCWSTR face) {
        // A negative height asks for character height, a positive one for cell height.
        return Attach(::CreateFontW(height, width, escapement, orientation, weight, italic, underline, strikeOut, charSet,
                                    outPrecision, clipPrecision, quality, pitchAndFamily, face));
    }
    // Needs an empty object, as the other creation members do.
    BOOL CreateFontIndirect(const LOGFONTW* font) { return Attach(::CreateFontIndirectW(font)); }
    // A size in tenths of a point at 96 DPI.
    BOOL CreatePointFont(int pointSize, LPCWSTR face);
    int GetLogFont(LOGFONTW* font) const { return GetObject(sizeof(LOGFONTW), font); }
    operator HFONT() const { return static_cast<HFONT>(m_hObject); }
    static CFont* FromHandle(HFONT font);
};

class CBitmap : public CGdiObject {
public:
    // From the resources of AfxGetResourceHandle().
    BOOL LoadBitmap(UINT id);
    // A null `dc` is passed on as a null device context.
    BOOL CreateCompatibleBitmap(class CDC* dc, int width, int height);
    BOOL CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
        return Attach(::CreateBitmap(width, height, planes, bitsPerPixel, bits));
    }
    int GetBitmap(BITMAP* info) const { return GetObject(sizeof(BITMAP), info); }
    operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
};
