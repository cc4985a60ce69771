/*
 * Plays the user in a UI test: each action becomes pointer or key input at the input layer, after
 * which the message queue is pumped until it settles. A mouse action first checks that its window
 * exists, takes input and is not covered at that point; a refusal is recorded as a test failure
 * and returned as false. While it lives, the driver also answers message boxes, file dialogs and
 * modal dialogs from three queues, which a test must fill before the action that raises them. What
 * is still queued at destruction is reported as a failure. The functions at the end read a
 * control's state with window messages and pump nothing.
 */
#include "tests/support/UiDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "platform/base/StringFunctions.h"
#include "platform/base/Utf.h"
#include "platform/ui/QuiescencePump.h"
#include "platform/ui/controls/CommCtrl.h"
#include "platform/ui/controls/Controls.h"
#include "platform/ui/input/InputPath.h"

namespace qm::test {
namespace {

using qm::ui::input::Button;

std::string Narrow(const std::u16string& text) { return qm::utf::Utf16ToUtf8(text); }

// The zeroed buffer makes the result an empty string when the call fails; a name beyond 63
// characters is cut.
std::u16string ClassOf(HWND hwnd) {
    WCHAR name[64] = {};
    GetClassNameW(hwnd, name, 64);
    return name;
}

// The comparison ignores case, as the names of window classes do.
bool IsClass(HWND hwnd, const WCHAR* name) { return lstrcmpiW(ClassOf(hwnd).c_str(), name) == 0; }

POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// The point is taken by value and converted in place, so the caller's client point stays as it
// was.
POINT ToScreen(HWND hwnd, POINT client) {
    ClientToScreen(hwnd, &client);
    return client;
}

}  // namespace

// The responder and the hook both hold this object's address, so it must stay where it is until
// the destructor has put the previous ones back. With nested drivers, the inner one has to go
// first.
UiDriver::UiDriver() {
    m_previousResponder = qm::ui::SetDialogResponder(this);
    m_previousHook = qm::ui::SetModalDialogHook([this](HWND dialog) {
        if (m_modalScripts.empty()) {
            ADD_FAILURE() << "unexpected modal dialog \"" << Narrow(Text(dialog)) << "\"";
        } else {
            // The script leaves the queue before it runs, so a script that opens a further modal
            // dialog hands that one to the next script and not to itself.
            auto script = std::move(m_modalScripts.front());
            m_modalScripts.pop_front();
            script(dialog);
        }
        // Reached with or without a script: a dialog still visible here is a failure, and it is
        // cancelled so that the code waiting for its result can go on.
        if (IsWindow(dialog) && IsWindowVisible(dialog)) {
            ADD_FAILURE() << "the modal dialog \"" << Narrow(Text(dialog)) << "\" was left open";
            EndDialog(dialog, IDCANCEL);
        }
    });
}

UiDriver::~UiDriver() {
    // The loop filters go first, then the hook and the responder, in the reverse of the order they
    // were set. Only then are the answers nobody asked for counted as failures.
    m_loops.clear();
    qm::ui::SetModalDialogHook(std::move(m_previousHook));
    qm::ui::SetDialogResponder(m_previousResponder);
    for (const BoxAnswer& box : m_boxAnswers) ADD_FAILURE() << "expected message box never came: " << Narrow(box.m_textPart);
    if (!m_fileAnswers.empty()) ADD_FAILURE() << m_fileAnswers.size() << " expected file dialog(s) never came";
    if (!m_modalScripts.empty()) ADD_FAILURE() << m_modalScripts.size() << " expected modal dialog(s) never came";
}

// Runs no loop itself: it adds a filter that gives each message to IsDialogMessageW first, which
// is what makes Tab, Enter and Escape work in a modeless dialog. The filter stays until the driver
// is destroyed; once the dialog is gone, the IsWindow test lets messages pass by it.
void UiDriver::RunDialogLoop(HWND dialog) {
    m_loops.push_back(std::make_unique<qm::ui::LoopFilterScope>(
        [dialog](MSG* msg) { return IsWindow(dialog) && IsDialogMessageW(dialog, msg); }));
}

// The failure is not fatal, so callers have to look at the result to stop a sequence of input half
// way.
bool UiDriver::Pump() {
    bool settled = qm::ui::PumpUntilQuiescent();
    EXPECT_TRUE(settled) << "the messages did not settle";
    return settled;
}

// Sends nothing; it only judges whether a user could do this. The point is in screen coordinates,
// and the order matters: existence comes first, since the later checks and their messages need a
// real window.
bool UiDriver::Accepts(HWND hwnd, POINT screen, const char* action) {
    if (!IsWindow(hwnd)) {
        ADD_FAILURE() << action << ": no such window";
        return false;
    }
    if (!qm::ui::input::TakesInput(hwnd)) {
        ADD_FAILURE() << action << " refused: \"" << Narrow(Text(hwnd)) << "\" is hidden or disabled";
        return false;
    }
    HWND target = qm::ui::input::MouseTarget(screen);
    // The window under the pointer may be the one meant or a descendant of it. A window holding
    // the mouse capture passes as well, since it receives the mouse wherever the pointer is.
    if (target != hwnd && !(target && IsChild(hwnd, target)) && GetCapture() != hwnd) {
        ADD_FAILURE() << action << " refused: \"" << Narrow(Text(hwnd)) << "\" is covered at that point by "
                      << (target ? Narrow(ClassOf(target)) + " \"" + Narrow(Text(target)) + "\"" : std::string("nothing"));
        return false;
    }
    return true;
}

// The pointer is moved first, so the button changes where the pointer already is. Nothing is
// checked here: callers run Accepts before a press, while a release may fall anywhere. In
// Button::Left the name before the colons is looked up among types and namespaces only, so this
// method does not hide the input type.
bool UiDriver::Button(bool down, POINT screen) {
    qm::ui::input::PointerMoved(screen);
    if (down) qm::ui::input::ButtonPressed(Button::Left, screen);
    else qm::ui::input::ButtonReleased(Button::Left, screen);
    return Pump();
}

bool UiDriver::ClickAt(HWND hwnd, POINT client) {
    POINT screen = ToScreen(hwnd, client);
    if (!Accepts(hwnd, screen, "click")) return false;
    // Without this, a press soon after an earlier click at the same place could count as the
    // second half of a double-click.
    qm::ui::input::ForgetClicks();
    return Button(true, screen) && Button(false, screen);
}

bool UiDriver::Click(HWND hwnd) {
    RECT r{};
    GetClientRect(hwnd, &r);
    return ClickAt(hwnd, Centre(r));
}

bool UiDriver::DoubleClickAt(HWND hwnd, POINT client) {
    POINT screen = ToScreen(hwnd, client);
    if (!Accepts(hwnd, screen, "double-click")) return false;
    qm::ui::input::ForgetClicks();
    // Both presses go in at once: however slowly a test runs, they are one double-click.
    qm::ui::input::PointerMoved(screen);
    for (int i = 0; i < 2; ++i) {
        qm::ui::input::ButtonPressed(Button::Left, screen);
        qm::ui::input::ButtonReleased(Button::Left, screen);
    }
    return Pump();
}

// Leaves the button down; Release is the other half.
bool UiDriver::Press(HWND hwnd) { return PressUntil(hwnd, {}); }

// With a condition, pumping ends when that holds instead of when the messages settle. Both ways
// leave the button down for Release.
bool UiDriver::PressUntil(HWND hwnd, const std::function<bool()>& done) {
    RECT r{};
    GetClientRect(hwnd, &r);
    POINT screen = ToScreen(hwnd, Centre(r));
    if (!Accepts(hwnd, screen, "press")) return false;
    qm::ui::input::ForgetClicks();
    if (!done) return Button(true, screen);
    qm::ui::input::PointerMoved(screen);
    qm::ui::input::ButtonPressed(Button::Left, screen);
    const bool happened = qm::ui::PumpUntil(done);
    EXPECT_TRUE(happened) << "the press did not lead to what was awaited";
    return happened;
}

// Works on the window rectangle, which is already in screen coordinates, and skips Accepts because
// the point may lie outside on purpose. For a window whose right is 100 and bottom 50, the outside
// point is (120, 70).
bool UiDriver::Release(HWND hwnd, bool inside) {
    RECT r = ScreenRect(hwnd);
    POINT at = inside ? Centre(r) : POINT{r.right + 20, r.bottom + 20};
    return Button(false, at);
}

bool UiDriver::Drag(HWND hwnd, POINT fromClient, POINT toClient) {
    // Both ends become screen points before the press, so a window that moves during the drag does
    // not shift the destination. Only the start is checked; the end may lie outside the window.
    const POINT from = ToScreen(hwnd, fromClient), to = ToScreen(hwnd, toClient);
    if (!Accepts(hwnd, from, "drag")) return false;
    qm::ui::input::ForgetClicks();
    if (!Button(true, from)) return false;
    qm::ui::input::PointerMoved(to);
    // The move is handled on its own before the release, so the window sees a drag and then a
    // drop.
    return Pump() && Button(false, to);
}

bool UiDriver::Wheel(int notches) {
    if (!qm::ui::input::KeyTarget()) {
        ADD_FAILURE() << "wheel refused: no window takes the keyboard";
        return false;
    }
    // One notch is 120 units: 2 notches send 240, and -1 sends -120 the other way.
    qm::ui::input::WheelTurned(POINT{0, 0}, notches * 120);
    return Pump();
}

bool UiDriver::Key(UINT virtualKey, bool shift, bool control, bool alt) {
    HWND target = qm::ui::input::KeyTarget();
    if (!target) {
        ADD_FAILURE() << "key refused: no window takes the keyboard";
        return false;
    }
    // Modifiers go down before the key and come up after it in reverse order, nested as on a
    // keyboard. All of it is entered before the single pump.
    if (shift) qm::ui::input::KeyPressed(VK_SHIFT);
    if (control) qm::ui::input::KeyPressed(VK_CONTROL);
    if (alt) qm::ui::input::KeyPressed(VK_MENU);
    qm::ui::input::KeyPressed(virtualKey);
    qm::ui::input::KeyReleased(virtualKey);
    if (alt) qm::ui::input::KeyReleased(VK_MENU);
    if (control) qm::ui::input::KeyReleased(VK_CONTROL);
    if (shift) qm::ui::input::KeyReleased(VK_SHIFT);
    return Pump();
}

bool UiDriver::HoldKey(UINT virtualKey, int repeats) {
    if (!qm::ui::input::KeyTarget()) {
        ADD_FAILURE() << "key refused: no window takes the keyboard";
        return false;
    }
    // The first press is not a repeat, so the bound is inclusive: 3 repeats make four presses and
    // one release, 0 makes a plain key press. Pumping after each lets the window react to every
    // repeat.
    for (int i = 0; i <= repeats; ++i) {
        qm::ui::input::KeyPressed(virtualKey);
        if (!Pump()) return false;
    }
    qm::ui::input::KeyReleased(virtualKey);
    return Pump();
}

bool UiDriver::Type(HWND hwnd, const std::u16string& text) {
    // Clicks only when the focus is elsewhere, since a click would move the caret of an edit
    // already in use. The focus must then be on this very window: a combo box whose inner edit
    // takes the focus is refused, so pass the edit.
    if (GetFocus() != hwnd && !Click(hwnd)) return false;
    if (GetFocus() != hwnd) {
        ADD_FAILURE() << "type refused: \"" << Narrow(Text(hwnd)) << "\" does not take the focus";
        return false;
    }
    // One key press a character: one beyond the first plane comes whole, as
    // an input method hands it over.
    for (size_t at = 0; at < text.size();) {
        const size_t from = at;
        bool invalid = false;
        // Moves `at` past one whole character, which is the loop's only step: by 2 for a surrogate
        // pair, otherwise by 1.
        qm::utf::DecodeUtf16(text, at, invalid);
        const char16_t c = text[from];
        if (c == u'\r') {
            qm::ui::input::KeyPressed(VK_RETURN);
            qm::ui::input::KeyReleased(VK_RETURN);
        } else if (c == u'\t') {
            qm::ui::input::KeyPressed(VK_TAB);
            qm::ui::input::KeyReleased(VK_TAB);
        } else {
            // The virtual keys of letters and digits equal their upper-case ASCII codes, so q and
            // Q both give the code of Q. No Shift is pressed: the text passed along carries the
            // case. Other characters go with key 0 and their text alone.
            UINT vk = (c >= u'a' && c <= u'z') ? c - u'a' + 'A' : (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ? c : 0;
            qm::ui::input::KeyPressed(vk, Narrow(text.substr(from, at - from)).c_str());
            qm::ui::input::KeyReleased(vk);
        }
        // Each character is handled before the next is entered. The focus is not checked again, so
        // text that moves it, such as a tab, sends the rest to another window.
        if (!Pump()) return false;
    }
    return true;
}

namespace {
// A person scrolls an item into view before clicking it; an item of a list
// with no bar stays out of reach, and the click is refused as covered.
void ScrollIntoView(HWND list, int index) {
    RECT r{}, client{};
    GetClientRect(list, &client);
    if (SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r)) == LB_ERR) return;
    // An item cut off at either edge counts as out of view: one from 90 to 110 in a client area
    // 100 high is scrolled.
    if ((r.top >= 0 && r.bottom <= client.bottom) || !(GetWindowLongW(list, GWL_STYLE) & WS_VSCROLL)) return;
    SendMessageW(list, LB_SETTOPINDEX, static_cast<WPARAM>(index), 0);
}
}  // namespace

