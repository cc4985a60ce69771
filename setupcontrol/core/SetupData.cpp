/*
 * Builds, merges and adjusts the set-up record. Reset lays down the defaults, CopyTo and
 * CopySections carry a set-up between working copies, and ClampPresets fits the values to the
 * microscope described by the application's information block. Merging turns on m_bLoaded: a
 * source not read from the microscope must not overwrite device facts, which the two private copy
 * helpers preserve. Both public copies also set the shared log's tag to the destination's system
 * name.
 */
#include "setupcontrol/core/SetupData.h"

#include <algorithm>
#include <cstring>

#include "setupcontrol/core/QMSetupApp.h"
#include "setupcontrol/core/SetupTables.h"

namespace {

// A user objective the controller would refuse: no code, or data below the
// smallest values the objective pages accept.
bool IsIncompleteUserObjective(const OptionalObjective& objective) {
    // Smallest accepted values are magnification 0.5, working distance 0.01 and numerical aperture
    // 0.001. The added 0.0001 absorbs rounding in the product, so 0.5 gives 5.0001 and passes,
    // while 0.4 gives 4.0001 and is incomplete.
    return objective.nCode <= 0 || objective.dMagnification * 10 + 0.0001 < 5 ||
           objective.dWorkingDistance * 100 + 0.0001 < 1 || objective.dNumericalAperture * 1000 + 0.0001 < 1;
}

// Display value against a device range; a range without a value per unit
// (not loaded, or an accessory the controller lacks) clamps nothing.
void ClampToDeviceRange(double& value, const ValueRange& range) {
    if (range.nValuePerUnit == 0) {
        return;
    }
    // The comparison is made in device steps and the result converted back. With 10 steps per unit
    // and an upper bound of 1000, a value of 120 becomes 1200 steps and is cut to 100.0.
    double steps = value * range.nValuePerUnit;
    if (range.nLower > steps) {
        value = static_cast<double>(range.nLower) / range.nValuePerUnit;
    } else if (steps > range.nUpper) {
        value = static_cast<double>(range.nUpper) / range.nValuePerUnit;
    }
}

}  // namespace

CSetupData::CSetupData() : m_bLoaded(FALSE), m_bFromFile(FALSE), m_bSent(FALSE) {
    Reset();
}

void CSetupData::Reset() {
    // Everything not assigned below defaults to zero, which requires the record to remain plain
    // data.
    std::memset(&m_Setup, 0, sizeof(m_Setup));
    SetupRecord& r = m_Setup;

    SetupComposition& c = r.composeCurrent;
    SetupCopyText(c.szEpiLamp, u"OUTER");
    SetupCopyText(c.szDiaLamp, u"OUTER");
    c.bNosepiece = 1;
    c.bFilterCube = 1;
    c.bApertureStop = 1;
    c.bDic = 1;
    // Reads the application's information block, so the controller type must be set there before
    // Reset if this default is to follow it.
    SetupCopyText(c.szFocus, theApp.m_InfoData.m_nControllerType == 1 ? u"OFF" : u"FM");
    // The automatic and manual compositions are copies of the current one, so a default for all
    // three has to be set above this point.
    r.composeAuto = c;
    r.composeManual = c;

    SetupCopyText(r.interlock.szIlluminationMode, u"EPI+DIA");
    for (int i = 0; i < kSetupObservationCount; ++i) {
        if (!ObservationHasPresets(i)) {
            // Skipped observations stay all zero, and their cells therefore count as not set.
            continue;
        }
        ObservationPresets& o = r.interlock.observation[i];
        SetupCopyText(o.szObservation, kObservationKeys[i]);
        o.bObjectiveLock = 0;
        // Here -1 stands for "no value", since the zero left by the memset could be taken for a
        // real setting.
        o.nNosepieceNo = -1;
        for (PresetCell& cell : o.cell) {
            cell.bSet = 0;
            cell.dEpi = -1.0;
            cell.dDia = -1.0;
            cell.dAperture = -1.0;
            cell.dDic = -1.0;
            cell.nND = -1;
        }
    }

    SetupControl& k = r.control;
    // The mark stays until ClampPresets replaces it with the device's own limit.
    k.dUpperLimit = kFocusLimitNotSet;
    k.dLowerLimit = kFocusLimitNotSet;
    SetupCopyText(k.szInitialMode, u"OFF");
    k.bBuzzer = 1;
    k.bSwitch = 1;
    k.bSwitchOnLoad = 1;
    k.bBuzzerOnLoad = 1;
}

void CSetupData::CopyInterlockTo(SetupInterlock& destination) const {
    if (m_bLoaded) {
        destination = m_Setup.interlock;
        return;
    }
    // A file names no accessories, so whether the microscope has lamps is
    // the destination's to keep.
    WCHAR units[SetupUnitCount][9];
    // The assignment below replaces the whole structure, so the unit texts and lamp mode are set
    // aside first and put back afterwards.
    std::memcpy(units, destination.szUnit, sizeof(units));
    const BOOL lampMode = destination.bLampMode;
    destination = m_Setup.interlock;
    std::memcpy(destination.szUnit, units, sizeof(units));
    destination.bLampMode = lampMode;
}

