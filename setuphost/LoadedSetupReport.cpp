/*
 * Turns the live child windows of a control into indented text and tells from the same windows
 * whether a page is up. Walk goes down the window tree, Describe makes the line for one window
 * from its class and style, and WriteLoadedSetup puts the verdict of WizardShowsPage ahead of that
 * text. Nothing is kept between calls, so each result is a snapshot of the windows at that moment.
 */
#include "setuphost/LoadedSetupReport.h"

#include "platform/base/Utf.h"
#include "platform/ui/User.h"
#include "platform/ui/controls/CommCtrl.h"
#include "platform/ui/controls/ControlSupport.h"
#include "platform/ui/controls/Controls.h"

namespace {

const std::u16string kDialogClass = u"#32770";

std::u16string ClassOf(HWND hwnd) {
    WCHAR name[64] = {};
    ::GetClassNameW(hwnd, name, 64);
    return name;
}

// One line of a multi-line label: line breaks become blanks.
std::string OneLine(const std::u16string& text) {
    std::string line = qm::utf::Utf16ToUtf8(text);
    for (char& c : line)
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    return line;
}

// Combo and list boxes use different message numbers for the same two steps, so the caller passes
// the pair. A negative length means a bad index and gives an empty text.
std::u16string ListItem(HWND list, UINT lengthMessage, UINT textMessage, int index) {
    const LRESULT length = ::SendMessageW(list, lengthMessage, index, 0);
    if (length < 0) return {};
    // One unit more for the terminator the control writes; the resize below cuts it off again.
    std::u16string text(static_cast<size_t>(length) + 1, u'\0');
    ::SendMessageW(list, textMessage, index, reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(length));
    return text;
}

// The line for one window, empty when it shows nothing worth telling.
std::string Describe(HWND hwnd) {
    const std::u16string cls = ClassOf(hwnd);
    const std::string text = OneLine(qm::ui::TextOf(hwnd));
    const DWORD style = qm::ui::StyleOf(hwnd);
    // Left, centred and right labels are types 0 to 2; an icon, type 3, or anything higher gives
    // no line.
    if (cls == WC_STATIC) return (style & SS_TYPEMASK) <= SS_RIGHT ? text : std::string();
    if (cls == WC_BUTTON) {
        const DWORD type = style & BS_TYPEMASK;
        const bool checked = ::SendMessageW(hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED;
        if (type == BS_GROUPBOX) return text.empty() ? text : text + ":";
        // BS_PUSHLIKE lies outside the type mask, so a radio button drawn as a push button gets
        // past this test to the next.
        if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) return std::string();
        // The wizard's page and command buttons: those at hand, the pressed one marked.
        if (style & BS_PUSHLIKE) return ::IsWindowEnabled(hwnd) ? (checked ? "> " : "  ") + text : std::string();
        return (checked ? "[x] " : "[ ] ") + text;
    }
    if (cls == WC_EDIT) return "[" + text + "]";
    if (cls == WC_COMBOBOX) {
        const auto selected = static_cast<int>(::SendMessageW(hwnd, CB_GETCURSEL, 0, 0));
        // With no selection the index is -1 and the combo's own window text stands in.
        return "<" + (selected < 0 ? text : OneLine(ListItem(hwnd, CB_GETLBTEXTLEN, CB_GETLBTEXT, selected))) + ">";
    }
    if (cls == WC_LISTBOX) {
        const auto count = static_cast<int>(::SendMessageW(hwnd, LB_GETCOUNT, 0, 0));
        std::string items;
        for (int i = 0; i < count; ++i)
            items += (i ? ", " : "") + OneLine(ListItem(hwnd, LB_GETTEXTLEN, LB_GETTEXT, i));
        return "{" + items + "}";
    }
    return std::string();
}

// A hidden window drops its whole subtree. One without a line is still entered and counts for
// depth: a label at depth 3 gets six blanks whether or not its parents printed.
void Walk(HWND parent, int depth, std::string& out) {
    for (HWND child = ::GetWindow(parent, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (!::IsWindowVisible(child)) continue;
        const std::string line = Describe(child);
        if (!line.empty()) out += std::string(2 * depth, ' ') + line + "\n";
        Walk(child, depth + 1, out);
    }
}

}  // namespace

std::string DescribeLoadedSetup(HWND control) {
    std::string out;
    Walk(control, 1, out);
    return out;
}

// IsWindowVisible also takes in the ancestors, so a page inside a hidden frame or host does not
// count.
bool WizardShowsPage(HWND control) {
    // The control holds the wizard frame, the frame holds its current page.
    for (HWND frame = ::GetWindow(control, GW_CHILD); frame != nullptr; frame = ::GetWindow(frame, GW_HWNDNEXT))
        for (HWND page = ::GetWindow(frame, GW_CHILD); page != nullptr; page = ::GetWindow(page, GW_HWNDNEXT))
            if (::IsWindowVisible(page) && ClassOf(page) == kDialogClass) return true;
    return false;
}

// Flushing `out` is left to the caller.
bool WriteLoadedSetup(HWND control, std::FILE* out) {
    const bool loaded = WizardShowsPage(control);
    std::fputs(loaded ? "QM Setup: the set-up was loaded; the wizard shows:\n"
                      : "QM Setup: no set-up was loaded; the wizard shows:\n",
               out);
    std::fputs(DescribeLoadedSetup(control).c_str(), out);
    return loaded;
}
