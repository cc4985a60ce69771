/*
 * Runs a private X server for tests and looks at it from outside the program, through a connection
 * separate from the one the program draws on. The constructor starts the server, learns its
 * display number through a pipe and connects; the queries, captures and waits rely on that
 * connection and root window. Waits share one pattern: a second connection subscribes to events, a
 * round trip makes the subscription take effect, and the condition is then tested before each
 * sleep, so no change slips between test and sleep. A window manager is optional, and whether one
 * was started here changes how windows are found by title.
 */
#include "tests/support/XvfbScreen.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/damage.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include "platform/base/Utf.h"
#include "platform/ui/QuiescencePump.h"
#include "platform/ui/Windowing.h"
#include "platform/ui/gdi/Gdi.h"

namespace qm::test {
namespace {

// Bounds the wait for each byte of the server's display number, for the window manager to frame a
// probe, and for its claim to vanish on stopping.
constexpr int kStartMs = 20000;

// libxcb hands out replies from malloc, so they go back through free. A null reply, from a failed
// request or a lost connection, gives an empty pointer that callers must test.
template <class T>
std::unique_ptr<T, decltype(&std::free)> Own(T* reply) {
    return {reply, &std::free};
}

// Waits for a child and gives its exit status (-1 when it did not exit).
int Reap(pid_t pid) {
    // Blocks until the child has ended, and leaves no zombie. A child whose exec failed gives 127
    // here; one ended by SIGTERM gives -1.
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Waits until the watcher has heard something, or the deadline passes, and
// throws away what it heard. Events already read off the socket (by a round
// trip on that connection) count: poll() alone would sleep through them.
bool AwaitEvents(xcb_connection_t* watcher, std::chrono::steady_clock::time_point deadline) {
    bool heard = false;
    // Looks only at the queue in memory and never reads the socket, which is left to the poll
    // below.
    while (xcb_generic_event_t* event = xcb_poll_for_queued_event(watcher)) {
        std::free(event);
        heard = true;
    }
    if (heard) return true;
    // The deadline is absolute, so a caller that loops over many events still stops on time; each
    // call sleeps only for what is left.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    pollfd p{xcb_get_file_descriptor(watcher), POLLIN, 0};
    if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) return false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(watcher)) std::free(event);
    return true;
}

// The process's server once it has been asked for.
XvfbScreen* g_processScreen = nullptr;

}  // namespace

// The server starts on the first call and lives until the process's static objects are destroyed.
// That first call also points DISPLAY at it, so it must come before the program opens its own
// display connection.
XvfbScreen& XvfbScreen::Get() {
    static XvfbScreen screen(true);
    g_processScreen = &screen;
    return screen;
}

// Goes through the pointer rather than Get(), so that a process which never asked for a server
// does not start one just to stop its window manager.
void XvfbScreen::EndTestsWindowManager() {
    if (g_processScreen != nullptr) g_processScreen->StopWindowManager();
}

// Passing false leaves DISPLAY and QM_HEADLESS as they are, so the process's own windows do not
// move to this server. The caller owns it, and destroying it ends the server.
std::unique_ptr<XvfbScreen> XvfbScreen::Separate() {
    return std::unique_ptr<XvfbScreen>(new XvfbScreen(false));
}

XvfbScreen::XvfbScreen(bool processDisplay) {
    int ready[2];
    if (pipe(ready) != 0) return;
    // The child inherits the write end across exec under the same number, which is why the number
    // can be passed as text.
    const std::string fd = std::to_string(ready[1]);
    m_pid = fork();
    if (m_pid == 0) {
        close(ready[0]);
        // The server writes its display number on the descriptor once it takes clients.
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
               "-noreset", static_cast<char*>(nullptr));
        // Reached only when exec fails. _exit skips the exit handlers and static destructors
        // copied from the test process, which must run only in the parent.
        _exit(127);
    }
    // With the parent's copy of the write end closed, a server that dies early gives end of file
    // on the read below instead of a wait for the full timeout.
    close(ready[1]);
    std::string number;
    for (;;) {
        pollfd p{ready[0], POLLIN, 0};
        char c;
        // Ends on a failed fork, a timeout, end of file or the closing newline. A server that
        // writes "99" and a newline leaves number as "99" and the display name as ":99".
        if (m_pid < 0 || poll(&p, 1, kStartMs) <= 0 || read(ready[0], &c, 1) != 1 || c == '\n') break;
        number.push_back(c);
    }
    close(ready[0]);
    if (number.empty()) return;
    m_name = ":" + number;
    if (processDisplay) {
        setenv("DISPLAY", m_name.c_str(), 1);
        setenv("QM_HEADLESS", "0", 1);
    }
    int screenNumber = 0;
    m_connection = xcb_connect(m_name.c_str(), &screenNumber);
    // xcb_connect returns an object even on failure, and that object must still be disconnected.
    // Afterwards m_connection is null, which is what the methods that check it take as no server.
    if (xcb_connection_has_error(m_connection)) {
        xcb_disconnect(m_connection);
        m_connection = nullptr;
        return;
    }
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
}

