// The edit control: single and multi-line, password, read-only, number,
// text limit and selection, the clipboard and one step of undo. The user's
// typing notifies (EN_UPDATE, then EN_CHANGE); WM_SETTEXT notifies only on a
// single-line edit.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/base/Utf.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Windowing.h"
#include "platform/ui/controls/ClassicLook.h"
#include "platform/ui/controls/ControlSupport.h"
#include "platform/ui/controls/Controls.h"
#include "platform/ui/controls/ScrollBars.h"
#include "platform/ui/dialogs/Dialogs.h"

namespace qm::ui {
namespace {

constexpr size_t kDefaultLimit = 30000;

// The characters the Control chords type.
constexpr WCHAR kSelectAll = 0x01, kCopy = 0x03, kPaste = 0x16, kCut = 0x18, kUndo = 0x1A;

// Who changes the text: the program, a person typing a character, or a
// person's other edits (deleting, cutting, pasting).
enum class Change { Program, Typed, Edited };

struct EditState : WindowData {
    size_t m_selStart = 0;  // the anchor
    size_t m_selEnd = 0;    // the caret
    size_t m_limit = kDefaultLimit;
    bool m_modified = false;
    bool m_focused = false;
    WCHAR m_passwordChar = 0;
    HFONT m_font = nullptr;
    // The text and selection before a person's last change; undoing swaps
    // them with the present ones, so a second undo redoes.
    bool m_canUndo = false;
    std::u16string m_undoText;
    size_t m_undoSelStart = 0, m_undoSelEnd = 0;
    // Characters typed one after another are undone together.
    bool m_typing = false;
    size_t m_typedTo = 0;
    // The first half of a character typed as two UTF-16 halves, waiting
    // for the second.
    WCHAR m_typedHigh = 0;
    // A multi-line edit with a vertical bar keeps where it is scrolled to
    // (its first line shown); without one the view follows the caret as it
    // is painted.
    ScrollBars m_bars;
};

bool Scrolls(HWND hwnd) { return (StyleOf(hwnd) & (ES_MULTILINE | WS_VSCROLL)) == (ES_MULTILINE | WS_VSCROLL); }

std::u16string Stored(HWND hwnd) {
    int length = static_cast<int>(DefWindowProcW(hwnd, WM_GETTEXTLENGTH, 0, 0));
    std::u16string text(static_cast<size_t>(length) + 1, u'\0');
    DefWindowProcW(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(length));
    return text;
}

void Store(HWND hwnd, const std::u16string& text) {
    DefWindowProcW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    InvalidateRect(hwnd, nullptr, TRUE);
}

// The lines of the text (offset, length), one for a single-line edit.
std::vector<std::pair<size_t, size_t>> LinesOf(const std::u16string& text, DWORD style) {
    std::vector<std::pair<size_t, size_t>> lines;
    if (!(style & ES_MULTILINE)) return {{0, text.size()}};
    size_t at = 0;
    for (;;) {
        size_t end = text.find(u"\r\n", at);
        lines.emplace_back(at, (end == std::u16string::npos ? text.size() : end) - at);
        if (end == std::u16string::npos) return lines;
        at = end + 2;
    }
}

size_t LineOf(const std::vector<std::pair<size_t, size_t>>& lines, size_t offset) {
    size_t line = 0;
    for (size_t i = 0; i < lines.size(); ++i)
        if (offset >= lines[i].first) line = i;
    return line;
}

// The font's line height and the distance between lines.
std::pair<LONG, LONG> LineMetrics(HDC dc, DWORD style) {
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    const LONG height = std::max<LONG>(metrics.tmHeight, 1);
    // Lines of a multi-line edit are apart by the font's leading as well.
    return {height, height + ((style & ES_MULTILINE) ? metrics.tmExternalLeading : 0)};
}

// Lays the bar out for the text as it is now and returns the area the text
// shows in; the view stays within the lines.
RECT Content(HWND hwnd, EditState& s) {
    const DWORD style = StyleOf(hwnd);
    RECT inner = ClientRectOf(hwnd);
    const LONG inset = FieldInset(hwnd);
    InflateRect(&inner, -inset, -inset);
    LONG pitch;
    {
        HDC dc = GetDC(hwnd);
        {
            look::FontScope font(dc, s.m_font);
            pitch = LineMetrics(dc, style).second;
        }
        ReleaseDC(hwnd, dc);
    }
    const auto lines = static_cast<LONG>(LinesOf(Stored(hwnd), style).size());
    const RECT area = s.m_bars.LayOut(Scrolls(hwnd) ? WS_VSCROLL : 0, inner, false, [&](const RECT& a, ScrollBars::Bar bar) {
        return bar == ScrollBars::kVertical && lines * pitch > a.bottom - a.top;
    });
    ScrollAxis& down = s.m_bars.Axis(ScrollBars::kVertical);
    down.m_count = lines;
    down.m_page = std::max<int>((area.bottom - area.top) / pitch, 1);
    down.m_pos = down.Clamp(down.m_pos);
    return area;
}

// After the caret moved or the text changed: the caret's line comes into view.
void FollowCaret(HWND hwnd, EditState& s) {
    if (!Scrolls(hwnd)) return;
    Content(hwnd, s);
    const std::u16string text = Stored(hwnd);
    const auto line = LineOf(LinesOf(text, StyleOf(hwnd)), std::min(s.m_selEnd, text.size()));
    s.m_bars.Show(hwnd, ScrollBars::kVertical, static_cast<int>(line));
}

size_t Low(const EditState& s) { return std::min(s.m_selStart, s.m_selEnd); }
size_t High(const EditState& s) { return std::max(s.m_selStart, s.m_selEnd); }

// What a person's keys act on: whole characters. A selection a program put
// between the halves of a pair takes the whole pair; a caret there stands
// before it.
std::pair<size_t, size_t> WholeChars(std::u16string_view text, size_t low, size_t high) {
    low = std::min(low, text.size());
    high = std::min(high, text.size());
    const bool caret = low == high;
    if (utf::InsidePair(text, low)) --low;
    if (caret) return {low, low};
    if (utf::InsidePair(text, high)) ++high;
    return {low, high};
}

// ---- Look.
constexpr LONG kMargin = 2;  // between the field's inner edge and the text

LONG WidthOf(HDC dc, std::u16string_view text) {
    SIZE size{};
    if (!text.empty()) GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
    return size.cx;
}

// One line of the field with its selection; `from` is the line's offset in
// the text, `shift` how far the view is scrolled to the left.
void PaintLine(HDC dc, std::u16string_view line, size_t from, const EditState& s, bool showSelection, LONG x, LONG y,
               LONG height, LONG shift) {
    const size_t low = std::clamp(Low(s), from, from + line.size()) - from;
    const size_t high = std::clamp(High(s), from, from + line.size()) - from;
    const int count = static_cast<int>(line.size());
    TextOutW(dc, x - shift, y, line.data(), count);
    if (!showSelection || low == high) return;
    const LONG left = x - shift + WidthOf(dc, line.substr(0, low));
    const LONG right = x - shift + WidthOf(dc, line.substr(0, high));
    RECT bar{left, y, right, y + height};
    look::Fill(dc, bar, COLOR_HIGHLIGHT);
    const COLORREF text = SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    TextOutW(dc, left, y, line.data() + low, static_cast<int>(high - low));
    SetTextColor(dc, text);
}

void PaintEdit(HWND hwnd, HDC dc, EditState& s, HBRUSH background) {
    const DWORD style = StyleOf(hwnd);
    const bool enabled = IsWindowEnabled(hwnd);
    look::FieldBorder(hwnd, dc, ClientRectOf(hwnd));
    const RECT inner = Content(hwnd, s);
    if (!enabled) background = GetSysColorBrush(COLOR_BTNFACE);
    FillRect(dc, &inner, background ? background : GetSysColorBrush(COLOR_WINDOW));
    s.m_bars.Paint(dc, enabled);
    look::FontScope font(dc, s.m_font);
    SaveDC(dc);
    IntersectClipRect(dc, inner.left, inner.top, inner.right, inner.bottom);
    SetBkMode(dc, TRANSPARENT);
    if (!enabled) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    const auto [height, pitch] = LineMetrics(dc, style);
    std::u16string text = Stored(hwnd);
    if (s.m_passwordChar && !(style & ES_MULTILINE)) text.assign(text.size(), s.m_passwordChar);
    const bool showSelection = enabled && (s.m_focused || (style & ES_NOHIDESEL));
    const LONG x = inner.left + kMargin;
    const LONG width = std::max<LONG>(inner.right - x - kMargin, 1);

    // The lines and where the caret is among them.
    const auto lines = LinesOf(text, style);
    const size_t caret = std::min(s.m_selEnd, text.size());
    const size_t caretLine = LineOf(lines, caret);
    const std::u16string_view view(text);
    const LONG caretX = WidthOf(dc, view.substr(lines[caretLine].first, caret - lines[caretLine].first));
    // Scrolled just far enough that the caret shows.
    const LONG shift = caretX > width ? caretX - width : 0;
    LONG top;
    size_t first = 0;
    if (Scrolls(hwnd)) {
        first = static_cast<size_t>(s.m_bars.Position(ScrollBars::kVertical));
        top = inner.top + 1;
    } else if (style & ES_MULTILINE) {
        const LONG visible = std::max<LONG>((inner.bottom - inner.top + pitch - height) / pitch, 1);
        if (static_cast<LONG>(caretLine) >= visible) first = caretLine - static_cast<size_t>(visible) + 1;
        top = inner.top + 1;
    } else {
        top = inner.top + std::max<LONG>((inner.bottom - inner.top - height) / 2, 0);
    }
    for (size_t i = first; i < lines.size(); ++i) {
        const LONG y = top + static_cast<LONG>(i - first) * pitch;
        if (y >= inner.bottom) break;
        PaintLine(dc, view.substr(lines[i].first, lines[i].second), lines[i].first, s, showSelection, x, y, height,
                  shift);
    }
    if (s.m_focused && enabled && caretLine >= first) {
        const LONG cx = x + caretX - shift;
        const LONG cy = top + static_cast<LONG>(caretLine - first) * pitch;
        RECT bar{cx, cy, cx + 1, cy + height};
        look::Fill(dc, bar, COLOR_WINDOWTEXT);
    }
    RestoreDC(dc, -1);
}

// Replaces the selection; false when nothing could go in. A person's
// change is heard by the parent and can be undone.
bool Replace(HWND hwnd, EditState& s, std::u16string insert, Change change) {
    const bool user = change != Change::Program;
    const DWORD style = StyleOf(hwnd);
    std::u16string text = Stored(hwnd);
    size_t low = std::min(Low(s), text.size()), high = std::min(High(s), text.size());
    if (user) std::tie(low, high) = WholeChars(text, low, high);
    if (!(style & ES_MULTILINE)) {  // a single line keeps no line breaks
        auto end = insert.find_first_of(u"\r\n");
        if (end != std::u16string::npos) insert.resize(end);
    }
    if (style & ES_UPPERCASE)
        for (auto& c : insert) c = (c >= u'a' && c <= u'z') ? static_cast<WCHAR>(c - 32) : c;
    if (style & ES_LOWERCASE)
        for (auto& c : insert) c = (c >= u'A' && c <= u'Z') ? static_cast<WCHAR>(c + 32) : c;
    const size_t room = s.m_limit - std::min(s.m_limit, text.size() - (high - low));
    bool cut = insert.size() > room;
    if (cut) insert.resize(utf::CharBoundary(insert, room));  // never half a character
    if (insert.empty() && low == high) {
        if (cut && user) NotifyCommand(hwnd, EN_MAXTEXT);
        return false;
    }
    if (!user) {
        s.m_canUndo = false;  // what a person did before is not the program's to undo
    } else if (!(change == Change::Typed && s.m_typing && low == high && low == s.m_typedTo)) {
        s.m_canUndo = true;
        s.m_undoText = text;
        s.m_undoSelStart = s.m_selStart;
        s.m_undoSelEnd = s.m_selEnd;
    }
    text.replace(low, high - low, insert);
    s.m_selStart = s.m_selEnd = low + insert.size();
    s.m_typing = change == Change::Typed;
    s.m_typedTo = s.m_selEnd;
    s.m_modified = true;
    if (user) NotifyCommand(hwnd, EN_UPDATE);
    Store(hwnd, text);
    if (user) {
        NotifyCommand(hwnd, EN_CHANGE);
        if (cut) NotifyCommand(hwnd, EN_MAXTEXT);
    }
    return true;
}

bool Copy(HWND hwnd, const EditState& s) {
    if (s.m_passwordChar || Low(s) == High(s)) return false;  // a password never leaves its field
    const std::u16string text = Stored(hwnd);
    const auto [low, high] = WholeChars(text, Low(s), High(s));
    clipboard::SetText(text.substr(low, high - low));
    return true;
}

void Paste(HWND hwnd, EditState& s) {
    if (StyleOf(hwnd) & ES_READONLY) return;
    const std::optional<std::u16string> text = clipboard::Text();
    if (!text) return;
    // A number field takes digits only, pasted as typed.
    if ((StyleOf(hwnd) & ES_NUMBER) && text->find_first_not_of(u"0123456789") != std::u16string::npos) return;
    Replace(hwnd, s, *text, Change::Edited);
}

bool Undo(HWND hwnd, EditState& s) {
    if (!s.m_canUndo || (StyleOf(hwnd) & ES_READONLY)) return false;
    std::u16string before = std::move(s.m_undoText);
    s.m_undoText = Stored(hwnd);
    std::swap(s.m_selStart, s.m_undoSelStart);
    std::swap(s.m_selEnd, s.m_undoSelEnd);
    s.m_selStart = std::min(s.m_selStart, before.size());
    s.m_selEnd = std::min(s.m_selEnd, before.size());
    s.m_typing = false;
    s.m_modified = true;
    NotifyCommand(hwnd, EN_UPDATE);
    Store(hwnd, before);
    NotifyCommand(hwnd, EN_CHANGE);
    return true;
}

void Typed(HWND hwnd, EditState& s, WCHAR ch) {
    // A character typed as two halves goes in whole, so the limit never keeps half of it.
    std::u16string typed = TypedCharacter(s.m_typedHigh, ch);
    switch (ch) {
        case kSelectAll: SendMessageW(hwnd, EM_SETSEL, 0, -1); return;
        case kCopy: SendMessageW(hwnd, WM_COPY, 0, 0); return;
        case kCut: SendMessageW(hwnd, WM_CUT, 0, 0); return;
        case kPaste: SendMessageW(hwnd, WM_PASTE, 0, 0); return;
        case kUndo: SendMessageW(hwnd, WM_UNDO, 0, 0); return;
        default: break;
    }
    // Control with another letter (H, I, M among them) means nothing here.
    if (ch < u' ' && GetKeyState(VK_CONTROL) < 0) return;
    const DWORD style = StyleOf(hwnd);
    if (style & ES_READONLY) return;
    if (ch == u'\b') {
        if (Low(s) == High(s)) s.m_selStart = utf::PreviousChar(Stored(hwnd), Low(s));
        Replace(hwnd, s, u"", Change::Edited);
        return;
    }
    if (ch == u'\r') {
        if (style & ES_MULTILINE) Replace(hwnd, s, u"\r\n", Change::Typed);
        return;
    }
    if (ch == u'\t' && !(style & ES_MULTILINE)) return;
    if (ch < u' ' && ch != u'\t') return;
    if ((style & ES_NUMBER) && (ch < u'0' || ch > u'9')) return;  // refused
    if (!typed.empty()) Replace(hwnd, s, std::move(typed), Change::Typed);
}

// The caret `count` lines up (negative) or down, as far along its line as
// that line allows, before a character it would fall inside.
size_t LinesAway(HWND hwnd, EditState& s, int count) {
    const std::u16string text = Stored(hwnd);
    const auto lines = LinesOf(text, StyleOf(hwnd));
    const size_t caret = std::min(s.m_selEnd, text.size());
    const size_t from = LineOf(lines, caret);
    const auto to = static_cast<size_t>(std::clamp<long long>(static_cast<long long>(from) + count, 0,
                                                              static_cast<long long>(lines.size()) - 1));
    const size_t moved = lines[to].first + std::min(caret - lines[from].first, lines[to].second);
    return WholeChars(text, moved, moved).first;
}

void Key(HWND hwnd, EditState& s, WPARAM key) {
    const std::u16string text = Stored(hwnd);
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool multiLine = (StyleOf(hwnd) & ES_MULTILINE) != 0;
    size_t caret = s.m_selEnd;
    switch (key) {
        case VK_UP:
        case VK_DOWN:
        case VK_PRIOR:
        case VK_NEXT:
        {
            if (!multiLine) return;
            Content(hwnd, s);
            const int page = std::max(s.m_bars.Axis(ScrollBars::kVertical).m_page - 1, 1);
            caret = LinesAway(hwnd, s, key == VK_UP ? -1 : key == VK_DOWN ? 1 : key == VK_PRIOR ? -page : page);
            break;
        }
        case VK_LEFT:
        case VK_RIGHT:
            if (!shift && Low(s) != High(s)) {  // the selection goes, the caret to its edge
                const auto [low, high] = WholeChars(text, Low(s), High(s));
                caret = key == VK_LEFT ? low : high;
            } else {
                caret = key == VK_LEFT ? utf::PreviousChar(text, caret) : utf::NextChar(text, caret);
            }
            break;
        case VK_HOME: caret = 0; break;
        case VK_END: caret = text.size(); break;
        case VK_DELETE:
            if (StyleOf(hwnd) & ES_READONLY) return;
            if (Low(s) == High(s)) s.m_selEnd = utf::NextChar(text, s.m_selEnd);
            Replace(hwnd, s, u"", Change::Edited);
            return;
        default: return;
    }
    s.m_selEnd = caret;
    if (!shift) s.m_selStart = caret;
    InvalidateRect(hwnd, nullptr, FALSE);
}

LRESULT EditMessage(HWND hwnd, EditState& s, UINT message, WPARAM wParam, LPARAM lParam) {
    if (ScrollBars::Concerns(message)) {  // the bars first: a click on them places no caret
        Content(hwnd, s);
        if (s.m_bars.Handle(hwnd, message, wParam, lParam)) return 0;
    }
    switch (message) {
        case WM_NCCREATE: {
            auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
            if (static_cast<DWORD>(cs->style) & ES_PASSWORD) s.m_passwordChar = u'*';
            return DefWindowProcW(hwnd, message, wParam, lParam);
        }
        case WM_GETDLGCODE: {
            LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
            auto* msg = reinterpret_cast<const MSG*>(lParam);
            if ((StyleOf(hwnd) & ES_MULTILINE)) {
                code |= DLGC_WANTALLKEYS;
                // Return reaches a multi-line edit only with ES_WANTRETURN; Tab and Escape stay the dialog's.
                if (msg && msg->message == WM_KEYDOWN &&
                    ((msg->wParam == VK_RETURN && !(StyleOf(hwnd) & ES_WANTRETURN)) || msg->wParam == VK_TAB ||
                     msg->wParam == VK_ESCAPE))
                    code &= ~DLGC_WANTALLKEYS;
            }
            return code;
        }
        case WM_PAINT:
            PaintWith(hwnd, [&](HDC dc) {
                // A read-only or disabled edit is coloured as a static.
                HBRUSH background = AskParentColours(
                    hwnd, (StyleOf(hwnd) & ES_READONLY) || !IsWindowEnabled(hwnd) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT, dc);
                PaintEdit(hwnd, dc, s, background);
            });
            return 0;
        case WM_ERASEBKGND: return 1;
        case WM_SETFONT:
        case WM_GETFONT: {
            LRESULT result = 0;
            FontMessage(hwnd, s.m_font, message, wParam, lParam, result);
            return result;
        }
        case WM_SETTEXT: {
            std::u16string text = reinterpret_cast<LPCWSTR>(lParam) ? reinterpret_cast<LPCWSTR>(lParam) : u"";
            Store(hwnd, text);
            s.m_selStart = s.m_selEnd = 0;
            s.m_modified = false;
            s.m_canUndo = false;
            if (!(StyleOf(hwnd) & ES_MULTILINE)) {
                NotifyCommand(hwnd, EN_UPDATE);
                NotifyCommand(hwnd, EN_CHANGE);
            }
            return TRUE;
        }
        case WM_CHAR: Typed(hwnd, s, static_cast<WCHAR>(wParam)); return 0;
        case WM_KEYDOWN: Key(hwnd, s, wParam); return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            // Without glyph positions the caret goes to the end of the text.
            SetFocus(hwnd);
            s.m_selStart = s.m_selEnd = Stored(hwnd).size();
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case WM_SETFOCUS:
            s.m_focused = true;
            InvalidateRect(hwnd, nullptr, FALSE);
            NotifyCommand(hwnd, EN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            s.m_focused = false;
            InvalidateRect(hwnd, nullptr, FALSE);
            NotifyCommand(hwnd, EN_KILLFOCUS);
            return 0;
        case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
        case EM_GETSEL: {
            auto low = static_cast<DWORD>(Low(s)), high = static_cast<DWORD>(High(s));
            if (wParam) *reinterpret_cast<DWORD*>(wParam) = low;
            if (lParam) *reinterpret_cast<DWORD*>(lParam) = high;
            return MAKELRESULT(static_cast<WORD>(std::min<DWORD>(low, 0xFFFF)), static_cast<WORD>(std::min<DWORD>(high, 0xFFFF)));
        }
        case EM_SETSEL: {
            const size_t length = Stored(hwnd).size();
            auto start = static_cast<int>(wParam), end = static_cast<int>(lParam);
            if (start < 0) {  // -1 removes the selection
                s.m_selStart = s.m_selEnd;
            } else {
                s.m_selStart = std::min(static_cast<size_t>(start), length);
                s.m_selEnd = end < 0 ? length : std::min(static_cast<size_t>(end), length);
            }
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        }
        case EM_REPLACESEL:
            Replace(hwnd, s, reinterpret_cast<LPCWSTR>(lParam) ? reinterpret_cast<LPCWSTR>(lParam) : u"",
                    Change::Program);
            return 0;
        case WM_COPY: Copy(hwnd, s); return 0;
        case WM_CUT:
            if (!(StyleOf(hwnd) & ES_READONLY) && Copy(hwnd, s)) Replace(hwnd, s, u"", Change::Edited);
            return 0;
        case WM_PASTE: Paste(hwnd, s); return 0;
        case WM_UNDO:
        case EM_UNDO: return Undo(hwnd, s);
        case EM_CANUNDO: return s.m_canUndo && !(StyleOf(hwnd) & ES_READONLY);
        case EM_SCROLLCARET: return TRUE;  // the caret's line is in view after every message
        case EM_GETFIRSTVISIBLELINE:
            if (!Scrolls(hwnd)) return 0;
            Content(hwnd, s);
            return s.m_bars.Position(ScrollBars::kVertical);
        case EM_GETMODIFY: return s.m_modified;
        case EM_SETMODIFY: s.m_modified = wParam != 0; return 0;
        case EM_GETLINECOUNT: {
            std::u16string text = Stored(hwnd);
            if (!(StyleOf(hwnd) & ES_MULTILINE)) return 1;
            LRESULT lines = 1;
            for (size_t at = text.find(u"\r\n"); at != std::u16string::npos; at = text.find(u"\r\n", at + 2)) ++lines;
            return lines;
        }
        case EM_LIMITTEXT: s.m_limit = wParam ? static_cast<size_t>(wParam) : 0x7FFFFFFE; return 0;
        case EM_GETLIMITTEXT: return static_cast<LRESULT>(s.m_limit);
        case EM_SETREADONLY: {
            DWORD style = StyleOf(hwnd);
            SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(wParam ? style | ES_READONLY : style & ~ES_READONLY));
            InvalidateRect(hwnd, nullptr, TRUE);
            return TRUE;
        }
        case EM_SETPASSWORDCHAR:
            s.m_passwordChar = static_cast<WCHAR>(wParam);
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case EM_GETPASSWORDCHAR: return s.m_passwordChar;
        default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

LRESULT EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    EditState& s = StateOf<EditState>(hwnd);
    const size_t caret = s.m_selEnd;
    const LRESULT result = EditMessage(hwnd, s, message, wParam, lParam);
    // Wherever the caret went, or new text put it, the view follows; the
    // wheel and the bar move the view alone.
    if (s.m_selEnd != caret || message == WM_SETTEXT || message == EM_REPLACESEL || message == EM_SCROLLCARET)
        FollowCaret(hwnd, s);
    return result;
}

}  // namespace
}  // namespace qm::ui

QM_CONTROL_CLASS(WC_EDIT, &qm::ui::EditProc, CS_DBLCLKS)
