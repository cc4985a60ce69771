/*
 * Turns a set-up record into text lines, section by section. Build picks the sections from the
 * controller type, the composition flags and the other inputs, and the order of its calls is the
 * order of the lines, since the sections append to one shared list. Observation entries pass
 * through ObservationLine, which also keeps the length of the longest one. Objectives, cubes and
 * filters with a code below kUserCodeFirst are looked up in CInfoData, while user codes take their
 * texts from the record itself. CSetupUtil works out how many decimals a number is printed with,
 * from the value or from the scale of its range.
 */
#include "setupcontrol/wizard/SetupList.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "platform/base/Format.h"
#include "setupcontrol/core/SetupStrings.h"
#include "setupcontrol/core/SetupTables.h"
#include "setupcontrol/core/SetupUtil.h"

namespace {

constexpr const WCHAR* kOn = u"ON";
constexpr const WCHAR* kOff = u"OFF";
// What a value outside its table shows instead of whatever lies past it.
constexpr const WCHAR* kNoText = u"---";
// Indexed by a cell's nFilterPosition: 1 is BF and 4 is FL2, while 0 reads the same as a value
// outside the table.
constexpr const WCHAR* kFilterPositionTexts[] = {u"---", u"BF", u"DF", u"FL1", u"FL2"};
// Observation mode codes from here up are the optional modes, whose lines in Interlock carry extra
// fields.
constexpr int kFirstOptionalMode = 7;
// Interlock prints a DIC value for this mode when the DIC unit is present; InterlockType4 leaves
// the mode out.
constexpr int kDicMode = 3;
constexpr int kMagnificationSteps = 10;

const WCHAR* OnOff(BOOL flag) { return flag ? kOn : kOff; }
// Compares the characters and not the pointers. The text must be non-null and terminated, because
// the view measures its length.
bool Is(const WCHAR* text, std::u16string_view word) { return std::u16string_view(text) == word; }

// Looks up a table entry with both ends checked, as the index comes from the record. With the five
// filter position texts, index 4 gives FL2, while 5 and -1 give the fallback.
template <class T, std::size_t N>
T Entry(const T (&table)[N], int index, T fallback) {
    return index >= 0 && index < static_cast<int>(N) ? table[index] : fallback;
}

// Serves one BuildSetupList call. It keeps references to the input, the record and the catalogue
// data, so these must outlive it.
class ListBuilder {
public:
    explicit ListBuilder(const SetupListInput& in) : m_in(in), m_setup(in.setup), m_info(in.info) {}

    // Call it once per builder, because the finished list is moved out at the end.
    SetupList Build() {
        const int type = m_in.controllerType;
        // Type 3, for example, is outside this family: it gets neither System nor Accessories, yet
        // can still get the nosepiece, cube, lamp and Control sections.
        const bool mainFamily = type == 1 || type == 2 || type == 4;
        if (mainFamily) System();
        if (mainFamily && !m_in.simulation) Accessories();
        if (m_setup.composeCurrent.bNosepiece) Nosepiece();
        if (m_setup.composeCurrent.bFilterCube) FilterCube();
        if (m_in.lampSelectable) Illuminator();
        // The interlock section has two layouts: type 4 shows presets by name, types 1 and 2 show
        // numeric values. Other types have no such section.
        if (type == 4) InterlockType4();
        if (type == 1 || type == 2) Interlock();
        // Types 5 to 7 get no Control section. Type 3 gets a short one, since Control itself drops
        // the focus lines and the initialize mode for it.
        if (type < 5 || type > 7) Control();
        // The move is needed because m_list is a member; a plain return would copy the lines.
        return std::move(m_list);
    }

private:
    static std::u16string Label(UINT id) { return SetupLoadString(id); }
    void Line(std::u16string text) { m_list.lines.push_back(std::move(text)); }
    void Heading(UINT id) { Line(Label(id)); }
    void Empty() { Line(std::u16string()); }
    // The label's temporary string lives until the whole expression ends, so its c_str() stays
    // valid while Format reads it.
    void Pair(UINT id, const WCHAR* value) { Line(qm::Format(u"  %s : %s", Label(id).c_str(), value)); }
    void ObservationLine(std::u16string text) {
        // Measured before the move below gives the characters away. The size counts UTF-16 units,
        // not pixels.
        m_list.longestObservationLine = std::max(m_list.longestObservationLine, text.size());
        Line(std::move(text));
    }
    // The count comes from the catalogue data and bounds loops that index per-position arrays, so
    // it is clamped first: -1 gives no positions, and a count that is too large stops at
    // kSetupNosepiecePositions. FilterPositions does the same for the cubes.
    int NosepiecePositions() const { return std::clamp(m_info.m_nNosepieceNum, 0, kSetupNosepiecePositions); }
    int FilterPositions() const { return std::clamp(m_info.m_nFilterNum, 0, kSetupFilterPositions); }

