#pragma once
// The device object's memory of answers that do not change while the
// controller is connected: the composition ("rWHO"), the ten "rJIR" element
// answers and twenty each of "rIFA" and "rIFB". Commands that change them
// clear the entries they touch.
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace qm::engine {

class ReplyCache {
public:
    // The stored answer of a read, when the read is cached and its answer is
    // not empty. The kind letter of the text is not compared.
    std::optional<std::string> Find(std::string_view text) const;
    // Stores the answer of a read that is cached; any other read is ignored.
    void Store(std::string_view text, std::string_view answer);
    // After a successful command: "cJIS" empties the "rJIR" entries, "cISD"
    // and "cDEF" everything, "cCSA" the "rIFA", "rIFB" and "rWHO" entries.
    // True when the command cleared something.
    bool ClearFor(std::string_view text);
    void ClearAll();

private:
    std::string* Entry(std::string_view text);
    const std::string* Entry(std::string_view text) const;

    std::string m_who;
    std::array<std::string, 10> m_jir;
    std::array<std::string, 20> m_ifa;
    std::array<std::string, 20> m_ifb;
};

}  // namespace qm::engine
