// The set-up host driven as a person would: its dialog made by DoModal with
// the control from its template, the messages it shows for each result of
// Start, closing and Quit with their confirmation, the control's events, and
// Enter and Esc. The control is a stand-in registered under the control's
// class id (so a test can script what it gives and fire its events) or the
// set-up control itself on the SDK's simulator.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "SDK/core/OrvekQmGuids.h"
#include "SDK/core/OrvekQmInterfaces.h"
#include "platform/atl/ComPtr.h"
#include "platform/base/Module.h"
#include "platform/mfc/Mfc.h"
#include "setupcontrol/core/QMSetupLib.h"
#include "setuphost/QmSetupTestDlg.h"
#include "setuphost/SetupHostResources.h"
#include "tests/setuphost/HostTestSupport.h"
#include "tests/setuphost/StandInSetupControl.h"
#include "tests/support/ParameterComponent.h"
#include "tests/support/UiDriver.h"
#include "tests/support/UiLanguage.h"

namespace qm::test {
namespace {

class HostFixture : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(CoInitialize(nullptr), S_OK); }
    void TearDown() override { CoUninitialize(); }

    void RegisterSdk() {
        RegisterParameterComponent();
        ASSERT_EQ(m_modules.Register("OrvekQm"), S_OK);
    }
    // Runs the host modally; `script` works it and must end it.
    INT_PTR RunHost(std::function<void(HWND)> script, CQmSetupTestDlg* dlg = nullptr) {
        CQmSetupTestDlg own;
        if (dlg == nullptr) dlg = &own;
        m_ui.OnModalDialog(std::move(script));
        return dlg->DoModal();
    }
    // The close box, with the end question answered OK.
    void CloseConfirmed(HWND dialog) {
        m_ui.ExpectMessageBox(u"Finish QM Setup.\nPush OK to exit.", IDOK);
        m_ui.Close(dialog);
    }

    TestModules m_modules;  // unloaded last, once the dialog and its objects are gone
    res::Registration m_resources{&kSetupHostResources};
    UiDriver m_ui;
};

// The host over the stand-in control.
class HostWithStandIn : public HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        ASSERT_EQ(RegisterModule("qmhosttest_control"), S_OK);
        HMODULE module = GetModuleHandleA("qmhosttest_control");
        const auto reset = GetProcAddressAs<StandInResetProc>(module, "StandInReset");
        ASSERT_TRUE(reset);
        reset();
        m_setStart = GetProcAddressAs<StandInSetStartResultProc>(module, "StandInSetStartResult");
        m_endCalls = GetProcAddressAs<StandInEndCallsProc>(module, "StandInEndCalls");
        m_fire = GetProcAddressAs<StandInFireProc>(module, "StandInFire");
        ASSERT_TRUE(m_setStart && m_endCalls && m_fire);
        RegisterSdk();
    }
    void Fire(DISPID event, LONG value = 0) {
        ASSERT_TRUE(m_fire(event, value));
        m_ui.Pump();
    }

    StandInSetStartResultProc m_setStart = nullptr;
    StandInEndCallsProc m_endCalls = nullptr;
    StandInFireProc m_fire = nullptr;
};