bool UiDriver::SelectListItem(HWND list, int index, bool control, bool shift) {
    ScrollIntoView(list, index);
    // Read after the scroll, which changes the item's rectangle.
    RECT r{};
    if (SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r)) == LB_ERR) {
        ADD_FAILURE() << "select refused: the list has no item " << index;
        return false;
    }
    POINT screen = ToScreen(list, Centre(r));
    if (!Accepts(list, screen, "select")) return false;
    // The modifiers stay down through both pumps of the click, so the list finds them held when it
    // handles the press.
    if (shift) qm::ui::input::KeyPressed(VK_SHIFT);
    if (control) qm::ui::input::KeyPressed(VK_CONTROL);
    qm::ui::input::ForgetClicks();
    bool ok = Button(true, screen) && Button(false, screen);
    if (control) qm::ui::input::KeyReleased(VK_CONTROL);
    if (shift) qm::ui::input::KeyReleased(VK_SHIFT);
    // Pump comes first in the condition so that the released modifiers are handled even when the
    // click failed.
    return Pump() && ok;
}

bool UiDriver::DoubleClickListItem(HWND list, int index) {
    ScrollIntoView(list, index);
    RECT r{};
    if (SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r)) == LB_ERR) {
        ADD_FAILURE() << "double-click refused: the list has no item " << index;
        return false;
    }
    return DoubleClickAt(list, Centre(r));
}

