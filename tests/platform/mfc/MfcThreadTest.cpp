// The application object and user-interface threads.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "platform/base/HandleTable.h"
#include "platform/base/Synchronization.h"
#include "platform/mfc/Mfc.h"
#include "tests/support/TestWaits.h"
#include "tests/support/UiDriver.h"

namespace qm::test {
namespace {

std::mutex g_mutex;
std::vector<std::string> g_heard;
HANDLE g_gone = nullptr;

void Heard(std::string line) {
    std::lock_guard lock(g_mutex);
    g_heard.push_back(std::move(line));
}

class CBusyThread : public CWinThread {
    DECLARE_DYNCREATE(CBusyThread)
public:
    ~CBusyThread() override { ::SetEvent(g_gone); }
    BOOL InitInstance() override {
        Heard("init");
        return TRUE;
    }

protected:
    void OnShow(WPARAM wParam, LPARAM) { Heard("show " + std::to_string(wParam)); }
    void OnEnd(WPARAM, LPARAM) {
        Heard("end");
        AfxEndThread(0);
        Heard("never");
    }
    int ExitInstance() override {
        Heard("exit");
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CBusyThread, CWinThread)
BEGIN_MESSAGE_MAP(CBusyThread, CWinThread)
    ON_THREAD_MESSAGE(WM_USER + 1001, &CBusyThread::OnShow)
    ON_THREAD_MESSAGE(WM_USER + 1000, &CBusyThread::OnEnd)
END_MESSAGE_MAP()

TEST(MfcThreadTest, AUiThreadServesThreadMessagesUntilItEndsItselfFromAHandler) {
    g_heard.clear();
    g_gone = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    CWinThread* thread = AfxBeginThread(RUNTIME_CLASS(CBusyThread));
    ASSERT_NE(thread, nullptr);
    // The object deletes itself before its thread has finished; the test
    // keeps the thread's handle so it ends only after that thread, not while
    // it still winds down in a process that is being torn down.
    HANDLE running = thread->m_hThread;
    thread->m_hThread = nullptr;
    // The thread's queue exists as soon as it was begun: posting at once works.
    EXPECT_TRUE(thread->PostThreadMessage(WM_USER + 1001, 1, 0));
    EXPECT_TRUE(thread->PostThreadMessage(WM_USER + 1001, 2, 0));
    EXPECT_TRUE(thread->PostThreadMessage(WM_USER + 1000, 0, 0));
    EXPECT_EQ(qm::test::WaitReal(g_gone, "the thread object's deletion"), WAIT_OBJECT_0) << "the object deleted itself";
    ::CloseHandle(g_gone);
    EXPECT_EQ(qm::test::WaitReal(running, "the end of the thread"), WAIT_OBJECT_0);
    ::CloseHandle(running);
    std::lock_guard lock(g_mutex);
    EXPECT_EQ(g_heard, (std::vector<std::string>{"init", "show 1", "show 2", "end"})) << "AfxEndThread skips ExitInstance";
}

class CTestApp : public CWinApp {
public:
    CTestApp() : CWinApp(u"QM-RMX") {}
    std::vector<std::string> m_steps;
    BOOL InitInstance() override {
        m_steps.push_back("init");
        SetRegistryKey(u"Local AppWizard-Generated Applications");
        AfxEnableControlContainer();
        EXPECT_EQ(AfxGetApp(), this);
        EXPECT_EQ(AfxGetThread(), this);
        AfxMessageBox(u"Please connect with a device.", MB_OK | MB_ICONEXCLAMATION);
        return FALSE;  // a dialog program ends after its dialog
    }
    int ExitInstance() override {
        m_steps.push_back("exit");
        return 6;
    }
};

TEST(MfcThreadTest, AfxWinMainRunsTheOneApplicationObject) {
    UiDriver driver;
    driver.ExpectMessageBox(u"Please connect with a device.", IDOK);
    int code;
    {
        CTestApp app;
        code = AfxWinMain();
        EXPECT_EQ(app.m_steps, (std::vector<std::string>{"init", "exit"}));
    }
    EXPECT_EQ(code, 6);
    ASSERT_EQ(driver.MessageBoxes().size(), 1u);
    EXPECT_EQ(driver.MessageBoxes()[0].m_caption, u"QM-RMX") << "the application's name is the caption";
    EXPECT_EQ(AfxGetApp(), nullptr);
}

}  // namespace
}  // namespace qm::test
