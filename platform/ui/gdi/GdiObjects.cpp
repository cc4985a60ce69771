// The table of GDI objects, the stock objects and the object functions.
#include "platform/ui/gdi/GdiObjects.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "platform/base/Errors.h"
#include "platform/ui/gdi/Gdi.h"

namespace qm::gdi {
namespace {

// Turns GDI handles into objects: a handle is a number, and one locked map leads from it to a
// shared pointer. The create functions build an object and add it under a new number; the query
// and delete functions look it up again. A lookup returns shared ownership, so an object removed
// from the map lives on while someone still holds it. Stock objects are built on first use and
// entered in the same map, while system colour brushes stay outside it and are found by small
// fixed values. The mutex guards the map, not the contents of the objects.
struct ObjectTable {
    std::mutex m_mutex;
    std::unordered_map<ULONG_PTR, ObjectPtr> m_objects;
};

// Never destroyed: DCs and objects may be released while the process ends.
ObjectTable& Table() {
    static ObjectTable* table = new ObjectTable;
    return *table;
}

// DC_PEN is the highest stock index. Indices that TheStock does not fill stay null, both as object
// and as handle.
constexpr int kStockCount = DC_PEN + 1;

// Widths below 1 become 1, so a pen asked for with width 0 reports 1 from GetObjectW.
ObjectPtr MakePen(int style, int width, COLORREF color) {
    auto object = std::make_shared<GdiObject>();
    object->m_type = OBJ_PEN;
    object->m_data = Pen{style, std::max(width, 1), color};
    return object;
}

ObjectPtr MakeBrush(bool null, COLORREF color) {
    auto object = std::make_shared<GdiObject>();
    object->m_type = OBJ_BRUSH;
    object->m_data = Brush{null, color};
    return object;
}

// The face is copied without a length check, so it must be shorter than LF_FACESIZE; the zeroed
// LOGFONTW supplies the terminator. By the GDI rule a positive height is the cell height and a
// negative one the character height.
ObjectPtr MakeFont(int height, int weight, const char16_t* face, BYTE pitch) {
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfPitchAndFamily = pitch;
    std::char_traits<char16_t>::copy(lf.lfFaceName, face, std::char_traits<char16_t>::length(face));
    auto object = std::make_shared<GdiObject>();
    object->m_type = OBJ_FONT;
    object->m_data = Font{lf};
    return object;
}

struct Stock {
    ObjectPtr m_objects[kStockCount];
    HGDIOBJ m_handles[kStockCount] = {};
    ObjectPtr m_sysBrushes[COLOR_MENUBAR + 1];  // found by the values 1..31
};

// Built once, by whichever thread asks first. That first call locks the table's mutex, which is
// not recursive, so it must not be made with the table already locked.
Stock& TheStock() {
    static Stock* stock = [] {
        auto* s = new Stock;
        s->m_objects[WHITE_BRUSH] = MakeBrush(false, RGB(255, 255, 255));
        s->m_objects[LTGRAY_BRUSH] = MakeBrush(false, RGB(192, 192, 192));
        s->m_objects[GRAY_BRUSH] = MakeBrush(false, RGB(128, 128, 128));
        s->m_objects[DKGRAY_BRUSH] = MakeBrush(false, RGB(64, 64, 64));
        s->m_objects[BLACK_BRUSH] = MakeBrush(false, RGB(0, 0, 0));
        s->m_objects[NULL_BRUSH] = MakeBrush(true, 0);
        s->m_objects[WHITE_PEN] = MakePen(PS_SOLID, 1, RGB(255, 255, 255));
        s->m_objects[BLACK_PEN] = MakePen(PS_SOLID, 1, RGB(0, 0, 0));
        s->m_objects[NULL_PEN] = MakePen(PS_NULL, 1, 0);
        s->m_objects[OEM_FIXED_FONT] = MakeFont(12, FW_NORMAL, u"Terminal", FIXED_PITCH | FF_MODERN);
        s->m_objects[ANSI_FIXED_FONT] = MakeFont(13, FW_NORMAL, u"Courier", FIXED_PITCH | FF_MODERN);
        s->m_objects[ANSI_VAR_FONT] = MakeFont(13, FW_NORMAL, u"MS Sans Serif", VARIABLE_PITCH | FF_SWISS);
        s->m_objects[SYSTEM_FONT] = MakeFont(16, FW_BOLD, u"System", VARIABLE_PITCH | FF_SWISS);
        // One object under two indices; the loop below still gives each index its own handle.
        s->m_objects[DEVICE_DEFAULT_FONT] = s->m_objects[SYSTEM_FONT];
        s->m_objects[SYSTEM_FIXED_FONT] = MakeFont(16, FW_NORMAL, u"Fixedsys", FIXED_PITCH | FF_MODERN);
        s->m_objects[DEFAULT_GUI_FONT] = MakeFont(-11, FW_NORMAL, u"MS Shell Dlg", VARIABLE_PITCH | FF_SWISS);
        s->m_objects[DC_BRUSH] = MakeBrush(false, RGB(255, 255, 255));
        s->m_objects[DC_PEN] = MakePen(PS_SOLID, 1, RGB(0, 0, 0));
        auto& table = Table();
        std::lock_guard lock(table.m_mutex);
        for (int i = 0; i < kStockCount; ++i) {
            if (!s->m_objects[i]) continue;
            s->m_objects[i]->m_stock = true;
            ULONG_PTR value = NextHandleValue();
            table.m_objects[value] = s->m_objects[i];
            s->m_handles[i] = reinterpret_cast<HGDIOBJ>(value);
        }
        for (int i = 0; i <= COLOR_MENUBAR; ++i) {
            // The table is still locked and the stock unfinished here, so GetSysColor must not
            // look up an object by handle.
            s->m_sysBrushes[i] = MakeBrush(false, GetSysColor(i));
            s->m_sysBrushes[i]->m_stock = true;
        }
        return s;
    }();
    return *stock;
}

}  // namespace

ULONG_PTR NextHandleValue() {
    // Far above the small values that stand for system colours and resource ids.
    static std::atomic<ULONG_PTR> next{0x10000};
    // Yields 0x10000, 0x10004, 0x10008 and so on. Numbers are not handed out again after a
    // deletion, so a stale handle finds nothing rather than a newer object.
    return next.fetch_add(4);
}

ObjectPtr FindObject(HGDIOBJ handle) {
    auto value = reinterpret_cast<ULONG_PTR>(handle);
    // The value is the colour index plus one, which keeps 0 free as the null handle: COLOR_WINDOW
    // is 5, so 6 finds m_sysBrushes[5].
    if (value > 0 && value <= COLOR_MENUBAR + 1) return TheStock().m_sysBrushes[value - 1];
    // Called before the lock is taken, because building the stock takes the same lock.
    TheStock();
    auto& table = Table();
    std::lock_guard lock(table.m_mutex);
    auto it = table.m_objects.find(value);
    // The pointer is copied under the lock, so another thread's deletion cannot free the object
    // while the caller uses it.
    return it == table.m_objects.end() ? nullptr : it->second;
}

HGDIOBJ AddObject(ObjectPtr object) {
    ULONG_PTR value = NextHandleValue();
    auto& table = Table();
    std::lock_guard lock(table.m_mutex);
    table.m_objects[value] = std::move(object);
    return reinterpret_cast<HGDIOBJ>(value);
}

// True means the handle was in the table, not that it is gone: stock objects stay. System colour
// brushes are not in the table, so their handles give false.
bool RemoveObject(HGDIOBJ handle) {
    auto& table = Table();
    std::lock_guard lock(table.m_mutex);
    auto it = table.m_objects.find(reinterpret_cast<ULONG_PTR>(handle));
    if (it == table.m_objects.end()) return false;
    if (!it->second->m_stock) table.m_objects.erase(it);
    return true;
}

ObjectPtr StockObject(int index) {
    if (index < 0 || index >= kStockCount) return nullptr;
    return TheStock().m_objects[index];
}

HGDIOBJ StockHandle(int index) {
    if (index < 0 || index >= kStockCount) return nullptr;
    return TheStock().m_handles[index];
}

// An empty or negative size is recorded as 0 but still gets a surface of at least 1 x 1. Both
// formats take 32 bits a pixel; bitsPerPixel is merely remembered.
Bitmap::Bitmap(int width, int height, int bitsPerPixel, bool alpha)
    : m_surface(cairo_image_surface_create(alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, std::max(width, 1),
                                           std::max(height, 1))),
      m_width(std::max(width, 0)),
      m_height(std::max(height, 0)),
      m_bitsPerPixel(bitsPerPixel) {}

// Drops this object's reference; a cairo context still drawing on the surface holds its own.
Bitmap::~Bitmap() { cairo_surface_destroy(m_surface); }

}  // namespace qm::gdi

