#pragma once
// Local memory, as returned by FormatMessage with FORMAT_MESSAGE_ALLOCATE_BUFFER.
#include "platform/base/Types.h"

using HLOCAL = HANDLE;

inline constexpr UINT LMEM_FIXED = 0x0000;
inline constexpr UINT LMEM_ZEROINIT = 0x0040;
inline constexpr UINT LPTR = LMEM_FIXED | LMEM_ZEROINIT;

HLOCAL LocalAlloc(UINT flags, SIZE_T bytes);
// Returns NULL on success.
HLOCAL LocalFree(HLOCAL memory);
