#pragma once
// The emulated DIC prism: its slide in steps (0 out of the light path), its
// two positions A and B, and the limit it last ran into. Whether it exists
// comes from composition digit 6. Its calibration reference lives with the
// preset tables (unit A), which ask the prism for its present steps.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/emulator/ExchangeScript.h"

namespace qm::emulator {

class DicModel {
public:
    static constexpr int kLowest = 7567;
    static constexpr int kHighest = 10006;
    // Status-block offsets.
    static constexpr std::size_t kStateByte = 20;     // mounted in bit 0, limit in bits 4-5
    static constexpr std::size_t kPositionByte = 21;  // A or B in bits 2-3
    static constexpr std::size_t kShiftWord = 22;     // 22-23: the steps, high byte first

    // The replies of a prism command; nullopt when the command is none of
    // the prism's. Without a prism in the composition its commands are
    // refused as "accessory not connected".
    std::optional<std::vector<std::string>> Answer(std::string_view command, std::string_view composition);
    // The "rIFB9" answer.
    static std::string RangeText();
    std::vector<StatusEdit> StatusBytes(std::string_view composition) const;

    int Steps() const { return m_steps; }
    int Position() const { return m_position; }

private:
    std::vector<std::string> Move(std::string_view command, int steps);

    int m_steps = 8286;
    int m_position = 1;
    int m_limit = 0;  // 1 lower, 2 upper
};

}  // namespace qm::emulator
