#pragma once
// The process-wide mutex that serialises device I/O between processes. The
// root object creates and waits on it; the module's process detach gives it
// back when it is still set.
#include "platform/base/Types.h"

extern HANDLE g_hIOMutex;