XvfbScreen::~XvfbScreen() {
    // The window manager goes first, while its server still runs; then this connection, then the
    // server. Each child is reaped, so neither outlives the object.
    if (m_wmPid > 0) {
        kill(m_wmPid, SIGTERM);
        Reap(m_wmPid);
    }
    if (m_connection) xcb_disconnect(m_connection);
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        Reap(m_pid);
    }
}

// Ends the server at once, as a crash would, with no chance to say goodbye to its clients.
// Clearing m_pid keeps the destructor from signalling a process that has already been reaped; the
// connection object stays until then.
void XvfbScreen::Kill() {
    if (m_pid <= 0) return;
    kill(m_pid, SIGKILL);
    Reap(m_pid);
    m_pid = -1;
}

bool XvfbScreen::StartWindowManager() {
    // A second call while one is running changes nothing and reports success.
    if (m_wmPid > 0) return true;
    if (!m_connection) return false;
    m_wmPid = fork();
    if (m_wmPid == 0) {
        // No session file and no start-up programs: a plain window manager.
        execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
        _exit(127);
    }
    if (m_wmPid < 0) return false;
    // It is at work once it frames a window: a probe of our own, mapped now
    // (a map it has not asked to redirect yet is framed when it starts).
    const bool ready = ProbeFramed(kStartMs, [this] { return waitpid(m_wmPid, nullptr, WNOHANG) == m_wmPid; });
    if (!ready) {
        kill(m_wmPid, SIGKILL);
        Reap(m_wmPid);
        m_wmPid = -1;
    }
    return ready;
}

void XvfbScreen::StopWindowManager() {
    if (m_wmPid <= 0) return;
    // Heard when the manager's claim on the screen goes with its connection.
    xcb_connection_t* watcher = xcb_connect(m_name.c_str(), nullptr);
    // WM_S0 is the selection a window manager owns while it manages screen 0. Atoms belong to the
    // server, so one looked up on m_connection is valid on the watcher too.
    const xcb_atom_t claim = AtomNamed("WM_S0");
    // The XFixes extension wants each client to state its version before any other request of it.
    std::free(xcb_xfixes_query_version_reply(watcher, xcb_xfixes_query_version(watcher, 4, 0), nullptr));
    xcb_xfixes_select_selection_input(watcher, m_root, claim,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    // The reply shows that the server has handled the subscription. Without this round trip the
    // manager could be gone before the server knew to report it.
    std::free(xcb_get_input_focus_reply(watcher, xcb_get_input_focus(watcher), nullptr));
    kill(m_wmPid, SIGTERM);
    Reap(m_wmPid);
    m_wmPid = -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartMs);
    for (;;) {
        // The process ending does not mean the server has already dropped its connection, so the
        // owner is asked for until there is none. Asking before waiting covers a claim that went
        // before the loop began.
        auto owner = Own(xcb_get_selection_owner_reply(watcher, xcb_get_selection_owner(watcher, claim), nullptr));
        if (!owner || owner->owner == XCB_NONE || !AwaitEvents(watcher, deadline)) break;
    }
    xcb_disconnect(watcher);
}

