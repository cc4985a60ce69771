#pragma once
// I/O control codes of the maker's USB driver, and the CTL_CODE layout they
// are built with. Device servers (tests/emulator) use the same names.
#include "platform/base/Types.h"

inline constexpr DWORD FILE_DEVICE_UNKNOWN = 0x00000022;
inline constexpr DWORD METHOD_BUFFERED = 0;
inline constexpr DWORD METHOD_IN_DIRECT = 1;
inline constexpr DWORD METHOD_OUT_DIRECT = 2;
inline constexpr DWORD METHOD_NEITHER = 3;
inline constexpr DWORD FILE_ANY_ACCESS = 0;
inline constexpr DWORD FILE_READ_ACCESS = 1;
inline constexpr DWORD FILE_WRITE_ACCESS = 2;

inline constexpr DWORD CTL_CODE(DWORD deviceType, DWORD function, DWORD method, DWORD access) {
    return (deviceType << 16) | (access << 14) | (function << 2) | method;
}

namespace qm::usb {
inline constexpr DWORD DriverCode(DWORD function) {
    return CTL_CODE(FILE_DEVICE_UNKNOWN, function, METHOD_BUFFERED, FILE_ANY_ACCESS);
}
}  // namespace qm::usb

// In: one command's characters, no terminator. Out: nothing.
inline constexpr DWORD IOCTL_QM_WRITE_COMMAND = qm::usb::DriverCode(0x900);
// Out: one reply line ending in CR LF; fails when none is ready.
inline constexpr DWORD IOCTL_QM_READ_REPLY = qm::usb::DriverCode(0x800);
// Out: the 64-byte status block; overlapped calls may pend until it changes.
inline constexpr DWORD IOCTL_QM_READ_STATUS = qm::usb::DriverCode(0x801);
// Out: 8 bytes; low nibble of byte 0 is 1 when available, product id LE16 at byte 4.
inline constexpr DWORD IOCTL_QM_READ_DEVICE_INFO = qm::usb::DriverCode(0x802);
// Out: one 32-bit value (the device index).
inline constexpr DWORD IOCTL_QM_READ_DEVICE_VALUE = qm::usb::DriverCode(0x803);
// Out: 4 driver version bytes.
inline constexpr DWORD IOCTL_QM_READ_DRIVER_VERSION = qm::usb::DriverCode(0x805);

inline constexpr DWORD QM_STATUS_BLOCK_SIZE = 64;
inline constexpr DWORD QM_DEVICE_INFO_SIZE = 8;

static_assert(IOCTL_QM_WRITE_COMMAND == 0x222400 && IOCTL_QM_READ_REPLY == 0x222000 &&
              IOCTL_QM_READ_STATUS == 0x222004 && IOCTL_QM_READ_DEVICE_INFO == 0x222008 &&
              IOCTL_QM_READ_DEVICE_VALUE == 0x22200C && IOCTL_QM_READ_DRIVER_VERSION == 0x222014);
