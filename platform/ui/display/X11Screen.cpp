#include "platform/ui/display/X11Screen.h"


#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/base/Utf.h"
#include "platform/ui/UiConstants.h"

namespace qm::ui::display {
namespace {

constexpr int kWheelNotch = 120;  // what one notch of the wheel turns

constexpr uint32_t kEvents = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_KEY_PRESS |
                             XCB_EVENT_MASK_KEY_RELEASE | XCB_EVENT_MASK_BUTTON_PRESS |
                             XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION |
                             XCB_EVENT_MASK_FOCUS_CHANGE | XCB_EVENT_MASK_PROPERTY_CHANGE;

// _NET_ACTIVE_WINDOW: the request comes from an application.
constexpr uint32_t kSourceApplication = 1;
// _NET_WM_STATE: the actions on a state.
constexpr uint32_t kStateRemove = 0, kStateAdd = 1;

// The fields of WM_NORMAL_HINTS this sets: a position and size the program
// chose, for a window without a sizing border its one size, and that the
// position given is the frame's top-left corner.
constexpr uint32_t kUserPosition = 1, kUserSize = 2, kProgramPosition = 4, kProgramSize = 8, kMinSize = 16,
                   kMaxSize = 32, kWinGravity = 512;
constexpr uint32_t kNorthWestGravity = 1;
// _MOTIF_WM_HINTS: the functions field, and the functions a window offers.
constexpr uint32_t kMotifFunctions = 1, kFunctionResize = 2, kFunctionMove = 4, kFunctionMinimize = 8,
                   kFunctionMaximize = 16, kFunctionClose = 32;

uint16_t Extent(LONG from, LONG to) { return static_cast<uint16_t>(std::clamp<LONG>(to - from, 1, 0x7FFF)); }

// Keys that type nothing, by keysym.
struct NamedKey {
    xcb_keysym_t m_sym;
    UINT m_vk;
};
constexpr NamedKey kNamedKeys[] = {
    {0xFF08, VK_BACK},    {0xFF09, VK_TAB},    {0xFE20, VK_TAB},     {0xFF0D, VK_RETURN},  {0xFF8D, VK_RETURN},
    {0xFF1B, VK_ESCAPE},  {0xFFFF, VK_DELETE}, {0xFF9F, VK_DELETE},  {0xFF50, VK_HOME},    {0xFF95, VK_HOME},
    {0xFF51, VK_LEFT},    {0xFF96, VK_LEFT},   {0xFF52, VK_UP},      {0xFF97, VK_UP},      {0xFF53, VK_RIGHT},
    {0xFF98, VK_RIGHT},   {0xFF54, VK_DOWN},   {0xFF99, VK_DOWN},    {0xFF55, VK_PRIOR},   {0xFF9A, VK_PRIOR},
    {0xFF56, VK_NEXT},    {0xFF9B, VK_NEXT},   {0xFF57, VK_END},     {0xFF9C, VK_END},     {0xFF63, 0x2D},
    {0xFFE1, VK_SHIFT},   {0xFFE2, VK_SHIFT},  {0xFFE3, VK_CONTROL}, {0xFFE4, VK_CONTROL}, {0xFFE9, VK_MENU},
    {0xFFEA, VK_MENU},    {0xFFE7, VK_MENU},   {0x20, VK_SPACE},     {0x2D, 0xBD},         {0x2E, 0xBE},
    {0x2C, 0xBC},         {0xFFAE, 0x6E},      {0xFFAB, 0x6B},       {0xFFAD, 0x6D},       {0xFFAA, 0x6A},
    {0xFFAF, 0x6F},
};

UINT VirtualKeyOf(xcb_keysym_t sym) {
    if (sym >= 'a' && sym <= 'z') return sym - 'a' + 'A';
    if ((sym >= 'A' && sym <= 'Z') || (sym >= '0' && sym <= '9')) return sym;
    if (sym >= 0xFFB0 && sym <= 0xFFB9) return 0x60 + (sym - 0xFFB0);  // the keypad's digits
    if (sym >= 0xFFBE && sym <= 0xFFC9) return 0x70 + (sym - 0xFFBE);  // F1 to F12
    for (const NamedKey& key : kNamedKeys)
        if (key.m_sym == sym) return key.m_vk;
    return 0;
}

// The character a keysym types; 0 for none.
char32_t CharacterOf(xcb_keysym_t sym) {
    if ((sym >= 0x20 && sym <= 0x7E) || (sym >= 0xA0 && sym <= 0xFF)) return sym;  // Latin-1 keysyms are code points
    if ((sym & 0xFF000000) == 0x01000000) return sym & 0x00FFFFFF;                  // the Unicode keysyms
    if (sym >= 0xFFB0 && sym <= 0xFFB9) return U'0' + (sym - 0xFFB0);
    if (sym == 0xFFAE) return U'.';
    return 0;
}

// Whether a FocusIn or FocusOut says the keyboard moved between windows:
// not the pointer's share of it, nor a grab starting or ending.
bool KeyboardMoved(const xcb_focus_in_event_t& e) {
    return e.detail != XCB_NOTIFY_DETAIL_POINTER && e.mode != XCB_NOTIFY_MODE_GRAB &&
           e.mode != XCB_NOTIFY_MODE_UNGRAB;
}

// The glyph of the server's cursor font for each system cursor.
struct CursorGlyph {
    unsigned m_shape;
    uint16_t m_glyph;
};
constexpr CursorGlyph kCursorGlyphs[] = {
    {32512, 68},  {32513, 152}, {32514, 150}, {32515, 34}, {32644, 108},
    {32645, 116}, {32646, 52},  {32648, 0},   {32649, 60}, {32650, 150},
};

}  // namespace

X11Screen* X11Screen::Open(const char* name, EventSink sink) {
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(name, &screenNumber);
    if (!connection || xcb_connection_has_error(connection)) {
        if (connection) xcb_disconnect(connection);
        return nullptr;
    }
    auto* screen = new X11Screen(connection, std::move(sink));
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; it.rem && i < screenNumber; ++i) xcb_screen_next(&it);
    screen->m_screen = it.data;
    for (auto depths = xcb_screen_allowed_depths_iterator(it.data); depths.rem && !screen->m_visual;
         xcb_depth_next(&depths)) {
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem; xcb_visualtype_next(&visuals)) {
            if (visuals.data->visual_id == it.data->root_visual) {
                screen->m_visual = visuals.data;
                break;
            }
        }
    }
    if (!screen->m_visual || it.data->root_depth != 24) {
        // The surfaces are 24-bit RGB; another screen depth would need converting.
        std::fprintf(stderr, "display: the screen is not 24-bit true colour; running headless\n");
        xcb_disconnect(connection);
        delete screen;
        return nullptr;
    }
    screen->m_protocols = screen->Atom("WM_PROTOCOLS");
    screen->m_deleteWindow = screen->Atom("WM_DELETE_WINDOW");
    screen->m_netName = screen->Atom("_NET_WM_NAME");
    screen->m_utf8 = screen->Atom("UTF8_STRING");
    screen->m_state = screen->Atom("_NET_WM_STATE");
    screen->m_stateAbove = screen->Atom("_NET_WM_STATE_ABOVE");
    screen->m_windowType = screen->Atom("_NET_WM_WINDOW_TYPE");
    screen->m_typeDialog = screen->Atom("_NET_WM_WINDOW_TYPE_DIALOG");
    screen->m_typeNormal = screen->Atom("_NET_WM_WINDOW_TYPE_NORMAL");
    screen->m_motifHints = screen->Atom("_MOTIF_WM_HINTS");
    screen->m_activeWindow = screen->Atom("_NET_ACTIVE_WINDOW");
    screen->m_userTime = screen->Atom("_NET_WM_USER_TIME");
    screen->m_frameExtents = screen->Atom("_NET_FRAME_EXTENTS");
    screen->ReadKeyboardMap();
    screen->m_reader = std::thread([screen] { screen->ReadEvents(); });
    screen->m_reader.detach();
    return screen;
}

