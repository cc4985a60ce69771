#pragma once
// One emulated device instance behind the device wire: its socket and
// hardware-id file, the connections (one per open handle), the reply queue,
// the status block, the record of commands, and what tests script.
//
// Every public member is thread-safe; the emulator's one I/O thread serves
// the sockets. Choices a client sees:
//  - A send (0x222400) is answered only after its reply lines are queued.
//  - A read (0x222000) with no line ready fails at once with ERROR_NOT_READY.
//    A line longer than the caller's buffer is cut to the buffer and the rest
//    is dropped; a line that fits is followed by a NUL byte when room is left.
//    A read with no buffer at all fails with ERROR_INSUFFICIENT_BUFFER and
//    leaves the line queued.
//  - A status read (0x222004) without the overlapped flag returns the current
//    block. With the flag it completes at once when the connection has not
//    yet been given the current block (so the first one completes at once),
//    else it pends until the block changes.
//  - A failing device-information request fails with ERROR_GEN_FAILURE;
//    unknown control codes with ERROR_INVALID_FUNCTION.
//  - Unplugging removes the socket and hardware-id files and closes every
//    connection; the client side turns the dropped connection into its errors.
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Types.h"
#include "platform/usb/DeviceWire.h"
#include "tests/emulator/ControllerModel.h"
#include "tests/emulator/EmulatedDeviceConfig.h"
#include "tests/emulator/ExchangeScript.h"

namespace qm::emulator {

class Emulator;
class WireLog;

inline constexpr std::size_t kStatusBlockSize = 64;
using StatusBlock = std::array<uint8_t, kStatusBlockSize>;

struct RecordedCommand {
    uint32_t connection;  // 1 for the device's first connection, then counting up
    std::string text;
    bool taken;  // false when a scripted write failure refused it
};

class EmulatedDevice {
public:
    EmulatedDevice(Emulator& owner, EmulatedDeviceConfig config);
    ~EmulatedDevice();
    EmulatedDevice(const EmulatedDevice&) = delete;
    EmulatedDevice& operator=(const EmulatedDevice&) = delete;

    // --- Identity --------------------------------------------------------
    const std::string& InterfaceClass() const { return m_config.interfaceClass; }
    int Instance() const { return m_config.instance; }
    std::filesystem::path SocketPath() const;
    std::filesystem::path HardwareIdPath() const;

    // --- Device-information requests ------------------------------------
    void SetDeviceInfo(std::optional<DeviceInfoBytes> info);
    void SetAvailable(bool available);  // the low nibble of byte 0
    void SetDeviceValue(std::optional<uint32_t> value);
    void SetDriverVersion(std::optional<DriverVersionBytes> version);

    // --- Status block ---------------------------------------------------
    StatusBlock GetStatusBlock() const;
    void SetStatusBlock(const StatusBlock& block);
    void SetStatusByte(std::size_t offset, uint8_t value);
    // Offers the same contents again as a new block (a pending read completes).
    void RepeatStatusBlock();
    // The next status reads complete this way instead of with the block, in order;
    // a pending overlapped read takes the first one at once.
    void ScriptStatusReads(std::vector<StatusReadOutcome> outcomes);
    std::size_t PendingStatusReads() const;
    // Waits until at least `count` status reads are pending; false on time-out.
    bool WaitForPendingStatusReads(std::size_t count, std::chrono::milliseconds timeout) const;

    // --- Command side ---------------------------------------------------
    // Lines the device sends on its own (a late completion, an 's' line).
    void QueueLines(std::vector<ReplyLine> lines);
    std::size_t QueuedLines() const;
    // The next command received is answered this way (queued in order).
    void ScriptNextExchange(Exchange exchange);
    // Every command matching the pattern is answered this way, `times` times
    // (negative: always). Patterns: exact text, '?' matches any one character,
    // a trailing '*' any rest ("?ZMA*" is every ZMA command).
    void ScriptCommand(std::string pattern, Exchange exchange, int times = -1);
    // A scripted conversation: the commands must arrive in this order; any
    // other is noted as unexpected (and answered by the model).
    void ExpectConversation(std::vector<ConversationStep> steps);
    std::vector<std::string> UnexpectedCommands() const;
    std::size_t RemainingConversationSteps() const;
    // Forgets every script, queued line and scripted status outcome.
    void ClearScripts();
    // Runs fn on the controller model under the device's lock.
    void WithModel(const std::function<void(ControllerModel&)>& fn);
    // Runs fn on the model as a change made at the microscope, then reports
    // the model's state in the status block (a pending status read completes
    // when that changed it).
    void AtTheMicroscope(const std::function<void(ControllerModel&)>& fn);