// Maps a one-pixel window and watches its parent: a window manager that frames it moves it out of
// the root into a frame. The resulting notice wakes the loop, which then asks for the parent
// again. Returns false on timeout or once gaveUp says so.
bool XvfbScreen::ProbeFramed(int timeoutMs, const std::function<bool()>& gaveUp) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    xcb_connection_t* watcher = xcb_connect(m_name.c_str(), nullptr);
    const xcb_window_t probe = xcb_generate_id(watcher);
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_create_window(watcher, XCB_COPY_FROM_PARENT, probe, m_root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    // A user time of 0: the window manager leaves the focus where it is.
    const xcb_atom_t userTime = AtomNamed("_NET_WM_USER_TIME");
    const uint32_t never = 0;
    xcb_change_property(watcher, XCB_PROP_MODE_REPLACE, probe, userTime, XCB_ATOM_CARDINAL, 32, 1, &never);
    xcb_map_window(watcher, probe);
    bool framed = false;
    for (;;) {
        auto tree = Own(xcb_query_tree_reply(watcher, xcb_query_tree(watcher, probe), nullptr));
        framed = tree && tree->parent != m_root;
        // The frame is tested first, so a probe already framed counts even if gaveUp would now be
        // true.
        if (framed || gaveUp() || !AwaitEvents(watcher, deadline)) break;
    }
    xcb_destroy_window(watcher, probe);
    // xcb_disconnect does not send what is still buffered; the round trip makes sure the server
    // has taken the probe away before returning.
    std::free(xcb_get_input_focus_reply(watcher, xcb_get_input_focus(watcher), nullptr));
    xcb_disconnect(watcher);
    return framed;
}

// With no window manager there is nothing to wait for, and the answer is false at once.
bool XvfbScreen::WaitForWindowManager(int timeoutMs) const {
    return HasWindowManager() && ProbeFramed(timeoutMs, [] { return false; });
}

// Copies the whole root window, with the windows showing on it but without the pointer's image.
// The caller owns the surface and must destroy it; null means no connection or a failed request.
cairo_surface_t* XvfbScreen::Capture() const {
    if (!m_connection) return nullptr;
    auto geometry = Own(xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, m_root), nullptr));
    if (!geometry) return nullptr;
    const int width = geometry->width, height = geometry->height;
    auto image = Own(xcb_get_image_reply(
        m_connection,
        xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, 0, 0, static_cast<uint16_t>(width),
                      static_cast<uint16_t>(height), ~0u),
        nullptr));
    if (!image) return nullptr;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_surface_flush(surface);
    // A 24-bit screen sends 32 bits a pixel in the same order as the surface.
    const uint8_t* from = xcb_get_image_data(image.get());
    const int stride = cairo_image_surface_get_stride(surface);
    uint8_t* to = cairo_image_surface_get_data(surface);
    // Goes row by row because the surface's stride may be wider than the image's own rows, which
    // are width * 4 bytes: 5120 at a width of 1280.
    for (int y = 0; y < height; ++y) std::memcpy(to + y * stride, from + y * width * 4, static_cast<size_t>(width) * 4);
    cairo_surface_mark_dirty(surface);
    return surface;
}

// Runs the tool against the display in the environment and waits for it. Gives its exit status,
// 127 when it could not be started, -1 when the fork failed or a signal ended it.
int XvfbScreen::Xdotool(const std::vector<std::string>& arguments) const {
    std::vector<std::string> args = arguments;
    // These pointers reach into args, which must therefore stay alive and unchanged until the
    // exec. Everything is built before the fork, leaving the child only the exec to do.
    std::vector<char*> argv{const_cast<char*>("xdotool")};
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        execvp("xdotool", argv.data());
        _exit(127);
    }
    return pid > 0 ? Reap(pid) : -1;
}

