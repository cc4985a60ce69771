/*
 * Hands each debugger text to the captures alive at that moment and, when the environment asks for
 * it, to standard error. Both output functions end in Emit, which walks the capture list under the
 * sink's mutex, while a second mutex in each Capture guards its texts. Captures enter and leave
 * the list in their constructor and destructor.
 */
#include "platform/base/DebugOutput.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/base/CodePage.h"

namespace qm::debugout {
namespace {

// The sink: the live captures. Leaked on purpose so that output from static
// destructors (a module's detach traces) still finds it.
struct Sink {
    std::mutex mutex;
    std::vector<Capture*> captures;
    std::atomic<size_t> count{0};  // captures.size(), read without the lock
};

Sink& TheSink() {
    static Sink* sink = new Sink;
    return *sink;
}

bool PrintsToStandardError() {
    // Read anew on each call, so a change of the variable takes effect while the program runs.
    const char* value = std::getenv("QM_DEBUG_OUTPUT");
    return value && *value && std::strcmp(value, "0") != 0;
}

void Emit(const std::string& text) {
    Sink& sink = TheSink();
    std::lock_guard lock(sink.mutex);
    // Add takes the capture's mutex while the sink's is held. Keep that order: code that held a
    // capture's mutex and then asked for the sink's could deadlock.
    for (Capture* capture : sink.captures) capture->Add(text);
    if (PrintsToStandardError()) {
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fflush(stderr);
    }
}

}  // namespace

bool IsListened() { return TheSink().count.load() > 0 || PrintsToStandardError(); }

Capture::Capture() {
    Sink& sink = TheSink();
    std::lock_guard lock(sink.mutex);
    sink.captures.push_back(this);
    sink.count.store(sink.captures.size());
}

Capture::~Capture() {
    Sink& sink = TheSink();
    std::lock_guard lock(sink.mutex);
    // Waiting for the sink's mutex lets a running Emit finish with this capture before its members
    // are destroyed.
    sink.captures.erase(std::remove(sink.captures.begin(), sink.captures.end(), this), sink.captures.end());
    sink.count.store(sink.captures.size());
}

std::vector<std::string> Capture::Texts() const {
    std::lock_guard lock(m_mutex);
    return m_texts;
}

std::string Capture::Joined() const {
    std::lock_guard lock(m_mutex);
    std::string all;
    for (const std::string& text : m_texts) all += text;
    return all;
}

void Capture::Clear() {
    std::lock_guard lock(m_mutex);
    m_texts.clear();
}

void Capture::Add(const std::string& text) {
    std::lock_guard lock(m_mutex);
    m_texts.push_back(text);
}

}  // namespace qm::debugout

void OutputDebugStringA(LPCSTR text) {
    if (text) qm::debugout::Emit(text);
}

void OutputDebugStringW(LPCWSTR text) {
    if (text) qm::debugout::Emit(qm::ToUtf8(text));
}
