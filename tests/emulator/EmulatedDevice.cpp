/*
 * Plays one USB device for clients over a Unix-domain socket. Bytes arriving on a connection are
 * cut into requests, passed to a handler by control code, and answered through an output buffer
 * that copes with partial sends. Commands are matched against test scripts first and otherwise go
 * to the controller model; the resulting lines wait in one queue shared by the device's
 * connections. Status reads are paced by a generation counter, which moves when the block changes
 * and releases the reads that were waiting. Device state is guarded by the emulator's mutex, and
 * methods ending in Locked, like the request handlers, expect it to be held already.
 */
#include "tests/emulator/EmulatedDevice.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "SDK/core/CommandLanguage.h"
#include "platform/base/Clock.h"
#include "platform/base/Errors.h"
#include "platform/usb/DriverControlCodes.h"
#include "tests/emulator/Emulator.h"

namespace qm::emulator {

namespace {

using namespace qm::usbwire;

// Request headers, answer headers and the 32-bit device value are copied as raw memory, with no
// byte swapping on either path.
static_assert(std::endian::native == std::endian::little, "the wire's integers are written as in memory");

// The trailing '*' is tested before the length of the text, so it also matches an empty rest:
// "?ZMA*" accepts "1ZMA" as well as "1ZMA5". A '*' anywhere else is compared as an ordinary
// character. Without a trailing '*' the lengths must agree, so "AB" does not match "ABC".
bool MatchesPattern(std::string_view pattern, std::string_view text) {
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '*' && i + 1 == pattern.size()) return true;
        if (i >= text.size()) return false;
        if (pattern[i] != '?' && pattern[i] != text[i]) return false;
    }
    return pattern.size() == text.size();
}

// A jogging drive's position reaches the block ten times a second.
constexpr int64_t kMotionBlockMs = 100;
constexpr int64_t kNsPerMs = 1'000'000;

// Pads to four digits, so instance 7 becomes "0007". The constructor's 0-9999 check keeps the
// width of the file names fixed.
std::string InstanceName(int instance) {
    char name[16];
    std::snprintf(name, sizeof name, "%04d", instance);
    return name;
}

}  // namespace

// The model is built from m_config because config has already been moved from; this relies on
// m_config being declared before m_model. The initial status bytes are written straight into
// m_status without raising the generation. It starts at 1 while a new connection has seen 0, so a
// client's first overlapped read still completes at once.
EmulatedDevice::EmulatedDevice(Emulator& owner, EmulatedDeviceConfig config)
    : m_owner(owner),
      m_config(std::move(config)),
      m_model(m_config.controllerType, m_config.accessoryString, m_config.relayUnits) {
    m_model.SetProgramName(m_config.programName);
    m_model.SetKeepsUnitHeads(m_config.keepsUnitHeads);
    m_model.SetProceduresStuck(m_config.stuckProcedures);
    if (m_config.instance < 0 || m_config.instance > 9999)
        throw std::runtime_error("emulator: the instance number must lie in 0-9999");
    // The block starts with what the controller's state reports (its focus drive).
    for (const StatusEdit& edit : m_model.StatusBytes()) m_status[edit.offset] = edit.value;
}

EmulatedDevice::~EmulatedDevice() = default;

// The mutex belongs to the emulator, so its devices share it. It is not recursive: code already
// holding it must use the Locked variants, because calling a public locking method would deadlock.
std::unique_lock<std::mutex> EmulatedDevice::Lock() const { return std::unique_lock(m_owner.m_mutex); }

WireLog* EmulatedDevice::LogLocked() const { return m_owner.m_log.get(); }

std::filesystem::path EmulatedDevice::SocketPath() const {
    return m_owner.Root() / "devices" / m_config.interfaceClass / (InstanceName(m_config.instance) + ".sock");
}

std::filesystem::path EmulatedDevice::HardwareIdPath() const {
    return m_owner.Root() / "devices" / m_config.interfaceClass / (InstanceName(m_config.instance) + ".hwid");
}