X11Screen::X11Screen(xcb_connection_t* connection, EventSink sink)
    : m_connection(connection), m_sink(std::move(sink)) {}

xcb_atom_t X11Screen::Atom(const char* name) {
    auto cookie = xcb_intern_atom(m_connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(m_connection, cookie, nullptr);
    xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

void X11Screen::SetTitleLocked(xcb_window_t id, const std::string& title) {
    const auto length = static_cast<uint32_t>(title.size());
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, length,
                        title.data());
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, id, m_netName, m_utf8, 8, length, title.data());
}

void X11Screen::SizeHintsLocked(xcb_window_t id, const RECT& rect, bool fixed) {
    const uint32_t width = Extent(rect.left, rect.right), height = Extent(rect.top, rect.bottom);
    uint32_t hints[18] = {kUserPosition | kUserSize | kProgramPosition | kProgramSize | kWinGravity |
                              (fixed ? kMinSize | kMaxSize : 0),
                          static_cast<uint32_t>(rect.left), static_cast<uint32_t>(rect.top), width, height};
    hints[17] = kNorthWestGravity;
    if (fixed) {
        hints[5] = hints[7] = width;
        hints[6] = hints[8] = height;
    }
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32,
                        18, hints);
}

void X11Screen::RaiseTopmostLocked() {
    const uint32_t above = XCB_STACK_MODE_ABOVE;
    for (auto& [hwnd, shown] : m_shown)
        if (shown.m_topmost) xcb_configure_window(m_connection, shown.m_id, XCB_CONFIG_WINDOW_STACK_MODE, &above);
}

