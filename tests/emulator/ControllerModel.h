#pragma once
// What the emulated controller answers when no script overrides it: a table
// of command heads (kind letter + code) with one handler each. Later work
// adds rows for the commands it sends; a command without a row is refused as
// a command error. An 'f' command is taken ('q') and completed ('o') at once,
// so its completion waits in the reply queue until it is read.
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tests/emulator/AutofocusObjectives.h"
#include "tests/emulator/AutofocusUnitModel.h"
#include "tests/emulator/DicModel.h"
#include "tests/emulator/EmulatedDeviceConfig.h"
#include "tests/emulator/ExchangeScript.h"
#include "tests/emulator/FocusModel.h"
#include "tests/emulator/LampModel.h"
#include "tests/emulator/PresetModel.h"
#include "tests/emulator/TurretModel.h"

namespace qm::emulator {

class ControllerModel {
public:
    ControllerModel(int controllerType, std::string accessoryString, const std::map<int, int>& relayUnits = {});

    // The reply lines (each ending in CR LF) of one command; none for a text
    // too short to carry a code.
    std::vector<std::string> Answer(std::string_view command);

    int ControllerType() const { return m_controllerType; }
    const std::string& AccessoryString() const { return m_accessoryString; }
    void SetAccessoryString(std::string value) { m_accessoryString = std::move(value); }
    // The unit behind the given relay port, or null.
    ControllerModel* Unit(int port);
    FocusModel& Focus() { return m_focus; }
    LampModel& Lamps() { return m_lamps; }
    TurretModel& Turrets() { return m_turrets; }
    DicModel& Dic() { return m_dic; }
    PresetModel& Presets() { return m_presets; }
    // The autofocus unit's own state (answered only by an autofocus unit, type 3).
    AutofocusUnitModel& Autofocus() { return m_autofocus; }
    // The focus drive the composition reports.
    FocusDrive FocusDriveType() const;
    // The status bytes the controller's own state sets (the focus drive's).
    std::vector<StatusEdit> StatusBytes() const;
    // Those bytes when a command since the last call may have changed them,
    // else none; bytes a test scripted stay until the model's state moves.
    std::vector<StatusEdit> TakeStatusChanges();
    // A status block was reported: what runs for a number of blocks moves on.
    void OnStatusBlockServed();
    // A jog of the autofocus unit's drive moves it on the platform clock:
    // brings every drive to where it is now; true when that moved one this
    // controller reports.
    bool FollowMotion();
    // Whether a drive is jogging.
    bool Moving() const;
    // The autofocus unit's procedures (its own, or those of the units behind
    // this controller) take the steps due on the platform clock; true when
    // one did.
    bool FollowProcedures();
    // Whether a procedure runs on the clock.
    bool ProceduresRunning() const;
    // Keeps every autofocus unit's procedures stuck (a fault).
    void SetProceduresStuck(bool stuck);
    // The password "rPWB" reads and "cPWA" sets (default none).
    void SetPassword(std::string value) { m_password = std::move(value); }
    const std::string& Password() const { return m_password; }
    // The front switches and the buzzer as "cWES" and "cWBS" left them.
    bool SwitchEnabled() const { return m_switch == '1'; }
    bool BuzzerEnabled() const { return m_buzzer == '1'; }
    // What "rPNM[<u>]" answers after the unit (default: that of the type).
    void SetProgramName(std::string value) { m_programName = std::move(value); }
    // Answer the heads the controller keeps from the autofocus unit's state.
    void SetKeepsUnitHeads(bool keeps) { m_keepsUnitHeads = keeps; }
    // What "rVEN<u>" and "rVER" answer after the unit (default "V1.00").
    void SetVersionText(std::string value) { m_versionText = std::move(value); }

    // The name and code tables: the text of entry `index` of the table read
    // with `head` ("rOQR", "rORR"...) and the number of entries it has.
    static std::string TableEntryText(std::string_view head, int index);
    static int TableSize(std::string_view head);

private:
    using Handler = std::vector<std::string> (ControllerModel::*)(std::string_view command);
    struct Row {
        std::string_view head;  // kind letter + code, e.g. "rWHO"
        Handler handler;
    };
    static std::span<const Row> Rows();

    // The autofocus unit reports the nosepiece's position as its revolver address.
    void FollowNosepiece();
    std::vector<std::string> ReadWho(std::string_view command);
    std::vector<std::string> ReadAccessory(std::string_view command);
    std::vector<std::string> ReadAccessoryRange(std::string_view command);
    std::vector<std::string> ReadLampKinds(std::string_view command);
    std::vector<std::string> ReadObjectiveCodes(std::string_view command);
    std::vector<std::string> ReadVersion(std::string_view command);
    std::vector<std::string> ReadProgramName(std::string_view command);
    // The unit behind the autofocus port answers a head this controller keeps; nullopt otherwise.
    std::optional<std::vector<std::string>> AnswerKeptHead(std::string_view command);
    void TakeUnitTouch(ControllerModel& unit);
    std::vector<std::string> ReadPassword(std::string_view command);
    std::vector<std::string> ReadTableSize(std::string_view command);
    std::vector<std::string> ReadTableEntry(std::string_view command);
    std::vector<std::string> Done(std::string_view command);
    std::vector<std::string> ReadSystemName(std::string_view command);
    std::vector<std::string> StoreSystemName(std::string_view command);
    std::vector<std::string> StoreCompositionSetting(std::string_view command);
    std::vector<std::string> StoreLampKinds(std::string_view command);
    std::vector<std::string> StoreBuzzer(std::string_view command);
    std::vector<std::string> ReadBuzzer(std::string_view command);
    std::vector<std::string> StoreSwitch(std::string_view command);
    std::vector<std::string> ReadSwitch(std::string_view command);
    std::vector<std::string> Relay(std::string_view command);
    // A unit's present value, as a preset "adjust" stores it.
    std::string PresentValue(int unit, bool user) const;

    int m_controllerType;
    std::string m_accessoryString;
    std::string m_password;
    std::string m_systemName;
    // Composition settings by "cCSA" position digit; a position without one
    // reports what the controller detects.
    std::map<char, char> m_compositionSettings;
    // The two lamp-kind digits "cLRJ" set; empty while none was set.
    std::string m_lampKinds;
    // The front switches and the buzzer: '1' enabled.
    char m_switch = '1';
    char m_buzzer = '1';
    std::string m_versionText = "V1.00";
    std::string m_programName;
    bool m_keepsUnitHeads = false;
    std::map<int, std::unique_ptr<ControllerModel>> m_units;
    FocusModel m_focus;
    LampModel m_lamps;
    TurretModel m_turrets;
    DicModel m_dic;
    PresetModel m_presets;
    AutofocusUnitModel m_autofocus;
    AutofocusObjectives m_objectives;
    bool m_statusTouched = false;
    // The jog moves of each relayed unit's drive this controller has followed.
    std::map<int, uint64_t> m_unitJogMovesSeen;
};

}  // namespace qm::emulator
