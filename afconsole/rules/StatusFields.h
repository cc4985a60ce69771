#pragma once
// The device state decoded from the autofocus unit's status block, which
// every page reads when it paints. The status poller writes the fields on
// its own thread while the window thread reads them, so each one is an
// atomic: the same stores in the same order, without a data race.
#include <atomic>

struct StatusFields {
    std::atomic<int> m_nMic{0};
    std::atomic<int> m_nRevoAddress{0};
    std::atomic<int> m_nOffsetPos{0};
    std::atomic<int> m_nAfMode{0};
    std::atomic<int> m_nSearchMode2{0};
    std::atomic<int> m_nLimitStatus{0};
    std::atomic<int> m_nOffsetMode{0};
    std::atomic<int> m_nProgress{0};
    std::atomic<int> m_nProcedure{0};
    std::atomic<int> m_nAfStatus{0};
    std::atomic<int> m_nZPos{0};
    // Written and read by the main operation page only.
    std::atomic<int> m_nTab01LastAddress{0};
    std::atomic<int> m_nTab01LastOffset{0};
    // The procedure the progress windows saw when they last painted.
    std::atomic<int> m_nLastProcedure{0};
    // The last procedure (1-3 or 11) a block showed, kept until a progress
    // window takes it: a job that starts and ends between two paints still
    // has its end seen.
    std::atomic<int> m_nProcedureSeen{0};
};
