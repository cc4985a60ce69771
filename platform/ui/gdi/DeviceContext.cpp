// The DC table, DC attributes, object selection and saved states.
#include "platform/ui/gdi/DeviceContext.h"

#include <mutex>
#include <unordered_map>

#include "platform/base/Errors.h"
#include "platform/ui/gdi/Gdi.h"
#include "platform/ui/gdi/WindowSurface.h"

namespace qm::gdi {
namespace {

// Keeps the drawing state behind every HDC and implements the GDI calls that create, change, save
// and clip it. A handle is a key into one process-wide table; the calls look their DeviceContext
// up with FindDc, then read or change its DcState. Selected objects are held as a handle and a
// shared pointer together, and clip regions are raw pointers owned by the state that holds them.
// Drawing code gets its cairo context from Begin, which combines target, clip and offset. The
// mutex covers the table only, not the DCs found in it.
struct DcTable {
    std::mutex m_mutex;
    std::unordered_map<ULONG_PTR, std::unique_ptr<DeviceContext>> m_dcs;
};

// Allocated once and not deleted, so DC calls made while the process exits still find a live
// table.
DcTable& Dcs() {
    static DcTable* table = new DcTable;
    return *table;
}

// Keeps null as null, since a null clip means no narrowing, which differs from an empty region.
cairo_region_t* Copy(cairo_region_t* region) { return region ? cairo_region_copy(region) : nullptr; }

// Picks the slot by object type and sets handle and object together, so they can't drift apart. It
// leaves a bitmap's m_selectedInto alone; that is the caller's job.
void Select(DcState& state, HGDIOBJ handle, const ObjectPtr& object) {
    switch (object->m_type) {
        case OBJ_PEN: state.m_penHandle = handle, state.m_pen = object; break;
        case OBJ_BRUSH: state.m_brushHandle = handle, state.m_brush = object; break;
        case OBJ_FONT: state.m_fontHandle = handle, state.m_font = object; break;
        case OBJ_BITMAP: state.m_bitmapHandle = handle, state.m_bitmap = object; break;
        default: break;
    }
}

// A memory DC starts with a 1x1 monochrome bitmap of its own, as on Windows.
ObjectPtr DefaultBitmap() {
    auto object = std::make_shared<GdiObject>();
    object->m_type = OBJ_BITMAP;
    object->m_data = std::make_shared<Bitmap>(1, 1, 1);
    return object;
}

}  // namespace

DeviceContext::DeviceContext(Kind kind, HWND hwnd) : m_kind(kind), m_hwnd(hwnd) {
    Select(m_state, StockHandle(BLACK_PEN), StockObject(BLACK_PEN));
    Select(m_state, StockHandle(WHITE_BRUSH), StockObject(WHITE_BRUSH));
    Select(m_state, StockHandle(SYSTEM_FONT), StockObject(SYSTEM_FONT));
    if (kind == Kind::Memory) {
        ObjectPtr bitmap = DefaultBitmap();
        // Registered as a real handle, so that SelectObject can return it as the previous bitmap
        // and callers can select it back later.
        m_defaultBitmap = AddObject(bitmap);
        Select(m_state, m_defaultBitmap, bitmap);
    }
}

// The current clip, each saved clip and the visible region are separate allocations owned here, so
// each is destroyed once.
DeviceContext::~DeviceContext() {
    // Releases the bitmap's mark, or SelectObject would go on refusing it for other DCs.
    if (auto bitmap = CurrentBitmap()) bitmap->m_selectedInto = nullptr;
    if (m_defaultBitmap) RemoveObject(m_defaultBitmap);
    if (m_visible) cairo_region_destroy(m_visible);
    if (m_state.m_clip) cairo_region_destroy(m_state.m_clip);
    for (auto& saved : m_saved)
        if (saved.m_clip) cairo_region_destroy(saved.m_clip);
}

// A memory DC has a bitmap from its constructor on. The other kinds need m_surface set before this
// is called, as the constructor leaves it null.
cairo_surface_t* DeviceContext::Target() const {
    if (m_kind == Kind::Memory) return CurrentBitmap()->m_surface;
    return m_surface->m_surface;
}

// Returns a new region that the caller must destroy.
cairo_region_t* DeviceContext::ClipRegion() const {
    cairo_region_t* region;
    if (m_visible) {
        // A copy, because the intersection below changes its first region in place.
        region = cairo_region_copy(m_visible);
    } else {
        cairo_surface_t* target = Target();
        cairo_rectangle_int_t whole{0, 0, cairo_image_surface_get_width(target),
                                    cairo_image_surface_get_height(target)};
        region = cairo_region_create_rectangle(&whole);
    }
    if (m_state.m_clip) cairo_region_intersect(region, m_state.m_clip);
    return region;
}

// The clip rectangles are in device coordinates, so they go in before the translation. An empty
// region leaves an empty path, and clipping to that hides all drawing.
cairo_t* DeviceContext::Begin() const {
    cairo_t* cr = cairo_create(Target());
    cairo_region_t* region = ClipRegion();
    const int n = cairo_region_num_rectangles(region);
    for (int i = 0; i < n; ++i) {
        cairo_rectangle_int_t r;
        cairo_region_get_rectangle(region, i, &r);
        cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    }
    cairo_region_destroy(region);
    cairo_clip(cr);
    // With the window origin at (10, 20) and the viewport origin at (5, 0), logical (0, 0) lands
    // on device (15, 20).
    const POINT offset = DeviceOffset();
    cairo_translate(cr, offset.x, offset.y);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    return cr;
}

// The constructor fills pen, brush and font, so these slots are set from the start. std::get
// throws if the object holds another kind of data.
const Pen& DeviceContext::CurrentPen() const { return std::get<Pen>(m_state.m_pen->m_data); }
const Brush& DeviceContext::CurrentBrush() const { return std::get<Brush>(m_state.m_brush->m_data); }
const Font& DeviceContext::CurrentFont() const { return std::get<Font>(m_state.m_font->m_data); }
// Null for window and paint DCs: only memory DCs get a bitmap, here or in SelectObject.
std::shared_ptr<Bitmap> DeviceContext::CurrentBitmap() const {
    return m_state.m_bitmap ? std::get<std::shared_ptr<Bitmap>>(m_state.m_bitmap->m_data) : nullptr;
}

// The lock ends with the lookup; the pointer stays valid until RemoveDc is called for the handle.
DeviceContext* FindDc(HDC hdc) {
    auto& table = Dcs();
    std::lock_guard lock(table.m_mutex);
    auto it = table.m_dcs.find(reinterpret_cast<ULONG_PTR>(hdc));
    return it == table.m_dcs.end() ? nullptr : it->second.get();
}

HDC AddDc(std::unique_ptr<DeviceContext> dc) {
    ULONG_PTR value = NextHandleValue();
    HDC hdc = reinterpret_cast<HDC>(value);
    dc->m_handle = hdc;
    auto& table = Dcs();
    std::lock_guard lock(table.m_mutex);
    table.m_dcs[value] = std::move(dc);
    return hdc;
}

// The DC is moved out under the lock but destroyed after it is released, so the destructor's work,
// such as RemoveObject, doesn't run while the table is locked.
bool RemoveDc(HDC hdc) {
    std::unique_ptr<DeviceContext> dc;
    {
        auto& table = Dcs();
        std::lock_guard lock(table.m_mutex);
        auto it = table.m_dcs.find(reinterpret_cast<ULONG_PTR>(hdc));
        if (it == table.m_dcs.end()) return false;
        dc = std::move(it->second);
        table.m_dcs.erase(it);
    }
    return true;
}

// Scales each channel from 0..255 to cairo's 0..1: RGB(255, 128, 0) becomes about (1.0, 0.502,
// 0.0).
void SetColor(cairo_t* cr, COLORREF color) {
    cairo_set_source_rgb(cr, GetRValue(color) / 255.0, GetGValue(color) / 255.0, GetBValue(color) / 255.0);
}

// Null both for a null object and for one that isn't a brush.
const Brush* BrushOf(const ObjectPtr& object) { return object ? std::get_if<Brush>(&object->m_data) : nullptr; }

}  // namespace qm::gdi

