// The status monitor: a block decoded into the device state and its texts,
// the progress window it wakes, and the timer that repaints the pages at
// most once a tick, driven by the emulated unit on the manual clock.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/ui/Paint.h"
#include "tests/afconsole/core/ConsoleFixture.h"
#include "tests/support/PaintCounter.h"

namespace qm::test {
namespace {

using Block = std::array<BYTE, 64>;

class ConsoleStatus : public ConsoleFixture {
protected:
    // The emulator hands a block over a socket its own thread serves, which
    // the manual clock's quiescence does not see: pumping is asked again,
    // within a real-time bound.
    static bool PumpUntilDecoded(const std::function<bool()>& done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!ui::PumpUntil(done))
            if (std::chrono::steady_clock::now() > until) return false;
        return true;
    }
    std::u16string StatusText(int id) const { return UiDriver::Text(UiDriver::Item(m_dlg->m_status.m_hWnd, id)); }
    static bool Invalid(const CWnd& window) {
        RECT rect{};
        return GetUpdateRect(window.m_hWnd, &rect, FALSE) != FALSE;
    }
};

TEST_F(ConsoleStatus, DecodesEachFieldOfTheBlock) {
    Start();
    struct Case {
        const char* name;
        std::map<int, BYTE> bytes;
        std::atomic<int> StatusFields::*field;
        int value;
        int textId;  // its static, showing `text`
        std::u16string text;
    };
    const int mic = IDC_STATUS_VALUE1, offset = mic + 2, z = mic + 12;
    const auto micField = &StatusFields::m_nMic, offsetField = &StatusFields::m_nOffsetPos,
               zField = &StatusFields::m_nZPos;
    const Case cases[] = {
        {"OP variant shown raw, kept as OP", {{0x03, 0x15}}, micField, 3, mic, u"5"},
        {"high nibble ignored", {{0x03, 0x24}}, micField, 3, mic, u"4"},
        {"unknown method kept", {{0x03, 0x0F}}, micField, 15, mic, u"15"},
        {"offset -1", {{0x10, 0xFF}, {0x11, 0xFF}}, offsetField, -1, offset, u"-1"},
        {"offset lowest", {{0x10, 0x80}, {0x11, 0x00}}, offsetField, -32768, offset, u"-32768"},
        {"offset highest", {{0x10, 0x7F}, {0x11, 0xFF}}, offsetField, 32767, offset, u"32767"},
        {"Z 1000 um", {{0x38, 0x00}, {0x39, 0x00}, {0x3A, 0x4E}, {0x3B, 0x20}}, zField, 20000, z, u"20000"},
        {"Z -1", {{0x38, 0xFF}, {0x39, 0xFF}, {0x3A, 0xFF}, {0x3B, 0xFF}}, zField, -1, z, u"-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Block block{};
        for (const auto& [at, value] : c.bytes) block[at] = value;
        m_dlg->m_status.Update(block.data());
        EXPECT_EQ((m_dlg->m_status.*c.field).load(), c.value);
        EXPECT_EQ(StatusText(c.textId), c.text);
    }

    // The flag bytes, and the dump: the static shows the first half, the member all of it.
    Block block{};
    block[0x05] = 0x85;  // the whole byte is the address
    block[0x12] = 0x74;  // AF on, search mode, limit 3; revolver/offset mode off
    block[0x13] = 0x06;  // search 2 running, offset mode on
    block[0x1A] = 50;
    block[0x1B] = 2;
    block[0x1F] = 9;
    block[0x3F] = 0xAB;
    m_dlg->m_status.Update(block.data());
    const Status& s = m_dlg->m_status;
    EXPECT_EQ(s.m_nRevoAddress, 0x85);
    EXPECT_EQ(s.m_nAfMode, 1);
    EXPECT_EQ(s.m_nLimitStatus, 3);
    EXPECT_EQ(s.m_nSearchMode2, 2);
    EXPECT_EQ(s.m_nOffsetMode, 1);
    EXPECT_EQ(s.m_nProgress, 50);
    EXPECT_EQ(s.m_nProcedure, 2);
    EXPECT_EQ(s.m_nAfStatus, 9);
    const std::u16string flagTexts[] = {u"1", u"0", u"1", u"3", u"2", u"1"};  // 1065-1070
    for (int i = 0; i < 6; ++i) EXPECT_EQ(StatusText(IDC_STATUS_VALUE1 + 3 + i), flagTexts[i]) << i;
    const std::u16string first = StatusText(IDC_STATUS_DUMP1);
    EXPECT_EQ(first.size(), 64u);
    EXPECT_EQ(first.substr(10, 2), u"85");
    EXPECT_EQ(StatusText(IDC_STATUS_DUMP2).substr(62), u"AB");
    EXPECT_EQ(s.m_strHexBlock.GetLength(), 128);
    EXPECT_EQ(std::u16string(static_cast<LPCWSTR>(s.m_strHexBlock)).substr(0, 64), first);
}

TEST_F(ConsoleStatus, WakesTheProgressWindowOfTheRunningOrJustEndedProcedure) {
    Start();
    CWnd& setup = m_dlg->m_dlg01.m_progress1;
    CWnd& copy = m_dlg->m_dlg01.m_progress2;
    ASSERT_NE(setup.m_hWnd, nullptr);
    ASSERT_NE(copy.m_hWnd, nullptr);
    struct Case {
        int procedure;
        int last;
        bool setupWoken;
        bool copyWoken;
    };
    for (const Case& c : {Case{2, 0, true, false}, Case{0, 2, true, false}, Case{0, 0, false, false},
                          Case{11, 0, false, true}, Case{0, 11, false, true}, Case{11, 3, false, true},
                          Case{5, 0, false, false}}) {
        SCOPED_TRACE(testing::Message() << c.procedure << " after " << c.last);
        ValidateRect(setup.m_hWnd, nullptr);
        ValidateRect(copy.m_hWnd, nullptr);
        m_dlg->m_status.m_nLastProcedure = c.last;
        Block block{};
        block[0x1B] = static_cast<BYTE>(c.procedure);
        m_dlg->m_status.Update(block.data());
        EXPECT_EQ(Invalid(setup), c.setupWoken);
        EXPECT_EQ(Invalid(copy), c.copyWoken);
    }
}

TEST_F(ConsoleStatus, PagesRepaintOnceATickAndOnlyAfterABlock) {
    emulator::EmulatedDevice& unit = AddUnit();
    Start();
    ASSERT_TRUE(ui::PumpUntil([&] { return m_dlg->m_bConnected == 1; }));
    clock::SetManual(true);
    ASSERT_TRUE(ui::PumpUntilQuiescent());
    clock::Advance(100);
    ASSERT_TRUE(ui::PumpUntilQuiescent());
    PaintCounter mainPage(m_dlg->m_tab01.m_hWnd);

    // Two blocks within one period: one repaint, and only once the tick comes.
    // (Progress alone: a new address would start the pages' own refresh.)
    for (int progress : {10, 20}) {
        unit.AtTheMicroscope([&](emulator::ControllerModel& model) { model.Autofocus().SetProcedure(0, progress); });
        ASSERT_TRUE(PumpUntilDecoded([&] { return m_dlg->m_status.m_nProgress == progress; }));
    }
    ASSERT_TRUE(ui::PumpUntilQuiescent());
    EXPECT_EQ(mainPage.Take(), 0);
    clock::Advance(100);
    ASSERT_TRUE(ui::PumpUntilQuiescent());
    EXPECT_EQ(mainPage.Take(), 1);
    EXPECT_EQ(m_dlg->m_bStatusChanged, 0);

    // A period without a block: none.
    clock::Advance(100);
    ASSERT_TRUE(ui::PumpUntilQuiescent());
    EXPECT_EQ(mainPage.Take(), 0);

    // A block that arrives while an exchange runs shows once it has ended.
    emulator::Exchange during;
    during.statusEdits = {{0x1A, 77}};
    unit.ScriptCommand("rVEN3", during, 1);
    Send(u"rVEN3");
    ASSERT_TRUE(PumpUntilDecoded([&] { return m_dlg->m_status.m_nProgress == 77; }));
    ASSERT_TRUE(ui::PumpUntilQuiescent());
    EXPECT_EQ(UiDriver::Text(UiDriver::Item(m_dlg->m_status.m_hWnd, IDC_STATUS_VALUE1 + 9)), u"77");
    clock::Advance(100);
    ASSERT_TRUE(ui::PumpUntilQuiescent());
    EXPECT_EQ(mainPage.Take(), 1);
    clock::SetManual(false);
}

TEST_F(ConsoleStatus, AUnitsSearchShowsUntilItEnds) {
    emulator::EmulatedDevice& unit = AddUnit();
    Start();
    ASSERT_TRUE(ui::PumpUntil([&] { return m_dlg->m_bConnected == 1; }));
    // Ended by the number of blocks it was scripted to run for...
    unit.AtTheMicroscope([](emulator::ControllerModel& model) { model.Autofocus().RunSearch(2, 2); });
    ASSERT_TRUE(ui::PumpUntil([&] { return m_dlg->m_status.m_nSearchMode2 == 2; }));
    unit.RepeatStatusBlock();
    ASSERT_TRUE(ui::PumpUntil([&] { return m_dlg->m_status.m_nSearchMode2 == 0; }));
    // ... or by the stop command.
    unit.AtTheMicroscope([](emulator::ControllerModel& model) { model.Autofocus().RunSearch(1); });
    ASSERT_TRUE(ui::PumpUntil([&] { return m_dlg->m_status.m_nSearchMode2 == 1; }));
    for (int i = 0; i < 3; ++i) unit.RepeatStatusBlock();
    ASSERT_TRUE(ui::PumpUntilQuiescent());
    EXPECT_EQ(m_dlg->m_status.m_nSearchMode2, 1);
    Send(u"cGST");
    EXPECT_TRUE(ui::PumpUntil([&] { return m_dlg->m_status.m_nSearchMode2 == 0; }));
}

}  // namespace
}  // namespace qm::test
