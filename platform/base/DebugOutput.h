#pragma once
// Debugger output. Texts go to one process-wide sink: silent by default,
// written to standard error when QM_DEBUG_OUTPUT is set (to anything but
// "" or "0"), and collected by every live Capture.
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/Types.h"

void OutputDebugStringA(LPCSTR text);
void OutputDebugStringW(LPCWSTR text);

namespace qm::debugout {

// Whether a text written now would reach anyone (a Capture, or standard
// error): callers that format traces on a hot path skip the work when not.
bool IsListened();

// Collects the texts written while it lives, in order, from every thread.
// Wide texts are kept as UTF-8.
class Capture {
public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    std::vector<std::string> Texts() const;
    // All texts joined.
    std::string Joined() const;
    void Clear();

    // Called by the sink.
    void Add(const std::string& text);

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_texts;
};

}  // namespace qm::debugout