    void System() {
        Heading(IDS_LIST_SYSTEM);
        Pair(IDS_LIST_SYSTEM_NAME, m_setup.szSystemName);
        Empty();
    }

    void Accessories() {
        const SetupComposition& c = m_setup.composeCurrent;
        Heading(IDS_LIST_ACCESSORIES);
        Pair(IDS_LIST_SETUP_MODE, c.bManual ? u"MANUAL" : u"AUTO");
        Pair(IDS_LIST_EPI_ILLUMINATOR, c.szEpiLamp);
        Pair(IDS_LIST_DIA_ILLUMINATOR, c.szDiaLamp);
        Pair(IDS_LIST_NOSEPIECE_UNIT, OnOff(c.bNosepiece));
        Pair(IDS_LIST_FILTER_CUBE_UNIT, OnOff(c.bFilterCube));
        Pair(IDS_LIST_APERTURE_STOP, OnOff(c.bApertureStop));
        Pair(IDS_LIST_DIC_UNIT, OnOff(c.bDic));
        Pair(IDS_LIST_Z_FOCUS, c.szFocus);
        Empty();
    }

    // Type 3 gets one magnification line per position. The other types get two blocks: the
    // objectives selected by code, then the set-up's own ones. The loops count from 1 because the
    // position is printed, and the arrays are read at p - 1.
    void Nosepiece() {
        const SetupNosepiece& n = m_setup.nosepiece;
        const std::u16string objective = Label(IDS_LIST_OBJECTIVE);
        Heading(IDS_LIST_NOSEPIECE);
        for (int p = 1; p <= NosepiecePositions(); ++p) {
            const OptionalObjective& own = n.optional[p - 1];
            if (m_in.controllerType == 3) {
                // With type 3 an empty position is still listed, with dashes, whereas the other
                // types leave it out.
                if (own.dMagnification == 0) {
                    Line(qm::Format(u"  %s[%d] : MAG=-----", objective.c_str(), p));
                } else {
                    Line(qm::Format(u"  %s[%d] : MAG=%.*fx", objective.c_str(), p, Decimals(own.dMagnification),
                                    own.dMagnification));
                }
                continue;
            }
            const int code = n.nObjectiveCode[p - 1];
            // Code 0 marks an empty position. It gets no line, so the printed numbers can jump,
            // for example from [1] to [3].
            if (code == 0) continue;
            // The set-up's own name and magnification hold for a user code; a catalogue code
            // replaces both below.
            const WCHAR* name = own.szName;
            double magnification = own.dMagnification;
            // Zeroed, so that an nCode of 0 after the search reads as no match. Declared outside
            // the if because name may point into it when the line is formatted.
            ObjectiveEntry entry{};
            if (code < kUserCodeFirst) {
                m_info.FindObjective(code, entry);
                if (entry.nCode == 0) continue;
                name = entry.szName;
                magnification = entry.dMagnification;
            }
            Line(qm::Format(u"  %s[%d] : NAME=%s, MAG=%.*fx", objective.c_str(), p, name, Decimals(magnification),
                            magnification));
        }
        // Lists the own objectives that have a code, whether or not the block above selected them.
        if (m_in.controllerType != 3) {
            const std::u16string optional = Label(IDS_LIST_OPTIONAL_OBJ);
            for (int p = 1; p <= NosepiecePositions(); ++p) {
                const OptionalObjective& own = n.optional[p - 1];
                if (own.nCode == 0) continue;
                Line(qm::Format(u"  %s[%d] : NAME=%s, SERIES=%s, TYPE=%s", optional.c_str(), p, own.szName,
                                own.szSeries, own.szType));
                // Each %.*f takes its decimals from the argument before the value: WD gets 2 and
                // NA gets 3, so an NA of 0.9 prints as 0.900.
                Line(qm::Format(u"                      MAG=%.*fx, WD=%.*f, NA=%.*f, DIC=%s",
                                Decimals(own.dMagnification), own.dMagnification, 2, own.dWorkingDistance, 3,
                                own.dNumericalAperture, own.szDic));
            }
        }
        if (m_in.nosepieceControl) {
            Pair(IDS_LIST_SAFETY, OnOff(n.bSafetyLock));
            Empty();
        }
    }

