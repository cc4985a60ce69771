#pragma once
// The wire between the USB driver substitute (client side, platform/usb) and
// whatever serves a device (the emulated controller in tests/emulator).
//
// A device instance is a Unix-domain stream socket
//     <system root>/devices/<interface class GUID>/<instance>.sock
// with its hardware-id text (it carries "PID_xxxx") in <instance>.hwid beside
// it. <interface class GUID> is printed upper case with braces, e.g.
// "{B99AC712-281F-4398-982F-A646D968ECC4}"; <instance> is four decimal digits
// and enumeration lists instances in that order. A server creates the .hwid
// file before the socket and removes the socket first when a device goes away.
//
// One connection per open handle. The client sends requests and the server
// answers each exactly once, in any order (a pending status read does not
// hold up commands on the same handle), matched by request id. Integers are
// little-endian. Closing the connection cancels whatever is pending.
//
// Overlapped requests (kFlagOverlapped) behave as a driver that either
// completes a request at once or marks it pending: the server answers at once,
// either with the final answer (the client's call then returns its result
// directly) or with a pending notice (ok == kAnswerPending, no output bytes),
// after which the final answer with the same id follows whenever it is ready
// (the client's call returns ERROR_IO_PENDING and completes on GetOverlappedResult).
// A request without kFlagOverlapped is never answered with a pending notice.
// The client blocks until the first answer of a request, so a server must
// answer every request promptly with one or the other.
#include <cstdint>

namespace qm::usbwire {

inline constexpr uint32_t kRequestMagic = 0x51525155;  // "UQRQ"
inline constexpr uint32_t kAnswerMagic = 0x51414E53;   // "SNAQ"
inline constexpr uint32_t kMaxPayload = 64 * 1024;

// Request flags.
inline constexpr uint32_t kFlagOverlapped = 1;  // the caller's handle is overlapped: the server may
                                                // hold the answer (status reads pend until a change)

struct RequestHeader {
    uint32_t magic;        // kRequestMagic
    uint32_t id;           // chosen by the client, unique among its pending requests
    uint32_t controlCode;  // I/O control code (IOCTL_QM_* of platform/usb/DriverControlCodes.h)
    uint32_t flags;        // kFlag*
    uint32_t outSize;      // size of the caller's output buffer
    uint32_t inSize;       // number of input bytes following the header
};

struct AnswerHeader {
    uint32_t magic;      // kAnswerMagic
    uint32_t id;         // the request's id
    uint32_t ok;         // kAnswerSuccess, kAnswerFailure (with lastError) or kAnswerPending
    uint32_t lastError;  // Win32 error code when ok == 0
    uint32_t outSize;    // number of output bytes following the header (<= request outSize)
};

inline constexpr uint32_t kAnswerFailure = 0;
inline constexpr uint32_t kAnswerSuccess = 1;
inline constexpr uint32_t kAnswerPending = 2;  // overlapped requests only; the final answer follows

static_assert(sizeof(RequestHeader) == 24 && sizeof(AnswerHeader) == 20);

}  // namespace qm::usbwire
