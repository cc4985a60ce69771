/*
 * Cuts three-digit codes out of filter-block replies at fixed positions and names what a set of
 * parts makes, where a code of 0 means the part is absent.
 */
#include "SDK/accessories/FilterBlockProtocol.h"

#include <cstdlib>

namespace qm::filters {

std::optional<int> WirePart(int part) {
    switch (part) {
    case ExcitationFilter: return 1;
    case BarrierFilter: return 3;
    case DichroicMirror: return 2;
    default: return std::nullopt;
    }
}

namespace {

LONG ThreeDigits(const std::string& reply, std::size_t at) {
    // All three digits must be there: at 5 the reply needs at least eight characters.
    if (reply.size() <= at + 2) return 0;
    return std::strtol(reply.substr(at, 3).c_str(), nullptr, 10);
}

}  // namespace

LONG PartOfCodeReply(int part, LONG code, const std::string& reply) {
    if (part == kCodePart) return code;
    std::size_t at;
    switch (part) {
    case ExcitationFilter: at = 5; break;
    case DichroicMirror: at = 9; break;
    case BarrierFilter: at = 13; break;
    default: return 0;
    }
    // A reply without any colon also takes the shifted positions.
    if (reply.find(':') != 3) at += 2;
    return ThreeDigits(reply, at);
}

std::optional<LONG> CodeOfPositionReply(const std::string& reply) {
    // Six characters are the least that hold index 3 to 5: "2:1045" gives 45.
    if (reply.size() <= 5) return std::nullopt;
    return ThreeDigits(reply, 3);
}

EnumFilterType FilterTypeOf(LONG excitation, LONG dichroic, LONG barrier) {
    const bool e = excitation != 0, d = dichroic != 0, b = barrier != 0;
    if (!e && !d && !b) return FilterNotMounted;
    if (e && !d && !b) return ExcitationFilter;
    if (!e && !d && b) return BarrierFilter;
    if (!e && d && !b) return DichroicMirror;
    // Reached with two or three parts, for example excitation 5 and barrier 7 without a dichroic.
    return FilterBlock;
}

}  // namespace qm::filters
