#pragma once
// The autofocus unit's own state as its console reads it on connecting:
// the revolver (address, rotation inhibit, registered objectives), the observation method, the search mode, the limit
// status and parameter block 19. The focus drive's autofocus commands are
// the FocusModel's.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/emulator/AutofocusCustomiseModel.h"
#include "tests/emulator/AutofocusCustomSettings.h"
#include "tests/emulator/AutofocusProcedures.h"
#include "tests/emulator/AutofocusRecipes.h"

namespace qm::emulator {

class AutofocusUnitModel {
public:
    // The reply lines of a command this model answers; nullopt otherwise.
    std::optional<std::vector<std::string>> Answer(std::string_view command);

    // The objective codes "aMGS" and parameter block 19 report (the
    // magnifications are the turret model's, where the SDK writes them).
    void SetObjectiveCodes(std::string text) { m_objectiveCodes = std::move(text); }
    void SetRotationInhibit(int value) { m_inhibit = value; }
    int RotationInhibit() const { return m_inhibit; }
    void SetSearchMode(int value) { m_searchMode = value; }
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

private:
    std::string m_objectiveCodes = "1,2,3,4,5";
    int m_inhibit = 0;
    int m_searchMode = 0;
    int m_address = 1;
    int m_method = 1;
    int m_limitStatus = 0;
    AutofocusCustomSettings m_customSettings;
    AutofocusProcedures m_procedures;
    AutofocusRecipes m_recipes;
    AutofocusCustomiseModel m_customise{m_recipes};
};

}  // namespace qm::emulator