// --- Device-information requests ----------------------------------------

void EmulatedDevice::SetDeviceInfo(std::optional<DeviceInfoBytes> info) {
    auto lock = Lock();
    m_config.deviceInfo = info;
}

void EmulatedDevice::SetAvailable(bool available) {
    auto lock = Lock();
    // With no information set the request fails, so a zeroed block is created first to carry the
    // flag. From then on the request succeeds.
    if (!m_config.deviceInfo) m_config.deviceInfo = DeviceInfoBytes{};
    uint8_t& first = (*m_config.deviceInfo)[0];
    // The high nibble is kept and the low one replaced as a whole: 0xA3 becomes 0xA1 when
    // available and 0xA0 when not.
    first = static_cast<uint8_t>((first & 0xF0) | (available ? 1 : 0));
}

void EmulatedDevice::SetDeviceValue(std::optional<uint32_t> value) {
    auto lock = Lock();
    m_config.deviceValue = value;
}

void EmulatedDevice::SetDriverVersion(std::optional<DriverVersionBytes> version) {
    auto lock = Lock();
    m_config.driverVersion = version;
}

// --- Status block -------------------------------------------------------

StatusBlock EmulatedDevice::GetStatusBlock() const {
    auto lock = Lock();
    return m_status;
}

void EmulatedDevice::SetStatusBlock(const StatusBlock& block) {
    auto lock = Lock();
    // Equal contents are not a new block, so pending reads stay pending. RepeatStatusBlock is the
    // way to release them with unchanged bytes.
    if (block == m_status) return;
    m_status = block;
    BlockChangedLocked();
}

void EmulatedDevice::SetStatusByte(std::size_t offset, uint8_t value) {
    if (offset >= kStatusBlockSize) throw std::out_of_range("emulator: status byte offset past the block");
    auto lock = Lock();
    ApplyStatusEditsLocked({{offset, value}});
}

void EmulatedDevice::RepeatStatusBlock() {
    auto lock = Lock();
    BlockChangedLocked();
}

void EmulatedDevice::ScriptStatusReads(std::vector<StatusReadOutcome> outcomes) {
    auto lock = Lock();
    // Outcomes are added behind those still waiting. With two reads pending and three outcomes
    // given, the two complete now and the third is left for the next status read, overlapped or
    // not.
    for (const StatusReadOutcome& outcome : outcomes) m_statusOutcomes.push_back(outcome);
    CompletePendingStatusLocked();
}

std::size_t EmulatedDevice::PendingStatusReadsLocked() const {
    std::size_t count = 0;
    for (const auto& connection : m_connections)
        if (!connection->closed) count += connection->pendingStatus.size();
    return count;
}

std::size_t EmulatedDevice::PendingStatusReads() const {
    auto lock = Lock();
    return PendingStatusReadsLocked();
}

bool EmulatedDevice::WaitForPendingStatusReads(std::size_t count, std::chrono::milliseconds timeout) const {
    auto lock = Lock();
    // The predicate runs under the lock and is checked again whenever m_changed is notified, so a
    // change to what it counts must be followed by a notify.
    return m_changed.wait_for(lock, timeout, [&] { return PendingStatusReadsLocked() >= count; });
}

void EmulatedDevice::ApplyStatusEditsLocked(const std::vector<StatusEdit>& edits) {
    // Two models may write the same byte (the turret's and the autofocus
    // unit's revolver address): only the block they leave counts as a change.
    const StatusBlock before = m_status;
    // Offsets past the block are skipped silently here, whereas SetStatusByte rejects them with an
    // exception before it gets this far.
    for (const StatusEdit& edit : edits)
        if (edit.offset < kStatusBlockSize) m_status[edit.offset] = edit.value;
    if (m_status != before) BlockChangedLocked();
}

void EmulatedDevice::BlockChangedLocked() {
    // The generation must move before the pending reads are looked at, since a connection that has
    // already seen the current generation is passed over.
    ++m_generation;
    CompletePendingStatusLocked();
}

