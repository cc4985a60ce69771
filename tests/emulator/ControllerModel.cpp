/*
 * Models a controller, or a unit behind one, as the same class: a controller owns further
 * ControllerModel objects by port and reaches them through "cTRN". Answer brings moving parts up
 * to date, then offers the command to each part model in turn and last to a table of handlers; the
 * first to take it gives the reply. State changes are gathered in one flag, which
 * TakeStatusChanges turns into status bytes and clears. Jogs, searches and procedures change state
 * without a command, so the Follow methods and OnStatusBlockServed must be called as time passes
 * and blocks are reported.
 */
#include "tests/emulator/ControllerModel.h"

#include <array>
#include <cstdio>

#include "SDK/core/CodeText.h"
#include "afconsole/rules/ExchangeRules.h"
#include "SDK/core/CommandLanguage.h"
#include "platform/base/Format.h"
#include "tests/emulator/ModelReplies.h"

namespace qm::emulator {

using namespace qm::cmdlang;

namespace {
// The autofocus unit answers its own state.
constexpr int kAutofocusUnitType = 3;
}  // namespace

ControllerModel::ControllerModel(int controllerType, std::string accessoryString,
                                 const std::map<int, int>& relayUnits)
    : m_controllerType(controllerType),
      m_accessoryString(std::move(accessoryString)),
      m_programName(DefaultProgramName(controllerType)) {
    // Each unit is a full model with the default accessory string of its type, owned here and
    // found by its port.
    for (const auto& [port, unitType] : relayUnits)
        m_units[port] = std::make_unique<ControllerModel>(unitType, DefaultAccessoryString(unitType));
}

std::span<const ControllerModel::Row> ControllerModel::Rows() {
    // Reached only by commands that no part model took, so an entry here can be hidden by a model
    // asked earlier. Several heads share a handler, which tells them apart by reading the command
    // again.
    static const Row rows[] = {
        {"rWHO", &ControllerModel::ReadWho},
        {"cTRN", &ControllerModel::Relay},
        {"rIFA", &ControllerModel::ReadAccessory},
        {"rCSB", &ControllerModel::ReadAccessory},
        {"rIFB", &ControllerModel::ReadAccessoryRange},
        {"rLRK", &ControllerModel::ReadLampKinds},
        {"rMGS", &ControllerModel::ReadObjectiveCodes},
        {"rVEN", &ControllerModel::ReadVersion},
        {"rVER", &ControllerModel::ReadVersion},
        {"rPNM", &ControllerModel::ReadProgramName},
        {"rPWB", &ControllerModel::ReadPassword},
        {"cPWA", &ControllerModel::Done},
        {"cCSA", &ControllerModel::StoreCompositionSetting},
        {"rNMR", &ControllerModel::ReadSystemName},
        {"cNMS", &ControllerModel::StoreSystemName},
        {"cJIS", &ControllerModel::Done},
        {"cISD", &ControllerModel::Done},
        {"cDEF", &ControllerModel::Done},
        {"cDEC", &ControllerModel::Done},
        {"cUPD", &ControllerModel::Done},
        {"cOIS", &ControllerModel::Done},
        {"cGAF", &ControllerModel::Done},
        {"cLRJ", &ControllerModel::StoreLampKinds},
        {"cWBS", &ControllerModel::StoreBuzzer},
        {"rWBR", &ControllerModel::ReadBuzzer},
        {"cWES", &ControllerModel::StoreSwitch},
        {"rWER", &ControllerModel::ReadSwitch},
        {"rORN", &ControllerModel::ReadTableSize},
        {"rOMN", &ControllerModel::ReadTableSize},
        {"rVMN", &ControllerModel::ReadTableSize},
        {"rIMN", &ControllerModel::ReadTableSize},
        {"rOSN", &ControllerModel::ReadTableSize},
        {"rMMN", &ControllerModel::ReadTableSize},
        {"rUMN", &ControllerModel::ReadTableSize},
        {"rORR", &ControllerModel::ReadTableEntry},
        {"rOQR", &ControllerModel::ReadTableEntry},
        {"rOMR", &ControllerModel::ReadTableEntry},
        {"rVMR", &ControllerModel::ReadTableEntry},
        {"rIMR", &ControllerModel::ReadTableEntry},
        {"rIIR", &ControllerModel::ReadTableEntry},
        {"rOSR", &ControllerModel::ReadTableEntry},
        {"rMMR", &ControllerModel::ReadTableEntry},
        {"rUMR", &ControllerModel::ReadTableEntry},
    };
    return rows;
}

ControllerModel* ControllerModel::Unit(int port) {
    auto it = m_units.find(port);
    return it == m_units.end() ? nullptr : it->second.get();
}

std::vector<std::string> ControllerModel::Answer(std::string_view command) {
    // Too short to hold a head, so there is no code to answer or refuse with; it stays without a
    // reply.
    if (command.size() < kHeadLength) return {};
    // Done before anything else so that the command meets the position a running jog has reached
    // by now.
    if (FollowMotion()) m_statusTouched = true;
    if (auto kept = AnswerKeptHead(command)) return *kept;
    if (m_controllerType == kAutofocusUnitType) {
        // The unit jogs its focus drive.
        if (command.substr(0, kHeadLength) == "cZGO") {
            // Taken ahead of the general focus commands below, and only for an autofocus unit.
            m_statusTouched = true;
            return m_focus.Jog(command);
        }
        // Must come before the unit model, whose parameter blocks acknowledge any "cDEA" that
        // reaches them: asked later, "cDEA2" could be acknowledged without registering anything.
        if (auto registration = m_objectives.Answer(command, m_autofocus, m_turrets)) return *registration;
        if (auto autofocus = m_autofocus.Answer(command)) {
            m_statusTouched = true;
            return *autofocus;
        }
    }
    if (auto focus = m_focus.Answer(command, FocusDriveType())) {
        m_statusTouched = true;
        return *focus;
    }
    if (auto lamps = m_lamps.Answer(command, m_accessoryString)) {
        m_statusTouched = true;
        return *lamps;
    }
    // Remembered so that the autofocus unit's revolver address is rewritten only when this command
    // really turned the nosepiece, not on each turret read.
    const int nosepiece = m_turrets.NosepiecePosition();
    if (auto turret = m_turrets.Answer(command, m_accessoryString)) {
        m_statusTouched = true;
        if (m_turrets.NosepiecePosition() != nosepiece) FollowNosepiece();
        return *turret;
    }
    if (auto dic = m_dic.Answer(command, m_accessoryString)) {
        m_statusTouched = true;
        return *dic;
    }
    // The presets do not know the lamps, the focus or the prism, so they ask for present values
    // through this callback.
    auto present = [this](int unit, bool user) { return PresentValue(unit, user); };
    if (auto presets = m_presets.Answer(command, present)) {
        // The observation method the controller sets is the autofocus unit's too.
        ControllerModel* unit = Unit(qm::console::kAutofocusPort);
        if (unit != nullptr && command.substr(0, kHeadLength) == "cMCC") {
            unit->m_autofocus.SetObservationMethod(m_presets.ObservationMode());
            m_statusTouched = true;
        }
        return *presets;
    }
    for (const Row& row : Rows())
        if (command.substr(0, kHeadLength) == row.head) return (this->*row.handler)(command);
    // No model and no table row knows the head, which is a command error and not a parameter
    // error.
    return Refuse(command, kCommandError);
}

void ControllerModel::FollowNosepiece() {
    const int address = m_turrets.NosepiecePosition();
    // An autofocus unit updates its own address and a controller that of the unit on its autofocus
    // port. With neither, nothing happens.
    if (m_controllerType == kAutofocusUnitType) m_autofocus.SetRevolverAddress(address);
    if (ControllerModel* unit = Unit(qm::console::kAutofocusPort)) unit->m_autofocus.SetRevolverAddress(address);
}

std::vector<std::string> ControllerModel::ReadWho(std::string_view command) {
    return {MakeReplyLine(ReplyKind::Answer, CodeOf(command), m_accessoryString)};
}

namespace {

// The composition digit "rIFA<n>" and "rCSB<n>" report for accessory n (-1: none).
int AccessoryPosition(char n) {
    // Accessories 2 and 3 read the same digit, as do 4 and 5, so nine numbers cover seven
    // positions: "rIFA5" and "rIFA4" both look at index 2.
    switch (n) {
        case '1': return 0;
        case '2': case '3': return 1;
        case '4': case '5': return 2;
        case '6': return 3;
        case '7': return 4;
        case '8': return 5;
        case '9': return 6;
        default: return -1;
    }
}

// The argument of a read that names one accessory or element ("rIFA4" -> "4").
std::string_view Selector(std::string_view command) { return ArgumentsOf(command).substr(0, 1); }

bool IsLampKind(char digit) { return digit == '7' || digit == '8'; }

}  // namespace

std::vector<std::string> ControllerModel::ReadAccessory(std::string_view command) {
    std::string_view n = Selector(command);
    // Guards the n[0] reads below, which need at least one character.
    if (n.empty()) return Refuse(command, kParameterError);
    // Accessories without a composition digit (the letters) are not mounted.
    int position = AccessoryPosition(n[0]);
    // An accessory string too short for the position reads as '0', the same answer as for an
    // accessory that is not mounted.
    char digit = position >= 0 && static_cast<std::size_t>(position) < m_accessoryString.size()
                     ? m_accessoryString[position]
                     : '0';
    // "rCSB" reports the composition setting where one was made.
    if (auto setting = m_compositionSettings.find(n[0]);
        command.substr(0, kHeadLength) == "rCSB" && setting != m_compositionSettings.end())
        digit = setting->second;
    // A setting is kept by accessory number, not by position, so "cCSA2:5" changes what "rCSB2"
    // reports but not "rCSB3", although both share a digit. "rIFA2" goes on showing the accessory
    // string.
    return {MakeReplyLine(ReplyKind::Answer, CodeOf(command), std::string(n) + ":" + digit)};
}

std::vector<std::string> ControllerModel::ReadAccessoryRange(std::string_view command) {
    std::string_view n = Selector(command);
    if (n.empty()) return Refuse(command, kParameterError);
    // The focus and the prism are tested before the lamps, and a number none of them claims gets
    // the fixed range below.
    if (n == "8") return {MakeReplyLine(ReplyKind::Answer, CodeOf(command), m_focus.RangeText())};
    if (n == "9") return {MakeReplyLine(ReplyKind::Answer, CodeOf(command), DicModel::RangeText())};
    if (auto range = LampModel::RangeText(n[0])) return {MakeReplyLine(ReplyKind::Answer, CodeOf(command), *range)};
    return {MakeReplyLine(ReplyKind::Answer, CodeOf(command), std::string(n) + ":1,5,1")};
}

std::vector<std::string> ControllerModel::ReadLampKinds(std::string_view command) {
    // Kinds set by "cLRJ" win over those read from the accessory string. Without them, digits '7'
    // and '8' at index 1 and 2 count as 1: with '7' and '3' there the answer is "10".
    if (!m_lampKinds.empty()) return {MakeReplyLine(ReplyKind::Answer, CodeOf(command), m_lampKinds)};
    std::string kinds;
    for (std::size_t position : {1u, 2u})
        kinds += position < m_accessoryString.size() && IsLampKind(m_accessoryString[position]) ? '1' : '0';
    return {MakeReplyLine(ReplyKind::Answer, CodeOf(command), kinds)};
}

std::vector<std::string> ControllerModel::ReadObjectiveCodes(std::string_view command) {
    // The autofocus unit's objective codes, nosepiece positions 1 to 5.
    return {MakeReplyLine(ReplyKind::Answer, CodeOf(command), FactoryObjectiveCodesText())};
}

std::vector<std::string> ControllerModel::ReadVersion(std::string_view command) {
    std::string_view unit = Selector(command);
    // A read that names a unit gets it back in front of the text, so "rVER1" answers "1:" and the
    // version; the plain read gets the version alone.
    return {MakeReplyLine(ReplyKind::Answer, CodeOf(command),
                          unit.empty() ? m_versionText : std::string(unit) + ":" + m_versionText)};
}

std::vector<std::string> ControllerModel::ReadProgramName(std::string_view command) {
    std::string_view unit = Selector(command);
    return {MakeReplyLine(ReplyKind::Answer, CodeOf(command),
                          unit.empty() ? m_programName : std::string(unit) + ":" + m_programName)};
}

std::optional<std::vector<std::string>> ControllerModel::AnswerKeptHead(std::string_view command) {
    // Without this setting a controller sends nothing on by itself, and the unit is reached
    // through "cTRN" alone.
    if (!m_keepsUnitHeads) return std::nullopt;
    // It names itself; the rest it keeps comes from the unit.
    ControllerModel* unit = Unit(qm::console::kAutofocusPort);
    if (!unit || !qm::console::IsKeptByController(command) || command.substr(0, kHeadLength) == "rPNM")
        return std::nullopt;
    // The unit's lines go back as they are, with no relay wrapping, so the caller can't tell that
    // another model answered.
    std::vector<std::string> replies = unit->Answer(command);
    TakeUnitTouch(*unit);
    return replies;
}

void ControllerModel::TakeUnitTouch(ControllerModel& unit) {
    // What changes the unit's state changes this controller's block.
    if (!unit.m_statusTouched) return;
    // The mark is moved, not copied: left on the unit, it would be counted as a new change at the
    // next call.
    unit.m_statusTouched = false;
    m_statusTouched = true;
}

std::vector<std::string> ControllerModel::ReadPassword(std::string_view command) {
    // The first character says whether a password is set, and the password follows it: "0" for
    // none, "1abc" for "abc".
    return {MakeReplyLine(ReplyKind::Answer, CodeOf(command), m_password.empty() ? "0" : "1" + m_password)};
}

namespace {

// The short tables (objective models and types) are read by code character.
bool IsCodeCharTable(std::string_view head) { return head == "rORR" || head == "rOSR"; }

std::string Formatted(const char* format, int a, int b = 0, int c = 0) {
    char text[64];
    // Arguments beyond those the format names are ignored, so one helper serves formats with one
    // to three numbers. A text over 63 characters would be cut.
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

}  // namespace

// One past the highest index that can be read: 0 to 30 for the tables read by code character, 0 to
// 240 for the others.
int ControllerModel::TableSize(std::string_view head) { return IsCodeCharTable(head) ? 31 : 241; }

std::string ControllerModel::TableEntryText(std::string_view head, int index) {
    if (head == "rOMR") return TurretModel::FactoryObjectiveCode(index);
    // The remainders keep each number at three digits, so the text has a constant length: index 5
    // gives "100520353055" and index 200 gives "120024003200".
    if (head == "rIIR") return Formatted("1%03d2%03d3%03d", index, (index * 7) % 1000, (index * 11) % 1000);
    // Made-up text that names its table and index, such as "VMR entry 12", so a test can see that
    // the right entry was read.
    return std::string(CodeOf(head)) + Formatted(" entry %d", index);
}

std::vector<std::string> ControllerModel::ReadTableSize(std::string_view command) {
    // The table the size is asked of: "rORN" -> "rORR" and so on. The
    // controller counts its factory entries: all but the custom ones of the
    // code tables, every index of the catalogue tables.
    std::string head = std::string("r").append(CodeOf(command).substr(0, 2)).append("R");
    const int size = TableSize(head);
    return {MakeReplyLine(ReplyKind::Answer, CodeOf(command), Formatted("%d", IsCodeCharTable(head) ? size : size - 1))};
}

std::vector<std::string> ControllerModel::ReadTableEntry(std::string_view command) {
    std::string_view head = command.substr(0, kHeadLength);
    std::string_view argument = ArgumentsOf(command);
    // Stays -1 for whatever can't be read as an index, so the one range check below refuses both
    // bad text and numbers out of range.
    int index = -1;
    if (IsCodeCharTable(head)) {
        if (argument.size() == 1) index = CodeCharToIndex(argument[0]);
        // The index is turned back into a character and compared, so a character that does not
        // stand for exactly this index is refused.
        if (argument.size() != 1 || IndexToCodeChar(index) != argument[0]) index = -1;
    } else {
        // Leading spaces are allowed, so "  7" reads as 7. The limit of three digits keeps stoi
        // from overflowing, and "300" gets through here to be refused by the range check.
        std::size_t first = argument.find_first_not_of(' ');
        if (first != std::string_view::npos && argument.substr(first).find_first_not_of("0123456789") ==
                                                   std::string_view::npos && argument.size() - first <= 3)
            index = std::stoi(std::string(argument.substr(first)));
    }
    if (index < 0 || index >= TableSize(head)) return Refuse(command, '2');
    // The type table answers the bare text; the others carry the entry number.
    std::string text = TableEntryText(head, index);
    // Entry 12 of the "rVMR" table thus answers "012:VMR entry 12".
    if (head != "rOSR") text = Formatted("%03d:", index) + text;
    return {MakeReplyLine(ReplyKind::Answer, CodeOf(command), text)};
}

std::vector<std::string> ControllerModel::Done(std::string_view command) {
    // The only command with an effect here: "cPWA1abc" sets the password "abc", and an argument
    // that does not begin with "1" clears it. The rest are just acknowledged.
    if (command.substr(0, kHeadLength) == "cPWA") {
        std::string_view arguments = ArgumentsOf(command);
        m_password = arguments.substr(0, 1) == "1" ? std::string(arguments.substr(1)) : std::string();
    }
    return {MakeReplyLine(ReplyKind::Done, CodeOf(command))};
}

std::vector<std::string> ControllerModel::ReadSystemName(std::string_view command) {
    // The unit asked for is echoed, but one name is kept for all of them.
    return {MakeReplyLine(ReplyKind::Answer, CodeOf(command), std::string(Selector(command)) + ":" + m_systemName)};
}

// The three writes below keep what a well-formed command sets and, like
// every other write here, acknowledge any other form.

// "cNMS<unit>:<name>"
std::vector<std::string> ControllerModel::StoreSystemName(std::string_view command) {
    std::string_view arguments = ArgumentsOf(command);
    // The unit is one character, so the colon has to be the second. "cNMS1:" is well formed and
    // leaves an empty name.
    if (arguments.size() >= 2 && arguments[1] == ':') m_systemName = std::string(arguments.substr(2));
    return {MakeReplyLine(ReplyKind::Done, CodeOf(command))};
}

// "cCSA<position>:<digit>": 0 gives the position back to the detection.
std::vector<std::string> ControllerModel::StoreCompositionSetting(std::string_view command) {
    std::string_view arguments = ArgumentsOf(command);
    if (arguments.size() == 3 && arguments[1] == ':' && arguments[2] >= '0' && arguments[2] <= '9') {
        // Erased instead of stored as '0', because any stored setting, even '0', would hide the
        // accessory string's digit from "rCSB".
        if (arguments[2] == '0')
            m_compositionSettings.erase(arguments[0]);
        else
            m_compositionSettings[arguments[0]] = arguments[2];
    }
    return {MakeReplyLine(ReplyKind::Done, CodeOf(command))};
}

// "cLRJ<reflected><transmitted>", each 0 (halogen) or 1 (LED).
std::vector<std::string> ControllerModel::StoreLampKinds(std::string_view command) {
    std::string_view arguments = ArgumentsOf(command);
    // Once stored, the kinds are never empty again, since exactly two digits are needed to replace
    // them; ReadLampKinds then no longer looks at the accessory string.
    if (arguments.size() == 2 && arguments.find_first_not_of("01") == std::string_view::npos)
        m_lampKinds = std::string(arguments);
    return {MakeReplyLine(ReplyKind::Done, CodeOf(command))};
}

// "cWBS<unit>:<on>"; "rWBR<unit>" answers "<unit>:<on>".
std::vector<std::string> ControllerModel::StoreBuzzer(std::string_view command) {
    std::string_view arguments = ArgumentsOf(command);
    // Unlike the three writes above, a malformed buzzer write is refused. The unit character may
    // be anything and is not kept, so one value serves whichever unit is asked.
    if (arguments.size() != 3 || arguments[1] != ':' || (arguments[2] != '0' && arguments[2] != '1'))
        return Refuse(command, kParameterError);
    m_buzzer = arguments[2];
    return {MakeReplyLine(ReplyKind::Done, CodeOf(command))};
}

std::vector<std::string> ControllerModel::ReadBuzzer(std::string_view command) {
    return {MakeReplyLine(ReplyKind::Answer, CodeOf(command), std::string(Selector(command)) + ":" + m_buzzer)};
}

// "cWES<unit>:0<on>"; "rWER<unit>:0" answers "<unit>:0<on>".
std::vector<std::string> ControllerModel::StoreSwitch(std::string_view command) {
    std::string_view arguments = ArgumentsOf(command);
    // "cWES1:01" is accepted and keeps '1', which "rWER1:0" then answers as "1:01". The '0' after
    // the colon must be there, as the reply puts it back.
    if (arguments.size() != 4 || arguments[1] != ':' || arguments[2] != '0' || (arguments[3] != '0' && arguments[3] != '1'))
        return Refuse(command, kParameterError);
    m_switch = arguments[3];
    return {MakeReplyLine(ReplyKind::Done, CodeOf(command))};
}

std::vector<std::string> ControllerModel::ReadSwitch(std::string_view command) {
    return {MakeReplyLine(ReplyKind::Answer, CodeOf(command), std::string(Selector(command)) + ":0" + m_switch)};
}

FocusDrive ControllerModel::FocusDriveType() const {
    constexpr std::size_t kFocusPosition = 5;
    // The same digit that "rIFA8" reports. A short accessory string or any digit but '1' and '2'
    // means there is no focus drive.
    char digit = kFocusPosition < m_accessoryString.size() ? m_accessoryString[kFocusPosition] : '0';
    if (digit == '1') return FocusDrive::Focus;
    if (digit == '2') return FocusDrive::Autofocus;
    return FocusDrive::None;
}

std::vector<StatusEdit> ControllerModel::StatusBytes() const {
    // The order matters where two models write the same byte: the autofocus unit's edits are added
    // last because its search byte replaces the focus drive's.
    std::vector<StatusEdit> bytes = m_focus.StatusBytes(FocusDriveType());
    for (const StatusEdit& edit : m_lamps.StatusBytes(m_accessoryString)) bytes.push_back(edit);
    for (const StatusEdit& edit : m_turrets.StatusBytes(m_accessoryString)) bytes.push_back(edit);
    for (const StatusEdit& edit : m_dic.StatusBytes(m_accessoryString)) bytes.push_back(edit);
    // An autofocus unit reports its own state and its procedures; behind a
    // controller its bytes are in the controller's block.
    const auto addAutofocus = [&bytes](const ControllerModel& model) {
        // The offset mode comes from the focus model of the unit itself, not from the controller
        // whose block is being built.
        for (const StatusEdit& edit : model.m_autofocus.StatusBytes(model.m_focus.OffsetMode())) bytes.push_back(edit);
        for (const StatusEdit& edit : model.m_autofocus.Procedures().StatusBytes()) bytes.push_back(edit);
    };
    if (m_controllerType == kAutofocusUnitType) addAutofocus(*this);
    for (const auto& [port, unit] : m_units)
        if (unit->m_controllerType == kAutofocusUnitType) addAutofocus(*unit);
    return bytes;
}

void ControllerModel::OnStatusBlockServed() {
    // Each call uses up one block of a limited search, so it must be made once for each block
    // reported. When that ends the search the block has changed again, hence the mark.
    if (m_controllerType == kAutofocusUnitType && m_autofocus.BlockServed()) m_statusTouched = true;
    for (const auto& [port, unit] : m_units)
        if (unit->m_controllerType == kAutofocusUnitType && unit->m_autofocus.BlockServed()) m_statusTouched = true;
}

bool ControllerModel::FollowMotion() {
    const int32_t before = m_focus.Position();
    m_focus.FollowJog();
    bool moved = m_focus.Position() != before;
    for (const auto& [port, unit] : m_units) {
        unit->m_focus.FollowJog();
        uint64_t& seen = m_unitJogMovesSeen[port];
        // Compares the number of jog moves and not the positions. Copying the unit's position on
        // each call would undo a move made through this controller's own focus commands since the
        // last jog.
        if (unit->m_focus.JogMoves() == seen) continue;
        seen = unit->m_focus.JogMoves();
        // One focusing module: this controller's block reports where the unit's jog took it.
        m_focus.SetPosition(unit->m_focus.Position());
        moved = true;
    }
    return moved;
}

bool ControllerModel::Moving() const {
    // Asks whether a jog is running, here or in a unit, and moves nothing; FollowMotion does that.
    if (m_focus.Jogging()) return true;
    for (const auto& [port, unit] : m_units)
        if (unit->m_focus.Jogging()) return true;
    return false;
}

bool ControllerModel::FollowProcedures() {
    // The loop does not stop at the first unit that stepped, because each FollowClock call also
    // moves its unit on; leaving early would hold the others back.
    bool stepped = m_controllerType == kAutofocusUnitType && m_autofocus.FollowClock();
    for (const auto& [port, unit] : m_units)
        if (unit->m_controllerType == kAutofocusUnitType && unit->m_autofocus.FollowClock()) stepped = true;
    return stepped;
}

bool ControllerModel::ProceduresRunning() const {
    // Only reads, so unlike FollowProcedures it can return at the first hit.
    if (m_controllerType == kAutofocusUnitType && m_autofocus.Procedures().Running()) return true;
    for (const auto& [port, unit] : m_units)
        if (unit->m_controllerType == kAutofocusUnitType && unit->m_autofocus.Procedures().Running()) return true;
    return false;
}

void ControllerModel::SetProceduresStuck(bool stuck) {
    m_autofocus.Procedures().SetStuck(stuck);
    // Calls itself on each unit, so the fault also reaches units that sit behind other units.
    for (const auto& [port, unit] : m_units) unit->SetProceduresStuck(stuck);
}

std::vector<StatusEdit> ControllerModel::TakeStatusChanges() {
    // An empty list means nothing changed since the last call. Otherwise the whole set of bytes is
    // returned, not just those that differ, and the mark is cleared.
    if (!m_statusTouched) return {};
    m_statusTouched = false;
    return StatusBytes();
}

std::string ControllerModel::PresentValue(int unit, bool user) const {
    switch (unit) {
        // The lamp and aperture values are kept in tenths, so 125 is written as "12.5".
        case 3: return qm::Format("%.1f", m_lamps.EpiTenths() / 10.0);
        case 5: return qm::Format("%.1f", m_lamps.DiaTenths() / 10.0);
        case 7: return qm::Format("%.1f", m_lamps.ApertureTenths() / 10.0);
        case 8: return qm::Format("%d", static_cast<int>(m_focus.Position()));
        // The user's value counts from the stored reference: 150 steps with a reference of 100
        // give "50" for the user and "150" otherwise.
        case 0xA: return qm::Format("%d", user ? m_dic.Steps() - m_presets.Reference() : m_dic.Steps());
        default: return "0";
    }
}

std::vector<std::string> ControllerModel::Relay(std::string_view command) {
    auto relay = ParseRelay(command);
    // A relay that can't be parsed names no port to answer for, so the controller refuses the
    // "cTRN" itself as a command error.
    if (!relay) return Refuse(command, kCommandError);
    ControllerModel* unit = Unit(relay->port);
    if (!unit) {
        // A fibre illuminator on the reflected-light port answers behind its own port.
        auto fibre = m_lamps.Relay(relay->port, relay->inner, m_accessoryString);
        // Neither a unit nor an illuminator answers at this port, which gets its own error so that
        // the caller can tell it from a bad command.
        if (!fibre) return Refuse(command, kNotConnected);
        m_statusTouched = true;
        return {MakeRelayReply(relay->port, fibre->back())};
    }
    // The controller passes on the unit's final line; its progress lines stay behind the relay.
    std::vector<std::string> inner = unit->Answer(relay->inner);
    // Must follow the unit's Answer, which is what sets the mark.
    TakeUnitTouch(*unit);
    // Repeated after the unit has answered, because the relayed command may have moved its focus,
    // and this controller's position should show that at once.
    if (FollowMotion()) m_statusTouched = true;
    // The controller's block carries the autofocus unit's procedure.
    if (relay->port == qm::console::kAutofocusPort && unit->m_autofocus.Procedures().Procedure() != 0)
        m_statusTouched = true;
    // A unit that stays silent leaves the relay silent too; this also guards the back() below,
    // which needs at least one line.
    if (inner.empty()) return {};
    return {MakeRelayReply(relay->port, inner.back())};
}

}  // namespace qm::emulator
