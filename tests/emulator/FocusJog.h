#pragma once
// A jog of the focus drive: a move at a constant speed that goes on until it
// is stopped or reaches the bound it was started towards. Only arithmetic on
// the times its owner passes in, so the owner decides which clock it runs on.
#include <cstdint>

namespace qm::emulator {

class FocusJog {
public:
    // Starts (or turns) the jog at `from`, moving `unitsPerSecond` up (+1)
    // or down (-1) as far as `bound`. A drive already at or past the bound
    // does not move.
    void Start(int32_t from, int direction, int32_t bound, int32_t unitsPerSecond, int64_t nowNs);
    // The same jog on from another position (the drive was put there).
    void Restart(int32_t from, int64_t nowNs) { Start(from, m_direction, m_bound, m_speed, nowNs); }
    // Where the jog has taken the drive by `nowNs`; reaching the bound ends it.
    int32_t PositionAt(int64_t nowNs);
    void Stop() { m_running = false; }
    bool Running() const { return m_running; }

private:
    int32_t m_from = 0;
    int m_direction = 1;
    int32_t m_bound = 0;
    int32_t m_speed = 0;
    int64_t m_startNs = 0;
    bool m_running = false;
};

}  // namespace qm::emulator
