/*
 * Turns Z drive requests into controller command texts and controller replies into numbers. The
 * builders print through one formatter, and the parsers read their fields with LeadingNumber. No
 * state is kept between calls. A reply whose separators are not where a parser needs them is
 * reported by nullopt or an outcome, so a caller must check that before using the numbers.
 */
#include "SDK/accessories/ZDriveProtocol.h"

#include <cstdio>

#include "SDK/accessories/DeviceCalls.h"

namespace qm::zdrive {

namespace {

std::string Printed(const char* format, LONG a, LONG b) {
    // Two 32-bit numbers take at most 11 characters each, so the longest format here fits well
    // within 64. Formats with one conversion ignore b, and their callers pass 0 for it.
    char text[64];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

}  // namespace

LONG MoveSpeedCode(LONG speed) { return speed >= 0 && speed <= 7 ? speed : 1; }

std::string AbsoluteMoveCommand(LONG target, LONG speedCode) { return Printed("ZMA%8d,%d", target, speedCode); }

std::string RelativeMoveCommand(LONG distance, LONG speedCode) { return Printed("ZMB%8d,%d", distance, speedCode); }

std::string SoftwareLimitCommand(bool lower, LimitOp op, LONG value) {
    std::string command = lower ? "cFLQ8:" : "cFLP8:";
    // Only Value sends a number: a lower limit of -500 gives "cFLQ8:2,    -500". The other two
    // send just the op digit and ignore value.
    if (op == LimitOp::Value) return command + Printed("2,%8d", value, 0);
    return command + std::to_string(static_cast<int>(op));
}

std::string SearchCommand(LONG mode) { return Printed("GSC%d", mode, 0); }

std::string MountPrefill(int simulationDigit) { return Printed("8:%d", simulationDigit, 0); }

std::string SoftwareLimitsPrefill(LONG upper, LONG lower) { return Printed("8:%8d,%8d", upper, lower); }

LONG LeadingNumber(std::string_view text) { return static_cast<LONG>(sdk::NumberAt(std::string(text), 0)); }

std::optional<TravelRange> ParseTravelRange(std::string_view reply) {
    const std::size_t colon = reply.find(':');
    const std::size_t comma = reply.find(',');
    if (colon == std::string_view::npos || comma == std::string_view::npos || comma < colon) return std::nullopt;
    const std::size_t second = reply.find(',', comma + 1);
    if (second == std::string_view::npos) return std::nullopt;
    // The lower limit starts after the probe number and its colon.
    const std::size_t start = reply.size() >= 2 ? 2 : reply.size();
    // A reply such as ":,5,1" passes the order test above, but comma - start would then wrap to a
    // huge length.
    if (comma < start) return std::nullopt;
    return TravelRange{LeadingNumber(reply.substr(start, comma - start)),
                       LeadingNumber(reply.substr(comma + 1, second - comma - 1)),
                       LeadingNumber(reply.substr(second + 1))};
}

SoftwareLimits ParseSoftwareLimits(std::string_view reply) {
    if (reply.size() <= 4) return {SoftwareLimits::Outcome::TooShort};
    const std::size_t comma = reply.find(',');
    if (comma == std::string_view::npos || comma < 2) return {SoftwareLimits::Outcome::Unreadable};
    // The upper limit comes first here, the reverse of the travel range reply.
    return {SoftwareLimits::Outcome::Read, LeadingNumber(reply.substr(2, comma - 2)),
            LeadingNumber(reply.substr(comma + 1))};
}

std::optional<OffsetValues> ParseOffsetValues(std::string_view reply) {
    LONG fields[5];
    std::size_t start = 0;
    for (int i = 0; i < 5; ++i) {
        const char separator = i == 0 ? ':' : ',';
        std::size_t end = i < 4 ? reply.find(separator, start) : reply.size();
        if (end == std::string_view::npos) return std::nullopt;
        std::string_view field = reply.substr(start, end - start);
        // LeadingNumber gives 0 for a field without digits, which could not be told from a real 0.
        if (field.find_first_of("0123456789") == std::string_view::npos) return std::nullopt;
        fields[i] = LeadingNumber(field);
        start = end + 1;
    }
    // The second field must be present and hold a digit, but its value is dropped.
    return OffsetValues{fields[0], fields[2], fields[3], fields[4]};
}

LONG AfStatusOfCode(LONG code) {
    switch (code) {
        case 1: return 1;
        case 2: return 3;
        case 3: return 2;
        case 9: return 9;
        default: return -1;
    }
}

LONG AfModeOfCode(LONG code) { return code == 1 || code == 2 ? code : -1; }

LONG ClipToLimits(LONG value, LONG lower, LONG upper) {
    // The upper test runs first, so with crossed limits (lower 10, upper 5) a value of 7 gives 5.
    if (value > upper) return upper;
    if (value < lower) return lower;
    return value;
}

}  // namespace qm::zdrive