    int Decimals(double magnification) const { return m_util.DecimalsForValue(magnification, kMagnificationSteps); }

    // A filter's name: the catalogue's below the user codes, the set-up's
    // own for a user code, "---" for a code past the nine own names.
    std::u16string FilterName(int code, const WCHAR (&own)[kSetupUserItemCount][11],
                              void (CInfoData::*catalogue)(int, WCHAR*, std::size_t) const) const {
        if (code < kUserCodeFirst) {
            // Room for ten characters and the terminator, as in the set-up's own names. Zeroed, so
            // the result is an empty text if the getter writes nothing.
            WCHAR name[11] = {};
            (m_info.*catalogue)(code, name, std::size(name));
            return name;
        }
        if (code > kUserCodeLast) return kNoText;
        // The code kUserCodeFirst itself picks own[0]. The check above keeps the index from
        // running past the last own name.
        return own[code - kUserCodeFirst];
    }

    // Takes filter codes, not names: FilterName resolves each one with the matching name table of
    // the set-up and the matching catalogue getter.
    void CubeLine(const std::u16string& label, int p, const WCHAR* name, int ex, int dm, int ba) {
        const SetupFilter& f = m_setup.filter;
        Line(qm::Format(u"  %s[%d] : NAME=%s, EX=%s, DM=%s, BA=%s", label.c_str(), p, name,
                        FilterName(ex, f.szExciter, &CInfoData::GetExcitationFilterName).c_str(),
                        FilterName(dm, f.szDichroic, &CInfoData::GetDichroicMirrorName).c_str(),
                        FilterName(ba, f.szBarrier, &CInfoData::GetBarrierFilterName).c_str()));
    }

    // Positions 1 and 2 of a cassette hold the bright and dark field blocks.
    void FixedCubes(const std::u16string& label) {
        // The format's %.*s with a precision of 10 prints the first ten dashes of this longer run.
        constexpr const WCHAR* kDashes = u"--------------------";
        const WCHAR* names[] = {u"BF", u"DF"};
        for (int p = 1; p <= 2; ++p)
            Line(qm::Format(u"  %s[%d] : NAME=%s, EX=%.*s, DM=%.*s, BA=%.*s", label.c_str(), p, names[p - 1], 10,
                            kDashes, 10, kDashes, 10, kDashes));
    }

    // Three blocks under one heading: the selected cubes, the set-up's own cubes and its own
    // filter names. Both cube blocks open with FixedCubes, so positions 1 and 2 appear whatever
    // FilterPositions gives, and the loops start at 3.
    void FilterCube() {
        const SetupFilter& f = m_setup.filter;
        Heading(IDS_LIST_FILTER_CUBE);
        const std::u16string cube = Label(IDS_LIST_CUBE);
        FixedCubes(cube);
        for (int p = 3; p <= FilterPositions(); ++p) {
            const int code = f.nCubeCode[p - 1];
            if (code == 0) continue;
            // Starts as a copy of the set-up's own block at this position, which is what a user
            // code shows; a catalogue code is looked up into the same copy.
            FilterBlockEntry entry = f.optional[p - 1];
            if (code < kUserCodeFirst) {
                m_info.FindFilterBlock(code, entry);
                if (entry.nCode == 0) continue;
            }
            CubeLine(cube, p, entry.szName, entry.nExcitation, entry.nDichroic, entry.nBarrier);
        }
        const std::u16string optional = Label(IDS_LIST_OPTIONAL_CUBE);
        FixedCubes(optional);
        for (int p = 3; p <= FilterPositions(); ++p) {
            const FilterBlockEntry& own = f.optional[p - 1];
            if (own.nCode != 0) CubeLine(optional, p, own.szName, own.nExcitation, own.nDichroic, own.nBarrier);
        }
        const std::u16string item = Label(IDS_LIST_OPTIONAL_ITEM);
        for (int i = 0; i < kSetupUserItemCount; ++i)
            Line(qm::Format(u"  %s[%d] : EX=%s, DM=%s, BA=%s", item.c_str(), i + 1, f.szExciter[i], f.szDichroic[i],
                            f.szBarrier[i]));
        Empty();
    }

    void Illuminator() {
        Heading(IDS_LIST_ILLUMINATOR);
        // Lamp type 1 is LED; another value, 0 included, reads as halogen.
        const std::u16string epi = Label(m_setup.nEpiLampType == 1 ? IDS_LIST_LED : IDS_LIST_HALOGEN);
        const std::u16string dia = Label(m_setup.nDiaLampType == 1 ? IDS_LIST_LED : IDS_LIST_HALOGEN);
        Pair(IDS_LIST_EPI_ILLUMINATOR, epi.c_str());
        Pair(IDS_LIST_DIA_ILLUMINATOR, dia.c_str());
        Empty();
    }

