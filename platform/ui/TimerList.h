#pragma once
// The timers of one thread, on the platform clock. A timer that comes due is
// marked ready and yields one WM_TIMER however many periods it missed; it is
// rescheduled from the moment it was found due.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/ui/UiTypes.h"

namespace qm::ui {

class TimerList {
public:
    struct Timer {
        HWND m_hwnd = nullptr;  // null for a thread timer
        UINT_PTR m_id = 0;
        TIMERPROC m_proc = nullptr;
        int64_t m_periodNs = 0;
        int64_t m_dueNs = 0;
        bool m_ready = false;
    };

    // Sets a timer or replaces the one with the same window and id (a thread
    // timer gets a fresh id unless `id` names one of its own). Returns the id.
    UINT_PTR Set(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc, int64_t nowNs);
    bool Kill(HWND hwnd, UINT_PTR id);
    void KillWindow(HWND hwnd);

    // Marks every timer whose time has come as ready.
    void Update(int64_t nowNs);
    // The first ready timer whose window `accept` takes; consumed when `remove`.
    bool TakeReady(const std::function<bool(HWND)>& accept, bool remove, Timer& out);
    bool AnyReady() const;
    // When the next timer comes due (Never without timers).
    clock::Deadline NextDue() const;
    bool Has(HWND hwnd, UINT_PTR id, TIMERPROC proc) const;

private:
    Timer* Find(HWND hwnd, UINT_PTR id);

    std::vector<Timer> m_timers;  // in the order they were set
    UINT_PTR m_nextThreadId = 1;
};

}  // namespace qm::ui
