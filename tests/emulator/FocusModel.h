#pragma once
// The emulated focus drive and its autofocus: position, travel and software
// limits, the speed of the last move, the autofocus mode, status, search
// mode and offset. It answers the focus commands and tells the bytes of the
// status block it reports, so that a move shows up in the block the way a
// real controller reports it (position in bytes 56-59, limit and autofocus
// flags in byte 18, ...). Moves complete at once; a jog ("cZGO" of the
// autofocus unit) moves the drive on the platform clock until "cZST" or a
// software limit.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/emulator/ExchangeScript.h"
#include "tests/emulator/FocusJog.h"

namespace qm::emulator {

// The drive type the composition reports at its focus position.
enum class FocusDrive { None = 0, Focus = 1, Autofocus = 2 };

class FocusModel {
public:
    // Status-block offsets of the focus drive.
    static constexpr std::size_t kOffsetByte = 16;    // 16-17, signed, high byte first
    static constexpr std::size_t kFlagsByte = 18;     // mounted, AF mode, AF run, AF search, limit
    static constexpr std::size_t kModesByte = 19;     // bit 2: the offset mode (bits 0-1: the running search)
    static constexpr std::size_t kAfStatusByte = 31;  // the controller's AF status code
    static constexpr std::size_t kPositionByte = 56;  // 56-59, signed, high byte first

    // The controller's AF status codes (as "rAFS" and byte 31 carry them).
    static constexpr int kJustFocus = 1;
    static constexpr int kOverFocus = 2;
    static constexpr int kUnderFocus = 3;
    static constexpr int kOutOfRange = 9;

    static constexpr int32_t kOffsetLimit = 181;

    // The replies of a focus command for a drive of that type; nullopt when
    // the command is none of the focus drive's. Without a drive every focus
    // command is refused as "accessory not connected", and so are the
    // autofocus commands on a plain focus drive.
    std::optional<std::vector<std::string>> Answer(std::string_view command, FocusDrive drive);

    // The "rIFB8" answer: travel limits and step.
    std::string RangeText() const;

    // Every status byte the drive reports, for a drive of that type.
    std::vector<StatusEdit> StatusBytes(FocusDrive drive) const;

    // "cZGO<direction>,<speed index>": 0 up, 1 down, at one of the nine jog
    // speeds (none given: the slowest). A jog turns a running one.
    std::vector<std::string> Jog(std::string_view command);
    // Brings the position to where a running jog has taken it by now.
    void FollowJog();
    bool Jogging() const { return m_jog.Running(); }
    // How many times a jog moved the drive (a relaying controller follows it).
    uint64_t JogMoves() const { return m_jogMoves; }

    int32_t Position() const { return m_position; }
    // Puts the drive there; a running jog goes on from there.
    void SetPosition(int32_t position);
    int LastSpeed() const { return m_lastSpeed; }
    int32_t SoftwareLower() const { return m_softLower; }
    int32_t SoftwareUpper() const { return m_softUpper; }
    void SetTravel(int32_t lower, int32_t upper, int32_t step);
    int AfMode() const { return m_afMode; }
    int AfStatusCode() const { return m_afStatus; }
    void SetAfStatusCode(int code) { m_afStatus = code; }
    int32_t Offset() const { return m_offset; }
    int OffsetMode() const { return m_offsetMode; }

private:
    using Replies = std::vector<std::string>;

    Replies Move(std::string_view command, bool relative);
    Replies SoftwareLimit(std::string_view command, bool lower);
    Replies AfCommand(std::string_view command);
    int Limitation() const;

    int32_t m_position = 0;
    int32_t m_travelLower = -20000;
    int32_t m_travelUpper = 380000;
    int32_t m_step = 1;
    int32_t m_softLower = -20000;
    int32_t m_softUpper = 380000;
    int m_lastSpeed = -1;
    int m_afMode = 1;  // 1 wait, 2 running
    int m_afStatus = kOutOfRange;
    int32_t m_offset = 0;
    int m_offsetMode = 0;
    FocusJog m_jog;
    uint64_t m_jogMoves = 0;
};

}  // namespace qm::emulator
