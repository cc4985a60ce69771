#pragma once
// The busy window: a small top-most window with a picture, a progress bar
// and a text, on a user-interface thread of its own so that it keeps
// painting while the control's thread is held in a long exchange. The frame
// drives it only by thread messages (WizardIds.h).
#include "platform/mfc/Mfc.h"

class CDlgMainControl;

class CQMSetupSplashThread : public CWinThread {
    DECLARE_DYNCREATE(CQMSetupSplashThread)

public:
    CQMSetupSplashThread();
    BOOL InitInstance() override;

    CDlgMainControl* m_pOwner;
    POINT m_ptCentre;

protected:
    void OnEnd(WPARAM wParam, LPARAM lParam);
    void OnShow(WPARAM wParam, LPARAM lParam);
    void OnPercent(WPARAM wParam, LPARAM lParam);
    void OnText(WPARAM wParam, LPARAM lParam);
    void OnOwner(WPARAM wParam, LPARAM lParam);
    void OnCentre(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};

class CQMSetupSplashWnd : public CWnd {
public:
    CQMSetupSplashWnd();
    ~CQMSetupSplashWnd() override;
    // Loads the picture and makes the hidden window of its size, centred on
    // the screen; FALSE when either fails.
    BOOL Create();

    HBITMAP m_hBitmap;
    SIZE m_sizeBitmap;
    HFONT m_hFont;
    BOOL m_bFontCreated;

protected:
    void OnPaint();
    void PostNcDestroy() override;
    DECLARE_MESSAGE_MAP()
};

namespace qm::setup {
// What the busy thread shows now, for tests: its window (null for none),
// the percentage and text kind it holds, and what its last paint drew.
struct BusyWindowState {
    HWND m_hWnd;
    int m_nPercent;
    WPARAM m_nTextKind;
    int m_nPaintedPercent;
    int m_nPaintCount;
};
BusyWindowState CurrentBusyWindow();
// The width in pixels of the progress bar for a percentage.
int BusyBarWidth(int percent);
}  // namespace qm::setup
