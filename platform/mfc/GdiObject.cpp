/*
 * Keeps the one-handle rule for the GDI objects: handles come in through Attach and leave through
 * Detach.
 */
#include "platform/mfc/GdiObject.h"


#include "platform/mfc/DC.h"
#include "platform/mfc/TemporaryMap.h"
#include "platform/mfc/WinApp.h"

BOOL CGdiObject::Attach(HGDIOBJ object) {
    // A second handle is refused, so the one already held is not lost; call DeleteObject or Detach
    // first.
    if (!object || m_hObject) return FALSE;
    m_hObject = object;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
    HGDIOBJ object = m_hObject;
    m_hObject = nullptr;
    return object;
}

BOOL CGdiObject::DeleteObject() {
    if (!m_hObject) return FALSE;
    return ::DeleteObject(Detach());  // stock objects refuse to go, as on Windows
}

BOOL CGdiObject::CreateStockObject(int index) { return Attach(::GetStockObject(index)); }

BOOL CBrush::CreateSysColorBrush(int index) { return Attach(::GetSysColorBrush(index)); }

CBrush* CBrush::FromHandle(HBRUSH brush) { return qm::mfc::Temporary<CBrush>(brush); }

BOOL CFont::CreatePointFont(int pointSize, LPCWSTR face) {
    LOGFONTW font{};
    // Tenths of a point to a character height in pixels at 96 DPI.
    font.lfHeight = -((pointSize * 96 + 360) / 720);
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    // Stops one short of the array, so the zeroed last element ends the name.
    for (int i = 0; face && face[i] && i < LF_FACESIZE - 1; ++i) font.lfFaceName[i] = face[i];
    return CreateFontIndirect(&font);
}

CFont* CFont::FromHandle(HFONT font) { return qm::mfc::Temporary<CFont>(font); }

BOOL CBitmap::LoadBitmap(UINT id) { return Attach(::LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id))); }

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height) {
    return Attach(::CreateCompatibleBitmap(dc ? dc->m_hDC : nullptr, width, height));
}
