#pragma once
// What the connected microscope can hold and accept: position counts,
// controller type, the objective and filter catalogues of the SDK's
// database and the value ranges of the lamps, the aperture stop, the DIC
// prism and the focus drive. A plain block of fixed capacity.
#include <cstddef>

#include "platform/base/Types.h"
#include "setupcontrol/core/SetupRecord.h"
#include "setupcontrol/core/ValueRange.h"

inline constexpr int kInfoObjectiveCapacity = 249;
inline constexpr int kInfoObjectiveNameCapacity = 64;  // models, types
inline constexpr int kInfoObjectiveDicCapacity = 2;
inline constexpr int kInfoFilterCapacity = 249;        // each filter catalogue and the filter blocks
inline constexpr int kInfoMaxNosepiecePositions = 7;
inline constexpr int kInfoMaxFilterPositions = 8;
inline constexpr int kInfoDefaultControllerType = 2;   // X_Controller

struct ObjectiveEntry {
    int nCode;   // the objective's 1-based position in the SDK database
    int nModel;
    int nType;
    double dMagnification;
    double dWorkingDistance;
    double dNumericalAperture;
    WCHAR szName[21];
    int nDicPosition;
};

template <std::size_t Chars>
struct CatalogueNameT {
    int nCode;
    WCHAR szName[Chars];
};
// Objective models, types and DICs.
using CatalogueName = CatalogueNameT<21>;
// Excitation filters, dichroic mirrors and barrier filters.
using FilterCatalogueName = CatalogueNameT<11>;

class CInfoData {
public:
    CInfoData();
    // A working copy: everything but the controller type, which keeps the
    // default. Never take the controller type from such a copy.
    CInfoData(const CInfoData& other);
    CInfoData& operator=(const CInfoData&) = delete;

    void Init();
    void CopyTo(CInfoData& other) const;
    void CopyFrom(const CInfoData& other);
    // The nosepiece position count and the objective catalogues (objectives,
    // models, types, DICs).
    void CopyNosepieceTo(CInfoData& other) const;
    // The EPI lamp, aperture stop, DIA lamp and DIC ranges.
    void CopyRangesTo(CInfoData& other) const;

    // The first objective with `code`; when there is none only entry.nCode
    // is set, to 0.
    void FindObjective(int code, ObjectiveEntry& entry) const;
    // The first filter block with `code`; entry.nCode 0 when there is none
    // (codes of 250 and above are not searched).
    void FindFilterBlock(int code, FilterBlockEntry& entry) const;
    // The code of the first entry named exactly `name`, 0 when none.
    int FindObjectiveModelCode(const WCHAR* name) const;
    int FindObjectiveTypeCode(const WCHAR* name) const;
    int FindObjectiveDicCode(const WCHAR* name) const;
    // The name of the entry with `code`, empty when none. `text` holds at
    // least `chars` characters with the terminator.
    void GetObjectiveModelName(int code, WCHAR* text, std::size_t chars) const;
    void GetObjectiveTypeName(int code, WCHAR* text, std::size_t chars) const;
    void GetObjectiveDicName(int code, WCHAR* text, std::size_t chars) const;
    void GetExcitationFilterName(int code, WCHAR* text, std::size_t chars) const;
    void GetDichroicMirrorName(int code, WCHAR* text, std::size_t chars) const;
    void GetBarrierFilterName(int code, WCHAR* text, std::size_t chars) const;

    int m_nNosepieceNum;
    int m_nFilterNum;
    int m_nControllerType;
    int m_nObjectiveNum;
    ObjectiveEntry m_Objective[kInfoObjectiveCapacity];
    int m_nObjectiveModelNum;
    CatalogueName m_ObjectiveModel[kInfoObjectiveNameCapacity];
    int m_nObjectiveTypeNum;
    CatalogueName m_ObjectiveType[kInfoObjectiveNameCapacity];
    int m_nObjectiveDicNum;
    CatalogueName m_ObjectiveDic[kInfoObjectiveDicCapacity];
    int m_nExciterNum;
    FilterCatalogueName m_Exciter[kInfoFilterCapacity];
    int m_nDichroicNum;
    FilterCatalogueName m_Dichroic[kInfoFilterCapacity];
    int m_nBarrierNum;
    FilterCatalogueName m_Barrier[kInfoFilterCapacity];
    int m_nFilterBlockNum;
    FilterBlockEntry m_FilterBlock[kInfoFilterCapacity];
    ValueRange m_rangeEpi;
    ValueRange m_rangeAperture;
    ValueRange m_rangeDia;
    ValueRange m_rangeDic;  // in thousandths
    int m_nFocusLower;
    int m_nFocusUpper;
    int m_nFocusValuePerUnit;
};
