#pragma once
// What the ND filter and the epi shutter of a fibre illuminator on the
// reflected-light port say to the controller and how they read the answers:
// the fibre types, the filter's transmission steps and the shutter's relayed
// illuminator commands. Pure functions; the objects do the talking.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Types.h"

namespace qm::fibre {

// The fibre types the reflected-light port reports: the outside maker's
// illuminator and the maker's own.
inline constexpr LONG kOutsideFibre = 3;
inline constexpr LONG kOwnFibre = 4;
bool IsFibreType(LONG type);
// The probe's number: a fibre type, or 0 for anything else.
LONG FibreTypeOfProbe(LONG number);
// A mount line's number: mounted (3, 4), not mounted (0, 1, 2, 5), or
// nullopt for a number the port cannot report.
std::optional<bool> MountedOfLine(LONG number);

// --- the ND filter -------------------------------------------------------------

bool IsTransmission(LONG percent);
// One step up or down the set; a value outside the set stays.
LONG TransmissionUp(LONG percent);
LONG TransmissionDown(LONG percent);
// 0, 12, 25, 50 and 100 for both fibres; 3 and 6 for the maker's own only.
bool AcceptsTransmission(LONG percent, LONG fibreType);
// The read's pre-fill ("%4d").
std::string TransmissionText(LONG percent);
// "cLRE%4d" on controller types 1 and 2, "cLRE%5d" on the others.
std::string TransmissionCommand(LONG controllerType, LONG percent);
// The transmission a read answered: its leading number when in the set,
// else -1; nullopt for an answer of three characters or fewer.
std::optional<LONG> TransmissionOfReply(std::string_view reply);

// The Position enumeration a probe gives the fibre, in order, and the
// transmission it starts at.
struct TransmissionItem {
    LONG value;
    const char* text;
};
std::vector<TransmissionItem> TransmissionItems(LONG fibreType);
LONG StartTransmission(LONG fibreType);

// --- the shutter -----------------------------------------------------------------

// The relayed commands of a timed opening (lTimer in milliseconds, sent in
// tenths of a second): two for the outside maker's illuminator, one for the
// maker's own; none for any other fibre type.
std::vector<std::string> TimerCommands(LONG fibreType, LONG timer);
// The relayed state query, or null for a port without a fibre illuminator.
const char* StateQueryCommand(LONG fibreType);
// Whether the illuminator reports its shutter open, from the controller's
// last response to the state query: bit 2 of the outside maker's status
// number after the relay prefix; the number after "SXR" being 1 for the
// maker's own. 0 when the response does not carry it.
LONG ShutterOpenOfResponse(LONG fibreType, std::string_view response);

}  // namespace qm::fibre
