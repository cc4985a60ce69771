#pragma once
// What the test control's module and its test host share: the class ids,
// the library and the DISPIDs of its dispatch and event interfaces.
#include "platform/com/Com.h"

QM_DEFINE_GUID(LIBID_TestCtlLib, "6A0C1D2E-3F40-4A51-9B62-7C83D4E5F601");
QM_DEFINE_GUID(DIID__DTestCtl, "6A0C1D2E-3F40-4A51-9B62-7C83D4E5F602");
QM_DEFINE_GUID(DIID__DTestCtlEvents, "6A0C1D2E-3F40-4A51-9B62-7C83D4E5F603");
QM_DEFINE_GUID(CLSID_TestCtl, "6A0C1D2E-3F40-4A51-9B62-7C83D4E5F604");
QM_DEFINE_GUID(CLSID_TestCtlPropPage, "6A0C1D2E-3F40-4A51-9B62-7C83D4E5F605");

inline constexpr const char16_t* kTestCtlClassName = u"{6A0C1D2E-3F40-4A51-9B62-7C83D4E5F604}";
inline constexpr const char16_t* kTestCtlProgId = u"QMTEST.TestCtl.1";

// _DTestCtl
inline constexpr DISPID dispidHold = 1;       // LONG Hold(IUnknown*): -1 for null, 1 when holding already, else 0
inline constexpr DISPID dispidDrop = 2;       // LONG Drop(): 1 when holding nothing, else 0
inline constexpr DISPID dispidWidth = 3;      // LONG, put marks the control modified
inline constexpr DISPID dispidHeight = 4;     // LONG
inline constexpr DISPID dispidMode = 5;       // LONG, persisted as "Mode" (default 7)
inline constexpr DISPID dispidFire = 6;       // void Fire(LONG code): fires Ping(TRUE, code) here
inline constexpr DISPID dispidFireLater = 7;  // void FireLater(LONG code): fires Ping(FALSE, code) from a worker thread
inline constexpr DISPID dispidModified = 8;   // LONG, read-only: the modified flag

// _DTestCtlEvents
inline constexpr DISPID eventidPing = 1;  // Ping(BOOL here, LONG code)
inline constexpr DISPID eventidDone = 2;  // Done()

// The control's child window (it stands for the set-up control's frame).
inline constexpr int kTestCtlChildWidth = 300;
inline constexpr int kTestCtlChildHeight = 200;
// Resources of the module.
inline constexpr UINT IDS_TESTCTL = 1;
inline constexpr UINT IDB_TESTCTL = 2;
inline constexpr UINT IDS_TESTCTL_PPG = 3;
inline constexpr UINT IDS_TESTCTL_PPG_CAPTION = 4;
inline constexpr UINT IDD_PROPPAGE_TESTCTL = 100;
