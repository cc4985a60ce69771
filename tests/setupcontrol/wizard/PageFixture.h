#pragma once
// A wizard page in its frame on the fake SDK: shown as the frame shows it,
// its controls at hand, captured for the test artifacts.
#include <string>
#include <utility>

#include "platform/ui/gdi/Gdi.h"
#include "tests/setupcontrol/wizard/WizardFixture.h"

namespace qm::test {

class PageFixture : public WizardFixture {
protected:
    // Two series, two types and one DIC in the device information.
    static void ObjectiveNames() {
        CInfoData& info = theApp.m_InfoData;
        info.m_nObjectiveModelNum = 2;
        info.m_ObjectiveModel[0] = {1, u"Plan Apo"};
        info.m_ObjectiveModel[1] = {2, u"Plan Fluor"};
        info.m_nObjectiveTypeNum = 2;
        info.m_ObjectiveType[0] = {1, u"Dry"};
        info.m_ObjectiveType[1] = {2, u"Oil"};
        info.m_nObjectiveDicNum = 1;
        info.m_ObjectiveDic[0] = {1, u"N"};
    }
    // The page, made by the frame without applying the one shown before.
    void Show(int pageId) {
        if (m_control.m_frame == nullptr) Open();
        Frame().ShowPage(pageId, FALSE);
        m_driver.Pump();
    }
    // The frame goes, and the page with it, without applying.
    void Close() {
        if (m_control.m_frame != nullptr) m_control.m_frame->DestroyWindow();
        m_driver.Pump();
    }
    // Leaves the page for another, as a page button does: the page applies first.
    void Leave() { Frame().ShowPage(IDD_SETUP_SYSTEMNAME, TRUE); }
    void Type(int id, const std::u16string& text) { ::SetWindowTextW(PageItem(id), text.c_str()); }
    HWND CurrentPageWindow() { return Frame().CurrentPage() != nullptr ? Frame().CurrentPage()->m_hWnd : nullptr; }
    HWND PageItem(int id) { return ::GetDlgItem(CurrentPageWindow(), id); }
    // The selected characters of an edit, first and end.
    std::pair<int, int> Selected(int id) {
        DWORD start = 0, end = 0;
        ::SendMessageW(PageItem(id), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        return {static_cast<int>(start), static_cast<int>(end)};
    }
    bool Capture(const std::string& name) {
        ::RedrawWindow(Frame().m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        m_driver.Pump();
        return qm::gdi::CaptureWindowToPng(m_control.m_hWnd, WizardArtifactPath(name).c_str());
    }
};

}  // namespace qm::test