    // Shared by both interlock layouts, so that their position lines have the same indent.
    static const WCHAR* NosepiecePrefix() { return u"             NOSEPIECE=%d"; }

    void InterlockType4() {
        const SetupInterlock& lock = m_setup.interlock;
        Heading(IDS_LIST_INTERLOCK);
        // Without an accepted password the section shrinks to its heading and the blank line.
        if (m_in.passwordAccepted) {
            const std::u16string mode = Label(IDS_LIST_OBSERVATION_MODE);
            for (int i = 0; i < kSetupObservationCount; ++i) {
                // The same i indexes the mode codes, the keys and the record's observations, so
                // these must keep one common order.
                if (!ObservationHasPresets(i) || kObservationModeCodes[i] == kDicMode) continue;
                ObservationLine(qm::Format(u"  %s : %s", mode.c_str(), kObservationKeys[i]));
                if (!m_setup.composeCurrent.bNosepiece) continue;
                for (int p = 1; p <= NosepiecePositions(); ++p) {
                    const PresetCell& cell = lock.observation[i].cell[p - 1];
                    std::u16string text = qm::Format(NosepiecePrefix(), p);
                    // A default cell hides its stored presets; position 2 then reads NOSEPIECE=2,
                    // DEFAULT.
                    if (cell.bDefault) {
                        text += u", DEFAULT";
                    } else {
                        // Here 0 stands for no text id, so an index outside the table ends up as
                        // kNoText and no string is loaded.
                        const UINT aperture = Entry(kAperturePresetTextIds, cell.nAperturePreset, 0u);
                        text += qm::Format(u", %s(%s), APERTURE=%s",
                                           Entry(kFilterPositionTexts, cell.nFilterPosition, kNoText),
                                           Entry(kIlluminantPresetTexts, cell.nIlluminantPreset, kNoText),
                                           aperture != 0 ? Label(aperture).c_str() : kNoText);
                    }
                    ObservationLine(std::move(text));
                }
            }
        }
        Empty();
    }

    // Finds the display text of a stored lamp word: the word gives the row and the illumination
    // mode the column. An unknown word gives an empty text, and a mode other than EPI or DIA takes
    // the combined column. kLampWords and kLampDisplayRows must therefore keep the same row order.
    const WCHAR* LampText(const WCHAR* lampWord) const {
        const int row = SetupTableIndexOf(kLampWords, lampWord);
        if (row < 0) return u"";
        const WCHAR* mode = m_setup.interlock.szIlluminationMode;
        if (Is(mode, u"EPI")) return kLampDisplayRows[row].szEpi;
        if (Is(mode, u"DIA")) return kLampDisplayRows[row].szDia;
        return kLampDisplayRows[row].szCombined;
    }

