#pragma once
// What a test scripts for one exchange of the emulated controller: extra
// lines, refusals, delays, a missing reply, a failed write, status-block
// edits, unplugging. Whatever an Exchange leaves unset comes from the
// controller model, so a fault composes with the model's normal answer.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Errors.h"

namespace qm::emulator {

// One reply line as the device delivers it.
struct ReplyLine {
    std::string text;   // without line end; CR LF is appended unless raw
    bool raw = false;   // deliver the text exactly as given (no line end appended)
    int holdReads = 0;  // reads that fail with ERROR_NOT_READY before this line can be read

    ReplyLine() = default;
    // Lines are written as plain texts in scripts.
    ReplyLine(const char* t) : text(t) {}
    ReplyLine(std::string t) : text(std::move(t)) {}
    static ReplyLine Raw(std::string bytes) {
        ReplyLine line(std::move(bytes));
        line.raw = true;
        return line;
    }
    static ReplyLine After(int reads, std::string t) {
        ReplyLine line(std::move(t));
        line.holdReads = reads;
        return line;
    }
    std::string Bytes() const { return raw ? text : text + "\r\n"; }
};

struct StatusEdit {
    std::size_t offset;
    uint8_t value;
};

struct Exchange {
    // Queued ahead of the reply: unsolicited 's' lines, late lines of an
    // earlier command, malformed or too-short lines, unknown kinds.
    std::vector<ReplyLine> before;
    // That many 'x' lines with the command's code, after `before`.
    int continueLines = 0;
    // The reply instead of the model's; an empty list means no reply at all.
    std::optional<std::vector<ReplyLine>> reply;
    // Refuse the command: "n" + its code + this digit, instead of the model's reply.
    std::optional<char> refuseDigit;
    // Reads that fail with ERROR_NOT_READY before the first line of this exchange.
    int notReadyReads = 0;
    // The send itself fails with this error; the command is not taken.
    std::optional<DWORD> failWrite;
    // Applied to the status block when the command is taken.
    std::vector<StatusEdit> statusEdits;
    // The device goes away on this command: its socket is removed and every
    // connection closed, so the send gets no answer.
    bool unplug = false;

    static Exchange Reply(std::vector<ReplyLine> lines) {
        Exchange e;
        e.reply = std::move(lines);
        return e;
    }
    static Exchange NoReply() { return Reply({}); }
    static Exchange Refuse(char digit) {
        Exchange e;
        e.refuseDigit = digit;
        return e;
    }
    static Exchange NotReady(int reads) {
        Exchange e;
        e.notReadyReads = reads;
        return e;
    }
    static Exchange Continue(int lines) {
        Exchange e;
        e.continueLines = lines;
        return e;
    }
    static Exchange Before(std::vector<ReplyLine> lines) {
        Exchange e;
        e.before = std::move(lines);
        return e;
    }
    static Exchange FailWrite(DWORD error = ERROR_GEN_FAILURE) {
        Exchange e;
        e.failWrite = error;
        return e;
    }
    static Exchange Unplug() {
        Exchange e;
        e.unplug = true;
        return e;
    }
};

// One row of a scripted conversation: the exact command the test expects
// next, and how the device answers it.
struct ConversationStep {
    std::string command;
    Exchange exchange;
};

// How the next status read completes instead of with the block.
struct StatusReadOutcome {
    enum class Kind { ZeroBytes, Error };
    Kind kind = Kind::ZeroBytes;
    DWORD error = 0;

    static StatusReadOutcome ZeroBytes() { return {}; }
    static StatusReadOutcome Fail(DWORD error) { return {Kind::Error, error}; }
};

}  // namespace qm::emulator
