#pragma once
// Reporting a failure with a description: the thread's error info gets the
// interface id, the class's ProgID as source and the description.
#include "platform/com/Guid.h"

// Returns hr, or DISP_E_EXCEPTION when hr is 0. The narrow form takes UTF-8.
HRESULT AtlReportError(REFCLSID clsid, LPCOLESTR description, REFIID iid = GUID_NULL, HRESULT hr = 0);
HRESULT AtlReportError(REFCLSID clsid, LPCSTR description, REFIID iid = GUID_NULL, HRESULT hr = 0);
