#pragma once
// The device's 64-byte status block turned into the status lines every
// accessory object parses. The first block after a port open gives every
// line (a full report); later blocks give only the lines of the fields that
// changed since the block decoded before (a change report).
//
// The device's window thread decodes; the command engine reads the last
// block from client threads, so the block is kept under a leaf lock.
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/Types.h"

namespace qm::status {

inline constexpr int kBlockBytes = 64;
inline constexpr int kLineCount = 31;

// The lines of `current`: all of them when `fullReport`, else only those
// whose fields differ from `previous`, in one fixed order.
std::vector<std::string> StatusLines(const BYTE* previous, const BYTE* current, bool fullReport);

// An XEPO controller's firmware below 320 does not report its lamp kinds;
// they come from the lamp settings instead (byte 32: bit 0 epi, bit 4 dia).
void ApplyLampSettings(BYTE* block, LONG controllerType, LONG firmwareVersion, LONG epiLamp, LONG diaLamp);

// The status dump: "[%02X]" per byte, then a blank, or a line feed after
// every eighth byte.
std::string StatusDumpText(const BYTE* block);

class CStatusBlockDecoder {
public:
    // The lines of a new block (full or change report, see above); the block
    // then becomes the last one and the next report is a change report.
    std::vector<std::string> Decode(const BYTE* block);
    // The next Decode gives a full report (after every port open).
    void RequestFullReport();
    bool FullReportDue() const;
    void GetLastBlock(BYTE out[kBlockBytes]) const;

private:
    mutable std::mutex m_mutex;
    bool m_fullReport = true;
    BYTE m_last[kBlockBytes] = {};
};

}  // namespace qm::status
