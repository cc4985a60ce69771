#pragma once
// A platform wait bounded in real time: `realSeconds` whatever the clock's
// scale (the manual clock never times out, so it waits for the event).
#include "platform/base/Clock.h"
#include "platform/base/Types.h"

namespace qm::test {

inline DWORD RealSeconds(double realSeconds = 30) {
    const double scale = clock::Scale();
    if (clock::IsManual() || scale <= 0) return INFINITE;
    const double ms = realSeconds * 1000 / scale;
    return ms >= 0xFFFFFFF0 ? 0xFFFFFFF0u : static_cast<DWORD>(ms);
}

}  // namespace qm::test
