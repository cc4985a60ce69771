#pragma once
// The autofocus unit's parameter blocks 0-864, each holding as many decimal
// values as the recipe parameter file gives it, read with "rPRR", written
// with "cPRW" and stored with "cDEA". Block 18 holds the codes of the
// objectives registered at addresses 1-5, block 19 those calibrated.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm::emulator {

class AutofocusParameters {
public:
    AutofocusParameters();

    // The reply lines of "rPRR", "cPRW" and "cDEA"; nullopt for any other.
    std::optional<std::vector<std::string>> Answer(std::string_view command);

    // A block's values as the unit answers them, joined by ','.
    std::string Block(int block) const;
    // Sets the block's first values (the rest stay).
    void SetValues(int block, std::string_view values);
    // How many times "cDEA7" and "cDEA2" stored.
    int Stores(int kind) const { return kind == 2 ? m_stores2 : kind == 7 ? m_stores7 : 0; }

private:
    std::vector<std::vector<std::string>> m_blocks;
    int m_stores2 = 0;
    int m_stores7 = 0;
};

}  // namespace qm::emulator