void X11Screen::Show(HWND hwnd, const WindowLook& look) {
    std::lock_guard lock(m_mutex);
    auto found = m_shown.find(hwnd);
    if (found == m_shown.end()) {
        Shown shown;
        shown.m_id = xcb_generate_id(m_connection);
        shown.m_width = Extent(look.m_rect.left, look.m_rect.right);
        shown.m_height = Extent(look.m_rect.top, look.m_rect.bottom);
        shown.m_topmost = look.m_topmost;
        // No background until the window has its picture (below).
        const uint32_t values[] = {XCB_BACK_PIXMAP_NONE, look.m_framed ? 0u : 1u, kEvents, CursorLocked(m_cursorShape)};
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, shown.m_id, m_screen->root,
                          static_cast<int16_t>(look.m_rect.left), static_cast<int16_t>(look.m_rect.top),
                          static_cast<uint16_t>(shown.m_width), static_cast<uint16_t>(shown.m_height), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, m_screen->root_visual,
                          XCB_CW_BACK_PIXMAP | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK | XCB_CW_CURSOR,
                          values);
        SetTitleLocked(shown.m_id, look.m_title);
        static const char kClass[] = "qm\0QM";
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, shown.m_id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            sizeof kClass, kClass);
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, shown.m_id, m_protocols, XCB_ATOM_ATOM, 32, 1,
                            &m_deleteWindow);
        shown.m_fixed = look.m_framed && !look.m_sizable;
        SizeHintsLocked(shown.m_id, look.m_rect, shown.m_fixed);
        if (look.m_framed) {
            // What the window manager offers: no resizing without a sizing border,
            // maximise and minimise only when the window has their boxes.
            const uint32_t functions = kFunctionMove | kFunctionClose | (look.m_sizable ? kFunctionResize : 0) |
                                       (look.m_maximizable ? kFunctionMaximize : 0) |
                                       (look.m_minimizable ? kFunctionMinimize : 0);
            const uint32_t motif[5] = {kMotifFunctions, functions, 0, 0, 0};
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, shown.m_id, m_motifHints, m_motifHints, 32, 5,
                                motif);
        }
        const xcb_atom_t type = look.m_owner ? m_typeDialog : m_typeNormal;
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, shown.m_id, m_windowType, XCB_ATOM_ATOM, 32, 1,
                            &type);
        if (look.m_topmost)
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, shown.m_id, m_state, XCB_ATOM_ATOM, 32, 1,
                                &m_stateAbove);
        SizePictureLocked(shown);
        found = m_shown.emplace(hwnd, shown).first;
        m_windows.emplace(shown.m_id, hwnd);
    }
    Shown& shown = found->second;
    // An owned window (a dialog, a message box) stays above its owner.
    auto owner = look.m_owner ? m_shown.find(look.m_owner) : m_shown.end();
    if (owner != m_shown.end())
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, shown.m_id, XCB_ATOM_WM_TRANSIENT_FOR,
                            XCB_ATOM_WINDOW, 32, 1, &owner->second.m_id);
    if (shown.m_topmost != look.m_topmost) SetStateAboveLocked(shown, look.m_topmost);
    shown.m_topmost = look.m_topmost;
    // A user time of 0 tells the window manager not to focus the window when it maps.
    const uint32_t never = 0;
    if (look.m_activating)
        xcb_delete_property(m_connection, shown.m_id, m_userTime);
    else
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, shown.m_id, m_userTime, XCB_ATOM_CARDINAL, 32, 1,
                            &never);
    shown.m_mapRequested = true;
    xcb_map_window(m_connection, shown.m_id);
    RaiseTopmostLocked();
    xcb_flush(m_connection);
}