bool UiDriver::SelectComboItem(HWND combo, int index) {
    // The structure's size must be filled in, or GetComboBoxInfo fails.
    COMBOBOXINFO info{sizeof(COMBOBOXINFO), {}, {}, 0, nullptr, nullptr, nullptr};
    if (!GetComboBoxInfo(combo, &info)) {
        ADD_FAILURE() << "select refused: not a combo box";
        return false;
    }
    // An open list is left as it is, since a click on the combo box would close it.
    if (!SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0) && !Click(combo)) return false;
    ScrollIntoView(info.hwndList, index);
    RECT r{};
    if (SendMessageW(info.hwndList, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r)) == LB_ERR) {
        ADD_FAILURE() << "select refused: the combo box has no item " << index;
        return false;
    }
    // The dropped list is a window of its own, so the item's rectangle and the click are in its
    // coordinates, and a list that did not open is refused as hidden.
    return ClickAt(info.hwndList, Centre(r));
}

// True means the click was delivered and handled, not that the tab changed; Selection tells that.
bool UiDriver::SelectTab(HWND tab, int index) {
    RECT r{};
    if (!SendMessageW(tab, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r))) {
        ADD_FAILURE() << "select refused: the tab control has no tab " << index;
        return false;
    }
    return ClickAt(tab, Centre(r));
}