using qm::gdi::DeviceContext;
using qm::gdi::FindDc;

// The reference DC is ignored: each result starts with the same default state.
HDC CreateCompatibleDC(HDC) {
    return qm::gdi::AddDc(std::make_unique<DeviceContext>(DeviceContext::Kind::Memory, nullptr));
}

BOOL DeleteDC(HDC hdc) {
    DeviceContext* dc = FindDc(hdc);
    // Window and paint DCs are refused and stay in the table.
    if (!dc || dc->m_kind != DeviceContext::Kind::Memory) return FALSE;
    return qm::gdi::RemoveDc(hdc) ? TRUE : FALSE;
}

int SaveDC(HDC hdc) {
    DeviceContext* dc = FindDc(hdc);
    if (!dc) return 0;
    qm::gdi::DcState copy = dc->m_state;
    // The state copy shares the raw clip pointer, so the saved state gets a region of its own;
    // otherwise both would destroy the same one.
    copy.m_clip = qm::gdi::Copy(dc->m_state.m_clip);
    dc->m_saved.push_back(copy);
    // The new depth is also the level to hand to RestoreDC, counted from 1.
    return static_cast<int>(dc->m_saved.size());
}

BOOL RestoreDC(HDC hdc, int saved) {
    DeviceContext* dc = FindDc(hdc);
    if (!dc) return FALSE;
    const int count = static_cast<int>(dc->m_saved.size());
    // Negative values count back from the newest: with three saved states, -1 gives level 3 and -3
    // gives level 1. Zero stays 0 and is refused below.
    const int level = saved < 0 ? count + saved + 1 : saved;
    if (level < 1 || level > count) return FALSE;
    // A bitmap restored into a memory DC must not be in another DC meanwhile.
    auto current = dc->CurrentBitmap();
    // Takes over the saved clip pointer, which is why the loop below frees the clips of the later
    // states but skips this one.
    qm::gdi::DcState restored = dc->m_saved[static_cast<size_t>(level - 1)];
    for (int i = level - 1; i < count; ++i)
        if (i != level - 1 && dc->m_saved[static_cast<size_t>(i)].m_clip)
            cairo_region_destroy(dc->m_saved[static_cast<size_t>(i)].m_clip);
    dc->m_saved.resize(static_cast<size_t>(level - 1));
    // The current clip must go before the assignment overwrites its only pointer.
    if (dc->m_state.m_clip) cairo_region_destroy(dc->m_state.m_clip);
    dc->m_state = restored;
    if (auto bitmap = dc->CurrentBitmap(); bitmap != current) {
        if (current) current->m_selectedInto = nullptr;
        if (bitmap) bitmap->m_selectedInto = hdc;
    }
    return TRUE;
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
    DeviceContext* dc = FindDc(hdc);
    auto found = qm::gdi::FindObject(object);
    if (!dc || !found) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    auto& state = dc->m_state;
    HGDIOBJ previous = nullptr;
    switch (found->m_type) {
        case OBJ_PEN: previous = state.m_penHandle; break;
        case OBJ_BRUSH: previous = state.m_brushHandle; break;
        case OBJ_FONT: previous = state.m_fontHandle; break;
        case OBJ_BITMAP: {
            // Unlike the invalid handles above, this refusal and the next leave the last error
            // unchanged.
            if (dc->m_kind != DeviceContext::Kind::Memory) return nullptr;
            auto bitmap = std::get<std::shared_ptr<qm::gdi::Bitmap>>(found->m_data);
            if (bitmap->m_selectedInto && bitmap->m_selectedInto != hdc) return nullptr;
            // Cleared before the new mark is set, so selecting the bitmap that is already current
            // ends up marked with this DC.
            if (auto current = dc->CurrentBitmap()) current->m_selectedInto = nullptr;
            bitmap->m_selectedInto = hdc;
            previous = state.m_bitmapHandle;
            break;
        }
        default: return nullptr;
    }
    qm::gdi::Select(state, object, found);
    return previous;
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
    DeviceContext* dc = FindDc(hdc);
    if (!dc) return nullptr;
    switch (type) {
        case OBJ_PEN: return dc->m_state.m_penHandle;
        case OBJ_BRUSH: return dc->m_state.m_brushHandle;
        case OBJ_FONT: return dc->m_state.m_fontHandle;
        case OBJ_BITMAP: return dc->m_state.m_bitmapHandle;
        default: return nullptr;
    }
}