void EmulatedDevice::CompletePendingStatusLocked() {
    // Scripted outcomes go to the oldest pending reads first.
    while (!m_statusOutcomes.empty()) {
        // Within a connection the front read is the oldest, because reads are appended as they
        // arrive. Comparing the fronts by the device-wide order number therefore finds the oldest
        // read over all connections.
        Connection* oldest = nullptr;
        for (auto& connection : m_connections) {
            if (connection->closed || connection->pendingStatus.empty()) continue;
            if (!oldest || connection->pendingStatus.front().order < oldest->pendingStatus.front().order)
                oldest = connection.get();
        }
        if (!oldest) break;
        // Copied and removed before answering, because a failed send closes the connection and
        // clears this list. The connection's seenGeneration is left alone: a scripted outcome
        // delivers no block, so it does not count as having seen one.
        PendingRead read = oldest->pendingStatus.front();
        oldest->pendingStatus.erase(oldest->pendingStatus.begin());
        StatusReadOutcome outcome = m_statusOutcomes.front();
        m_statusOutcomes.pop_front();
        if (outcome.kind == StatusReadOutcome::Kind::ZeroBytes)
            Answer(*oldest, read.id, kAnswerSuccess, 0, {});
        else
            Answer(*oldest, read.id, kAnswerFailure, outcome.error, {});
    }
    bool served = false;
    for (auto& connection : m_connections) {
        if (connection->closed || connection->pendingStatus.empty()) continue;
        // Reached when outcomes were scripted but the block did not change: these reads already
        // had the current block and go on waiting.
        if (connection->seenGeneration == m_generation) continue;
        for (const PendingRead& read : connection->pendingStatus)
            AnswerStatus(*connection, read.id, read.outSize);
        connection->pendingStatus.clear();
        connection->seenGeneration = m_generation;
        served = true;
    }
    m_changed.notify_all();
    // The model is told once per pass, however many reads were served. It may change the block in
    // response, which leads back into this method; by then the waiting reads have been answered,
    // so the nested pass serves nothing and the recursion ends.
    if (served) BlockServedLocked();
}

// --- Command side -------------------------------------------------------

void EmulatedDevice::QueueLines(std::vector<ReplyLine> lines) {
    auto lock = Lock();
    QueueLinesLocked(std::move(lines), 0);
}

std::size_t EmulatedDevice::QueuedLines() const {
    auto lock = Lock();
    return m_lines.size();
}

void EmulatedDevice::QueueLinesLocked(std::vector<ReplyLine> lines, int notReadyReads) {
    for (ReplyLine& line : lines) {
        // The extra not-ready count goes to the first line alone. With notReadyReads 2 and lines
        // holding 1 and 0, the queue gets 3 and 0; later lines are delayed anyway, because reads
        // take from the front. With no lines the count has no effect.
        m_lines.push_back({line.Bytes(), line.holdReads + notReadyReads});
        notReadyReads = 0;
    }
}

void EmulatedDevice::ScriptNextExchange(Exchange exchange) {
    auto lock = Lock();
    m_nextExchanges.push_back(std::move(exchange));
}

void EmulatedDevice::ScriptCommand(std::string pattern, Exchange exchange, int times) {
    auto lock = Lock();
    m_rules.push_back({std::move(pattern), std::move(exchange), times});
}

void EmulatedDevice::ExpectConversation(std::vector<ConversationStep> steps) {
    auto lock = Lock();
    // Stays set after the last step has been consumed, so further commands are still noted as
    // unexpected until ClearScripts. An empty list of steps therefore marks any command as
    // unexpected.
    m_conversationActive = true;
    m_conversation.assign(std::make_move_iterator(steps.begin()), std::make_move_iterator(steps.end()));
    m_unexpected.clear();
}

std::vector<std::string> EmulatedDevice::UnexpectedCommands() const {
    auto lock = Lock();
    return m_unexpected;
}

