#pragma once
// The two device interface classes of the maker's USB driver. Callers try the
// default class first.
#include "platform/base/Types.h"

// Default class, iDuvAvo: {B99AC712-281F-4398-982F-A646D968ECC4}.
inline constexpr GUID GUID_iDuvAvo = {0xB99AC712, 0x281F, 0x4398, {0x98, 0x2F, 0xA6, 0x46, 0xD9, 0x68, 0xEC, 0xC4}};
// Alternative class, DuvAvo: {6850537E-9503-42CE-96DD-47049E09BA40}.
inline constexpr GUID GUID_DuvAvo = {0x6850537E, 0x9503, 0x42CE, {0x96, 0xDD, 0x47, 0x04, 0x9E, 0x09, 0xBA, 0x40}};