TEST_F(HostWithStandIn, EachFailedStartShowsItsMessageAndClosesWithoutEnd) {
    struct Case {
        LONG result;
        const char16_t* message;  // null: none
    };
    const Case cases[] = {
        {-1, u"The argument of QMSetup.ocx is not set."},
        {1, u"QMSetup.ocx is operating."},
        {2, u"The SDK instance was not able to be acquired with QMSetup.ocx."},
        {3, u"SDK cannot be multiple started."},
        {4, nullptr},
        {9, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        m_setStart(c.result);
        if (c.message != nullptr) m_ui.ExpectMessageBox(c.message, IDOK);
        CQmSetupTestDlg dlg;
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        const auto boxes = m_ui.MessageBoxes().size();
        if (c.message != nullptr) {
            ASSERT_GE(boxes, 1u);
            const auto& box = m_ui.MessageBoxes().back();
            EXPECT_EQ(box.m_caption, u"QM Setup");
            EXPECT_EQ(box.m_type, static_cast<UINT>(MB_ICONEXCLAMATION));
        }
        EXPECT_EQ(dlg.m_pOrvekQm, nullptr);
    }
    EXPECT_EQ(m_endCalls(), 0);
}

TEST_F(HostWithStandIn, TheMessagesFollowTheUserInterfaceLanguage) {
    UiLanguage japanese("ja_JP.UTF-8");
    m_setStart(3);
    m_ui.ExpectMessageBox(u"SDKを多重起動することはできません。", IDOK);
    CQmSetupTestDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST_F(HostWithStandIn, TheDialogTakesTheControlsSizeAndItsCaption) {
    const INT_PTR result = RunHost([&](HWND dialog) {
        EXPECT_EQ(UiDriver::Text(dialog), u"QM Setup");
        RECT client{};
        ::GetClientRect(dialog, &client);
        EXPECT_EQ(client.right - client.left, kStandInWidth);
        EXPECT_EQ(client.bottom - client.top, kStandInHeight);
        HWND control = UiDriver::Item(dialog, IDC_QMSETUPCTRL1);
        ASSERT_NE(control, nullptr);
        const RECT rect = UiDriver::ScreenRect(control);
        EXPECT_EQ(rect.right - rect.left, kStandInWidth);
        EXPECT_EQ(rect.bottom - rect.top, kStandInHeight);
        EXPECT_NE(::GetWindowLongW(dialog, GWL_EXSTYLE) & WS_EX_APPWINDOW, 0);
        CloseConfirmed(dialog);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(m_endCalls(), 1);
}

TEST_F(HostWithStandIn, CloseIsRefusedWhileBusyAndAsksOnceAfterwards) {
    CQmSetupTestDlg dlg;
    const INT_PTR result = RunHost(
        [&](HWND dialog) {
            EXPECT_NE(dlg.m_pOrvekQm, nullptr);
            Fire(eventidWindowBusy, TRUE);
            m_ui.Close(dialog);  // no question while busy
            EXPECT_TRUE(UiDriver::Shown(dialog));

            Fire(eventidWindowBusy, FALSE);
            m_ui.ExpectMessageBox(u"Finish QM Setup.", IDCANCEL);
            m_ui.Close(dialog);
            EXPECT_TRUE(UiDriver::Shown(dialog));
            EXPECT_EQ(m_endCalls(), 0);
            EXPECT_NE(dlg.m_pOrvekQm, nullptr);

            CloseConfirmed(dialog);
            EXPECT_FALSE(UiDriver::Shown(dialog));
            EXPECT_EQ(dlg.m_pOrvekQm, nullptr);
        },
        &dlg);
    EXPECT_EQ(result, IDCANCEL);
    const auto& boxes = m_ui.MessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].m_caption, u"QM Setup");
    EXPECT_EQ(boxes[1].m_type, static_cast<UINT>(MB_OKCANCEL | MB_ICONQUESTION));
    EXPECT_EQ(m_endCalls(), 1);
}

TEST_F(HostWithStandIn, QuitInTheControlAsksEndsAndIsNotAskedAgain) {
    CQmSetupTestDlg dlg;
    const INT_PTR result = RunHost(
        [&](HWND dialog) {
            // Cancel keeps everything running.
            m_ui.ExpectMessageBox(u"Finish QM Setup.", IDCANCEL);
            Fire(eventidEndNotice);
            EXPECT_TRUE(UiDriver::Shown(dialog));
            EXPECT_EQ(m_endCalls(), 0);

            m_ui.ExpectMessageBox(u"Finish QM Setup.", IDOK);
            Fire(eventidEndNotice);
            EXPECT_EQ(m_endCalls(), 1);
            EXPECT_FALSE(UiDriver::Shown(dialog));
            // Once ended, a further end is not asked (an unexpected box fails the test).
            Fire(eventidEndNotice);
            EXPECT_TRUE(dlg.ConfirmEnd());
        },
        &dlg);
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(m_endCalls(), 1);
    EXPECT_EQ(m_ui.MessageBoxes().size(), 2u);
    // What ended was that dialog: a later one of the same process asks again.
    CQmSetupTestDlg later;
    m_ui.ExpectMessageBox(u"Finish QM Setup.", IDCANCEL);
    EXPECT_FALSE(later.ConfirmEnd());
    EXPECT_EQ(m_ui.MessageBoxes().size(), 3u);
    EXPECT_EQ(m_endCalls(), 1);
}

TEST_F(HostWithStandIn, WindowStatusHidesAndShowsTheWholeHost) {
    const INT_PTR result = RunHost([&](HWND dialog) {
        Fire(eventidWindowStatus, FALSE);
        EXPECT_FALSE(::IsWindowVisible(dialog));
        Fire(eventidErrorNotice, 5);  // heard and left alone
        EXPECT_FALSE(::IsWindowVisible(dialog));
        Fire(eventidWindowStatus, TRUE);
        EXPECT_TRUE(UiDriver::Shown(dialog));
        CloseConfirmed(dialog);
    });
    EXPECT_EQ(result, IDCANCEL);
}

TEST_F(HostWithStandIn, EnterAndEscDoNotClose) {
    const INT_PTR result = RunHost([&](HWND dialog) {
        for (UINT key : {VK_RETURN, VK_ESCAPE}) {
            m_ui.Key(key);
            EXPECT_TRUE(UiDriver::Shown(dialog)) << key;
        }
        CloseConfirmed(dialog);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(m_endCalls(), 1);
}

TEST_F(HostFixture, WithoutTheSdkTheControlRefusesTheMissingArgument) {
    // The set-up control itself, with no SDK registered: no root object.
    ASSERT_EQ(m_modules.Register("QMSetup"), S_OK);
    m_ui.ExpectMessageBox(u"The argument of QMSetup.ocx is not set.", IDOK);
    CQmSetupTestDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST_F(HostFixture, TheProgramRefusesAnSdkAnotherProcessHolds) {
    RegisterSdk();
    ASSERT_EQ(m_modules.Register("QMSetup"), S_OK);
    // This process holds the microscope; the program is the second one.
    CComPtr<IOrvekQm> holder;
    ASSERT_EQ(CoCreateInstance(CLSID_OrvekQm, nullptr, CLSCTX_ALL, IID_IOrvekQm, reinterpret_cast<void**>(&holder)),
              S_OK);
    LONG locked = 1;
    ASSERT_EQ(holder->get_IsLocked(&locked), S_OK);
    ASSERT_EQ(locked, 0);
    const ProgramRun run = RunHostProgram();
    EXPECT_NE(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("SDK cannot be multiple started."), std::string::npos) << run.output;
}

}  // namespace
}  // namespace qm::test
