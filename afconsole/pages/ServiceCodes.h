#pragma once
// The service codes typed as a recipe name on the recipe-names page. They
// are a setting, not part of the program: section [ServiceCodes] of the
// console's settings file beside its log, each key falling back to the
// code the console always answered to. An empty value turns its code off.
#include "platform/mfc/String.h"

inline constexpr const char16_t* kServiceCodesFile = u"C:\\Program Files\\Orvek\\Shared\\Data\\QM-RMX.ini";

struct ServiceCodes {
    CString m_strDigest;          // row 1: show the unit's digest
    CString m_strCloser;          // row 1: the processing after the end of an inspection
    CString m_strCommandConsole;  // row 10: uncover the command console

    // Read afresh, so that a changed file takes effect without a restart.
    static ServiceCodes Load();
    // Whether `name` is `code`; an empty code matches nothing.
    static bool Matches(const CString& name, const CString& code) { return !code.IsEmpty() && name == code; }
};
