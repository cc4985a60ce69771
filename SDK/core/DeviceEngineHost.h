#pragma once
// What the device command engine needs from the device object that owns it:
// the device log, the status event, the port, the local name tables and the
// status block. The device object implements it; tests give their own.
#include <string>

#include "platform/base/Types.h"

namespace qm::engine {

inline constexpr int kStatusBlockBytes = 64;

class IDeviceEngineHost {
public:
    virtual ~IDeviceEngineHost() = default;

    // One device log line; the name is the engine function that logs.
    virtual void WriteLog(const char* function, const char* text, LONG level) = 0;
    // A status line for the clients (the 's' replies, the lamp commit's lines).
    virtual void FireStatusLine(const std::string& line) = 0;
    // Opens the port (without a status thread) when it is closed; true when
    // it is open afterwards. Opening may turn the device into the simulator.
    virtual bool EnsurePortOpen() = 0;
    // Answers a read from the local name tables; true when it did.
    virtual bool AnswerLocally(const std::string& text, std::string& answer) = 0;
    // One byte of the device's current status block.
    virtual HRESULT ReadStatusValue(LONG position, LONG* value) = 0;
    // The copy of the status block the status thread keeps.
    virtual void GetLastStatusBlock(BYTE block[kStatusBlockBytes]) = 0;
};

}  // namespace qm::engine