std::size_t EmulatedDevice::RemainingConversationSteps() const {
    auto lock = Lock();
    return m_conversation.size();
}

// The record of commands, the model's state and the reads already pending are left as they are;
// only what was scripted or queued goes.
void EmulatedDevice::ClearScripts() {
    auto lock = Lock();
    m_lines.clear();
    m_nextExchanges.clear();
    m_rules.clear();
    m_conversationActive = false;
    m_conversation.clear();
    m_unexpected.clear();
    m_statusOutcomes.clear();
}

// fn runs with the lock held, so it must work on the model it is given and not call the device's
// locking methods. Status changes it makes are not copied to the block here; AtTheMicroscope does
// that.
void EmulatedDevice::WithModel(const std::function<void(ControllerModel&)>& fn) {
    {
        auto lock = Lock();
        fn(m_model);
    }
    // A jog started here is followed by the I/O thread.
    m_owner.Wake();
}

void EmulatedDevice::AtTheMicroscope(const std::function<void(ControllerModel&)>& fn) {
    {
        auto lock = Lock();
        fn(m_model);
        ApplyStatusEditsLocked(m_model.StatusBytes());
        m_changed.notify_all();
    }
    // A jog started here is followed by the I/O thread.
    m_owner.Wake();
}

// An active conversation comes first and hides the other scripts, then the one-time exchanges in
// order, then the first matching rule in the order added. An empty Exchange leaves the answer to
// the model. A command that does not match the conversation's front step leaves that step in
// place, so the expected command can still arrive later.
Exchange EmulatedDevice::SelectExchange(std::string_view command) {
    if (m_conversationActive) {
        if (!m_conversation.empty() && m_conversation.front().command == command) {
            Exchange exchange = m_conversation.front().exchange;
            m_conversation.pop_front();
            return exchange;
        }
        m_unexpected.emplace_back(command);
        return {};
    }
    if (!m_nextExchanges.empty()) {
        Exchange exchange = m_nextExchanges.front();
        m_nextExchanges.pop_front();
        return exchange;
    }
    for (auto it = m_rules.begin(); it != m_rules.end(); ++it) {
        if (!MatchesPattern(it->pattern, command)) continue;
        Exchange exchange = it->exchange;
        // Copied before the rule may be erased. With times 2 the rule answers two commands and is
        // removed on the second; zero or a negative count never runs down.
        if (it->times > 0 && --it->times == 0) m_rules.erase(it);
        return exchange;
    }
    return {};
}

void EmulatedDevice::HandleCommand(Connection& connection, uint32_t id, std::string_view command) {
    Exchange exchange = SelectExchange(command);
    if (WireLog* log = LogLocked()) log->Command(m_number, connection.number, command, !exchange.failWrite);
    if (exchange.failWrite) {
        m_record.push_back({connection.number, std::string(command), false});
        m_changed.notify_all();
        Answer(connection, id, kAnswerFailure, *exchange.failWrite, {});
        return;
    }
    m_record.push_back({connection.number, std::string(command), true});
    // No answer is sent for this command: the client sees its connection drop instead. The command
    // is already on record as taken.
    if (exchange.unplug) {
        UnplugLocked();
        return;
    }
    // Scripted edits go in before the command is answered, so a pending status read on the same
    // connection gets its block ahead of the command's own answer.
    ApplyStatusEditsLocked(exchange.statusEdits);

    std::string_view code = cmdlang::CodeOf(command);
    // Lines are queued in a fixed order: the scripted ones that come before, the "x" lines, then
    // one ending. A refusal wins over a scripted reply, and either one bypasses the model, whose
    // state then does not follow the command.
    std::vector<ReplyLine> lines = std::move(exchange.before);
    for (int i = 0; i < exchange.continueLines; ++i) lines.emplace_back(std::string("x").append(code));
    if (exchange.refuseDigit) {
        lines.emplace_back("n" + std::string(code) + *exchange.refuseDigit);
    } else if (exchange.reply) {
        for (ReplyLine& line : *exchange.reply) lines.push_back(std::move(line));
    } else {
        for (std::string& line : m_model.Answer(command)) lines.push_back(ReplyLine::Raw(std::move(line)));
        ApplyStatusEditsLocked(m_model.TakeStatusChanges());
    }
    QueueLinesLocked(std::move(lines), exchange.notReadyReads);
    m_changed.notify_all();
    Answer(connection, id, kAnswerSuccess, 0, {});
}

