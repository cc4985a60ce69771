#pragma once
// The recipe-names page and the customise dialog driven as a person would,
// on a console connected to the unit directly or through the controller.
// Commands are read back without the controller's relay wrapping, so one
// expectation serves both connection kinds.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "afconsole/rules/ExchangeRules.h"
#include "tests/afconsole/core/ConsoleFixture.h"

namespace qm::test {

struct ConnectionKind {
    const char* name;
    emulator::EmulatedDeviceConfig config;
};

// The unit on its own, then the unit behind the controller.
inline std::vector<ConnectionKind> BothConnectionKinds() {
    return {{"unit", emulator::EmulatedDeviceConfig::ForProductId(0x7803)},
            {"controller", emulator::EmulatedDeviceConfig::ForAutofocusController()}};
}

inline ConnectionKind WithStuckProcedures(ConnectionKind kind) {
    kind.config = WithStuckProcedures(std::move(kind.config));
    return kind;
}

// Names a test of one of BothConnectionKinds() by the kind.
inline std::string KindName(const testing::TestParamInfo<size_t>& info) { return BothConnectionKinds()[info.param].name; }

class RecipePagesFixture : public ConsoleFixture {
protected:
    // Connects on that kind and forgets the connect sequence's commands;
    // `before` sets the device up before the console finds it.
    void Connect(const ConnectionKind& kind, const std::function<void(emulator::ControllerModel&)>& before = {}) {
        m_device = &Add(kind.config);
        // Made at the microscope, so the device's status block shows it too.
        if (before) m_device->AtTheMicroscope(before);
        Start();
        // Keys go through the windows' pre-translation as the program's loop sends them.
        m_preTranslate = std::make_unique<ui::LoopFilterScope>(
            [this](MSG* msg) { return m_dlg && CWnd::WalkPreTranslateTree(m_dlg->m_hWnd, msg) != FALSE; });
        ASSERT_TRUE(ui::PumpUntil([&] { return m_dlg->m_bConnected == 1; }));
        ASSERT_TRUE(ui::PumpUntilQuiescent());
        m_device->ClearCommands();
    }
    emulator::ControllerModel& Unit(emulator::ControllerModel& model) { return UnitOf(model); }
    // What the unit was sent since the last call, relay wrapping removed.
    std::vector<std::string> Sent() {
        std::vector<std::string> sent = m_device->CommandTexts();
        m_device->ClearCommands();
        const std::string relay = "cTRN" + std::to_string(console::kAutofocusPort) + ":";
        for (std::string& c : sent)
            if (c.rfind(relay, 0) == 0) c.erase(0, relay.size());
        return sent;
    }
    // Clears the edit and types `text` into it as a person would.
    bool TypeInto(HWND edit, const std::u16string& text) {
        ::SetWindowTextW(edit, u"");
        return text.empty() ? m_ui.Click(edit) : m_ui.Type(edit, text);
    }
    Cus_Dlg01& Dialog() { return m_dlg->m_cusDlg01; }
    // Opens the customise dialog with the main dialog's Customize button.
    void Open() {
        ASSERT_TRUE(m_ui.Click(m_dlg->m_hWnd, IDC_CUSTOMIZE));
        ASSERT_TRUE(ui::PumpUntilQuiescent());
        Sent();
    }
    HWND Item(CWnd& page, int id) const { return UiDriver::Item(page.m_hWnd, id); }
    std::u16string ItemText(CWnd& page, int id) const { return UiDriver::Text(Item(page, id)); }

    void TearDown() override {
        m_preTranslate.reset();
        ConsoleFixture::TearDown();
    }

    emulator::EmulatedDevice* m_device = nullptr;
    std::unique_ptr<ui::LoopFilterScope> m_preTranslate;
};

}  // namespace qm::test