using qm::gdi::GdiObject;

HGDIOBJ GetStockObject(int index) { return qm::gdi::StockHandle(index); }

BOOL DeleteObject(HGDIOBJ object) {
    if (!object) return FALSE;
    // This reference outlasts RemoveObject, so even a last owner frees the object after the table
    // is unlocked.
    auto found = qm::gdi::FindObject(object);
    if (!found || found->m_type == 0) return FALSE;
    return qm::gdi::RemoveObject(object) ? TRUE : FALSE;
}

DWORD GetObjectType(HGDIOBJ object) {
    auto found = qm::gdi::FindObject(object);
    if (!found) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return found->m_type;
}

int GetObjectW(HGDIOBJ object, int size, LPVOID buffer) {
    auto found = qm::gdi::FindObject(object);
    if (!found) return 0;
    // Without a buffer the answer is the size needed. A buffer that is too small gets 0 and is
    // left untouched, never partly filled.
    auto give = [&](const auto& value) {
        const int need = static_cast<int>(sizeof(value));
        if (!buffer) return need;
        if (size < need) return 0;
        std::memcpy(buffer, &value, sizeof(value));
        return need;
    };
    if (auto* pen = std::get_if<qm::gdi::Pen>(&found->m_data))
        return give(LOGPEN{static_cast<UINT>(pen->m_style), POINT{pen->m_width, 0}, pen->m_color});
    if (auto* brush = std::get_if<qm::gdi::Brush>(&found->m_data))
        return give(LOGBRUSH{brush->m_null ? BS_NULL : BS_SOLID, brush->m_color, 0});
    if (auto* font = std::get_if<qm::gdi::Font>(&found->m_data)) return give(font->m_logFont);
    if (auto* bitmap = std::get_if<std::shared_ptr<qm::gdi::Bitmap>>(&found->m_data)) {
        const auto& b = **bitmap;
        // Rows are rounded up to whole 16-bit words: 5 pixels at 24 bits are 120 bits, (120 + 15)
        // / 16 = 8 words, so 16 bytes. This follows the recorded depth, not the 32-bit surface.
        LONG widthBytes = ((b.m_width * b.m_bitsPerPixel + 15) / 16) * 2;
        return give(BITMAP{0, b.m_width, b.m_height, widthBytes, 1, static_cast<WORD>(b.m_bitsPerPixel), nullptr});
    }
    return 0;
}

