/*
 * Represents system cursors by their numbers and tracks one current cursor for the process.
 * LoadCursorW accepts only the listed numbers, and SetCursor swaps the current handle and tells
 * the display when it changed.
 */
#include "platform/ui/Cursors.h"

#include <algorithm>
#include <atomic>

#include "platform/base/Errors.h"
#include "platform/ui/display/Display.h"

namespace qm::ui {
namespace {

// The first entry doubles as the fallback in CursorShape, so its place matters.
constexpr unsigned kShapes[] = {32512, 32513, 32514, 32515, 32644, 32645, 32646, 32648, 32649, 32650};

// A system cursor's handle is its number: there is nothing to free.
HCURSOR HandleOf(unsigned shape) { return reinterpret_cast<HCURSOR>(static_cast<ULONG_PTR>(shape)); }

bool IsSystemShape(unsigned shape) { return std::find(std::begin(kShapes), std::end(kShapes), shape) != std::end(kShapes); }

std::atomic<HCURSOR> g_current{HandleOf(32512)};

}  // namespace

unsigned CursorShape(HCURSOR cursor) {
    const auto shape = static_cast<unsigned>(reinterpret_cast<ULONG_PTR>(cursor));
    if (!cursor) return 0;
    // Anything that is not a system cursor shows as the arrow.
    return IsSystemShape(shape) ? shape : kShapes[0];
}

}  // namespace qm::ui

HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name) {
    const auto shape = static_cast<unsigned>(reinterpret_cast<ULONG_PTR>(name));
    // IS_INTRESOURCE looks at the whole pointer, as the cast above may cut off the high bits of a
    // real string's address.
    if (instance || !IS_INTRESOURCE(name) || !qm::ui::IsSystemShape(shape)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    return qm::ui::HandleOf(shape);
}

HCURSOR SetCursor(HCURSOR cursor) {
    // The exchange is atomic, so concurrent callers each get the handle they replaced.
    HCURSOR previous = qm::ui::g_current.exchange(cursor);
    if (previous != cursor) qm::ui::display::CursorChanged(qm::ui::CursorShape(cursor));
    return previous;
}

HCURSOR GetCursor() { return qm::ui::g_current.load(); }
