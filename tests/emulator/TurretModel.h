#pragma once
// The emulated nosepiece and filter-block cassette with their elements: the
// turret positions, the element code at every position, the custom entries
// of the objective and filter database (code texts, names, compositions),
// the nosepiece control mode and a safety lock under which the controller
// refuses every turret move as prohibited ('7'). It answers the turret and
// element commands and tells the status bytes of both turrets.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/emulator/ExchangeScript.h"

namespace qm::emulator {

class TurretModel {
public:
    static constexpr int kCustomEntries = 9;
    // Status-block offsets of the turrets.
    static constexpr std::size_t kNosepieceMountedByte = 4;
    static constexpr std::size_t kNosepiecePositionByte = 5;
    static constexpr std::size_t kCassetteMountedByte = 10;
    static constexpr std::size_t kCassettePositionByte = 11;

    TurretModel();

    // The replies of a turret or element command; nullopt for any other.
    // `composition` is the controller's accessory string (digit 0 the
    // nosepiece, 3 the cassette).
    std::optional<std::vector<std::string>> Answer(std::string_view command, std::string_view composition);
    std::vector<StatusEdit> StatusBytes(std::string_view composition) const;

    // The controller's factory objective catalogue: the code text of a
    // database code 0 to 240.
    static std::string FactoryObjectiveCode(int code);

    int NosepiecePosition() const { return m_nosepiecePosition; }
    int CassettePosition() const { return m_cassettePosition; }
    void SetNosepiecePositions(int count) { m_nosepiecePositions = count; }
    int ObjectiveCodeAt(int position) const { return m_objectiveCodes.at(position - 1); }
    void SetObjectiveCodeAt(int position, int code) { m_objectiveCodes.at(position - 1) = code; }
    // The autofocus unit's magnifications per revolver address (up to five,
    // comma separated), which "aMGR" reports and "cMGB" writes.
    void SetAfMagnifications(const std::string& text);
    int FilterBlockCodeAt(int position) const { return m_filterBlockCodes.at(position - 1); }
    void SetFilterBlockCodeAt(int position, int code) { m_filterBlockCodes.at(position - 1) = code; }
    // While set, every move and step of either turret is refused as prohibited.
    void SetSafetyLock(bool locked) { m_safetyLock = locked; }
    int ZLimit() const { return m_zLimit; }
    int SkipEmpty() const { return m_skip; }
    // Custom slot 1 to 9 of a letter's name table ("O" names, "I", "U", "M", "V").
    const std::string& CustomName(char letter, int slot) const;
    const std::string& CustomObjectiveCode(int slot) const { return m_customCodes.at(slot - 1); }
    std::array<int, 3> CustomComposition(int slot) const { return m_compositions.at(slot - 1); }

private:
    using Replies = std::vector<std::string>;

    Replies Move(std::string_view command, bool nosepiece);
    Replies Step(std::string_view command, bool nosepiece, bool forward);
    Replies ControlMode(std::string_view command);
    Replies CustomRead(std::string_view command, int code);
    Replies CustomWrite(std::string_view command);
    std::string* NameTable(char letter, int slot);

    int m_nosepiecePositions = 5;
    int m_nosepiecePosition = 1;
    int m_cassettePosition = 1;
    std::array<int, 5> m_objectiveCodes{1, 2, 3, 4, 5};
    std::array<int, 4> m_filterBlockCodes{1, 2, 3, 4};
    int m_selectedObjective = 1;
    int m_selectedFilterBlock = 1;
    bool m_safetyLock = false;
    int m_zLimit = 0;
    int m_skip = 0;
    std::array<double, 5> m_afMagnifications{};
    std::array<std::string, kCustomEntries> m_customCodes;
    // Names by letter: 'O', 'I', 'U', 'M', 'V'.
    std::array<std::array<std::string, kCustomEntries>, 5> m_names;
    std::array<std::array<int, 3>, kCustomEntries> m_compositions{};
};

}  // namespace qm::emulator