void EmulatedDevice::HandleReadLine(Connection& connection, uint32_t id, uint32_t outSize) {
    if (m_lines.empty()) return Answer(connection, id, kAnswerFailure, ERROR_NOT_READY, {});
    // No room for any of the line: keep it for a read that has some.
    if (outSize == 0) return Answer(connection, id, kAnswerFailure, ERROR_INSUFFICIENT_BUFFER, {});
    QueuedLine& head = m_lines.front();
    // A held line blocks those behind it. With holdReads 2, two reads fail and the third gets the
    // line. A read without a buffer has already returned above and does not use up a hold.
    if (head.holdReads > 0) {
        --head.holdReads;
        return Answer(connection, id, kAnswerFailure, ERROR_NOT_READY, {});
    }
    std::string bytes = std::move(head.bytes);
    m_lines.pop_front();
    if (WireLog* log = LogLocked()) log->Reply(m_number, connection.number, std::string_view(bytes).substr(0, outSize));
    // A 5-byte line read with room for 8 is answered with 6 bytes including the NUL, with room for
    // 5 it comes without one, and with room for 3 it is cut and its last two bytes are lost. The
    // log above gets the line as cut and without the NUL.
    if (bytes.size() < outSize) bytes.push_back('\0');
    AnswerBytes(connection, id, bytes.data(), bytes.size(), outSize);
}

void EmulatedDevice::HandleReadStatus(Connection& connection, const RequestHeader& header) {
    // Scripted outcomes apply to plain and overlapped reads alike and leave seenGeneration
    // untouched, so the next unscripted read behaves as if this one had not happened.
    if (!m_statusOutcomes.empty()) {
        StatusReadOutcome outcome = m_statusOutcomes.front();
        m_statusOutcomes.pop_front();
        if (outcome.kind == StatusReadOutcome::Kind::ZeroBytes)
            return Answer(connection, header.id, kAnswerSuccess, 0, {});
        return Answer(connection, header.id, kAnswerFailure, outcome.error, {});
    }
    bool overlapped = (header.flags & kFlagOverlapped) != 0;
    if (overlapped && connection.seenGeneration == m_generation) {
        // Stored before the pending answer goes out: if that send closes the connection, the entry
        // is cleared along with the rest.
        connection.pendingStatus.push_back({header.id, header.outSize, ++m_pendingOrder});
        Answer(connection, header.id, kAnswerPending, 0, {});
        m_changed.notify_all();
        return;
    }
    // Marked as seen before the model is told. If the model then changes the block, the generation
    // runs ahead of this mark and the next overlapped read completes at once with the new
    // contents.
    connection.seenGeneration = m_generation;
    AnswerStatus(connection, header.id, header.outSize);
    BlockServedLocked();
}

void EmulatedDevice::BlockServedLocked() {
    // The model may count the blocks it reported (a search that runs for so many).
    m_model.OnStatusBlockServed();
    ApplyStatusEditsLocked(m_model.TakeStatusChanges());
}

std::optional<int64_t> EmulatedDevice::MotionDueLocked() {
    if (!m_model.Moving() && !m_model.ProceduresRunning()) {
        m_motionDueNs.reset();
        return std::nullopt;
    }
    // Set only when no due time is running, so repeated calls do not push it back. Movement first
    // noticed at 50 ms is due at 150 ms.
    if (!m_motionDueNs) m_motionDueNs = clock::NowNs() + kMotionBlockMs * kNsPerMs;
    return m_motionDueNs;
}