namespace {

// Swaps one DcState field, chosen by member pointer, and returns the old value. T is deduced from
// both value and failure, so the two must have the same type.
template <class T, class Member>
T Exchange(HDC hdc, Member member, T value, T failure) {
    DeviceContext* dc = FindDc(hdc);
    if (!dc) return failure;
    T previous = dc->m_state.*member;
    dc->m_state.*member = value;
    return previous;
}

template <class T, class Member>
T Read(HDC hdc, Member member, T failure) {
    DeviceContext* dc = FindDc(hdc);
    return dc ? dc->m_state.*member : failure;
}

using qm::gdi::DcState;

}  // namespace

// The mask drops the top byte, so 0x020000FF is stored as 0x0000FF, and a stored colour can't be
// mistaken for CLR_INVALID.
COLORREF SetTextColor(HDC hdc, COLORREF c) { return Exchange(hdc, &DcState::m_textColor, c & 0xFFFFFF, CLR_INVALID); }
COLORREF GetTextColor(HDC hdc) { return Read(hdc, &DcState::m_textColor, CLR_INVALID); }
COLORREF SetBkColor(HDC hdc, COLORREF c) { return Exchange(hdc, &DcState::m_bkColor, c & 0xFFFFFF, CLR_INVALID); }
COLORREF GetBkColor(HDC hdc) { return Read(hdc, &DcState::m_bkColor, CLR_INVALID); }
COLORREF SetDCBrushColor(HDC hdc, COLORREF c) {
    return Exchange(hdc, &DcState::m_dcBrushColor, c & 0xFFFFFF, CLR_INVALID);
}
COLORREF SetDCPenColor(HDC hdc, COLORREF c) { return Exchange(hdc, &DcState::m_dcPenColor, c & 0xFFFFFF, CLR_INVALID); }
int SetBkMode(HDC hdc, int mode) {
    // Zero is neither of the two modes, so callers can tell a refusal from a previous mode.
    if (mode != TRANSPARENT && mode != OPAQUE) return 0;
    return Exchange(hdc, &DcState::m_bkMode, mode, 0);
}
int GetBkMode(HDC hdc) { return Read(hdc, &DcState::m_bkMode, 0); }
int SetMapMode(HDC hdc, int mode) {
    if (mode != MM_TEXT) return 0;  // the programs draw in pixels only
    return Exchange(hdc, &DcState::m_mapMode, mode, 0);
}
int GetMapMode(HDC hdc) { return Read(hdc, &DcState::m_mapMode, 0); }
// Failure has all bits set, because 0 is a valid alignment (TA_LEFT with TA_TOP).
UINT SetTextAlign(HDC hdc, UINT align) { return Exchange(hdc, &DcState::m_textAlign, align, 0xFFFFFFFFu); }
UINT GetTextAlign(HDC hdc) { return Read(hdc, &DcState::m_textAlign, 0xFFFFFFFFu); }
int SetROP2(HDC hdc, int rop) { return Exchange(hdc, &DcState::m_rop2, rop, 0); }
int SetStretchBltMode(HDC hdc, int mode) { return Exchange(hdc, &DcState::m_stretchMode, mode, 0); }

BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT previous) {
    DeviceContext* dc = FindDc(hdc);
    if (!dc) return FALSE;
    if (previous) *previous = dc->m_state.m_viewportOrigin;
    dc->m_state.m_viewportOrigin = POINT{x, y};
    return TRUE;
}

BOOL GetViewportOrgEx(HDC hdc, LPPOINT origin) {
    DeviceContext* dc = FindDc(hdc);
    // The output is required here, while the two setters accept a null `previous`.
    if (!dc || !origin) return FALSE;
    *origin = dc->m_state.m_viewportOrigin;
    return TRUE;
}

BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, LPPOINT previous) {
    DeviceContext* dc = FindDc(hdc);
    if (!dc) return FALSE;
    // Reported before the move: from (10, 5), an offset of (-3, 2) reports (10, 5) and leaves (7,
    // 7).
    if (previous) *previous = dc->m_state.m_viewportOrigin;
    dc->m_state.m_viewportOrigin.x += dx;
    dc->m_state.m_viewportOrigin.y += dy;
    return TRUE;
}

namespace {

constexpr int NULLREGION = 1, SIMPLEREGION = 2, COMPLEXREGION = 3, REGION_ERROR = 0;

int RegionKind(DeviceContext& dc) {
    cairo_region_t* region = dc.ClipRegion();
    int n = cairo_region_num_rectangles(region);
    cairo_region_destroy(region);
    // Counts the rectangles of the effective clip: an L shape needs two and so is complex.
    return n == 0 ? NULLREGION : n == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Narrows the DC's clip by a logical rectangle: kept inside or left out.
int NarrowClip(HDC hdc, int left, int top, int right, int bottom, bool keepInside) {
    DeviceContext* dc = FindDc(hdc);
    if (!dc) return REGION_ERROR;
    const POINT offset = dc->DeviceOffset();
    // With offset (5, 5), the rectangle (10, 10, 30, 20) becomes x 15, y 15, width 20, height 10.
    // Reversed edges give size 0, which empties the clip when kept inside and changes nothing when
    // left out.
    cairo_rectangle_int_t box{left + offset.x, top + offset.y, std::max(right - left, 0), std::max(bottom - top, 0)};
    auto& clip = dc->m_state.m_clip;
    // The first narrowing starts from the visible area, so there is something to subtract from.
    // The result is in device coordinates, so later viewport moves don't shift it.
    if (!clip) clip = dc->ClipRegion();
    if (keepInside)
        cairo_region_intersect_rectangle(clip, &box);
    else
        cairo_region_subtract_rectangle(clip, &box);
    return RegionKind(*dc);
}

}  // namespace

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
    return NarrowClip(hdc, left, top, right, bottom, true);
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) {
    return NarrowClip(hdc, left, top, right, bottom, false);
}

int GetClipBox(HDC hdc, LPRECT rect) {
    DeviceContext* dc = FindDc(hdc);
    if (!dc || !rect) return REGION_ERROR;
    cairo_region_t* region = dc->ClipRegion();
    cairo_rectangle_int_t box;
    cairo_region_get_extents(region, &box);
    cairo_region_destroy(region);
    // Back from device to logical coordinates, the reverse of the step in NarrowClip.
    const POINT offset = dc->DeviceOffset();
    *rect = RECT{box.x - offset.x, box.y - offset.y, box.x + box.width - offset.x, box.y + box.height - offset.y};
    return RegionKind(*dc);
}