namespace {
// Finds a client point to click: in the given row, or for a negative row in the empty area under
// the last one. False when there is no such row or no such area.
bool RowPoint(HWND listView, int row, POINT& at) {
    RECT r{};
    if (row >= 0) {
        SendMessageW(listView, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);  // as a person scrolls to it
        // The message reads the wanted part of the row from the rectangle's left field; the zero
        // set above asks for the whole row.
        if (!SendMessageW(listView, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r))) return false;
        at = POINT{r.left + 4, (r.top + r.bottom) / 2};
        return true;
    }
    // Below the last row, inside the control.
    RECT client{};
    GetClientRect(listView, &client);
    auto count = static_cast<int>(SendMessageW(listView, LVM_GETITEMCOUNT, 0, 0));
    // Two pixels above the lower edge. With a client height of 100 this is 98: a last row ending
    // at 97 leaves room, one ending at 98 does not.
    LONG y = client.bottom - 2;
    if (count > 0 && SendMessageW(listView, LVM_GETITEMRECT, static_cast<WPARAM>(count - 1), reinterpret_cast<LPARAM>(&r)) &&
        r.bottom >= y)
        return false;
    at = POINT{4, y};
    return true;
}
}  // namespace

bool UiDriver::ClickRow(HWND listView, int row) {
    POINT at{};
    if (!RowPoint(listView, row, at)) {
        ADD_FAILURE() << "click refused: no row " << row << " (or no room below the rows)";
        return false;
    }
    return ClickAt(listView, at);
}