void EmulatedDevice::FollowMotionLocked() {
    // Not on every wake: a poller that reads again at once would get a new block each time.
    if (!m_motionDueNs || clock::NowNs() < *m_motionDueNs) return;
    // Cleared so that the next MotionDueLocked call starts a new period from the time of that
    // call. After a late wake, missed periods are not made up.
    m_motionDueNs.reset();
    // Stored first so that both the drive and the procedures advance; joining the two calls
    // directly with || could skip the second.
    const bool moved = m_model.FollowMotion();
    if (m_model.FollowProcedures() || moved) ApplyStatusEditsLocked(m_model.StatusBytes());
}

void EmulatedDevice::HandleRequest(Connection& connection, const RequestHeader& header, std::string_view input) {
    switch (header.controlCode) {
    case IOCTL_QM_WRITE_COMMAND:
        return HandleCommand(connection, header.id, input);
    case IOCTL_QM_READ_REPLY:
        return HandleReadLine(connection, header.id, header.outSize);
    case IOCTL_QM_READ_STATUS:
        return HandleReadStatus(connection, header);
    case IOCTL_QM_READ_DEVICE_INFO:
        // An unset optional stands for a device that fails this request, as with the device value
        // and driver version below.
        if (!m_config.deviceInfo) return Answer(connection, header.id, kAnswerFailure, ERROR_GEN_FAILURE, {});
        return AnswerBytes(connection, header.id, m_config.deviceInfo->data(), m_config.deviceInfo->size(),
                           header.outSize);
    case IOCTL_QM_READ_DEVICE_VALUE:
        if (!m_config.deviceValue) return Answer(connection, header.id, kAnswerFailure, ERROR_GEN_FAILURE, {});
        return AnswerBytes(connection, header.id, &*m_config.deviceValue, sizeof(uint32_t), header.outSize);
    case IOCTL_QM_READ_DRIVER_VERSION:
        if (!m_config.driverVersion) return Answer(connection, header.id, kAnswerFailure, ERROR_GEN_FAILURE, {});
        return AnswerBytes(connection, header.id, m_config.driverVersion->data(), m_config.driverVersion->size(),
                           header.outSize);
    default:
        return Answer(connection, header.id, kAnswerFailure, ERROR_INVALID_FUNCTION, {});
    }
}

// --- Wire ---------------------------------------------------------------

void EmulatedDevice::AnswerStatus(Connection& connection, uint32_t id, uint32_t outSize) {
    if (WireLog* log = LogLocked(); log && !connection.closed) {
        const std::size_t count = std::min<std::size_t>(m_status.size(), outSize);
        log->Status(m_number, connection.number, {reinterpret_cast<const char*>(m_status.data()), count});
    }
    AnswerBytes(connection, id, m_status.data(), m_status.size(), outSize);
}

void EmulatedDevice::AnswerBytes(Connection& connection, uint32_t id, const void* data, std::size_t size,
                                 uint32_t outSize) {
    std::size_t count = std::min<std::size_t>(size, outSize);
    Answer(connection, id, kAnswerSuccess, 0, std::string_view(static_cast<const char*>(data), count));
}

void EmulatedDevice::Answer(Connection& connection, uint32_t id, uint32_t ok, DWORD error, std::string_view data) {
    if (connection.closed) return;
    // An error code passed along with success or pending is written as 0, so the field carries a
    // value only in failures. The data must already be cut to the caller's buffer, which
    // AnswerBytes does.
    AnswerHeader header{kAnswerMagic, id, ok, ok == kAnswerFailure ? error : 0, static_cast<uint32_t>(data.size())};
    connection.output.append(reinterpret_cast<const char*>(&header), sizeof header);
    connection.output.append(data);
    Flush(connection);
}

