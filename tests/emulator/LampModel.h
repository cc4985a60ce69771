#pragma once
// The emulated illumination: the transmitted-light lamp, the reflected-light
// port with its lamp or its fibre illuminator (whose ND filter rides on the
// port's intensity channel, whose shutter on its switch, and which answers
// its own commands behind the controller's relay port 4), and the epi
// aperture stop. Which of them exist, and what kind of lamp, comes from the
// composition: digit 1 the reflected-light port (1, 2 halogen, 7, 8 LED, 3
// the outside maker's fibre, 4 the maker's own), digit 2 the transmitted-light
// lamp, digit 4 the aperture stop. It answers their commands and tells the
// status bytes they report.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/emulator/ExchangeScript.h"

namespace qm::emulator {

class LampModel {
public:
    // Status-block offsets.
    static constexpr std::size_t kDiaByte = 6;         // kind in bits 0-2, on in bit 3
    static constexpr std::size_t kDiaVoltsByte = 7;    // tenths of a volt
    static constexpr std::size_t kEpiByte = 8;         // kind or fibre in bits 0-2, on or open in bit 3
    static constexpr std::size_t kEpiVoltsByte = 9;    // tenths of a volt, or the ND transmission
    static constexpr std::size_t kApertureByte = 12;   // mounted in bit 0
    static constexpr std::size_t kApertureWord = 13;   // 13-14: the aperture in twentieths of a millimetre
    static constexpr std::size_t kLedFlagsByte = 32;   // 0x01 reflected, 0x10 transmitted lamp is an LED

    static constexpr int kRelayPort = 4;

    // The replies of an illumination command for that composition; nullopt
    // when the command is none of theirs. A command to something the
    // composition lacks is refused as "accessory not connected".
    std::optional<std::vector<std::string>> Answer(std::string_view command, std::string_view composition);
    // The "rIFB<n>" answer of a lamp or the aperture stop; nullopt for other n.
    static std::optional<std::string> RangeText(char n);
    // The reply lines of the fibre illuminator to a command relayed to `port`;
    // nullopt when no illuminator is there.
    std::optional<std::vector<std::string>> Relay(int port, std::string_view inner, std::string_view composition);
    // Every status byte the illumination reports.
    std::vector<StatusEdit> StatusBytes(std::string_view composition) const;

    bool DiaOn() const { return m_diaOn; }
    int DiaTenths() const { return m_diaTenths; }
    bool EpiOn() const { return m_epiOn; }
    int EpiTenths() const { return m_epiTenths; }
    int Transmission() const { return m_transmission; }
    int ApertureTenths() const { return m_apertureTenths; }
    // The last timed opening, in tenths of a second; -1 when none came.
    int TimerTenths() const { return m_timerTenths; }

    // Changes made at the microscope (its switches and dials), not by a
    // command. EpiOn is the reflected-light lamp's switch or the fibre's
    // shutter; the transmission is one of the ND filters' percentages.
    void SetDiaOn(bool on) { m_diaOn = on; }
    void SetDiaTenths(int tenths) { m_diaTenths = tenths; }
    void SetEpiOn(bool on) { m_epiOn = on; }
    void SetEpiTenths(int tenths) { m_epiTenths = tenths; }
    void SetTransmission(int percent) { m_transmission = percent; }

private:
    using Replies = std::vector<std::string>;
    Replies LampCommand(std::string_view command, bool reflected, char digit);
    Replies FilterCommand(std::string_view command, char fibre);
    Replies ApertureCommand(std::string_view command);

    bool m_diaOn = false;
    int m_diaTenths = 30;
    bool m_epiOn = false;  // the reflected-light lamp's switch, or the fibre's shutter
    int m_epiTenths = 30;
    int m_transmission = 100;
    int m_apertureTenths = 40;
    int m_timerTenths = -1;
};

}  // namespace qm::emulator