std::vector<xcb_window_t> XvfbScreen::WindowsTitled(const std::string& title) const {
    std::vector<xcb_window_t> found;
    if (!m_connection) return found;
    // A program's top-level windows are children of the root, or of the
    // window manager's frames (a level or two down) when one runs; they
    // carry a class, the frames do not.
    auto text = [&](xcb_window_t window, xcb_atom_t property) -> std::optional<std::string> {
        // The length is in units of four bytes, so at most 4096 bytes of a property are read.
        auto value = Own(xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, property, XCB_ATOM_ANY, 0, 1024), nullptr));
        if (!value || value->type == XCB_ATOM_NONE) return std::nullopt;
        return std::string(static_cast<const char*>(xcb_get_property_value(value.get())),
                           static_cast<size_t>(xcb_get_property_value_length(value.get())));
    };
    std::function<void(xcb_window_t, int)> search = [&](xcb_window_t parent, int depth) {
        auto tree = Own(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, parent), nullptr));
        if (!tree) return;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            // With a manager running, a window without a class is taken for a frame and searched,
            // not matched. The depth limit allows windows up to four levels below the root.
            // Without a manager only the root's children are looked at, and a class is not needed.
            if (m_wmPid > 0 && !text(children[i], XCB_ATOM_WM_CLASS)) {
                if (depth < 3) search(children[i], depth + 1);
                continue;
            }
            // The title must match exactly. A window with no name at all matches an empty title.
            if (text(children[i], XCB_ATOM_WM_NAME).value_or("") == title) found.push_back(children[i]);
        }
    };
    search(m_root, 0);
    return found;
}

// Gives the first visible match, or 0. Unmapped windows that carry the same title are passed over.
xcb_window_t XvfbScreen::FindWindow(const std::string& title) const {
    for (xcb_window_t window : WindowsTitled(title))
        if (IsMapped(window)) return window;
    return 0;
}

// Calls done once before any sleep and again after each batch of events, until it holds or the
// time is up. The events only wake the loop; done has to find the answer itself, so a notice of
// something else costs just one more check.
bool XvfbScreen::WaitWatching(std::initializer_list<std::pair<xcb_window_t, uint32_t>> events, int timeoutMs,
                              const std::function<bool()>& done) const {
    if (!m_connection) return false;
    // A connection of its own, woken by the notices asked for.
    xcb_connection_t* watcher = xcb_connect(m_name.c_str(), nullptr);
    if (xcb_connection_has_error(watcher)) {
        xcb_disconnect(watcher);
        return false;
    }
    // Event masks are kept per client, so this selection does not disturb what the program or
    // m_connection listens for.
    for (const auto& [window, mask] : events) xcb_change_window_attributes(watcher, window, XCB_CW_EVENT_MASK, &mask);
    std::free(xcb_get_input_focus_reply(watcher, xcb_get_input_focus(watcher), nullptr));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool held = false;
    while (!(held = done()) && AwaitEvents(watcher, deadline)) {
    }
    xcb_disconnect(watcher);
    return held;
}

xcb_window_t XvfbScreen::WaitForWindow(const std::string& title, const std::vector<xcb_window_t>& known,
                                       int timeoutMs) const {
    // Every window mapped on the screen is heard.
    xcb_window_t found = 0;
    // A caller that lists the windows already open under this title gets only a new one. On
    // timeout found is still 0.
    WaitWatching({{m_root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY}}, timeoutMs, [&] {
        for (xcb_window_t window : WindowsTitled(title))
            if (IsMapped(window) && std::find(known.begin(), known.end(), window) == known.end()) found = window;
        return found != 0;
    });
    return found;
}

bool XvfbScreen::WaitUntilGone(xcb_window_t window, int timeoutMs) const {
    // The window's own notices, and the root's (a frame going away).
    return WaitWatching({{window, XCB_EVENT_MASK_STRUCTURE_NOTIFY}, {m_root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY}},
                        timeoutMs, [&] { return !IsMapped(window); });
}

bool XvfbScreen::WaitForFocus(xcb_window_t window, int timeoutMs) const {
    // The focus must be on exactly this window; focus on one of its children does not satisfy the
    // wait.
    return WaitWatching({{window, XCB_EVENT_MASK_FOCUS_CHANGE}}, timeoutMs, [&] { return InputFocus() == window; });
}