void X11Screen::SetStateAboveLocked(const Shown& shown, bool above) {
    if (!shown.m_mapRequested) {
        // A window not shown yet carries its state for the window manager to read when it maps.
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, shown.m_id, m_state, XCB_ATOM_ATOM, 32,
                            above ? 1 : 0, &m_stateAbove);
        return;
    }
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = shown.m_id;
    message.type = m_state;
    message.data.data32[0] = above ? kStateAdd : kStateRemove;
    message.data.data32[1] = m_stateAbove;
    xcb_send_event(m_connection, 0, m_screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
}

void X11Screen::Hide(HWND hwnd) {
    std::lock_guard lock(m_mutex);
    auto found = m_shown.find(hwnd);
    if (found == m_shown.end()) return;
    found->second.m_mapped = false;
    found->second.m_mapRequested = false;
    if (m_focusOnMap == hwnd) m_focusOnMap = nullptr;
    // Focus given to it may never be answered now.
    std::erase(m_focusEchoes, found->second.m_id);
    xcb_unmap_window(m_connection, found->second.m_id);
    xcb_flush(m_connection);
}

void X11Screen::TakeFocus(HWND hwnd) {
    std::lock_guard lock(m_mutex);
    auto found = m_shown.find(hwnd);
    // Focus on a window that is not viewable is an error: wait for its map.
    if (found == m_shown.end() || !found->second.m_mapped) {
        m_focusOnMap = hwnd;
        return;
    }
    m_focusOnMap = nullptr;
    ActivateLocked(found->second.m_id);
    xcb_flush(m_connection);
}