    // --- Record ---------------------------------------------------------
    std::vector<RecordedCommand> Commands() const;
    std::vector<std::string> CommandTexts() const;  // taken commands only
    void ClearCommands();
    // Waits until at least `count` commands were received (taken or not); false on time-out.
    bool WaitForCommands(std::size_t count, std::chrono::milliseconds timeout) const;

    // --- Plugging -------------------------------------------------------
    void Unplug();
    void Plug();
    bool IsPlugged() const;
    std::size_t OpenConnections() const;
    // Waits until exactly `count` connections are open; false on time-out.
    bool WaitForOpenConnections(std::size_t count, std::chrono::milliseconds timeout) const;

private:
    friend class Emulator;

    struct PendingRead {
        uint32_t id;
        uint32_t outSize;
        uint64_t order;
    };
    struct Connection {
        int fd = -1;
        uint32_t number = 0;
        std::string input;
        std::string output;
        std::vector<PendingRead> pendingStatus;
        uint64_t seenGeneration = 0;
        bool closed = false;
    };
    struct QueuedLine {
        std::string bytes;
        int holdReads;
    };
    struct CommandRule {
        std::string pattern;
        Exchange exchange;
        int times;
    };

    // Called by the emulator's I/O thread with the lock held.
    void OnListenReady();
    void OnConnectionReady(Connection& connection, short events);
    void CloseRequestedConnections();
    void SweepClosedConnections();

    void HandleRequest(Connection& connection, const usbwire::RequestHeader& header, std::string_view input);
    void HandleCommand(Connection& connection, uint32_t id, std::string_view command);
    void HandleReadLine(Connection& connection, uint32_t id, uint32_t outSize);
    void HandleReadStatus(Connection& connection, const usbwire::RequestHeader& header);
    void Answer(Connection& connection, uint32_t id, uint32_t ok, DWORD error, std::string_view data);
    void AnswerBytes(Connection& connection, uint32_t id, const void* data, std::size_t size, uint32_t outSize);
    // The current block, as much as the caller's buffer takes.
    void AnswerStatus(Connection& connection, uint32_t id, uint32_t outSize);
    void Flush(Connection& connection);
    Exchange SelectExchange(std::string_view command);
    void QueueLinesLocked(std::vector<ReplyLine> lines, int notReadyReads);
    void ApplyStatusEditsLocked(const std::vector<StatusEdit>& edits);
    void BlockChangedLocked();
    void CompletePendingStatusLocked();
    void BlockServedLocked();
    // While a drive jogs or a procedure runs, the block follows it once every
    // block period of the platform clock: when the next one is due (virtual
    // ns), none when nothing moves.
    std::optional<int64_t> MotionDueLocked();
    // Brings the block to the moving drive and the running procedures once
    // its period has passed.
    void FollowMotionLocked();
    void PlugLocked();
    void UnplugLocked();  // on the I/O thread
    void CloseAllLocked();
    void CloseConnection(Connection& connection);
    std::size_t OpenConnectionsLocked() const;
    std::size_t PendingStatusReadsLocked() const;
    void ShutDownLocked();  // the emulator goes away
    std::unique_lock<std::mutex> Lock() const;
    // The emulator's log; null when it keeps none.
    WireLog* LogLocked() const;

    Emulator& m_owner;
    int m_number = 0;  // in the emulator's order, from 1: how its log names it
    EmulatedDeviceConfig m_config;
    ControllerModel m_model;

    int m_listenFd = -1;
    bool m_plugged = false;
    bool m_closeRequested = false;
    std::vector<std::unique_ptr<Connection>> m_connections;
    uint32_t m_nextConnection = 1;

    StatusBlock m_status{};
    uint64_t m_generation = 1;
    uint64_t m_pendingOrder = 0;
    std::deque<StatusReadOutcome> m_statusOutcomes;
    std::optional<int64_t> m_motionDueNs;

    std::deque<QueuedLine> m_lines;
    std::deque<Exchange> m_nextExchanges;
    std::vector<CommandRule> m_rules;
    bool m_conversationActive = false;
    std::deque<ConversationStep> m_conversation;
    std::vector<std::string> m_unexpected;

    std::vector<RecordedCommand> m_record;
    mutable std::condition_variable m_changed;
};

}  // namespace qm::emulator
