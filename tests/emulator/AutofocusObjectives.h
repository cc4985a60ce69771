#pragma once
// Registering objectives in the autofocus unit, in its two forms: directly
// ("cMGC" codes and "cMGA" magnifications, taken by "cDEA2") and through the
// controller ("cOSA" address and "cOIS" objective in the controller's
// numbering, taken by "cDEC2:1"). What is taken becomes what "rMGS", "rMGR"
// and parameter blocks 18 and 19 report.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm::emulator {

class AutofocusUnitModel;
class TurretModel;

// What a unit comes with registered at its five revolver addresses: the
// standard series from 5x to 100x, as objective codes ("rMGS") and as the
// magnifications the catalogue gives those codes ("rMGR").
inline constexpr std::array<int, 5> kFactoryObjectiveCodes{1, 2, 3, 4, 5};
std::string FactoryObjectiveCodesText();
std::string FactoryMagnificationsText();

class AutofocusObjectives {
public:
    // The reply lines of a registration command; nullopt for any other.
    std::optional<std::vector<std::string>> Answer(std::string_view command, AutofocusUnitModel& unit,
                                                   TurretModel& turrets);

    // The objective code the controller knows by a number; 0 when none.
    static int CodeOfControllerNumber(int number);

private:
    static constexpr int kAddresses = 5;
    void Register(const std::array<int, kAddresses>& codes, const std::array<std::string, kAddresses>& magnifications,
                  AutofocusUnitModel& unit, TurretModel& turrets);

    // Direct form: what "cMGC" and "cMGA" sent, until "cDEA2".
    std::optional<std::array<int, kAddresses>> m_pendingCodes;
    std::optional<std::array<std::string, kAddresses>> m_pendingMagnifications;
    // Controller form: the address "cOSA" chose and the numbers "cOIS" gave.
    int m_selectedAddress = 1;
    std::array<int, kAddresses> m_controllerNumbers{};
};

}  // namespace qm::emulator
