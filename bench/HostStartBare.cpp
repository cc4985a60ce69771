// The fair floor of the host's start: a program linking what QMSet-up links
// that loads the modules the host loads on the simulator and starts the font
// and drawing libraries as the host's first text does (the font set-up, the
// host's two faces, a line drawn), then returns. What the host takes beyond
// it is the host's own work.
#include "platform/base/Module.h"
#include "platform/com/Com.h"
#include "platform/ui/gdi/Gdi.h"

int main() {
    if (CoInitialize(nullptr) != S_OK) return 1;
    HMODULE modules[] = {LoadLibraryA("QelParam2"), LoadLibraryA("OrvekQm"), LoadLibraryA("QMSetup")};
    int rc = 0;
    for (HMODULE module : modules)
        if (!module) rc = 1;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 200, 40);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    for (const char16_t* face : {u"MS Shell Dlg", u"Courier New"}) {
        HFONT font = CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                 CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, face);
        HGDIOBJ oldFont = SelectObject(dc, font);
        SIZE size{};
        if (!TextOutW(dc, 0, 0, u"QM Setup", 8) || !GetTextExtentPoint32W(dc, u"QM Setup", 8, &size)) rc = 1;
        SelectObject(dc, oldFont);
        DeleteObject(font);
    }
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
    for (HMODULE module : modules)
        if (module) FreeLibrary(module);
    CoUninitialize();
    return rc;
}
