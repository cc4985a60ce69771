#pragma once
// The autofocus unit's ten recipes as its console lists them: a name and
// the five objective codes (revolver addresses 1-5) each, and which one is
// current.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm::emulator {

class AutofocusRecipes {
public:
    static constexpr int kRecipes = 10;
    static constexpr int kAddresses = 5;

    AutofocusRecipes();

    // The reply lines of "rI2R19", "rI2R20,n", "cI2S19,n" and "rAJOn"; nullopt
    // for any other command. A recipe made current is `selected`.
    std::optional<std::vector<std::string>> Answer(std::string_view command, std::optional<int>* selected = nullptr);

    int Current() const { return m_current; }
    void SetCurrent(int recipe) { m_current = recipe; }
    const std::string& Name(int recipe) const { return m_names[recipe]; }
    void SetName(int recipe, std::string name) { m_names[recipe] = std::move(name); }
    void SetCodes(int recipe, std::array<int, kAddresses> codes) { m_codes[recipe] = codes; }
    // A recipe copy: the name and codes of `source` onto `destination`.
    void Copy(int source, int destination) {
        m_names.at(static_cast<size_t>(destination)) = m_names.at(static_cast<size_t>(source));
        m_codes.at(static_cast<size_t>(destination)) = m_codes.at(static_cast<size_t>(source));
    }
    // A recipe whose name read the unit leaves unanswered (-1: none).
    void SetSilentName(int recipe) { m_silentName = recipe; }

private:
    std::array<std::string, kRecipes> m_names;
    std::array<std::array<int, kAddresses>, kRecipes> m_codes{};
    int m_current = 0;
    int m_silentName = -1;
};

}  // namespace qm::emulator
