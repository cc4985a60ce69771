#pragma once
// The floor an idle program is held against: a plain thread, outside the
// platform, that wakes on an absolute deadline every period and does its
// one piece of work there (nothing, for a bare ticker). Reports its own CPU
// time and context switches.
#include <sys/resource.h>
#include <time.h>

#include <atomic>
#include <functional>
#include <thread>
#include <utility>

namespace qm::bench {

class BarePeriodicThread {
public:
    struct Cost {
        double m_cpu = 0;   // seconds of the thread's CPU time
        double m_wall = 0;  // seconds it ran
        long m_switches = 0;
        long m_wakes = 0;
    };

    // `work` runs at every wake; the thread ends early when it returns false.
    BarePeriodicThread(long periodMs, std::function<bool()> work = [] { return true; })
        : m_periodNs(periodMs * 1'000'000), m_work(std::move(work)) {}
    ~BarePeriodicThread() { Stop(); }
    BarePeriodicThread(const BarePeriodicThread&) = delete;
    BarePeriodicThread& operator=(const BarePeriodicThread&) = delete;

    void Start() {
        m_stop = false;
        m_thread = std::thread([this] { Run(); });
    }

    // Ends the thread; what it cost from Start on.
    Cost Stop() {
        if (m_thread.joinable()) {
            m_stop = true;
            m_thread.join();
        }
        return m_cost;
    }

private:
    void Run() {
        timespec due{};
        clock_gettime(CLOCK_MONOTONIC, &due);
        const timespec start = due;
        long wakes = 0;
        bool ok = true;
        while (ok && !m_stop) {
            due.tv_nsec += m_periodNs;
            due.tv_sec += due.tv_nsec / 1'000'000'000;
            due.tv_nsec %= 1'000'000'000;
            while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr) != 0) {
            }
            ok = m_work();
            ++wakes;
        }
        timespec cpu{}, end{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
        clock_gettime(CLOCK_MONOTONIC, &end);
        rusage usage{};
        getrusage(RUSAGE_THREAD, &usage);
        m_cost = {Seconds(cpu), Seconds(end) - Seconds(start), usage.ru_nvcsw + usage.ru_nivcsw, wakes};
    }

    static double Seconds(const timespec& t) { return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9; }

    const long m_periodNs;
    std::function<bool()> m_work;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    Cost m_cost;
};

}  // namespace qm::bench