void EmulatedDevice::Flush(Connection& connection) {
    while (!connection.closed && !connection.output.empty()) {
        // MSG_NOSIGNAL turns a vanished peer into an error return instead of a SIGPIPE that would
        // end the test process. Bytes not yet accepted stay at the front of the buffer, so later
        // answers keep their order behind them.
        ssize_t n = send(connection.fd, connection.output.data(), connection.output.size(), MSG_NOSIGNAL);
        if (n > 0) {
            connection.output.erase(0, static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The I/O thread writes the rest when the socket takes more.
            if (!m_owner.OnIoThread()) m_owner.Wake();
            return;
        } else {
            CloseConnection(connection);
        }
    }
}

void EmulatedDevice::OnListenReady() {
    int fd = accept4(m_listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    auto connection = std::make_unique<Connection>();
    connection->fd = fd;
    // The counter is not reset by unplugging, so connection numbers in the record stay distinct
    // after the device is plugged in again.
    connection->number = m_nextConnection++;
    m_connections.push_back(std::move(connection));
    m_changed.notify_all();
}

void EmulatedDevice::OnConnectionReady(Connection& connection, short events) {
    if (events & POLLOUT) Flush(connection);
    if (connection.closed || !(events & (POLLIN | POLLHUP | POLLERR))) return;
    char buffer[4096];
    // One read per wake is enough: poll reports the socket again while bytes remain.
    ssize_t n = recv(connection.fd, buffer, sizeof buffer, 0);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    if (n <= 0) {
        // The client closed its handle: whatever it had pending is dropped.
        CloseConnection(connection);
        return;
    }
    connection.input.append(buffer, static_cast<std::size_t>(n));
    // A stream keeps no message boundaries, so one read may bring several requests or part of one.
    // Closed is tested on each round because a handled command can unplug the device.
    while (!connection.closed && connection.input.size() >= sizeof(RequestHeader)) {
        RequestHeader header;
        std::memcpy(&header, connection.input.data(), sizeof header);
        if (header.magic != kRequestMagic || header.inSize > kMaxPayload || header.outSize > kMaxPayload) {
            // Not our wire: drop the peer rather than guess at its framing.
            CloseConnection(connection);
            return;
        }
        std::size_t total = sizeof header + header.inSize;
        // The payload is incomplete: header and bytes stay in the buffer, and the header is parsed
        // again when more arrives.
        if (connection.input.size() < total) break;
        std::string input = connection.input.substr(sizeof header, header.inSize);
        connection.input.erase(0, total);
        HandleRequest(connection, header, input);
    }
}

// --- Record -------------------------------------------------------------

std::vector<RecordedCommand> EmulatedDevice::Commands() const {
    auto lock = Lock();
    return m_record;
}

std::vector<std::string> EmulatedDevice::CommandTexts() const {
    auto lock = Lock();
    std::vector<std::string> texts;
    for (const RecordedCommand& command : m_record)
        if (command.taken) texts.push_back(command.text);
    return texts;
}

void EmulatedDevice::ClearCommands() {
    auto lock = Lock();
    m_record.clear();
}

bool EmulatedDevice::WaitForCommands(std::size_t count, std::chrono::milliseconds timeout) const {
    auto lock = Lock();
    return m_changed.wait_for(lock, timeout, [&] { return m_record.size() >= count; });
}

// --- Plugging -----------------------------------------------------------

void EmulatedDevice::PlugLocked() {
    if (m_plugged) return;
    std::filesystem::path socketPath = SocketPath();
    std::error_code ec;
    std::filesystem::create_directories(socketPath.parent_path(), ec);
    {
        std::ofstream hwid(HardwareIdPath(), std::ios::binary | std::ios::trunc);
        hwid << m_config.hardwareId;
        if (!hwid) throw std::runtime_error("emulator: cannot write " + HardwareIdPath().string());
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string path = socketPath.string();
    // The path needs room for its terminating NUL, so a length equal to the array's size is
    // already too long.
    if (path.size() >= sizeof address.sun_path) throw std::runtime_error("emulator: socket path too long: " + path);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    // bind fails when the path exists, and a socket file outlives the process that made it, so a
    // leftover is removed first. Its absence is no error, hence the ignored code.
    std::filesystem::remove(socketPath, ec);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("emulator: cannot create a socket");
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 16) != 0) {
        // Saved before close, which may overwrite errno.
        int error = errno;
        close(fd);
        throw std::runtime_error("emulator: cannot serve " + path + ": " + std::strerror(error));
    }
    // State is changed only once the socket is listening, so a throw above leaves the device
    // unplugged. Lines queued before plugging in are then dropped.
    m_listenFd = fd;
    m_plugged = true;
    m_lines.clear();
}

void EmulatedDevice::Plug() {
    {
        auto lock = Lock();
        PlugLocked();
    }
    m_owner.Wake();
}

void EmulatedDevice::UnplugLocked() {
    if (!m_plugged) return;
    std::error_code ec;
    std::filesystem::remove(SocketPath(), ec);
    std::filesystem::remove(HardwareIdPath(), ec);
    m_plugged = false;
    if (m_owner.OnIoThread()) {
        CloseAllLocked();
    } else {
        // Descriptors are closed only by the I/O thread, which may be polling them.
        m_closeRequested = true;
        m_owner.Wake();
    }
}

void EmulatedDevice::Unplug() {
    auto lock = Lock();
    UnplugLocked();
    // Returns at once if the device was not plugged in or this is the I/O thread. Otherwise it
    // waits without a time limit for CloseRequestedConnections, so the I/O thread must be running.
    m_changed.wait(lock, [&] { return !m_closeRequested; });
}

bool EmulatedDevice::IsPlugged() const {
    auto lock = Lock();
    return m_plugged;
}

std::size_t EmulatedDevice::OpenConnectionsLocked() const {
    return static_cast<std::size_t>(
        std::count_if(m_connections.begin(), m_connections.end(), [](const auto& c) { return !c->closed; }));
}

std::size_t EmulatedDevice::OpenConnections() const {
    auto lock = Lock();
    return OpenConnectionsLocked();
}

bool EmulatedDevice::WaitForOpenConnections(std::size_t count, std::chrono::milliseconds timeout) const {
    auto lock = Lock();
    return m_changed.wait_for(lock, timeout, [&] { return OpenConnectionsLocked() == count; });
}

void EmulatedDevice::CloseRequestedConnections() {
    if (!m_closeRequested) return;
    CloseAllLocked();
    // Cleared after the descriptors are closed, because Unplug takes this flag as the sign that
    // they are.
    m_closeRequested = false;
    m_changed.notify_all();
}

void EmulatedDevice::CloseAllLocked() {
    if (m_listenFd >= 0) close(m_listenFd);
    m_listenFd = -1;
    for (auto& connection : m_connections) CloseConnection(*connection);
    m_lines.clear();
    m_changed.notify_all();
}

// The object is marked closed but stays in m_connections, since callers up the stack may still
// hold a reference to it. SweepClosedConnections frees it later and must run when no such
// reference is in use.
void EmulatedDevice::CloseConnection(Connection& connection) {
    if (connection.closed) return;
    close(connection.fd);
    connection.fd = -1;
    connection.closed = true;
    connection.pendingStatus.clear();
    m_changed.notify_all();
}

void EmulatedDevice::ShutDownLocked() {
    if (m_plugged) {
        std::error_code ec;
        std::filesystem::remove(SocketPath(), ec);
        std::filesystem::remove(HardwareIdPath(), ec);
        m_plugged = false;
    }
    // Runs even when already unplugged, as an unplug requested from another thread may have left
    // its descriptors open. Unlike UnplugLocked it closes them on the calling thread, without
    // handing over to the I/O thread.
    CloseAllLocked();
}

void EmulatedDevice::SweepClosedConnections() {
    std::erase_if(m_connections, [](const auto& connection) { return connection->closed; });
}

}  // namespace qm::emulator
