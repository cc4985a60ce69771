/*
 * Joins the parts of the autofocus unit behind one Answer, which asks them in a fixed order and
 * takes the first reply. It also does what no part can do alone: it restores or stores a recipe's
 * values across the parts, and applies a recipe copy once its procedure has ended. Answer,
 * AdvanceCopy and FollowClock all call SettleCopy, so a finished copy is in place before the next
 * command reads a recipe.
 */
#include "tests/emulator/AutofocusUnitModel.h"

#include <utility>

#include "tests/emulator/ModelReplies.h"

namespace qm::emulator {

using namespace qm::cmdlang;

namespace {

// Must equal the number AutofocusProcedures starts for "cCPY"; otherwise SettleCopy would take a
// copy that has just started for one that has ended.
constexpr int kCopyProcedure = 11;
constexpr std::size_t kProgressByte = 0x1A;
constexpr std::size_t kProcedureByte = 0x1B;

}  // namespace

std::optional<std::vector<std::string>> AutofocusUnitModel::Answer(std::string_view command) {
    SettleCopy();
    const std::string_view head = command.substr(0, kHeadLength);
    const std::string_view arguments = ArgumentsOf(command);
    if (head == "cCPY") {
        // A copy names two different recipes 0-9.
        const size_t comma = arguments.find(',');
        const std::optional<int> source = Number(arguments.substr(0, comma));
        const std::optional<int> destination =
            comma == std::string_view::npos ? std::nullopt : Number(arguments.substr(comma + 1));
        if (!source || !destination || *source < 0 || *source > 9 || *destination < 0 || *destination > 9 ||
            *source == *destination)
            return Refuse(command, kParameterError);
        // Only noted here; the procedures model below starts the run and acknowledges it.
        // SettleCopy must not run in between, since the copy would be applied before it had begun.
        m_copy = std::make_pair(*source, *destination);
    }
    if (auto procedure = m_procedures.Answer(command)) return procedure;
    if (head == "rZLM") return Answered(command, std::to_string(m_limitStatus));
    if (head == "rRAR") return Answered(command, std::to_string(m_address));
    if (head == "rOBR") return Answered(command, std::to_string(m_method));
    if (head == "rGSR") return Answered(command, std::to_string(m_searchMode));
    if (head == "rMGS") return Answered(command, m_objectiveCodes);
    if (head == "rRFR") {
        if (arguments != "1") return Refuse(command, kParameterError);
        return Answered(command, "1," + std::to_string(m_inhibit));
    }
    if (head == "cRFS") {
        if (arguments != "1:0" && arguments != "1:1") return Refuse(command, kParameterError);
        m_inhibit = arguments.back() - '0';
        return Completed(command);
    }
    if (head == "cOBS") {
        if (arguments != "1" && arguments != "2" && arguments != "3") return Refuse(command, kParameterError);
        m_method = arguments[0] - '0';
        return Completed(command);
    }
    if (head == "cGST") {
        m_searchMode = 0;
        m_searchBlocks = 0;
        return Completed(command);
    }
    std::optional<int> selected;
    // The recipe number comes back only after an accepted "cI2S19,n", so a refused load restores
    // nothing.
    if (auto answer = m_recipes.Answer(command, &selected)) {
        // A recipe made current brings back everything stored with it.
        if (selected) {
            m_customise.RestoreRecipe(*selected);
            m_customSettings.RestoreRecipe(*selected);
        }
        return answer;
    }
    if (auto customise = m_customise.Answer(command)) {
        // The speeds, cell tables and parameter blocks are stored with the recipe's other values.
        const bool done = !customise->empty() && customise->front().starts_with('o');
        // The parameter blocks are asked just to count the store; their reply is dropped and the
        // customise model's is returned.
        if (done && command == "cDEA7") {
            m_customSettings.StoreRecipe(m_recipes.Current());
            m_parameters.Answer(command);
        }
        return customise;
    }
    if (auto answer = m_customSettings.Answer(command)) return answer;
    // Asked last because the parameter blocks acknowledge any "cDEA" that reaches them.
    return m_parameters.Answer(command);
}

void AutofocusUnitModel::SetObjectiveCodes(std::string text) {
    // Blocks 18 and 19 hold the registered objective codes.
    m_parameters.SetValues(18, text);
    m_parameters.SetValues(19, text);
    // Moved last, as both blocks above still read the text.
    m_objectiveCodes = std::move(text);
}

void AutofocusUnitModel::AdvanceCopy(int percent) {
    if (m_procedures.Procedure() != kCopyProcedure) return;
    // Set also takes the procedure off the clock, so after the first call the test alone moves the
    // copy on. At 100 the procedure becomes 0 and SettleCopy applies the copy at once.
    m_procedures.Set(percent >= 100 ? 0 : kCopyProcedure, percent);
    SettleCopy();
}

bool AutofocusUnitModel::FollowClock() {
    const bool stepped = m_procedures.FollowClock();
    SettleCopy();
    return stepped;
}

void AutofocusUnitModel::SettleCopy() {
    if (!m_copy || m_procedures.Procedure() == kCopyProcedure) return;
    const auto [source, destination] = *m_copy;
    // The pair was copied out above, so the request can be cleared before it is applied and takes
    // effect once.
    m_copy.reset();
    m_recipes.Copy(source, destination);
    m_customise.CopyRecipe(source, destination);
    m_customSettings.CopyRecipe(source, destination);
}

bool AutofocusUnitModel::BlockServed() {
    // The order of the tests matters: the count falls only while a limited search runs. With 2
    // blocks the first call returns false and the second ends the search; a count of 0 runs until
    // "cGST".
    if (m_searchMode == 0 || m_searchBlocks <= 0 || --m_searchBlocks > 0) return false;
    m_searchMode = 0;
    return true;
}

std::vector<StatusEdit> AutofocusUnitModel::StatusBytes(int offsetMode) const {
    const auto byte = [](int value) { return static_cast<uint8_t>(value & 0xFF); };
    // Search mode 2 with an offset mode set gives 0x02 | 0x04 = 0x06 in the search byte.
    return {
        {kMethodByte, byte(m_method & 0x0F)},
        {kAddressByte, byte(m_address)},
        {kSearchByte, byte((m_searchMode & 0x03) | (offsetMode ? 0x04 : 0))},
    };
}

}  // namespace qm::emulator