bool UiDriver::DoubleClickRow(HWND listView, int row) {
    POINT at{};
    if (!RowPoint(listView, row, at)) {
        ADD_FAILURE() << "double-click refused: no row " << row;
        return false;
    }
    return DoubleClickAt(listView, at);
}

// Grabs the thumb at its centre, moves it in one step to where `position` lies along the channel,
// and lets go. `whileHeld` runs only if the press and the move both settled.
bool UiDriver::DragTrackbar(HWND trackbar, int position, const std::function<void()>& whileHeld) {
    RECT thumb{}, channel{};
    SendMessageW(trackbar, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    SendMessageW(trackbar, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
    auto low = static_cast<LONG>(SendMessageW(trackbar, TBM_GETRANGEMIN, 0, 0));
    auto high = static_cast<LONG>(SendMessageW(trackbar, TBM_GETRANGEMAX, 0, 0));
    const bool vertical = GetWindowLongW(trackbar, GWL_STYLE) & TBS_VERT;
    POINT from = ToScreen(trackbar, Centre(thumb));
    if (!Accepts(trackbar, from, "drag")) return false;
    qm::ui::input::ForgetClicks();
    LONG start = vertical ? channel.top : channel.left, end = vertical ? channel.bottom : channel.right;
    // At least 1, so that a trackbar whose minimum equals its maximum does not divide by zero.
    LONG span = std::max<LONG>(high - low, 1);
    // Scales the position to pixels, with half the span added to round to the nearest. For a range
    // of 0 to 10 and a channel from 10 to 105, position 3 gives (285 + 5) / 10 = 29, so 39. The
    // product is taken in 64 bits because a wide range could overflow a LONG.
    LONG along = start + static_cast<LONG>((static_cast<long long>(position - low) * (end - start) + span / 2) / span);
    POINT thumbCentre = Centre(thumb);
    POINT to = ToScreen(trackbar, vertical ? POINT{thumbCentre.x, along} : POINT{along, thumbCentre.y});
    if (!Button(true, from)) return false;
    qm::ui::input::PointerMoved(to);
    if (!Pump()) return false;
    // The button is still down here, so a test can look at what the program shows in the middle of
    // a drag.
    if (whileHeld) whileHeld();
    return Button(false, to);
}

bool UiDriver::Spin(HWND upDown, int delta) {
    RECT r{};
    GetClientRect(upDown, &r);
    const bool horizontal = GetWindowLongW(upDown, GWL_STYLE) & UDS_HORZ;
    // Aims at the middle of each half: up is the right half of a horizontal control and the upper
    // half of a vertical one. In a client area 20 wide and 40 high, up is (10, 10) and down is
    // (10, 30).
    POINT up = horizontal ? POINT{r.right * 3 / 4, r.bottom / 2} : POINT{r.right / 2, r.bottom / 4};
    POINT down = horizontal ? POINT{r.right / 4, r.bottom / 2} : POINT{r.right / 2, r.bottom * 3 / 4};
    for (int i = 0; i < std::abs(delta); ++i)
        if (!ClickAt(upDown, delta > 0 ? up : down)) return false;
    return true;
}

bool UiDriver::Close(HWND hwnd) {
    if (!qm::ui::input::TakesInput(hwnd)) {
        ADD_FAILURE() << "close refused: \"" << Narrow(Text(hwnd)) << "\" is hidden or disabled";
        return false;
    }
    // Posted, not sent, so the window handles it inside Pump, as it would a user's command. True
    // means the messages settled; the window may have declined to close.
    PostMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    return Pump();
}

bool UiDriver::ChooseSystemMenuItem(HWND hwnd, const std::u16string& text) {
    if (!qm::ui::input::TakesInput(hwnd)) {
        ADD_FAILURE() << "system menu refused: \"" << Narrow(Text(hwnd)) << "\" is hidden or disabled";
        return false;
    }
    HMENU menu = GetSystemMenu(hwnd, FALSE);
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        WCHAR buffer[256];
        // Separators have no text and are passed over.
        if (GetMenuStringW(menu, static_cast<UINT>(i), buffer, 256, MF_BYPOSITION) <= 0) continue;
        std::u16string shown(buffer);
        // With the mnemonic mark gone, the text need only begin the item: "Close" finds "&Close"
        // followed by a tab and its shortcut. The first match is taken, even if it turns out
        // disabled.
        std::erase(shown, u'&');
        if (shown.rfind(text, 0) != 0) continue;
        if (GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED)) {
            ADD_FAILURE() << "system menu item is disabled: " << Narrow(shown);
            return false;
        }
        PostMessageW(hwnd, WM_SYSCOMMAND, GetMenuItemID(menu, i), 0);
        return Pump();
    }
    ADD_FAILURE() << "no system menu item: " << Narrow(text);
    return false;
}

