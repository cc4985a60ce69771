// Owner drawing: WM_DRAWITEM reaches the parent's ON_WM_DRAWITEM first, and
// an item the parent leaves (or a parent without the entry) is drawn by the
// item's own object through CButton::DrawItem. The button still clicks.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/base/Resources.h"
#include "platform/mfc/Mfc.h"
#include "platform/ui/gdi/Gdi.h"
#include "tests/support/UiDriver.h"

namespace qm::test {
namespace {

enum : int { kDialogId = 630, kOwn = 40, kParentDrawn = 41 };
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

const qm::res::DialogItem kItems[] = {
    {kOwn, WC_BUTTON, nullptr, BS_OWNERDRAW | WS_TABSTOP | WS_VISIBLE, 0, 5, 5, 20, 20},
    {kParentDrawn, WC_BUTTON, nullptr, BS_OWNERDRAW | WS_TABSTOP | WS_VISIBLE, 0, 30, 5, 20, 20},
};
const qm::res::DialogTemplate kDialogs[] = {
    {kDialogId, 0x0409, WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 0, 80, 40, u"Owner draw", 9, nullptr, kItems},
};
const qm::res::ModuleResources kResources = {{}, {}, nullptr, kDialogs, {}};

// Fills itself red and keeps the states it was drawn in.
class CFillButton : public CButton {
public:
    std::vector<UINT> m_states;
    void DrawItem(LPDRAWITEMSTRUCT item) override {
        m_states.push_back(item->itemState);
        CBrush red(kRed);
        ::FillRect(item->hDC, &item->rcItem, red);
    }
};

class COwnerDrawDlg : public CDialog {
public:
    COwnerDrawDlg() : CDialog(kDialogId) {}
    CFillButton m_own;
    std::vector<int> m_parentDrew;
    int m_clicks = 0;

protected:
    void DoDataExchange(CDataExchange* dx) override { DDX_Control(dx, kOwn, m_own); }
    void OnOwnClicked() { ++m_clicks; }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(COwnerDrawDlg, CDialog)
    ON_BN_CLICKED(kOwn, &COwnerDrawDlg::OnOwnClicked)
END_MESSAGE_MAP()

// Draws its plain item itself and leaves the others to their objects.
class CParentDrawsDlg : public COwnerDrawDlg {
protected:
    void OnDrawItem(int id, LPDRAWITEMSTRUCT item) {
        m_parentDrew.push_back(id);
        if (id != kParentDrawn) return CWnd::OnDrawItem(id, item);
        CBrush blue(kBlue);
        ::FillRect(item->hDC, &item->rcItem, blue);
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CParentDrawsDlg, COwnerDrawDlg)
    ON_WM_DRAWITEM()
END_MESSAGE_MAP()

template <class Dialog>
void CheckOwnerDraw(bool parentDraws) {
    SCOPED_TRACE(parentDraws ? "parent with ON_WM_DRAWITEM" : "parent without");
    const qm::res::Registration registration(&kResources);
    UiDriver driver;
    Dialog dialog;
    ASSERT_TRUE(dialog.Create(kDialogId));
    HWND own = dialog.m_own.m_hWnd, plain = ::GetDlgItem(dialog.m_hWnd, kParentDrawn);
    ASSERT_TRUE(driver.Pump());
    EXPECT_EQ(gdi::SurfacePixel(own, 10, 10), kRed) << "the button's object drew it";
    EXPECT_EQ(gdi::SurfacePixel(plain, 10, 10) == kBlue, parentDraws);
    if (parentDraws) {
        EXPECT_NE(std::find(dialog.m_parentDrew.begin(), dialog.m_parentDrew.end(), kOwn), dialog.m_parentDrew.end())
            << "the parent saw the item it passed on";
    } else {
        EXPECT_TRUE(dialog.m_parentDrew.empty());
    }

    // The state the button is drawn in follows the press; the click reaches the parent.
    ASSERT_FALSE(dialog.m_own.m_states.empty());
    EXPECT_EQ(dialog.m_own.m_states.back() & ODS_SELECTED, 0u);
    ASSERT_TRUE(driver.Press(own));
    EXPECT_NE(dialog.m_own.m_states.back() & ODS_SELECTED, 0u);
    ASSERT_TRUE(driver.Release(own));
    EXPECT_EQ(dialog.m_own.m_states.back() & ODS_SELECTED, 0u);
    EXPECT_EQ(dialog.m_clicks, 1);
    dialog.m_own.EnableWindow(FALSE);
    ASSERT_TRUE(driver.Pump());
    EXPECT_NE(dialog.m_own.m_states.back() & ODS_DISABLED, 0u);
    dialog.DestroyWindow();
}

TEST(MfcOwnerDrawTest, AnItemIsDrawnByItsParentOrReflectedToItsObject) {
    CheckOwnerDraw<COwnerDrawDlg>(false);
    CheckOwnerDraw<CParentDrawsDlg>(true);
}

}  // namespace
}  // namespace qm::test
