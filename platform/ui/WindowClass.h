#pragma once
// One registered window class.
#include <string>
#include <vector>

#include "platform/ui/UiTypes.h"

namespace qm::ui {

struct WindowClass {
    ATOM m_atom = 0;
    std::u16string m_name;
    HINSTANCE m_instance = nullptr;
    UINT m_style = 0;
    WNDPROC m_proc = nullptr;
    bool m_ansi = false;  // registered through the A entry points
    int m_windowExtra = 0;
    std::vector<BYTE> m_classExtra;
    HICON m_icon = nullptr;
    HICON m_iconSmall = nullptr;
    HCURSOR m_cursor = nullptr;
    HBRUSH m_background = nullptr;
    std::u16string m_menuName;
    int m_windowCount = 0;  // a class with windows cannot be unregistered
};

}  // namespace qm::ui
