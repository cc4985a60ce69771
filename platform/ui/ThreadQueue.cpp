/*
 * Ties a queue to its thread and creates the event that wakes it.
 */
#include "platform/ui/ThreadQueue.h"

namespace qm::ui {

ThreadQueue::ThreadQueue(DWORD threadId)
    : m_threadId(threadId),
      m_inputEvent(std::make_shared<EventObject>(false, false)),
      m_inputObject(m_inputEvent) {}

}  // namespace qm::ui