bool XvfbScreen::IsAbove(xcb_window_t upper, xcb_window_t lower) const {
    // Each window's ancestor among the root's children, where stacking is decided.
    auto topmost = [&](xcb_window_t window) -> xcb_window_t {
        for (;;) {
            auto tree = Own(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr));
            if (!tree) return 0;
            // A window with no frame is its own ancestor; a framed one climbs to the outermost
            // frame.
            if (tree->parent == m_root) return window;
            window = tree->parent;
        }
    };
    const xcb_window_t a = topmost(upper), b = topmost(lower);
    auto tree = Own(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr));
    if (!a || !b || !tree) return false;
    // The root's children come bottom first.
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    const auto at = [&](xcb_window_t w) { return std::find(children, children + count, w) - children; };
    // With root children 10, 20, 30, a window framed by 30 is above one framed by 10, since 2 > 0.
    // Two windows under the same child give false. A window no longer listed is found at count,
    // and the last test rejects it.
    return at(a) > at(b) && at(a) < count;
}

// Captures the screen again after each change to the window until done accepts the picture. On
// timeout the last picture is returned although done refused it, so the caller must check it
// again; null means no damage extension or a failed capture. The caller owns the surface.
cairo_surface_t* XvfbScreen::CaptureWhen(xcb_window_t window, const std::function<bool(cairo_surface_t*)>& done,
                                         int timeoutMs) const {
    // A connection of its own that hears each drawing in the window, and
    // each move or resize (a window placed after it first shows draws
    // nothing new where it lands).
    xcb_connection_t* watcher = xcb_connect(m_name.c_str(), nullptr);
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(watcher, &xcb_damage_id);
    if (!damage || !damage->present) {
        xcb_disconnect(watcher);
        return nullptr;
    }
    std::free(xcb_damage_query_version_reply(watcher, xcb_damage_query_version(watcher, 1, 1), nullptr));
    const xcb_damage_damage_t watch = xcb_generate_id(watcher);
    // At this level a report comes only when the damage goes from empty to non-empty. Unless it is
    // emptied before each capture, later drawing would stay silent.
    xcb_damage_create(watcher, watch, window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
    const uint32_t structure = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(watcher, window, XCB_CW_EVENT_MASK, &structure);
    std::free(xcb_get_input_focus_reply(watcher, xcb_get_input_focus(watcher), nullptr));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    cairo_surface_t* shot = nullptr;
    for (;;) {
        // Take the damage first: drawing after this capture is heard.
        xcb_damage_subtract(watcher, watch, XCB_NONE, XCB_NONE);
        std::free(xcb_get_input_focus_reply(watcher, xcb_get_input_focus(watcher), nullptr));
        // Only the newest picture is kept; the one done has just refused is freed here.
        if (shot) cairo_surface_destroy(shot);
        shot = Capture();
        // The damage report of drawing that came during the round trip above
        // is queued already; the drawing after it reports nothing new.
        if (!shot || done(shot) || !AwaitEvents(watcher, deadline)) break;
    }
    xcb_disconnect(watcher);
    return shot;
}

bool XvfbScreen::IsMapped(xcb_window_t window) const {
    auto attributes = Own(
        xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, window), nullptr));
    // Viewable means that the window and all its ancestors are mapped, so a window inside an
    // unmapped frame is not counted.
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

