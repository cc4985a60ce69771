/*
 * Keeps the device information block and answers look-ups in it. Init gives an empty block with
 * default position counts and controller type, and the copy methods move the whole block or chosen
 * groups of it. The Find and Get methods scan a table from the front and let the first match win,
 * with the stored count bounded by the table's capacity. Code and name look-ups share the two
 * templates FindCode and FindName, so the public methods only choose the table, its capacity and
 * the highest code worth searching.
 */
#include "setupcontrol/core/InfoData.h"

#include <algorithm>
#include <cstring>

namespace {

// Counts come from the SDK; a lookup never reads past the capacity.
int Bounded(int count, int capacity) {
    // With a capacity of 249, a count of -1 becomes 0 and the scan finds nothing, while 300
    // becomes 249.
    return std::clamp(count, 0, capacity);
}

// Exact, case-sensitive match. The loop ends at the first difference or at the end of `a`, so
// neither text is read past its terminator: "Ab" against "Abc" stops at 0 against 'c' and is
// unequal.
bool SameText(const WCHAR* a, const WCHAR* b) {
    while (*a != 0 && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

// Code 0 doubles as "not found", so a null name, an empty table and an unknown name all look alike
// to the caller.
template <std::size_t Chars>
int FindCode(const CatalogueNameT<Chars>* entries, int count, int capacity, const WCHAR* name) {
    if (name == nullptr) {
        return 0;
    }
    count = Bounded(count, capacity);
    for (int i = 0; i < count; ++i) {
        if (SameText(entries[i].szName, name)) {
            return entries[i].nCode;
        }
    }
    return 0;
}

template <std::size_t Chars>
void FindName(const CatalogueNameT<Chars>* entries, int count, int capacity, int code, int codeLimit,
              WCHAR* text, std::size_t chars) {
    if (text == nullptr || chars == 0) {
        return;
    }
    // Emptied before the limit check and the search, so each later way out without a match leaves
    // an empty text rather than the caller's old one.
    text[0] = 0;
    if (code > codeLimit) {
        return;
    }
    count = Bounded(count, capacity);
    for (int i = 0; i < count; ++i) {
        if (entries[i].nCode == code) {
            SetupCopyText(text, chars, entries[i].szName);
            return;
        }
    }
}

}  // namespace

CInfoData::CInfoData() {
    Init();
}

CInfoData::CInfoData(const CInfoData& other) {
    CopyFrom(other);
}

void CInfoData::Init() {
    // Clearing the object as raw bytes, and copying it so below, works only while the class stays
    // plain data: a virtual function or a member that owns memory would be corrupted. The zeroed
    // counts make each catalogue read as empty.
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
    m_nNosepieceNum = 5;
    m_nFilterNum = 4;
    m_nControllerType = kInfoDefaultControllerType;
}

// Unlike CopyFrom, this carries the controller type over too, so it is the way to hand on a
// complete block.
void CInfoData::CopyTo(CInfoData& other) const {
    if (&other != this) {
        std::memcpy(static_cast<void*>(&other), this, sizeof(*this));
    }
}

void CInfoData::CopyFrom(const CInfoData& other) {
    if (&other == this) {
        return;
    }
    Init();
    // Init has just put the default type in place, and it is saved here because the memcpy
    // overwrites it. A source of type 5 therefore leaves this block at type 2, whatever type it
    // held before.
    int type = m_nControllerType;
    std::memcpy(static_cast<void*>(this), &other, sizeof(*this));
    m_nControllerType = type;
}

// Tables are copied at full capacity together with their counts, so no count in `other` can refer
// to entries of an older catalogue. Filters, ranges and controller type in `other` stay as they
// were.
void CInfoData::CopyNosepieceTo(CInfoData& other) const {
    other.m_nNosepieceNum = m_nNosepieceNum;
    other.m_nObjectiveNum = m_nObjectiveNum;
    std::memcpy(other.m_Objective, m_Objective, sizeof(m_Objective));
    other.m_nObjectiveModelNum = m_nObjectiveModelNum;
    std::memcpy(other.m_ObjectiveModel, m_ObjectiveModel, sizeof(m_ObjectiveModel));
    other.m_nObjectiveTypeNum = m_nObjectiveTypeNum;
    std::memcpy(other.m_ObjectiveType, m_ObjectiveType, sizeof(m_ObjectiveType));
    other.m_nObjectiveDicNum = m_nObjectiveDicNum;
    std::memcpy(other.m_ObjectiveDic, m_ObjectiveDic, sizeof(m_ObjectiveDic));
}

void CInfoData::CopyRangesTo(CInfoData& other) const {
    other.m_rangeEpi = m_rangeEpi;
    other.m_rangeAperture = m_rangeAperture;
    other.m_rangeDia = m_rangeDia;
    other.m_rangeDic = m_rangeDic;
}

void CInfoData::FindObjective(int code, ObjectiveEntry& entry) const {
    int count = Bounded(m_nObjectiveNum, kInfoObjectiveCapacity);
    for (int i = 0; i < count; ++i) {
        if (m_Objective[i].nCode == code) {
            entry = m_Objective[i];
            return;
        }
    }
    // The other fields keep the caller's earlier contents, so nCode has to be tested before they
    // are used.
    entry.nCode = 0;
}

void CInfoData::FindFilterBlock(int code, FilterBlockEntry& entry) const {
    entry.nCode = 0;
    // The limit matches the 249 entries a filter table can hold: 249 is still searched, 250 is
    // not.
    if (code >= 250) {
        return;
    }
    int count = Bounded(m_nFilterBlockNum, kInfoFilterCapacity);
    for (int i = 0; i < count; ++i) {
        if (m_FilterBlock[i].nCode == code) {
            entry = m_FilterBlock[i];
            return;
        }
    }
}

int CInfoData::FindObjectiveModelCode(const WCHAR* name) const {
    return FindCode(m_ObjectiveModel, m_nObjectiveModelNum, kInfoObjectiveNameCapacity, name);
}

int CInfoData::FindObjectiveTypeCode(const WCHAR* name) const {
    return FindCode(m_ObjectiveType, m_nObjectiveTypeNum, kInfoObjectiveNameCapacity, name);
}

int CInfoData::FindObjectiveDicCode(const WCHAR* name) const {
    return FindCode(m_ObjectiveDic, m_nObjectiveDicNum, kInfoObjectiveDicCapacity, name);
}

// The limit of 64 is passed on to FindName: code 64 is still looked up, 65 gives an empty name
// without a search. The filter name getters below do the same with 249.
void CInfoData::GetObjectiveModelName(int code, WCHAR* text, std::size_t chars) const {
    FindName(m_ObjectiveModel, m_nObjectiveModelNum, kInfoObjectiveNameCapacity, code, 64, text, chars);
}

void CInfoData::GetObjectiveTypeName(int code, WCHAR* text, std::size_t chars) const {
    FindName(m_ObjectiveType, m_nObjectiveTypeNum, kInfoObjectiveNameCapacity, code, 64, text, chars);
}

void CInfoData::GetObjectiveDicName(int code, WCHAR* text, std::size_t chars) const {
    FindName(m_ObjectiveDic, m_nObjectiveDicNum, kInfoObjectiveDicCapacity, code, 64, text, chars);
}

void CInfoData::GetExcitationFilterName(int code, WCHAR* text, std::size_t chars) const {
    FindName(m_Exciter, m_nExciterNum, kInfoFilterCapacity, code, 249, text, chars);
}

void CInfoData::GetDichroicMirrorName(int code, WCHAR* text, std::size_t chars) const {
    FindName(m_Dichroic, m_nDichroicNum, kInfoFilterCapacity, code, 249, text, chars);
}

void CInfoData::GetBarrierFilterName(int code, WCHAR* text, std::size_t chars) const {
    FindName(m_Barrier, m_nBarrierNum, kInfoFilterCapacity, code, 249, text, chars);
}