HPEN CreatePen(int style, int width, COLORREF color) {
    // Styles above PS_INSIDEFRAME are refused; bits outside the style mask are ignored.
    if ((style & PS_STYLE_MASK) > PS_INSIDEFRAME) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Styled lines are always one pixel wide, as on Windows.
    int s = style & PS_STYLE_MASK;
    if (s >= PS_DASH && s <= PS_DASHDOTDOT) width = 1;
    // The mask drops the top byte, leaving plain 0x00BBGGRR.
    return static_cast<HPEN>(qm::gdi::AddObject(qm::gdi::MakePen(s, width, color & 0xFFFFFF)));
}

HPEN CreatePenIndirect(const LOGPEN* pen) {
    if (!pen) return nullptr;
    return CreatePen(static_cast<int>(pen->lopnStyle), pen->lopnWidth.x, pen->lopnColor);
}

HBRUSH CreateSolidBrush(COLORREF color) {
    return static_cast<HBRUSH>(qm::gdi::AddObject(qm::gdi::MakeBrush(false, color & 0xFFFFFF)));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush) {
    if (!brush) return nullptr;
    // A null brush is an object with a handle of its own, unlike the null handle returned for a
    // null argument. Other styles become a solid brush of lbColor.
    if (brush->lbStyle == BS_NULL) return static_cast<HBRUSH>(qm::gdi::AddObject(qm::gdi::MakeBrush(true, 0)));
    return CreateSolidBrush(brush->lbColor);
}

HFONT CreateFontIndirectW(const LOGFONTW* font) {
    if (!font) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto object = std::make_shared<GdiObject>();
    object->m_type = OBJ_FONT;
    qm::gdi::Font f{*font};
    // A caller may have filled the whole array, so the copy is terminated here before anything
    // reads it as a string.
    f.m_logFont.lfFaceName[LF_FACESIZE - 1] = 0;
    object->m_data = f;
    return static_cast<HFONT>(qm::gdi::AddObject(std::move(object)));
}

HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, LPCWSTR face) {
    // The flags are compared with 0 before narrowing; a plain cast to BYTE would turn 256 into 0.
    LOGFONTW lf{height,
                width,
                escapement,
                orientation,
                weight,
                static_cast<BYTE>(italic != 0),
                static_cast<BYTE>(underline != 0),
                static_cast<BYTE>(strikeOut != 0),
                static_cast<BYTE>(charSet),
                static_cast<BYTE>(outPrecision),
                static_cast<BYTE>(clipPrecision),
                static_cast<BYTE>(quality),
                static_cast<BYTE>(pitchAndFamily),
                {}};
    if (face) {
        // A name of 40 characters keeps its first 31, leaving room for the terminator. A null face
        // leaves the name empty.
        size_t n = std::min<size_t>(std::char_traits<char16_t>::length(face), LF_FACESIZE - 1);
        std::char_traits<char16_t>::copy(lf.lfFaceName, face, n);
    }
    return CreateFontIndirectW(&lf);
}
