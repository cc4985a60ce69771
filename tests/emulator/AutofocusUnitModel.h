#pragma once
// The autofocus unit's own state as its console reads it on connecting:
// the revolver (address, rotation inhibit, registered objectives), the observation method, the search mode, the limit
// status and parameter block 19. The focus drive's autofocus commands are
// the FocusModel's.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/emulator/AutofocusParameters.h"
#include "tests/emulator/ExchangeScript.h"

namespace qm::emulator {

class AutofocusUnitModel {
public:
    // The reply lines of a command this model answers; nullopt otherwise.
    std::optional<std::vector<std::string>> Answer(std::string_view command);

    // The objective codes "aMGS" and parameter blocks 18 and 19 report (the
    // magnifications are the turret model's, where the SDK writes them).
    void SetObjectiveCodes(std::string text);
    void SetRotationInhibit(int value) { m_inhibit = value; }
    int RotationInhibit() const { return m_inhibit; }
    void SetSearchMode(int value) { m_searchMode = value; }
    void SetRevolverAddress(int value) { m_address = value; }
    void SetObservationMethod(int value) { m_method = value; }

    // The parameter blocks.
    AutofocusParameters& Parameters() { return m_parameters; }
    // A recipe copy ("cCPY") runs as procedure 11 until the copy reaches
    // 100 %; the test moves it on, as the unit would over time.
    void AdvanceCopy(int percent);
    int Procedure() const { return m_procedure; }
    // The status bytes of the running procedure and its progress.
    std::vector<StatusEdit> StatusBytes() const;
    // Whether the procedure's bytes changed since the last call.
    bool TakeStatusChange();

private:
    AutofocusParameters m_parameters;
    int m_procedure = 0;
    int m_progress = 0;
    bool m_statusChanged = false;
    std::string m_objectiveCodes = "1,2,3,4,5";
    int m_inhibit = 0;
    int m_searchMode = 0;
    int m_address = 1;
    int m_method = 1;
    int m_limitStatus = 0;
};

}  // namespace qm::emulator