// Boxes are answered strictly in the order they were expected.
void UiDriver::ExpectMessageBox(std::u16string textPart, int answer, std::function<void()> whileUp) {
    m_boxAnswers.push_back({std::move(textPart), answer, std::move(whileUp)});
}

// An empty optional is an answer too and is handed back as it is; only an empty queue makes a file
// dialog unexpected.
void UiDriver::ExpectFileDialog(std::optional<std::u16string> path) { m_fileAnswers.push_back(std::move(path)); }

// The script runs while the dialog is up and must see it closed, or the hook reports it as left
// open.
void UiDriver::OnModalDialog(std::function<void(HWND)> script) { m_modalScripts.push_back(std::move(script)); }

int UiDriver::AnswerMessageBox(const qm::ui::MessageBoxRequest& request) {
    // Recorded before it is judged, so unexpected boxes are in the record too.
    m_boxes.push_back(request);
    // Only the first expectation is compared, by a part of the text. A box that does not match
    // gets the default answer and leaves the expectation queued for a later box or for the
    // destructor to report.
    if (m_boxAnswers.empty() || request.m_text.find(m_boxAnswers.front().m_textPart) == std::u16string::npos) {
        ADD_FAILURE() << "unexpected message box: " << Narrow(request.m_text)
                      << (m_boxAnswers.empty() ? "" : " (expected one saying: " + Narrow(m_boxAnswers.front().m_textPart) + ")");
        return qm::ui::DefaultMessageBoxAnswer(request.m_type);
    }
    // Taken off the queue before `m_whileUp` runs, so a box raised from there meets the next
    // expectation.
    BoxAnswer box = std::move(m_boxAnswers.front());
    m_boxAnswers.pop_front();
    if (box.m_whileUp) box.m_whileUp();
    return box.m_answer;
}

