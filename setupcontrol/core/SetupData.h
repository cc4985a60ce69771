#pragma once
// One complete set-up of the microscope and its state: read from the
// microscope, read from a file, sent. Exchanges and the set-up file work on
// copies and bring their results back with CopyTo or CopySections.
#include <string>

#include "platform/base/Types.h"
#include "setupcontrol/core/SetupRecord.h"

// Section flags of CopySections; other bits are ignored.
inline constexpr int kSetupSectionNosepiece = 0x01;
inline constexpr int kSetupSectionFilter = 0x02;
inline constexpr int kSetupSectionInterlock = 0x04;
inline constexpr int kSetupSectionControl = 0x08;
inline constexpr int kSetupSectionLampType = 0x10;

class CSetupData {
public:
    CSetupData();

    // The record's defaults; the four state members are left alone. The
    // focusing module's default follows the application's controller type.
    void Reset();
    // This set-up into `destination`, with the state members. A set-up that
    // was not read from the microscope brings over only what it describes
    // when copied onto one that was: the destination keeps what belongs to
    // its microscope (compositions, password, last values, mounted flags,
    // unit texts, lamp mode, switch and buzzer states found at the read).
    void CopyTo(CSetupData& destination) const;
    // The system name and the sections chosen by `flags`; no state members.
    void CopySections(int flags, CSetupData& destination) const;
    // Clamps the preset values of the set cells to the device's ranges,
    // fills focus limits that are not set, and drops user objectives whose
    // data cannot be sent.
    void ClampPresets();

    SetupRecord m_Setup;
    BOOL m_bLoaded;
    BOOL m_bFromFile;
    std::u16string m_strFileName;
    BOOL m_bSent;

private:
    // Device facts the file does not carry: kept by the destination unless
    // this set-up was read from the microscope.
    void CopyInterlockTo(SetupInterlock& destination) const;
    void CopyControlTo(SetupControl& destination) const;
};
