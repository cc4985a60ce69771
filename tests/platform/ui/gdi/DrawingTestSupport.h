#pragma once
// Helpers for drawing tests: a visible top-level window whose WM_PAINT runs a
// drawing function, and probes of the pixels it left on its surface.
#include <functional>
#include <string>

#include "platform/ui/gdi/Gdi.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace qm::test {

using DrawFunction = std::function<void(HDC)>;

class PaintedWindow {
public:
    // A window of the given client size, white class background, visible.
    explicit PaintedWindow(int width = 200, int height = 150, DWORD style = WS_POPUP | WS_VISIBLE);
    ~PaintedWindow();
    PaintedWindow(const PaintedWindow&) = delete;
    PaintedWindow& operator=(const PaintedWindow&) = delete;

    HWND Hwnd() const { return m_hwnd; }
    // Repaints the whole window now with `draw` as its paint handler.
    void Paint(DrawFunction draw);
    COLORREF Pixel(int x, int y) const { return qm::gdi::SurfacePixel(m_hwnd, x, y); }
    // How many pixels inside `area` have exactly that colour.
    int Count(const RECT& area, COLORREF color) const;
    // How many pixels inside `area` differ from `background`.
    int Ink(const RECT& area, COLORREF background) const;
    // The bounding box of the pixels inside `area` that differ from `background`.
    RECT InkBox(const RECT& area, COLORREF background) const;

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    std::u16string m_className;
    HWND m_hwnd = nullptr;
    DrawFunction m_draw;
};

// How many pixels of a window's client area inside `area` have that colour,
// each channel within `tolerance` of it (anti-aliased text seldom reaches
// its full colour).
int CountColour(HWND hwnd, const RECT& area, COLORREF color, int tolerance = 0);
int CountColour(HWND hwnd, COLORREF color, int tolerance = 0);  // the whole client area

// Where drawing tests leave PNG files for a person to look at.
std::string ArtifactPath(const std::string& name);

inline constexpr COLORREF kWhite = RGB(255, 255, 255);
inline constexpr COLORREF kBlack = RGB(0, 0, 0);

}  // namespace qm::test
