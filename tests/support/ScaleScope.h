#pragma once
// Runs a phase at another clock scale (0: without the pauses) and puts the
// scale it found back when the scope ends, however it ends.
#include "platform/base/Clock.h"

namespace qm::test {

class ScaleScope {
public:
    explicit ScaleScope(double scale) : m_previous(clock::Scale()) { clock::SetScale(scale); }
    ~ScaleScope() { clock::SetScale(m_previous); }
    ScaleScope(const ScaleScope&) = delete;
    ScaleScope& operator=(const ScaleScope&) = delete;

private:
    double m_previous;
};

}  // namespace qm::test
