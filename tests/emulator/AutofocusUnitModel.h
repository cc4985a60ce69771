#pragma once
// The autofocus unit's own state as its console reads it on connecting:
// the revolver (address, rotation inhibit, registered objectives), the observation method, the search mode, the limit
// status and parameter block 19. The focus drive's autofocus commands are
// the FocusModel's.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/emulator/AutofocusCustomiseModel.h"
#include "tests/emulator/AutofocusObjectives.h"
#include "tests/emulator/AutofocusCustomSettings.h"
#include "tests/emulator/AutofocusProcedures.h"
#include "tests/emulator/AutofocusRecipes.h"
#include "tests/emulator/AutofocusParameters.h"
#include "tests/emulator/ExchangeScript.h"

namespace qm::emulator {

class AutofocusUnitModel {
public:
    static constexpr std::size_t kMethodByte = 0x03;
    static constexpr std::size_t kAddressByte = 0x05;
    static constexpr std::size_t kSearchByte = 0x13;
    static constexpr std::size_t kProgressByte = 0x1A;
    static constexpr std::size_t kProcedureByte = 0x1B;

    // The reply lines of a command this model answers; nullopt otherwise.
    std::optional<std::vector<std::string>> Answer(std::string_view command);

    // The objective codes "aMGS" and parameter blocks 18 and 19 report (the
    // magnifications are the turret model's, where the SDK writes them).
    void SetObjectiveCodes(std::string text);
    void SetRotationInhibit(int value) { m_inhibit = value; }
    int RotationInhibit() const { return m_inhibit; }
    void SetSearchMode(int value) { m_searchMode = value; }
    // A search (1 or 2) that runs until "cGST", or until `blocks` status
    // blocks have been reported when that is positive.
    void RunSearch(int mode, int blocks = 0) {
        m_searchMode = mode;
        m_searchBlocks = blocks;
    }
    // One status block was reported; true when that ended the search.
    bool BlockServed();
    void SetRevolverAddress(int value) { m_address = value; }
    void SetObservationMethod(int value) { m_method = value; }
    // Recipe names, stored and live values, the auto lower limit, the service commands.
    AutofocusCustomiseModel& Customise() { return m_customise; }
    // The speeds and cell tables of the customise pages.
    AutofocusCustomSettings& CustomSettings() { return m_customSettings; }
    // The set-up procedures and the recipe copy.
    AutofocusProcedures& Procedures() { return m_procedures; }
    const AutofocusProcedures& Procedures() const { return m_procedures; }
    // The recipe names, their objective codes and the current recipe.
    AutofocusRecipes& Recipes() { return m_recipes; }
    // The running procedure and its progress in percent, as a test scripts them.
    void SetProcedure(int procedure, int progress) { m_procedures.Set(procedure, progress); }

    // The unit's own bytes of its status block: observation method (03h),
    // revolver address (05h), running search with the focus drive's offset
    // mode (13h); its procedures add theirs (1Ah, 1Bh). They go after the
    // focus drive's, whose byte 13h they replace.
    std::vector<StatusEdit> StatusBytes(int offsetMode) const;

    // The parameter blocks.
    AutofocusParameters& Parameters() { return m_parameters; }
    // A recipe copy ("cCPY") runs as procedure 11 until the copy reaches
    // 100 %; a test can move it on as the unit would over time. The copy
    // takes effect when it ends.
    void AdvanceCopy(int percent);
    int Procedure() const { return m_procedures.Procedure(); }
    // The procedures take the steps due on the platform clock; true when one did.
    bool FollowClock();

private:
    AutofocusParameters m_parameters;
    std::string m_objectiveCodes = FactoryObjectiveCodesText();
    int m_inhibit = 0;
    int m_searchMode = 0;
    int m_address = 1;
    int m_method = 1;
    int m_limitStatus = 0;
    AutofocusCustomSettings m_customSettings;
    AutofocusProcedures m_procedures;
    AutofocusRecipes m_recipes;
    AutofocusCustomiseModel m_customise{m_recipes};
    int m_searchBlocks = 0;
    // A copy that runs: source and destination recipe.
    std::optional<std::pair<int, int>> m_copy;

    // Once the running copy has ended, the destination recipe is the source's.
    void SettleCopy();
};

}  // namespace qm::emulator
