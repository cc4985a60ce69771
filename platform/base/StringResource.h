#pragma once
// String resources of a module or the program (see Resources.h).
#include "platform/base/Types.h"

// The string in the UI language, else English, else any language that has
// it. Returns the characters copied without the terminator (a long string is
// cut to bufferMax - 1 characters), or 0 when there is no such string.
// LoadStringW with bufferMax 0 stores a read-only pointer to the text (not
// terminated) in *(LPCWSTR*)buffer and returns its length.
int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int bufferMax);
int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int bufferMax);
