#pragma once
// Helpers for the window-core tests: a window class whose windows run a
// handler given at creation, and a log of the messages windows receive.
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/Threads.h"
#include "platform/ui/User.h"

namespace qm::test {

// Returns the result for a message, or calls DefWindowProc itself.
using Handler = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;

// A window class registered for one test. Each window calls the handler
// whose address it got as the creation parameter (kept in GWLP_USERDATA, as
// the frameworks do), or DefWindowProc without one.
class HandlerWindowClass {
public:
    HandlerWindowClass();
    ~HandlerWindowClass();
    HandlerWindowClass(const HandlerWindowClass&) = delete;
    HandlerWindowClass& operator=(const HandlerWindowClass&) = delete;

    LPCWSTR Name() const { return m_name.c_str(); }
    HWND Create(Handler* handler, DWORD style = WS_POPUP, HWND parent = nullptr, UINT_PTR id = 0,
                RECT rect = {0, 0, 100, 100}, LPCWSTR title = u"") const;

private:
    static LRESULT Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    std::u16string m_name;
};

// The messages windows received, from any thread, in arrival order.
class MessageLog {
public:
    struct Entry {
        HWND hwnd;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        DWORD thread;
    };

    // A handler that records, then hands on to `next` (DefWindowProc without one).
    Handler Recorder(Handler next = {});
    void Add(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    std::vector<Entry> Entries() const;
    // How many messages came so far, to look at what comes after.
    size_t Mark() const;
    // The messages among `interesting`, in order, from entry `from` on.
    std::vector<UINT> Messages(const std::vector<UINT>& interesting, size_t from = 0) const;
    size_t Count(UINT message) const;

private:
    mutable std::mutex m_mutex;
    std::vector<Entry> m_entries;
};

}  // namespace qm::test
