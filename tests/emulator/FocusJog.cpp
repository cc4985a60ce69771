/*
 * Computes a jog's position from its start point and the time elapsed, not by adding steps, so
 * rounding does not build up between calls.
 */
#include "tests/emulator/FocusJog.h"

namespace qm::emulator {

namespace {
constexpr int64_t kNsPerSecond = 1'000'000'000;
}  // namespace

void FocusJog::Start(int32_t from, int direction, int32_t bound, int32_t unitsPerSecond, int64_t nowNs) {
    m_from = from;
    m_direction = direction < 0 ? -1 : 1;
    m_bound = bound;
    m_speed = unitsPerSecond;
    m_startNs = nowNs;
    m_running = unitsPerSecond > 0 && (m_direction > 0 ? from < bound : from > bound);
}

int32_t FocusJog::PositionAt(int64_t nowNs) {
    // After Stop this is the jog's starting point, not where it got to, so the owner must read the
    // position before stopping.
    if (!m_running) return m_from;
    const int64_t elapsed = nowNs > m_startNs ? nowNs - m_startNs : 0;
    // Whole seconds and the rest apart: a jog left running for days must not overflow.
    const int64_t distance = m_speed * (elapsed / kNsPerSecond) + m_speed * (elapsed % kNsPerSecond) / kNsPerSecond;
    // Positive in both directions: from 500 down to -1000 it is 1500.
    const int64_t room = (int64_t{m_bound} - m_from) * m_direction;
    if (distance >= room) {
        m_running = false;
        m_from = m_bound;
        return m_bound;
    }
    return static_cast<int32_t>(m_from + distance * m_direction);
}

}  // namespace qm::emulator
