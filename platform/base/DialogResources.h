#pragma once
// Dialog templates and images of a module's resource tables (see
// Resources.h). Sizes are in dialog units; the window layer converts them
// through the dialog font.
#include <span>

#include "platform/base/Types.h"

namespace qm::res {

// One control of a template, in tab order. `className` is a registered
// window class ("Button", "Edit", "Static", "ListBox", "ComboBox",
// "SysListView32", ...); `initData` are the items a list or combo box is
// filled with when the dialog is created.
struct DialogItem {
    UINT id;
    const WCHAR* className;
    const WCHAR* text;  // null for none
    DWORD style;        // WS_CHILD and WS_VISIBLE are the template's to give
    DWORD exStyle;
    short x, y, cx, cy;
    std::span<const WCHAR* const> initData = {};
};

// A dialog in one language; a program lists one per language with the same
// id. `faceName` null means the default dialog font.
struct DialogTemplate {
    UINT id;
    LANGID language;
    DWORD style;
    DWORD exStyle;
    short x, y, cx, cy;
    const WCHAR* caption;
    WORD pointSize;
    const WCHAR* faceName;
    std::span<const DialogItem> items;
};

// A picture compiled in from a PNG or BMP file.
enum class ImageKind : WORD { Bitmap = 2, Icon = 14 };
struct ImageResource {
    UINT id;
    ImageKind kind;
    std::span<const BYTE> bytes;
};

}  // namespace qm::res
