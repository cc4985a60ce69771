#pragma once
// The simulator settings the SDK reads when it is loaded: "OrvekQM.ini" in
// the user's application-data folder under Orvek\QM, section [SIMULATION]
// with the controller type (DEVICE) and one accessory string per type
// (WHO01 to WHO07). The SDK's own section of that file is never touched.
#include <string>

#include "platform/base/Types.h"

inline constexpr int kAccessoryStringLength = 16;

// The folder, each level created when missing; empty when the
// application-data folder cannot be had (the bare file name is used then).
std::u16string GetSettingsFolder();
std::u16string GetSettingsFile();

int ReadDeviceType();
void WriteDeviceType(int type);
// The type's string, or its default string when the file has none; returns
// the number of characters read.
int ReadAccessoryString(int type, std::u16string& text);
void WriteAccessoryString(int type, const std::u16string& text);

// The string of a type with its default accessories ("0000000000000000"
// for an unknown type).
const WCHAR* DefaultAccessoryString(int type);
