/*
 * Defines the shared I/O mutex handle, null until something sets it.
 */
#include "SDK/core/IoMutex.h"

HANDLE g_hIOMutex = nullptr;
