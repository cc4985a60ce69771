#pragma once
// BSTR: UTF-16 text preceded by its length in bytes (32 bits) and followed
// by a terminator, allocated only by the SysAllocString family. A null BSTR
// means the empty text wherever a length is asked.
#include "platform/base/Types.h"

using BSTR = OLECHAR*;
using LPBSTR = BSTR*;

BSTR SysAllocString(const OLECHAR* text);
BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
// `length` bytes, copied from `bytes` when given; the result's SysStringLen
// is length / 2 and SysStringByteLen is length.
BSTR SysAllocStringByteLen(LPCSTR bytes, UINT length);
INT SysReAllocString(BSTR* bstr, const OLECHAR* text);
INT SysReAllocStringLen(BSTR* bstr, const OLECHAR* text, UINT length);
void SysFreeString(BSTR bstr);
UINT SysStringLen(BSTR bstr);
UINT SysStringByteLen(BSTR bstr);
