#pragma once
// Inside the drawing layer: the GDI objects behind the handles. Objects are
// shared: a DC keeps what is selected into it alive, so deleting a selected
// object never leaves the DC with a dangling one. Stock objects live for the
// whole process and are never freed.
#include "platform/ui/gdi/DrawingLibraries.h"

#include <memory>
#include <variant>

#include "platform/ui/gdi/GdiTypes.h"

namespace qm::gdi {

struct Pen {
    int m_style = PS_SOLID;
    int m_width = 1;
    COLORREF m_color = 0;
};

struct Brush {
    bool m_null = false;
    COLORREF m_color = 0;
};

struct Font {
    LOGFONTW m_logFont{};
};

// A bitmap is a cairo image surface (RGB24; icons ARGB32).
struct Bitmap {
    Bitmap(int width, int height, int bitsPerPixel, bool alpha = false);
    ~Bitmap();
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;

    cairo_surface_t* m_surface;
    int m_width;
    int m_height;
    int m_bitsPerPixel;
    HDC m_selectedInto = nullptr;  // a bitmap is in at most one memory DC
};

struct Icon {
    std::shared_ptr<Bitmap> m_image;  // ARGB32
};

struct GdiObject {
    DWORD m_type = 0;  // OBJ_PEN, OBJ_BRUSH, OBJ_FONT, OBJ_BITMAP; 0 for an icon
    bool m_stock = false;
    std::variant<Pen, Brush, Font, std::shared_ptr<Bitmap>, Icon> m_data;
};
using ObjectPtr = std::shared_ptr<GdiObject>;

// The object behind a handle, or null. A brush handle 1..31 stands for the
// system colour one below it, as class backgrounds give them.
ObjectPtr FindObject(HGDIOBJ handle);
HGDIOBJ AddObject(ObjectPtr object);
// Frees the handle; stock objects stay. False for an unknown handle.
bool RemoveObject(HGDIOBJ handle);
ObjectPtr StockObject(int index);
HGDIOBJ StockHandle(int index);

// Handles of DCs and objects come from one counter, so no DC handle is ever
// mistaken for an object handle.
ULONG_PTR NextHandleValue();

}  // namespace qm::gdi