void X11Screen::ActivateLocked(xcb_window_t id) {
    if (id == m_focused) return;
    const xcb_window_t active = m_focused;
    // Without a window manager the window rises and takes the keyboard
    // itself; a window manager is asked as it expects (it raises and
    // focuses the window, and keeps its own order of windows right).
    const uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(m_connection, id, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    FocusLocked(id);
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = m_activeWindow;
    message.data.data32[0] = kSourceApplication;
    message.data.data32[1] = m_lastTime;
    message.data.data32[2] = active;
    xcb_send_event(m_connection, 0, m_screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    RaiseTopmostLocked();
}

bool X11Screen::ActivationPendingLocked() const {
    if (!m_focusEchoes.empty()) return true;
    auto waiting = m_focusOnMap ? m_shown.find(m_focusOnMap) : m_shown.end();
    return waiting != m_shown.end() && waiting->second.m_mapRequested && !waiting->second.m_mapped;
}

void X11Screen::FocusLocked(xcb_window_t id) {
    if (id == m_focused) return;
    m_focused = id;
    m_focusEchoes.push_back(id);
    xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_PARENT, id, XCB_CURRENT_TIME);
    xcb_flush(m_connection);
}

xcb_cursor_t X11Screen::CursorLocked(unsigned shape) {
    auto found = m_cursors.find(shape);
    if (found != m_cursors.end()) return found->second;
    const xcb_cursor_t cursor = xcb_generate_id(m_connection);
    if (shape == 0) {
        // Hidden: a cursor of one clear pixel.
        const xcb_pixmap_t empty = xcb_generate_id(m_connection);
        xcb_create_pixmap(m_connection, 1, empty, m_screen->root, 1, 1);
        xcb_create_cursor(m_connection, cursor, empty, empty, 0, 0, 0, 0, 0, 0, 0, 0);
        xcb_free_pixmap(m_connection, empty);
    } else {
        const auto* glyph = std::find_if(std::begin(kCursorGlyphs), std::end(kCursorGlyphs),
                                         [shape](const CursorGlyph& g) { return g.m_shape == shape; });
        const uint16_t index = glyph == std::end(kCursorGlyphs) ? kCursorGlyphs[0].m_glyph : glyph->m_glyph;
        const xcb_font_t font = xcb_generate_id(m_connection);
        xcb_open_font(m_connection, font, 6, "cursor");
        // Black on white; the font's next glyph is each shape's mask.
        xcb_create_glyph_cursor(m_connection, cursor, font, font, index, static_cast<uint16_t>(index + 1), 0, 0, 0,
                                0xFFFF, 0xFFFF, 0xFFFF);
        xcb_close_font(m_connection, font);
    }
    m_cursors.emplace(shape, cursor);
    return cursor;
}

void X11Screen::SetCursor(unsigned shape) {
    std::lock_guard lock(m_mutex);
    m_cursorShape = shape;
    const uint32_t cursor = CursorLocked(shape);
    for (auto& [hwnd, shown] : m_shown) xcb_change_window_attributes(m_connection, shown.m_id, XCB_CW_CURSOR, &cursor);
    xcb_flush(m_connection);
}

void X11Screen::MappedLocked(xcb_window_t id, bool mapped) {
    auto window = m_windows.find(id);
    if (window == m_windows.end()) return;
    auto found = m_shown.find(window->second);
    if (found == m_shown.end()) return;
    found->second.m_mapped = mapped;
    if (mapped && !found->second.m_mapRequested) {
        // Hidden while the window manager still held its map: the unmap
        // reached a window not mapped yet and did nothing, and the window
        // manager mapped it after. Left so, it would stay on the screen,
        // hidden for the program, over the windows below: it takes the
        // clicks meant for them, and the window manager, focusing a window
        // the program keeps handing the focus away from, ends up holding
        // the keyboard and the pointer, so that no window hears either.
        xcb_unmap_window(m_connection, id);
        xcb_flush(m_connection);
        return;
    }
    if (mapped && m_focusOnMap == window->second) {
        m_focusOnMap = nullptr;
        ActivateLocked(id);
        xcb_flush(m_connection);
    }
    if (!mapped) std::erase(m_focusEchoes, id);
}

void X11Screen::Place(HWND hwnd, const WindowLook& look) {
    std::lock_guard lock(m_mutex);
    auto found = m_shown.find(hwnd);
    if (found == m_shown.end()) return;
    Shown& shown = found->second;
    const RECT& rect = look.m_rect;
    if (shown.m_topmost != look.m_topmost) SetStateAboveLocked(shown, look.m_topmost);
    shown.m_topmost = look.m_topmost;
    shown.m_width = Extent(rect.left, rect.right);
    shown.m_height = Extent(rect.top, rect.bottom);
    // The program's own resize moves the one size the window manager allows.
    if (shown.m_fixed) SizeHintsLocked(shown.m_id, rect, true);
    const uint32_t values[] = {static_cast<uint32_t>(rect.left), static_cast<uint32_t>(rect.top),
                               static_cast<uint32_t>(shown.m_width), static_cast<uint32_t>(shown.m_height)};
    xcb_configure_window(m_connection, shown.m_id,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT,
                         values);
    SizePictureLocked(shown);
    RaiseTopmostLocked();
    xcb_flush(m_connection);
}

void X11Screen::SetTitle(HWND hwnd, const std::string& title) {
    std::lock_guard lock(m_mutex);
    auto found = m_shown.find(hwnd);
    if (found == m_shown.end()) return;
    SetTitleLocked(found->second.m_id, title);
    xcb_flush(m_connection);
}

void X11Screen::Forget(HWND hwnd) {
    std::lock_guard lock(m_mutex);
    auto found = m_shown.find(hwnd);
    if (found == m_shown.end()) return;
    cairo_surface_finish(found->second.m_target);
    cairo_surface_destroy(found->second.m_target);
    const xcb_window_t gone = found->second.m_id;
    xcb_destroy_window(m_connection, gone);
    xcb_free_pixmap(m_connection, found->second.m_picture);
    xcb_flush(m_connection);
    m_windows.erase(found->second.m_id);
    m_shown.erase(found);
    if (m_focusOnMap == hwnd) m_focusOnMap = nullptr;
    if (m_focused == gone) m_focused = 0;
    std::erase(m_focusEchoes, gone);
}

void X11Screen::Present(HWND hwnd, cairo_surface_t* surface, const RECT& area) {
    std::lock_guard lock(m_mutex);
    auto found = m_shown.find(hwnd);
    if (found == m_shown.end() || area.right <= area.left || area.bottom <= area.top) return;
    cairo_t* cr = cairo_create(found->second.m_target);
    cairo_rectangle(cr, area.left, area.top, area.right - area.left, area.bottom - area.top);
    cairo_clip(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(found->second.m_target);
    // The window shows its background, the picture just drawn.
    xcb_clear_area(m_connection, 0, found->second.m_id, static_cast<int16_t>(area.left), static_cast<int16_t>(area.top),
                   static_cast<uint16_t>(area.right - area.left), static_cast<uint16_t>(area.bottom - area.top));
    xcb_flush(m_connection);
}

void X11Screen::SizePictureLocked(Shown& shown) {
    const int width = std::max(shown.m_width, 1), height = std::max(shown.m_height, 1);
    if (shown.m_picture && shown.m_pictureWidth == width && shown.m_pictureHeight == height) return;
    const xcb_pixmap_t picture = xcb_generate_id(m_connection);
    xcb_create_pixmap(m_connection, m_screen->root_depth, picture, m_screen->root, static_cast<uint16_t>(width),
                      static_cast<uint16_t>(height));
    if (shown.m_picture) {
        if (!m_copyGc) {
            m_copyGc = xcb_generate_id(m_connection);
            const uint32_t noExposures = 0;
            xcb_create_gc(m_connection, m_copyGc, picture, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
        }
        xcb_copy_area(m_connection, shown.m_picture, picture, m_copyGc, 0, 0, 0, 0,
                      static_cast<uint16_t>(std::min(width, shown.m_pictureWidth)),
                      static_cast<uint16_t>(std::min(height, shown.m_pictureHeight)));
        cairo_surface_finish(shown.m_target);
        cairo_surface_destroy(shown.m_target);
        xcb_free_pixmap(m_connection, shown.m_picture);
    }
    shown.m_picture = picture;
    shown.m_pictureWidth = width;
    shown.m_pictureHeight = height;
    xcb_change_window_attributes(m_connection, shown.m_id, XCB_CW_BACK_PIXMAP, &picture);
    shown.m_target = cairo_xcb_surface_create(m_connection, picture, m_visual, width, height);
}

void X11Screen::Flush() {
    std::lock_guard lock(m_mutex);
    // A round trip: every request before it has been carried out.
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

void X11Screen::ReadKeyboardMap() {
    const xcb_setup_t* setup = xcb_get_setup(m_connection);
    m_minKeycode = setup->min_keycode;
    const auto count = static_cast<uint8_t>(setup->max_keycode - setup->min_keycode + 1);
    auto cookie = xcb_get_keyboard_mapping(m_connection, setup->min_keycode, count);
    xcb_get_keyboard_mapping_reply_t* reply = xcb_get_keyboard_mapping_reply(m_connection, cookie, nullptr);
    if (!reply) return;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
    m_keysyms.assign(syms, syms + xcb_get_keyboard_mapping_keysyms_length(reply));
    m_keysymsPerCode = reply->keysyms_per_keycode;
    std::free(reply);
}

HWND X11Screen::WindowOf(xcb_window_t id) {
    std::lock_guard lock(m_mutex);
    auto found = m_windows.find(id);
    return found == m_windows.end() ? nullptr : found->second;
}

void X11Screen::NoteTime(const xcb_generic_event_t* event) {
    xcb_timestamp_t time = 0;
    switch (event->response_type & 0x7F) {
        case XCB_KEY_PRESS:
        case XCB_KEY_RELEASE:
        case XCB_BUTTON_PRESS:
        case XCB_BUTTON_RELEASE:
        case XCB_MOTION_NOTIFY: time = reinterpret_cast<const xcb_key_press_event_t*>(event)->time; break;
        case XCB_PROPERTY_NOTIFY: time = reinterpret_cast<const xcb_property_notify_event_t*>(event)->time; break;
        default: return;
    }
    std::lock_guard lock(m_mutex);
    m_lastTime = time;
}

void X11Screen::ReadEvents() {
    // Sleeps in the connection until the server says something: an idle
    // program costs nothing here.
    while (xcb_generic_event_t* event = xcb_wait_for_event(m_connection)) {
        Translate(event);
        std::free(event);
    }
    std::fprintf(stderr, "display: the connection to the X server was lost; the program ends\n");
    m_sink(nullptr, ScreenEvent{ScreenEvent::Kind::Lost});
}

void X11Screen::Translate(xcb_generic_event_t* event) {
    using Kind = ScreenEvent::Kind;
    NoteTime(event);
    switch (event->response_type & 0x7F) {
        case XCB_EXPOSE: {
            auto* e = reinterpret_cast<xcb_expose_event_t*>(event);
            if (HWND hwnd = WindowOf(e->window)) {
                ScreenEvent out{Kind::Exposed};
                out.m_rect = RECT{e->x, e->y, e->x + e->width, e->y + e->height};
                m_sink(hwnd, std::move(out));
            }
            break;
        }
        case XCB_CONFIGURE_NOTIFY: {
            auto* e = reinterpret_cast<xcb_configure_notify_event_t*>(event);
            HWND hwnd = WindowOf(e->window);
            if (!hwnd) break;
            {
                // What is presented from now on fills the new size.
                std::lock_guard lock(m_mutex);
                auto shown = m_shown.find(hwnd);
                if (shown != m_shown.end() &&
                    (shown->second.m_width != e->width || shown->second.m_height != e->height)) {
                    shown->second.m_width = e->width;
                    shown->second.m_height = e->height;
                    SizePictureLocked(shown->second);
                }
            }
            ReportPlace(hwnd, e->window, e->width, e->height);
            break;
        }
        case XCB_PROPERTY_NOTIFY: {
            // The window manager framed the window or changed its frame: the
            // window's position (the frame's) moved against its client area.
            auto* e = reinterpret_cast<xcb_property_notify_event_t*>(event);
            if (e->atom != m_frameExtents) break;
            HWND hwnd = WindowOf(e->window);
            if (!hwnd) break;
            auto geometry = xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, e->window), nullptr);
            if (!geometry) break;
            const int width = geometry->width, height = geometry->height;
            std::free(geometry);
            ReportPlace(hwnd, e->window, width, height);
            break;
        }
        case XCB_MAP_NOTIFY:
        case XCB_UNMAP_NOTIFY: {
            const bool mapped = (event->response_type & 0x7F) == XCB_MAP_NOTIFY;
            const xcb_window_t id = mapped ? reinterpret_cast<xcb_map_notify_event_t*>(event)->window
                                           : reinterpret_cast<xcb_unmap_notify_event_t*>(event)->window;
            std::lock_guard lock(m_mutex);
            MappedLocked(id, mapped);
            break;
        }
        case XCB_MOTION_NOTIFY: {
            auto* e = reinterpret_cast<xcb_motion_notify_event_t*>(event);
            if (HWND hwnd = WindowOf(e->event)) {
                ScreenEvent out{Kind::PointerMoved};
                out.m_point = POINT{e->event_x, e->event_y};
                m_sink(hwnd, std::move(out));
            }
            break;
        }
        case XCB_BUTTON_PRESS:
        case XCB_BUTTON_RELEASE: {
            auto* e = reinterpret_cast<xcb_button_press_event_t*>(event);
            HWND hwnd = WindowOf(e->event);
            if (!hwnd) break;
            const bool down = (event->response_type & 0x7F) == XCB_BUTTON_PRESS;
            ScreenEvent out{down ? Kind::ButtonDown : Kind::ButtonUp};
            out.m_point = POINT{e->event_x, e->event_y};
            switch (e->detail) {
                case 1: out.m_button = 0; break;
                case 2: out.m_button = 2; break;
                case 3: out.m_button = 1; break;
                case 4:
                case 5:  // the wheel: one press per notch
                    if (!down) return;
                    out.m_kind = Kind::Wheel;
                    out.m_button = e->detail == 4 ? kWheelNotch : -kWheelNotch;
                    break;
                default: return;
            }
            m_sink(hwnd, std::move(out));
            break;
        }
        case XCB_KEY_PRESS:
        case XCB_KEY_RELEASE: {
            auto* e = reinterpret_cast<xcb_key_press_event_t*>(event);
            if (HWND hwnd = WindowOf(e->event))
                TranslateKey(hwnd, (event->response_type & 0x7F) == XCB_KEY_PRESS, e->detail, e->state);
            break;
        }
        case XCB_FOCUS_IN: {
            auto* e = reinterpret_cast<xcb_focus_in_event_t*>(event);
            if (!KeyboardMoved(*e)) break;
            {
                std::lock_guard lock(m_mutex);
                m_focused = e->event;
                // The answer to a focus this side gave (and to any before it)
                // is no news: the program already made that window active.
                auto echo = std::find(m_focusEchoes.begin(), m_focusEchoes.end(), e->event);
                if (echo != m_focusEchoes.end()) {
                    m_focusEchoes.erase(m_focusEchoes.begin(), echo + 1);
                    break;
                }
                // Focus the window manager gave before the program's own
                // choice reached the server: that choice lands after it.
                if (ActivationPendingLocked()) break;
            }
            if (HWND hwnd = WindowOf(e->event)) m_sink(hwnd, ScreenEvent{Kind::Activated});
            break;
        }
        case XCB_FOCUS_OUT: {
            auto* e = reinterpret_cast<xcb_focus_out_event_t*>(event);
            if (!KeyboardMoved(*e)) break;
            std::lock_guard lock(m_mutex);
            if (m_focused == e->event) m_focused = 0;
            break;
        }
        case XCB_CLIENT_MESSAGE: {
            auto* e = reinterpret_cast<xcb_client_message_event_t*>(event);
            if (e->type != m_protocols || e->data.data32[0] != m_deleteWindow) break;
            if (HWND hwnd = WindowOf(e->window)) m_sink(hwnd, ScreenEvent{Kind::CloseAsked});
            break;
        }
        case XCB_MAPPING_NOTIFY: {
            auto* e = reinterpret_cast<xcb_mapping_notify_event_t*>(event);
            if (e->request == XCB_MAPPING_KEYBOARD) ReadKeyboardMap();
            break;
        }
        default: break;
    }
}

void X11Screen::ReportPlace(HWND hwnd, xcb_window_t id, int width, int height) {
    // Under a reparenting window manager the window's own position is
    // relative to its frame: ask where it lies on the screen.
    auto cookie = xcb_translate_coordinates(m_connection, id, m_screen->root, 0, 0);
    auto extentsCookie = xcb_get_property(m_connection, 0, id, m_frameExtents, XCB_ATOM_CARDINAL, 0, 4);
    auto treeCookie = xcb_query_tree(m_connection, id);
    xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(m_connection, cookie, nullptr);
    xcb_get_property_reply_t* extents = xcb_get_property_reply(m_connection, extentsCookie, nullptr);
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(m_connection, treeCookie, nullptr);
    // A frame counts while the window is in it: a hidden window is given
    // back to the screen and may keep the last frame's extents.
    const bool framed = tree && tree->parent != m_screen->root;
    std::free(tree);
    ScreenEvent out{ScreenEvent::Kind::Configured};
    if (framed && extents && extents->format == 32 && xcb_get_property_value_length(extents) == 16) {
        // Left, right, top, bottom; bounded so that a bad value cannot throw the window off the screen.
        const auto* widths = static_cast<const uint32_t*>(xcb_get_property_value(extents));
        auto width = [&](int i) { return static_cast<LONG>(std::min<uint32_t>(widths[i], 0x7FFF)); };
        out.m_frame = RECT{width(0), width(2), width(1), width(3)};
    }
    std::free(extents);
    if (!at) return;
    const LONG left = at->dst_x - out.m_frame.left, top = at->dst_y - out.m_frame.top;
    std::free(at);
    out.m_rect = RECT{left, top, left + width, top + height};
    m_sink(hwnd, std::move(out));
}

void X11Screen::TranslateKey(HWND hwnd, bool down, xcb_keycode_t code, uint16_t state) {
    if (m_keysymsPerCode <= 0 || code < m_minKeycode) return;
    const size_t at = static_cast<size_t>(code - m_minKeycode) * static_cast<size_t>(m_keysymsPerCode);
    if (at >= m_keysyms.size()) return;
    const xcb_keysym_t plain = m_keysyms[at];
    xcb_keysym_t shifted = m_keysymsPerCode > 1 ? m_keysyms[at + 1] : 0;
    if (!shifted) shifted = plain >= 'a' && plain <= 'z' ? plain - 'a' + 'A' : plain;
    bool shift = (state & XCB_MOD_MASK_SHIFT) != 0;
    if (plain >= 'a' && plain <= 'z' && (state & XCB_MOD_MASK_LOCK)) shift = !shift;
    // With Num Lock on, the keypad types its digits.
    if ((state & XCB_MOD_MASK_2) && shifted >= 0xFF80 && shifted <= 0xFFBD) shift = !shift;
    const xcb_keysym_t sym = shift ? shifted : plain;

    ScreenEvent out{down ? ScreenEvent::Kind::KeyDown : ScreenEvent::Kind::KeyUp};
    out.m_virtualKey = VirtualKeyOf(sym);
    if (!out.m_virtualKey) out.m_virtualKey = VirtualKeyOf(plain);
    // Control with a key types no text here; the key itself still goes through.
    if (down && !(state & XCB_MOD_MASK_CONTROL))
        if (char32_t ch = CharacterOf(sym)) utf::AppendUtf8(out.m_text, ch);
    if (!out.m_virtualKey && out.m_text.empty()) return;
    m_sink(hwnd, std::move(out));
}

}  // namespace qm::ui::display
