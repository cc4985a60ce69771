/*
 * Emulates the lamps, the fibre illuminator and the aperture stop behind one command interface.
 * Answer picks the part by the command's code, looks up in the composition whether it is there,
 * and hands over to LampCommand, FilterCommand or ApertureCommand, which change the members and
 * build the replies. Relay takes the fibre illuminator's own commands and works on the same
 * shutter flag, so a change by either way shows in the other. StatusBytes turns the same members
 * into status-block edits. The composition comes with each call and is not kept, so the members
 * outlive a change of it.
 */
#include "tests/emulator/LampModel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "SDK/core/CommandLanguage.h"
#include "tests/emulator/ModelReplies.h"

namespace qm::emulator {

using namespace qm::cmdlang;

namespace {

// Indexes into the composition string counted from 0; its first character is not used here.
constexpr std::size_t kEpiPosition = 1;
constexpr std::size_t kDiaPosition = 2;
constexpr std::size_t kAperturePosition = 4;
// Voltages are kept as whole tenths of a volt, 1.0 to 12.0 V, and the aperture below as tenths of
// a millimetre, 1.2 to 8.5 mm. Steps of one therefore add up exactly, and RangeText must agree
// with these limits.
constexpr int kLowestTenths = 10;
constexpr int kHighestTenths = 120;
constexpr int kApertureLowest = 12;
constexpr int kApertureHighest = 85;
// Must stay in rising order, since a step up or down goes to the neighbour in this list.
constexpr int kTransmissions[] = {0, 3, 6, 12, 25, 50, 100};

// A composition too short to hold the digit reads as '0', which counts as nothing mounted.
char DigitAt(std::string_view composition, std::size_t position) {
    return position < composition.size() ? composition[position] : '0';
}
// Includes the LEDs 7 and 8, so they are switched and set by LampCommand like the halogen lamps.
bool IsLamp(char digit) { return digit == '1' || digit == '2' || digit == '7' || digit == '8'; }
bool IsLed(char digit) { return digit == '7' || digit == '8'; }
bool IsFibre(char digit) { return digit == '3' || digit == '4'; }
// The kind the status block carries: 1 or 2 (an LED's flag is apart), or the fibre.
uint8_t KindBits(char digit) {
    if (IsLamp(digit)) return digit == '1' || digit == '7' ? 1 : 2;
    return IsFibre(digit) ? static_cast<uint8_t>(digit - '0') : 0;
}

// The format must take exactly one double; whole numbers passed in are converted by the parameter.
std::string Printed(const char* format, double value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// A number filling the whole argument, blanks before it allowed.
std::optional<double> Decimal(std::string_view text) {
    // strtod needs a terminating null, which a string_view doesn't promise.
    const std::string copy(text);
    char* end = nullptr;
    const double value = std::strtod(copy.c_str(), &end);
    // For empty text strtod stops at the start, which is also the end, so the second test alone
    // would let it pass as 0. Text with a rest, such as "10x", is turned down.
    if (copy.empty() || end != copy.c_str() + copy.size()) return std::nullopt;
    return value;
}

// The next filter of the illuminator's set up or down; the outside maker's
// has no 3 % and 6 % filters.
int StepTransmission(int percent, int direction, char fibre) {
    std::vector<int> set;
    for (int t : kTransmissions)
        if (fibre == '4' || (t != 3 && t != 6)) set.push_back(t);
    const int count = static_cast<int>(set.size());
    // Looks up the present filter and moves to its neighbour: with the outside maker's set, 12
    // goes down to 0 and then stays there. A percentage that is not in the set is returned
    // unchanged.
    for (int i = 0; i < count; ++i)
        if (set[i] == percent) {
            const int next = i + direction;
            return next >= 0 && next < count ? set[next] : percent;
        }
    return percent;
}

bool IsHead(std::string_view code, std::initializer_list<std::string_view> codes) {
    for (std::string_view c : codes)
        if (code == c) return true;
    return false;
}

}  // namespace

std::optional<std::vector<std::string>> LampModel::Answer(std::string_view command, std::string_view composition) {
    // Tested before the code is taken out, as a shorter text has no full code.
    if (command.size() < kHeadLength) return std::nullopt;
    const std::string_view code = CodeOf(command);
    if (IsHead(code, {"LSR", "LMS", "LVR", "LMC", "LVA", "LVB", "LVC"})) {
        const char digit = DigitAt(composition, kDiaPosition);
        // The presence test comes before the argument is looked at, so a missing lamp gives "not
        // connected" even for a bad value.
        if (!IsLamp(digit)) return Refuse(command, kNotConnected);
        return LampCommand(command, false, digit);
    }
    if (IsHead(code, {"LRD", "LRC", "LRF", "LRE", "LRG", "LRH", "LRI"})) {
        const char digit = DigitAt(composition, kEpiPosition);
        // Lamp and fibre share these codes on the reflected-light port; the digit alone decides
        // whether they mean volts or a filter.
        if (IsFibre(digit)) return FilterCommand(command, digit);
        if (!IsLamp(digit)) return Refuse(command, kNotConnected);
        return LampCommand(command, true, digit);
    }
    if (IsHead(code, {"ARR", "ARC", "ARU", "ARD"})) {
        if (DigitAt(composition, kAperturePosition) != '1') return Refuse(command, kNotConnected);
        return ApertureCommand(command);
    }
    return std::nullopt;
}

std::vector<std::string> LampModel::LampCommand(std::string_view command, bool reflected, char digit) {
    // References, so that the code below writes straight into the members of the chosen lamp.
    bool& on = reflected ? m_epiOn : m_diaOn;
    int& tenths = reflected ? m_epiTenths : m_diaTenths;
    const std::string_view code = CodeOf(command);
    const std::string_view argument = ArgumentsOf(command);
    if (code == "LSR" || code == "LRD") return Answered(command, on ? "1" : "0");
    if (code == "LMS" || code == "LRC") {
        if (argument != "0" && argument != "1") return Refuse(command, kParameterError);
        on = argument == "1";
        return Completed(command);
    }
    if (code == "LVR" || code == "LRF") return Answered(command, Printed("%4.1f", tenths / 10.0));
    if (code == "LMC" || code == "LRE") {
        auto volts = Decimal(argument);
        // Rounded rather than cut, because 10 times a decimal fraction may fall just below the
        // whole number. Rounding comes before the range test, so 12.04 becomes 120 and is
        // accepted, while 12.1 becomes 121 and is refused. Unreadable text becomes -1, which is
        // below the range.
        const long value = volts ? std::lround(*volts * 10.0) : -1;
        if (value < kLowestTenths || value > kHighestTenths) return Refuse(command, kParameterError);
        tenths = static_cast<int>(value);
        return Completed(command);
    }
    // Takes no notice of an argument. The value is stored like a set voltage, so the next reading
    // gives 9.0, or 8.5 for an LED.
    if (code == "LVC" || code == "LRI") {
        // The camera voltage: 9.0 V, or an LED's step 75.
        tenths = IsLed(digit) ? 85 : 90;
        return Completed(command);
    }
    // One step up (LVA, LRG) or down (LVB, LRH).
    if (argument != "1") return Refuse(command, kParameterError);
    // Answer lets seven codes through for each lamp, and the others have returned by now, so what
    // is left is one of the four step codes.
    const bool up = code == "LVA" || code == "LRG";
    // A step past either end is still reported as completed, with the voltage left at the limit.
    tenths = std::clamp(tenths + (up ? 1 : -1), kLowestTenths, kHighestTenths);
    return Completed(command);
}

std::vector<std::string> LampModel::FilterCommand(std::string_view command, char fibre) {
    const std::string_view code = CodeOf(command);
    const std::string_view argument = ArgumentsOf(command);
    if (code == "LRD") return Answered(command, m_epiOn ? "1" : "0");
    if (code == "LRC") {
        if (argument != "0" && argument != "1") return Refuse(command, kParameterError);
        // The shutter shares its flag with the reflected-light lamp's switch, as the port holds
        // one or the other.
        m_epiOn = argument == "1";
        return Completed(command);
    }
    if (code == "LRF") return Answered(command, Printed("%4.0f", m_transmission));
    if (code == "LRE") {
        auto value = Decimal(argument);
        // Cutting off the fraction lets nothing wrong through, since the loop compares the uncut
        // value: 6.5 gives 6 here but matches no filter and is refused.
        const int percent = value ? static_cast<int>(*value) : -1;
        bool known = false;
        for (int t : kTransmissions) known = known || (value && t == *value);
        // Only the maker's own illuminator has the 3 % and 6 % filters.
        if (!known || ((percent == 3 || percent == 6) && fibre != '4')) return Refuse(command, kParameterError);
        m_transmission = percent;
        return Completed(command);
    }
    if (code == "LRG" || code == "LRH") {
        if (argument != "1") return Refuse(command, kParameterError);
        m_transmission = StepTransmission(m_transmission, code == "LRG" ? 1 : -1, fibre);
        return Completed(command);
    }
    return Refuse(command, kCommandError);  // no camera voltage on a fibre
}

std::vector<std::string> LampModel::ApertureCommand(std::string_view command) {
    const std::string_view code = CodeOf(command);
    const std::string_view argument = ArgumentsOf(command);
    // Three characters without a leading blank, such as "4.3", where the voltages are padded to
    // four.
    if (code == "ARR") return Answered(command, Printed("%3.1f", m_apertureTenths / 10.0));
    if (code == "ARC") {
        auto millimetres = Decimal(argument);
        const long value = millimetres ? std::lround(*millimetres * 10.0) : -1;
        if (value < kApertureLowest || value > kApertureHighest) return Refuse(command, kParameterError);
        m_apertureTenths = static_cast<int>(value);
        return Completed(command);
    }
    // ARU and ARD are the codes left here.
    if (argument != "1") return Refuse(command, kParameterError);
    m_apertureTenths = std::clamp(m_apertureTenths + (code == "ARU" ? 1 : -1), kApertureLowest, kApertureHighest);
    return Completed(command);
}

// The text after the "IFB" head, starting with the number asked for. Number 7 is the aperture and
// has no blanks in its fields.
std::optional<std::string> LampModel::RangeText(char n) {
    if (n == '2' || n == '4') return std::string(1, n) + ": 1.0,12.0, 0.1";
    if (n == '7') return std::string("7:1.2,8.5,0.1");
    return std::nullopt;
}

std::optional<std::vector<std::string>> LampModel::Relay(int port, std::string_view inner,
                                                         std::string_view composition) {
    const char fibre = DigitAt(composition, kEpiPosition);
    // Leaves the refusal to the caller when the port is another one or no fibre is mounted.
    if (port != kRelayPort || !IsFibre(fibre)) return std::nullopt;
    if (fibre == '3') {
        // The outside maker's illuminator: "c<tenths>" sets the timer, "oo"
        // opens for it, "uu" reports its status number (bit 2: open).
        if (inner == "uu") return Replies{std::to_string(m_epiOn ? 0x04 | 0x01 : 0x01) + std::string(kLineEnd)};
        if (inner == "oo") {
            m_epiOn = true;
            return Replies{std::string(inner) + std::string(kLineEnd)};
        }
        // Four characters must follow the "c", as in "c0009" for 9 tenths. This sets the timer but
        // leaves the shutter as it is; "oo" is what opens it.
        if (inner.size() == 5 && inner[0] == 'c') {
            auto tenths = Decimal(inner.substr(1));
            if (!tenths) return Replies{std::string("e").append(kLineEnd)};
            m_timerTenths = static_cast<int>(*tenths);
            return Replies{std::string(inner) + std::string(kLineEnd)};
        }
        return Replies{std::string("e").append(kLineEnd)};
    }
    // The maker's own speaks the command language: "cSXT1:<tenths>" opens for
    // that time, "rSXR" tells whether it is open.
    if (inner.size() < kHeadLength) return Refuse(inner, kCommandError);
    if (CodeOf(inner) == "SXR") return Answered(inner, m_epiOn ? "1" : "0");
    if (CodeOf(inner) == "SXT" && ArgumentsOf(inner).substr(0, 2) == "1:") {
        auto tenths = Decimal(ArgumentsOf(inner).substr(2));
        if (!tenths || *tenths < 0) return Refuse(inner, kParameterError);
        // Unlike the outside maker's command, this one sets the time and opens in one go. The time
        // is just recorded: no clock here shuts the shutter when it has passed.
        m_timerTenths = static_cast<int>(*tenths);
        m_epiOn = true;
        return Completed(inner);
    }
    return Refuse(inner, kCommandError);
}

std::vector<StatusEdit> LampModel::StatusBytes(std::string_view composition) const {
    const char dia = DigitAt(composition, kDiaPosition);
    const char epi = DigitAt(composition, kEpiPosition);
    const bool aperture = DigitAt(composition, kAperturePosition) == '1';
    const auto on = [](bool value) { return static_cast<uint8_t>(value ? 0x08 : 0); };
    // Tenths doubled give twentieths: 4.2 mm is 42 tenths and 84 twentieths. The largest settable
    // value, 85, gives 170, so the high byte of the word stays 0.
    const int twentieths = aperture ? m_apertureTenths * 2 : 0;
    uint8_t ledFlags = 0;
    if (IsLed(epi)) ledFlags |= 0x01;
    if (IsLed(dia)) ledFlags |= 0x10;
    // The same offsets are written whatever is mounted, with 0 for a missing part, so that bytes
    // left from another composition are cleared. A lamp that is absent shows 0 even if its switch
    // member is still on.
    return {
        {kDiaByte, static_cast<uint8_t>(IsLamp(dia) ? KindBits(dia) | on(m_diaOn) : 0)},
        {kDiaVoltsByte, static_cast<uint8_t>(IsLamp(dia) ? m_diaTenths : 0)},
        {kEpiByte, static_cast<uint8_t>(KindBits(epi) | (KindBits(epi) != 0 ? on(m_epiOn) : 0))},
        {kEpiVoltsByte, static_cast<uint8_t>(IsFibre(epi) ? m_transmission : IsLamp(epi) ? m_epiTenths : 0)},
        {kApertureByte, static_cast<uint8_t>(aperture ? 1 : 0)},
        {kApertureWord, static_cast<uint8_t>(twentieths >> 8)},
        {kApertureWord + 1, static_cast<uint8_t>(twentieths & 0xFF)},
        {kLedFlagsByte, ledFlags},
    };
}

}  // namespace qm::emulator
