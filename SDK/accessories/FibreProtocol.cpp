/*
 * Builds the command strings for a fibre illuminator's filter and shutter and reads numbers out of
 * the replies. The functions keep no state: the caller passes the fibre type, sends the text
 * itself and hands the reply back. For the shutter, StateQueryCommand and ShutterOpenOfResponse
 * must get the same type, since each type has its own reply layout.
 */
#include "SDK/accessories/FibreProtocol.h"

#include <array>
#include <cstdio>

#include "SDK/accessories/DeviceCalls.h"

namespace qm::fibre {

namespace {

// Must stay in ascending order: TransmissionUp and TransmissionDown step to the neighbouring
// entry.
constexpr std::array<LONG, 7> kTransmissions{0, 3, 6, 12, 25, 50, 100};

std::string Printed(const char* format, LONG value) {
    // snprintf cuts the text at 47 characters, so a longer format needs a larger buffer.
    char text[48];
    std::snprintf(text, sizeof text, format, static_cast<int>(value));
    return text;
}

}  // namespace

bool IsFibreType(LONG type) { return type == kOutsideFibre || type == kOwnFibre; }

LONG FibreTypeOfProbe(LONG number) { return IsFibreType(number) ? number : 0; }

std::optional<bool> MountedOfLine(LONG number) {
    if (number < 0 || number > 5) return std::nullopt;
    return IsFibreType(number);
}

bool IsTransmission(LONG percent) {
    for (LONG t : kTransmissions)
        if (t == percent) return true;
    return false;
}

LONG TransmissionUp(LONG percent) {
    // Stops one short of the end, so i + 1 stays inside the array: 12 gives 25, while 100 finds no
    // match and is returned unchanged.
    for (std::size_t i = 0; i + 1 < kTransmissions.size(); ++i)
        if (kTransmissions[i] == percent) return kTransmissions[i + 1];
    return percent;
}

LONG TransmissionDown(LONG percent) {
    // Starts at 1 so that i - 1 is valid: 3 gives 0, and 0 stays 0.
    for (std::size_t i = 1; i < kTransmissions.size(); ++i)
        if (kTransmissions[i] == percent) return kTransmissions[i - 1];
    return percent;
}

bool AcceptsTransmission(LONG percent, LONG fibreType) {
    // Tested before the general set, which contains 3 and 6 and would accept them for any fibre
    // type.
    if (percent == 3 || percent == 6) return fibreType == kOwnFibre;
    return IsTransmission(percent);
}

std::string TransmissionText(LONG percent) { return Printed("%4d", percent); }

std::string TransmissionCommand(LONG controllerType, LONG percent) {
    return Printed(controllerType == 1 || controllerType == 2 ? "cLRE%4d" : "cLRE%5d", percent);
}

std::optional<LONG> TransmissionOfReply(std::string_view reply) {
    if (reply.size() <= 3) return std::nullopt;
    const LONG percent = static_cast<LONG>(sdk::NumberAt(std::string(reply), 0));
    // A number outside the set, say 13, gives -1, which TransmissionItems lists as "Unknown";
    // nullopt is kept for a reply too short to read.
    return IsTransmission(percent) ? percent : -1;
}

std::vector<TransmissionItem> TransmissionItems(LONG fibreType) {
    std::vector<TransmissionItem> items{{-1, "Unknown"}};
    if (fibreType == kOwnFibre) {
        items.push_back({3, "3%"});
        items.push_back({6, "6%"});
    } else {
        items.push_back({0, "0%"});
    }
    // The first entry names its type so that the element type of the braced list can be deduced.
    for (TransmissionItem item : {TransmissionItem{12, "12%"}, {25, "25%"}, {50, "50%"}, {100, "100%"}})
        items.push_back(item);
    return items;
}

LONG StartTransmission(LONG fibreType) { return fibreType == kOwnFibre ? 3 : 0; }

std::vector<std::string> TimerCommands(LONG fibreType, LONG timer) {
    // Whole division drops the rest: 2560 ms becomes 25 tenths, and anything from 0 to 99 ms
    // becomes 0.
    const LONG tenths = timer / 100;
    if (fibreType == kOutsideFibre) return {Printed("cTRN4:c%04d", tenths), "cTRN4:oo"};
    if (fibreType == kOwnFibre) return {Printed("cTRN4:cSXT1:%04d", tenths)};
    return {};
}

const char* StateQueryCommand(LONG fibreType) {
    if (fibreType == kOutsideFibre) return "cTRN4:uu";
    if (fibreType == kOwnFibre) return "cTRN4:rSXR";
    return nullptr;
}

LONG ShutterOpenOfResponse(LONG fibreType, std::string_view response) {
    const std::string text(response);
    if (fibreType == kOutsideFibre) {
        // The relay prefix "oTRN4:" comes first.
        if (text.size() <= 6) return 0;
        // The number starts right after the six-character prefix: 4 or 12 has bit 2 set and gives
        // 1, 3 gives 0.
        return (sdk::NumberAt(text, 6) & 0x04) != 0 ? 1 : 0;
    }
    if (fibreType == kOwnFibre) {
        // Searching for "SXR" makes the length of the text before it irrelevant.
        const std::size_t at = text.find("SXR");
        if (at == std::string::npos) return 0;
        return sdk::NumberAt(text, at + 3) == 1 ? 1 : 0;
    }
    return 0;
}

}  // namespace qm::fibre