// May also give the protocol's special values, 0 for no focus and 1 for focus that follows the
// pointer, besides a real window.
xcb_window_t XvfbScreen::InputFocus() const {
    auto focus = Own(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    return focus ? focus->focus : 0;
}

std::vector<uint32_t> XvfbScreen::CursorImage() const {
    std::free(xcb_xfixes_query_version_reply(m_connection, xcb_xfixes_query_version(m_connection, 4, 0), nullptr));
    auto image = Own(
        xcb_xfixes_get_cursor_image_reply(m_connection, xcb_xfixes_get_cursor_image(m_connection), nullptr));
    if (!image) return {};
    const uint32_t* pixels = xcb_xfixes_get_cursor_image_cursor_image(image.get());
    // Width, height and hot spot come first, then the pixels row by row, so two results are equal
    // only when shape, size and hot spot all agree. A 16 by 16 cursor gives 4 + 256 = 260 numbers.
    std::vector<uint32_t> out{image->width, image->height, image->xhot, image->yhot};
    out.insert(out.end(), pixels, pixels + static_cast<size_t>(image->width) * image->height);
    return out;
}

// Has the server show the glyph as a cursor and reads it back, for comparison with what
// CursorImage gives over a program's window. It puts a small window under the pointer for this,
// and leaves the pointer at (8, 8).
std::vector<uint32_t> XvfbScreen::GlyphCursorImage(uint16_t glyph) const {
    const xcb_font_t font = xcb_generate_id(m_connection);
    xcb_open_font(m_connection, font, 6, "cursor");
    const xcb_cursor_t cursor = xcb_generate_id(m_connection);
    // Drawn as the program draws its cursors: black on white, the next glyph the mask.
    xcb_create_glyph_cursor(m_connection, cursor, font, font, glyph, static_cast<uint16_t>(glyph + 1), 0, 0, 0,
                            0xFFFF, 0xFFFF, 0xFFFF);
    xcb_close_font(m_connection, font);
    const xcb_window_t window = xcb_generate_id(m_connection);
    // Values follow the order of the mask bits: override-redirect, then cursor. Override-redirect
    // keeps a window manager from framing or moving the window away from the corner.
    const uint32_t values[] = {1, cursor};
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, m_root, 0, 0, 16, 16, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT | XCB_CW_CURSOR,
                      values);
    xcb_map_window(m_connection, window);
    const uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(m_connection, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    // The middle of the 16 by 16 window. The round trip inside also sends the requests above, so
    // the cursor is in force when it is read.
    MovePointer(8, 8);
    std::vector<uint32_t> image = CursorImage();
    xcb_destroy_window(m_connection, window);
    xcb_free_cursor(m_connection, cursor);
    xcb_flush(m_connection);
    return image;
}

void XvfbScreen::MovePointer(int x, int y) const {
    // With no source window the move is unconditional, and x and y are positions on the root.
    xcb_warp_pointer(m_connection, XCB_NONE, m_root, 0, 0, 0, 0, static_cast<int16_t>(x), static_cast<int16_t>(y));
    // A round trip: the pointer is there before anything is asked of the server.
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

// Finds the X window behind one of the program's top-level windows by title, size and place; 0
// when none fits.
xcb_window_t XvfbScreen::WindowOf(HWND top) const {
    WCHAR title[256] = {};
    GetWindowTextW(top, title, 256);
    RECT rect{};
    GetWindowRect(top, &rect);
    // Windows of one program may share a title (a message box has its
    // program's): the one of the window's size, nearest to where the
    // program last heard it was.
    xcb_window_t best = 0;
    long bestDistance = 0;
    for (xcb_window_t window : WindowsTitled(utf::Utf16ToUtf8(title))) {
        int shown[4];
        if (!IsMapped(window) || !Geometry(window, shown) || shown[2] - shown[0] != rect.right - rect.left ||
            shown[3] - shown[1] != rect.bottom - rect.top)
            continue;
        // If the program believes it is at (100, 50), a window at (110, 50) scores 10 and one at
        // (300, 200) scores 350, so the first is chosen.
        const long distance = std::labs(shown[0] - rect.left) + std::labs(shown[1] - rect.top);
        if (!best || distance < bestDistance) {
            best = window;
            bestDistance = distance;
        }
    }
    return best;
}

bool XvfbScreen::ClickControl(HWND control) const {
    HWND top = GetAncestor(control, GA_ROOT);
    const xcb_window_t window = WindowOf(top);
    int shown[4];
    POINT client{0, 0};  // the top-level window's client area, inside any frame
    RECT rect;
    if (!window || !Geometry(window, shown) || !ClientToScreen(top, &client) || !GetWindowRect(control, &rect))
        return false;
    // Takes the control's offset within the client area from the program and the client area's
    // place from the server, so a window the manager has moved is still hit. With the client at 50
    // in the program and 200 on the server, a control from 70 to 150 is clicked at 200 + 20 + 40 =
    // 260.
    const long x = shown[0] + (rect.left - client.x) + (rect.right - rect.left) / 2;
    const long y = shown[1] + (rect.top - client.y) + (rect.bottom - rect.top) / 2;
    return Xdotool({"mousemove", std::to_string(x), std::to_string(y), "click", "1"}) == 0;
}

bool XvfbScreen::Geometry(xcb_window_t window, int rect[4]) const {
    auto geometry = Own(xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr));
    // The plain geometry gives a position relative to the parent, which may be a frame, so the
    // window's own origin is translated to the root instead. The right and bottom edges are
    // exclusive.
    auto at = Own(xcb_translate_coordinates_reply(
        m_connection, xcb_translate_coordinates(m_connection, window, m_root, 0, 0), nullptr));
    if (!geometry || !at) return false;
    rect[0] = at->dst_x;
    rect[1] = at->dst_y;
    rect[2] = at->dst_x + geometry->width;
    rect[3] = at->dst_y + geometry->height;
    return true;
}

bool XvfbScreen::FrameGeometry(xcb_window_t window, int rect[4]) const {
    if (!Geometry(window, rect)) return false;
    const std::vector<xcb_atom_t> extents = AtomsOf(window, "_NET_FRAME_EXTENTS");  // left, right, top, bottom
    // No extents means no frame to add, and the window's own rectangle stands.
    if (extents.size() != 4) return true;
    // Extents of 1, 1, 20, 5 turn {100, 100, 300, 200} into {99, 80, 301, 205}.
    rect[0] -= static_cast<int>(extents[0]);
    rect[2] += static_cast<int>(extents[1]);
    rect[1] -= static_cast<int>(extents[2]);
    rect[3] += static_cast<int>(extents[3]);
    return true;
}

void XvfbScreen::Configure(xcb_window_t window, int x, int y, int width, int height) const {
    const uint32_t values[] = {static_cast<uint32_t>(x), static_cast<uint32_t>(y), static_cast<uint32_t>(width),
                               static_cast<uint32_t>(height)};
    // Values go in the order of the mask bits. The request is only sent, not awaited, and a window
    // manager may take it over and decide the final place itself, so callers must wait for the
    // result.
    xcb_configure_window(m_connection, window,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT,
                         values);
    xcb_flush(m_connection);
}

// Sends what a manager sends when the close button is pressed; the program decides what to do with
// it.
void XvfbScreen::AskToClose(xcb_window_t window) const {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = AtomNamed("WM_PROTOCOLS");
    message.data.data32[0] = AtomNamed("WM_DELETE_WINDOW");
    // With an empty event mask the server delivers the message to the client that created the
    // window.
    xcb_send_event(m_connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    xcb_flush(m_connection);
}

std::vector<xcb_atom_t> XvfbScreen::AtomsOf(xcb_window_t window, const char* property) const {
    // The 1 asks only for an atom that already exists: a name nobody has used gives an empty list
    // and is not created.
    auto name = Own(xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 1, static_cast<uint16_t>(std::strlen(property)), property),
        nullptr));
    std::vector<xcb_atom_t> atoms;
    if (!name || name->atom == static_cast<xcb_atom_t>(XCB_ATOM_NONE)) return atoms;
    auto value = Own(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, name->atom, XCB_ATOM_ANY, 0, 64), nullptr));
    // A missing property has format 0 and ends here as well. Any list of 32-bit values can be read
    // this way, which is how FrameGeometry gets its numbers.
    if (!value || value->format != 32) return atoms;
    auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(value.get()));
    atoms.assign(data, data + xcb_get_property_value_length(value.get()) / 4);
    return atoms;
}

// Unlike AtomsOf, creates the atom when it does not exist yet, so it can be used before any other
// client has named it.
xcb_atom_t XvfbScreen::AtomNamed(const char* name) const {
    auto reply = Own(xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

unsigned DrawnPixel(HWND hwnd, int x, int y) {
    const COLORREF drawn = gdi::SurfacePixel(hwnd, x, y);
    // COLORREF keeps red in the low byte; this puts it in the high one, so the result compares
    // directly with PixelAt. RGB(255, 128, 0) becomes 0xFF8000.
    return (GetRValue(drawn) << 16) | (GetGValue(drawn) << 8) | GetBValue(drawn);
}

void SettleScreen() {
    // Painting happens while messages are pumped, so the flush has to come after it.
    ui::PumpUntilQuiescent();
    GdiFlush();
}

unsigned PixelAt(cairo_surface_t* surface, int x, int y) {
    cairo_surface_flush(surface);
    const uint8_t* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    uint32_t pixel;
    std::memcpy(&pixel, row + x * 4, 4);
    // The top byte of an RGB24 pixel is undefined and is masked off. The caller must keep x and y
    // within the surface.
    return pixel & 0xFFFFFF;
}

}  // namespace qm::test
