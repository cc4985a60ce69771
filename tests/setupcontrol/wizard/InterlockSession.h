#pragma once
// A loaded wizard on an emulated controller or the simulator, about to show
// or showing the Interlock page, with what the Interlock tests look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "setupcontrol/wizard/DlgSetupInterlock.h"
#include "setupcontrol/wizard/InterlockPageIds.h"
#include "tests/setupcontrol/wizard/WizardSession.h"

namespace qm::test {

// Controllers of types 1 and 2 as the tests want them: a halogen
// reflected-light lamp (type 1) or the maker's fibre illuminator (type 2).
constexpr const char* kHalogen = "1211111000000000";
constexpr const char* kFibre = "1421121000000000";

inline std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

inline SetupRecord& Record() { return theApp.m_SetupData.m_Setup; }

// A loaded wizard about to show, or showing, the Interlock page.
class InterlockSession : public LoadSession {
public:
    InterlockSession(int type, const char* accessories, Backend backend = Backend::Emulator)
        : LoadSession(backend, type) {
        if (m_device != nullptr && accessories != nullptr) {
            const std::string text = accessories;
            m_device->WithModel([&](qm::emulator::ControllerModel& model) { model.SetAccessoryString(text); });
        }
    }

    // Loads, with the controller's password when `password` is set (a
    // refused question otherwise); `beforePage` runs before the page opens.
    void Open(bool password = true, const std::function<void()>& beforePage = {}) {
        if (m_backend == Backend::Emulator && !password) {
            AnswerPassword(std::nullopt);
            Load();
        } else {
            Load(m_backend == Backend::Emulator ? std::optional<std::u16string>(u"abc") : std::nullopt);
        }
        // Leaving the first page stores the composition it shows; the test's own changes come after that.
        Frame().ShowPage(IDD_SETUP_SYSTEMNAME, TRUE);
        if (beforePage) beforePage();
        if (m_device != nullptr) m_device->ClearCommands();
        ASSERT_TRUE(driver.Click(Item(IDC_PAGE_INTERLOCK)));
        ASSERT_EQ(Page(), IDD_SETUP_INTERLOCK);
    }
    CDlgSetupInterlock& P() { return *static_cast<CDlgSetupInterlock*>(Frame().CurrentPage()); }
    HWND On(int id) { return ::GetDlgItem(Frame().CurrentPage()->m_hWnd, id); }
    bool Enabled(int id) { return UiDriver::Enabled(On(id)); }
    std::u16string TextOf(int id) { return UiDriver::Text(On(id)); }

    // Selects the observation combo's item with that text.
    bool Observation(const std::u16string& text) { return SelectByText(IDC_IL_OBSERVATION, text); }
    bool Lamp(const std::u16string& text) { return SelectByText(IDC_IL_LAMP, text); }
    bool SelectByText(int id, const std::u16string& text) {
        const auto items = UiDriver::Items(On(id));
        const auto it = std::find(items.begin(), items.end(), text);
        if (it == items.end()) {
            ADD_FAILURE() << "no item " << std::string(text.begin(), text.end());
            return false;
        }
        return driver.SelectComboItem(On(id), static_cast<int>(it - items.begin()));
    }
    // Replaces the box's text as a person would: click, select all, type.
    bool TypeInto(int id, const std::u16string& text) {
        if (::GetFocus() != On(id) && !driver.Click(On(id))) return false;
        ::SendMessageW(On(id), EM_SETSEL, 0, -1);
        return text.empty() ? driver.Key(VK_DELETE) : driver.Type(On(id), text);
    }

    qm::emulator::LampModel Lamps() {
        return Model([](qm::emulator::ControllerModel& m) { return m.Lamps(); });
    }
    int Nosepiece() {
        return Model([](qm::emulator::ControllerModel& m) { return m.Turrets().NosepiecePosition(); });
    }
    int Cassette() {
        return Model([](qm::emulator::ControllerModel& m) { return m.Turrets().CassettePosition(); });
    }
    std::string Memorised(int unit, int mode, int position) {
        return Model([&](qm::emulator::ControllerModel& m) { return m.Presets().Memorised(unit, mode, position); });
    }
    size_t CountSent(const std::string& head) {
        const auto texts = Commands();
        return std::count_if(texts.begin(), texts.end(), [&](const std::string& c) { return c.rfind(head, 0) == 0; });
    }
};

}  // namespace qm::test