    void Interlock() {
        const SetupInterlock& lock = m_setup.interlock;
        const SetupComposition& c = m_setup.composeCurrent;
        Heading(IDS_LIST_INTERLOCK);
        if (m_in.passwordAccepted) {
            const std::u16string mode = Label(IDS_LIST_OBSERVATION_MODE);
            const bool epiLamp = !Is(c.szEpiLamp, u"OFF");
            // For these two lamp words the position lines show the whole number nND in place of
            // dEpi.
            const bool epiByNd = Is(c.szEpiLamp, u"EXFO") || Is(c.szEpiLamp, u"FIBER");
            const bool diaLamp = !Is(c.szDiaLamp, u"OFF");
            // The decimals depend on the scale of a range and not on a cell, so they are worked
            // out once before the loop.
            const int epiDecimals = m_util.DecimalsForScale(m_info.m_rangeEpi.nValuePerUnit);
            const int apertureDecimals = m_util.DecimalsForScale(m_info.m_rangeAperture.nValuePerUnit);
            const int diaDecimals = m_util.DecimalsForScale(m_info.m_rangeDia.nValuePerUnit);
            const int dicDecimals = m_util.DecimalsForScale(m_info.m_rangeDic.nValuePerUnit);
            for (int i = 0; i < kSetupObservationCount; ++i) {
                if (!ObservationHasPresets(i)) continue;
                const ObservationPresets& o = lock.observation[i];
                const int code = kObservationModeCodes[i];
                const bool optional = code >= kFirstOptionalMode;
                if (!optional) {
                    ObservationLine(qm::Format(u"  %s : %s, LAMP=%s", mode.c_str(), o.szObservation, LampText(o.szLamp)));
                } else {
                    // With the optional unit OFF the interlock is reported as OFF, whatever
                    // bInterlock holds.
                    const bool off = Is(o.szOptional, u"OFF");
                    // nNosepieceNo counts from 0 and is printed from 1, so a stored 2 shows as
                    // NOSEPIECE=3.
                    ObservationLine(qm::Format(u"  %s : %s, %s, INTERLOCK=%s, LAMP=%s, OBJ.LOCK=%s, NOSEPIECE=%d",
                                               mode.c_str(), o.szObservation, o.szOptional,
                                               off ? kOff : OnOff(o.bInterlock), LampText(o.szLamp),
                                               OnOff(o.bObjectiveLock), o.nNosepieceNo + 1));
                }
                if (!c.bNosepiece) continue;
                // The DIC value needs the DIC unit and either the DIC mode itself or an optional
                // mode, code 7 or above, that is set to DIC.
                const bool dic = c.bDic && (code == kDicMode || (optional && Is(o.szOptional, u"DIC")));
                for (int p = 1; p <= NosepiecePositions(); ++p) {
                    const PresetCell& cell = o.cell[p - 1];
                    std::u16string text = qm::Format(NosepiecePrefix(), p);
                    if (epiLamp) {
                        text += epiByNd ? qm::Format(u", ND=%d", cell.nND)
                                        : qm::Format(u", EPI=%.*f", epiDecimals, cell.dEpi);
                    }
                    if (c.bApertureStop) text += qm::Format(u", APERTURE=%.*f", apertureDecimals, cell.dAperture);
                    if (diaLamp) text += qm::Format(u", DIA=%.*f", diaDecimals, cell.dDia);
                    if (dic) text += qm::Format(u", DIC=%.*f", dicDecimals, cell.dDic);
                    ObservationLine(std::move(text));
                }
            }
        }
        // Outside the password check, so the two modes are listed even when the presets are held
        // back.
        Pair(IDS_LIST_INTERLOCK_MODE, lock.bOptionalControl ? u"OPTIONAL" : u"DEFAULT");
        Pair(IDS_LIST_ILLUMINATION_MODE, lock.szIlluminationMode);
        Empty();
    }

    void Control() {
        const SetupControl& control = m_setup.control;
        const int type = m_in.controllerType;
        Heading(IDS_LIST_CONTROL);
        // The compensation values are stored per nosepiece position, so these lines need a
        // nosepiece as well as a focus unit that is not OFF.
        if (m_setup.composeCurrent.bNosepiece && !Is(m_setup.composeCurrent.szFocus, u"OFF") && type != 3) {
            const int decimals = m_util.DecimalsForScale(m_info.m_nFocusValuePerUnit);
            Pair(IDS_LIST_ALF, OnOff(control.bAlfMode));
            const std::u16string focus = Label(IDS_LIST_FOCUS);
            for (int p = 1; p <= NosepiecePositions(); ++p) {
                const double value = control.dCompensation[p - 1];
                // A value below the lower limit shows as dashes, while one equal to it still
                // prints: with a limit of 0, -1 gives dashes and 0 a number. The line carries no
                // position number, so its place in the block tells the position.
                if (value < control.dLowerLimit) {
                    Line(qm::Format(u"  %s : ---------", focus.c_str()));
                } else {
                    Line(qm::Format(u"  %s : %.*f", focus.c_str(), decimals, value));
                }
            }
            Line(qm::Format(u"  %s : %.*f", Label(IDS_LIST_UPPER_LIMIT).c_str(), decimals, control.dUpperLimit));
            Line(qm::Format(u"  %s : %.*f", Label(IDS_LIST_LOWER_LIMIT).c_str(), decimals, control.dLowerLimit));
        }
        if (type == 1 || type == 2 || type == 4) Pair(IDS_LIST_INITIALIZE_MODE, control.szInitialMode);
        Pair(IDS_LIST_SWITCH, OnOff(control.bSwitch));
        Pair(IDS_LIST_BUZZER, OnOff(control.bBuzzer));
    }

    const SetupListInput& m_in;
    const SetupRecord& m_setup;
    const CInfoData& m_info;
    CSetupUtil m_util;
    SetupList m_list;
};

}  // namespace

// The returned list owns its strings, so the input has to live just for this call.
SetupList BuildSetupList(const SetupListInput& input) { return ListBuilder(input).Build(); }
