#pragma once
// The set-up control's client header: what the QMSETUPLib type library
// declares, all a host needs to create the control, drive it and hear it.
#include "platform/com/Dispatch.h"

QM_DEFINE_GUID(LIBID_QMSETUPLib, "EFD7A471-5913-4C95-B521-4B8F05629F7A");
QM_DEFINE_GUID(DIID__DQMSetup, "EB17ED62-EC78-420E-993F-AB90DDDF2F00");
QM_DEFINE_GUID(DIID__DQMSetupEvents, "A0326BA1-1A5C-4C2E-B9D6-427BF17332EF");
QM_DEFINE_GUID(CLSID_QMSetup, "94E9E54B-1F7F-4B13-883C-A93C6F5577B8");
QM_DEFINE_GUID(CLSID_QMSetupPropPage, "4D65C5FE-06DF-41A7-84FA-65DCEB3B98FA");

inline constexpr const WCHAR* kQMSetupCtrlProgId = u"QMSETUP.QMSetupCtrl.1";
inline constexpr const WCHAR* kQMSetupPropPageProgId = u"QMSETUP.QMSetupPropPage.1";
inline constexpr WORD kQMSetupLibMajor = 1;
inline constexpr WORD kQMSetupLibMinor = 0;

// _DQMSetup
inline constexpr DISPID dispidStart = 1;
inline constexpr DISPID dispidEnd = 2;
inline constexpr DISPID dispidWidth = 3;
inline constexpr DISPID dispidHeight = 4;
// _DQMSetupEvents
inline constexpr DISPID eventidEndNotice = 1;
inline constexpr DISPID eventidErrorNotice = 2;
inline constexpr DISPID eventidWindowStatus = 3;
inline constexpr DISPID eventidWindowBusy = 4;