// The request is recorded but not compared with anything: whichever file dialog comes takes the
// next answer.
std::optional<std::u16string> UiDriver::AnswerFileDialog(const qm::ui::FileDialogRequest& request) {
    m_fileDialogs.push_back(request);
    if (m_fileAnswers.empty()) {
        ADD_FAILURE() << "unexpected file dialog \"" << Narrow(request.m_title) << "\"";
        return std::nullopt;
    }
    auto answer = std::move(m_fileAnswers.front());
    m_fileAnswers.pop_front();
    return answer;
}

// A missing item is returned as null after the failure; a mouse action given that null is refused
// in turn.
HWND UiDriver::Item(HWND dialog, int id) {
    HWND item = GetDlgItem(dialog, id);
    if (!item) ADD_FAILURE() << "the dialog has no item " << id;
    return item;
}

std::u16string UiDriver::Text(HWND hwnd) {
    int length = GetWindowTextLengthW(hwnd);
    // One more than the length, for the terminator that GetWindowTextW writes; its return value
    // leaves the terminator out, so the resize drops it again.
    std::u16string text(static_cast<size_t>(length) + 1, u'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(hwnd, text.data(), length + 1)));
    return text;
}

bool UiDriver::Shown(HWND hwnd) { return IsWindowVisible(hwnd) != FALSE; }
bool UiDriver::Enabled(HWND hwnd) { return IsWindowEnabled(hwnd) != FALSE; }
// An int and not a bool, since a three-state button can also report 2 for indeterminate.
int UiDriver::Checked(HWND hwnd) { return static_cast<int>(SendMessageW(hwnd, BM_GETCHECK, 0, 0)); }

// The window class decides which messages are used; a class not listed gives an empty vector.
std::vector<std::u16string> UiDriver::Items(HWND hwnd) {
    std::vector<std::u16string> items;
    WCHAR buffer[512];
    if (IsClass(hwnd, WC_LISTBOX) || IsClass(hwnd, u"ComboLBox")) {
        // LB_GETTEXT takes no buffer size, so the length is asked first and only a text that fits
        // with its terminator is fetched. The combo box below needs the same care.
        auto n = SendMessageW(hwnd, LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < n; ++i)
            if (SendMessageW(hwnd, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0) < 512) {
                SendMessageW(hwnd, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
                items.emplace_back(buffer);
            }
    } else if (IsClass(hwnd, WC_COMBOBOX)) {
        auto n = SendMessageW(hwnd, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < n; ++i)
            if (SendMessageW(hwnd, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0) < 512) {
                SendMessageW(hwnd, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
                items.emplace_back(buffer);
            }
    } else if (IsClass(hwnd, WC_TABCONTROL)) {
        auto n = SendMessageW(hwnd, TCM_GETITEMCOUNT, 0, 0);
        for (LRESULT i = 0; i < n; ++i) {
            // Here the buffer's size goes with the request, so no length has to be asked
            // beforehand.
            TCITEMW item{TCIF_TEXT, 0, 0, buffer, 512, 0, 0};
            SendMessageW(hwnd, TCM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
            items.emplace_back(buffer);
        }
    } else if (IsClass(hwnd, WC_LISTVIEW)) {
        auto n = SendMessageW(hwnd, LVM_GETITEMCOUNT, 0, 0);
        for (LRESULT i = 0; i < n; ++i) {
            // Zeroed, so the subitem is 0 and only the first column's text is read.
            LVITEMW item{};
            item.pszText = buffer;
            item.cchTextMax = 512;
            SendMessageW(hwnd, LVM_GETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
            items.emplace_back(buffer);
        }
    }
    return items;
}

std::vector<int> UiDriver::Selections(HWND hwnd) {
    std::vector<int> out;
    if (IsClass(hwnd, WC_LISTVIEW)) {
        // Each index found is where the next search starts, and -1 starts before the first row.
        // With rows 1 and 4 selected, the calls give 1, 4 and then -1, which ends the loop.
        for (int i = -1; (i = static_cast<int>(SendMessageW(hwnd, LVM_GETNEXTITEM, static_cast<WPARAM>(i), LVNI_SELECTED))) >= 0;)
            out.push_back(i);
    } else if (IsClass(hwnd, WC_LISTBOX) && (GetWindowLongW(hwnd, GWL_STYLE) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL))) {
        auto n = static_cast<int>(SendMessageW(hwnd, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i)
            if (SendMessageW(hwnd, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0) out.push_back(i);
    } else if (int one = Selection(hwnd); one >= 0) {
        out.push_back(one);
    }
    return out;
}

int UiDriver::Selection(HWND hwnd) {
    if (IsClass(hwnd, WC_LISTBOX)) {
        if (GetWindowLongW(hwnd, GWL_STYLE) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) {
            // For such a list box LB_GETCURSEL tells the item with the focus, selected or not, so
            // the first item really selected is used instead.
            auto all = Selections(hwnd);
            return all.empty() ? -1 : all.front();
        }
        return static_cast<int>(SendMessageW(hwnd, LB_GETCURSEL, 0, 0));
    }
    if (IsClass(hwnd, WC_COMBOBOX)) return static_cast<int>(SendMessageW(hwnd, CB_GETCURSEL, 0, 0));
    if (IsClass(hwnd, WC_TABCONTROL)) return static_cast<int>(SendMessageW(hwnd, TCM_GETCURSEL, 0, 0));
    if (IsClass(hwnd, WC_LISTVIEW)) return static_cast<int>(SendMessageW(hwnd, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    // The same value the controls give for no selection, so an unknown class reads as nothing
    // selected.
    return -1;
}

std::pair<int, int> UiDriver::Range(HWND hwnd) {
    if (IsClass(hwnd, TRACKBAR_CLASS))
        return {static_cast<int>(SendMessageW(hwnd, TBM_GETRANGEMIN, 0, 0)), static_cast<int>(SendMessageW(hwnd, TBM_GETRANGEMAX, 0, 0))};
    if (IsClass(hwnd, UPDOWN_CLASS)) {
        int low = 0, high = 0;
        // Both limits come back through pointers, one in each parameter.
        SendMessageW(hwnd, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low), reinterpret_cast<LPARAM>(&high));
        return {low, high};
    }
    if (IsClass(hwnd, PROGRESS_CLASS)) {
        PBRANGE range{};
        SendMessageW(hwnd, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range));
        return {range.iLow, range.iHigh};
    }
    // Also the answer for a class without a range, as is the 0 that Position gives.
    return {0, 0};
}

int UiDriver::Position(HWND hwnd) {
    if (IsClass(hwnd, TRACKBAR_CLASS)) return static_cast<int>(SendMessageW(hwnd, TBM_GETPOS, 0, 0));
    if (IsClass(hwnd, UPDOWN_CLASS)) return static_cast<int>(SendMessageW(hwnd, UDM_GETPOS32, 0, 0));
    if (IsClass(hwnd, PROGRESS_CLASS)) return static_cast<int>(SendMessageW(hwnd, PBM_GETPOS, 0, 0));
    return 0;
}

RECT UiDriver::ScreenRect(HWND hwnd) {
    // Stays all zero if the window no longer exists.
    RECT r{};
    GetWindowRect(hwnd, &r);
    return r;
}

}  // namespace qm::test