void CSetupData::CopyControlTo(SetupControl& destination) const {
    // Saved before the assignment, which would otherwise replace the states found at the read with
    // this set-up's own.
    BOOL switchOnLoad = destination.bSwitchOnLoad;
    BOOL buzzerOnLoad = destination.bBuzzerOnLoad;
    destination = m_Setup.control;
    if (!m_bLoaded) {
        destination.bSwitchOnLoad = switchOnLoad;
        destination.bBuzzerOnLoad = buzzerOnLoad;
    }
}

void CSetupData::CopyTo(CSetupData& destination) const {
    if (&destination != this) {
        // The record is copied whole if this set-up was read from the microscope or the
        // destination was not. Only an unread source onto a read destination goes section by
        // section, leaving compositions and other unlisted fields alone.
        if (!destination.m_bLoaded || m_bLoaded) {
            destination.m_Setup = m_Setup;
        } else {
            SetupRecord& d = destination.m_Setup;
            std::memcpy(d.szSystemName, m_Setup.szSystemName, sizeof(d.szSystemName));
            std::memcpy(d.szFirmwareVersion, m_Setup.szFirmwareVersion, sizeof(d.szFirmwareVersion));
            d.nosepiece = m_Setup.nosepiece;
            d.filter = m_Setup.filter;
            CopyInterlockTo(d.interlock);
            CopyControlTo(d.control);
            d.nEpiLampType = m_Setup.nEpiLampType;
            d.nDiaLampType = m_Setup.nDiaLampType;
        }
    }
    theApp.m_Log.SetTag(destination.m_Setup.szSystemName);
    // The state members change last because the branch above still needs the destination's old
    // m_bLoaded. They are taken over after a partial merge too.
    destination.m_bLoaded = m_bLoaded;
    destination.m_bFromFile = m_bFromFile;
    destination.m_strFileName = m_strFileName;
    destination.m_bSent = m_bSent;
}

void CSetupData::CopySections(int flags, CSetupData& destination) const {
    SetupRecord& d = destination.m_Setup;
    // The name is copied even when `flags` is 0. Copying onto itself only refreshes the log tag.
    if (&destination != this) {
        std::memcpy(d.szSystemName, m_Setup.szSystemName, sizeof(d.szSystemName));
    }
    theApp.m_Log.SetTag(d.szSystemName);
    if (&destination == this) {
        return;
    }
    // Flags combine freely: 0x05 brings over the nosepiece and the interlock.
    if (flags & kSetupSectionNosepiece) {
        d.nosepiece = m_Setup.nosepiece;
    }
    if (flags & kSetupSectionFilter) {
        d.filter = m_Setup.filter;
    }
    if (flags & kSetupSectionLampType) {
        d.nEpiLampType = m_Setup.nEpiLampType;
        d.nDiaLampType = m_Setup.nDiaLampType;
    }
    if (flags & kSetupSectionInterlock) {
        // The helper looks only at this set-up's m_bLoaded, so here the destination keeps its unit
        // texts and lamp mode even if it was never read itself.
        CopyInterlockTo(d.interlock);
    }
    if (flags & kSetupSectionControl) {
        CopyControlTo(d.control);
    }
}

void CSetupData::ClampPresets() {
    // The ranges and counts come from the application's block, which has to be loaded first: while
    // they are zero, the clamping, the focus limits and the objective check do nothing.
    const CInfoData& info = theApp.m_InfoData;
    for (ObservationPresets& o : m_Setup.interlock.observation) {
        for (PresetCell& cell : o.cell) {
            // An unset cell holds -1 marks, which clamping would turn into real values.
            if (!cell.bSet) {
                continue;
            }
            ClampToDeviceRange(cell.dEpi, info.m_rangeEpi);
            ClampToDeviceRange(cell.dAperture, info.m_rangeAperture);
            ClampToDeviceRange(cell.dDia, info.m_rangeDia);
            ClampToDeviceRange(cell.dDic, info.m_rangeDic);
            if (cell.nND < 0) {
                cell.nND = 0;
            }
        }
    }

    // Without a focus value per unit there is no limit to put in; the mark stays.
    SetupControl& control = m_Setup.control;
    if (info.m_nFocusValuePerUnit != 0) {
        // Exact comparison works because the mark is stored and tested as the same constant. A
        // limit already set is not clamped. For an unset one, 50000 steps at 10000 per unit give
        // 5.0.
        if (control.dUpperLimit == kFocusLimitNotSet) {
            control.dUpperLimit = static_cast<double>(info.m_nFocusUpper) / info.m_nFocusValuePerUnit;
        }
        if (control.dLowerLimit == kFocusLimitNotSet) {
            control.dLowerLimit = static_cast<double>(info.m_nFocusLower) / info.m_nFocusValuePerUnit;
        }
    }

    SetupNosepiece& nosepiece = m_Setup.nosepiece;
    // Bounded by the record's arrays as well as by the device, so positions the nosepiece lacks
    // are left untouched.
    int positions = std::clamp(info.m_nNosepieceNum, 0, kSetupNosepiecePositions);
    for (int p = 0; p < positions; ++p) {
        // Codes below kUserCodeFirst pass unchecked, as their `optional` data is not consulted.
        // For a dropped objective both codes are cleared, so the position and its user data agree
        // that it is empty.
        if (nosepiece.nObjectiveCode[p] >= kUserCodeFirst && IsIncompleteUserObjective(nosepiece.optional[p])) {
            nosepiece.nObjectiveCode[p] = 0;
            nosepiece.optional[p].nCode = 0;
        }
    }
}
