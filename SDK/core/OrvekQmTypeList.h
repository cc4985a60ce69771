/*
 * Holds the enumerations and records as macro lists that take another macro as argument, so that
 * one list can produce both declarations and descriptive tables. The outer lists name each type
 * with its GUID, and the user of a list pastes that name onto QM_ENUM_ or QM_RECORD_ to reach the
 * members. A new type therefore needs its own list and an entry in the outer one, spelled alike.
 * The enumerations are declared unscoped, so their member names share one scope and must differ
 * across all lists. Values are written out because many sequences have gaps or do not start at
 * zero.
 */
#pragma once
// The enumerations and records of the ORVEKQMLib type library, written
// once: each list gives the C++ type (OrvekQmTypes.h) and the library's
// description of it (OrvekQmLibrary.cpp), which the module registers.
//
// QM_ORVEKQM_ENUMS(X) calls X(name, guid) for every enumeration, in library
// order; QM_ENUM_<name>(M) calls M(member, value) for its members. The error
// enumeration, which has no GUID, is QM_ENUM_Enum_OrvekQmError alone.
// QM_ORVEKQM_RECORDS(X) calls X(name, guid) for every record, inner records
// first; QM_RECORD_<name>(F, R) calls F(R, C++ type, field) for its fields.

#define QM_ENUM_EnumStatus(M) \
    M(StatusUnknown, -1) \
    M(StatusFalse, 0) \
    M(StatusTrue, 1)

// Zero is not a member, so a zero-initialised variable holds no listed controller, not even
// ControllerUnknown.
#define QM_ENUM_EnumController(M) \
    M(ControllerUnknown, -1) \
    M(QM_Controller, 1) \
    M(X_Controller, 2) \
    M(AF_Controller, 3) \
    M(QM720WKR_Controller, 4) \
    M(QM860PH_Controller, 5) \
    M(QMHRBSN_Controller, 6) \
    M(QMOTYK_Controller, 7)

// There is no Unknown member here, unlike in the other enumerations with a GUID; the values run
// from 1 to 12 without a gap.
#define QM_ENUM_EnumAccessory(M) \
    M(AccessoryNosepiece, 1) \
    M(AccessoryEpiLamp, 2) \
    M(AccessoryEpiLampVoltage, 3) \
    M(AccessoryDiaLamp, 4) \
    M(AccessoryDiaLampVoltage, 5) \
    M(AccessoryFilterBlockCassette, 6) \
    M(AccessoryEpiApertureStop, 7) \
    M(AccessoryZDrive, 8) \
    M(AccessoryDICPrism, 9) \
    M(AccessoryDICPrismShift, 10) \
    M(AccessoryNDFilter, 11) \
    M(AccessoryEpiShutter, 12)

// None is 0 and Unknown is -1, so a test for nonzero also catches the unknown state.
#define QM_ENUM_EnumLimitation(M) \
    M(LimitationUnknown, -1) \
    M(LimitationNone, 0) \
    M(LimitationLower, 1) \
    M(LimitationUpper, 2) \
    M(LimitationError, 3)

// The positions start at 1; zero is neither a position nor the unknown state.
#define QM_ENUM_EnumDICPosition(M) \
    M(DICPositionUnknown, -1) \
    M(DICPositionA, 1) \
    M(DICPositionB, 2)

// Here the number in the name equals the value, which does not hold for EnumTolerance below.
#define QM_ENUM_EnumSpeed(M) \
    M(SpeedUnknown, -1) \
    M(Speed0, 0) \
    M(Speed1, 1) \
    M(Speed2, 2) \
    M(Speed3, 3) \
    M(Speed4, 4) \
    M(Speed5, 5) \
    M(Speed6, 6) \
    M(Speed7, 7)

// The number in the name is one more than the value: Tolerance1 is 0 and Tolerance10 is 9.
// Converting between the two needs that shift.
#define QM_ENUM_EnumTolerance(M) \
    M(ToleranceUnknown, -1) \
    M(Tolerance1, 0) \
    M(Tolerance2, 1) \
    M(Tolerance3, 2) \
    M(Tolerance4, 3) \
    M(Tolerance5, 4) \
    M(Tolerance6, 5) \
    M(Tolerance7, 6) \
    M(Tolerance8, 7) \
    M(Tolerance9, 8) \
    M(Tolerance10, 9)

// Unknown is 0 here, not -1 as in most of these lists, so a shared test against -1 would miss it.
#define QM_ENUM_EnumZDriveType(M) \
    M(ZDriveTypeUnknown, 0) \
    M(ZDriveTypeZKA_ZKB, 1) \
    M(ZDriveTypeModuleAF, 2)

// The values jump from 3 to 9, so they cannot serve as an index into a table of four states.
#define QM_ENUM_EnumAfStatus(M) \
    M(AfStatusUnknown, -1) \
    M(AfStatusJustFocus, 1) \
    M(AfStatusUnderFocus, 2) \
    M(AfStatusOverFocus, 3) \
    M(AfStatusOutOfRange, 9)

#define QM_ENUM_EnumAf(M) \
    M(AfUnknown, -1) \
    M(AfWait, 1) \
    M(AfRun, 2)

// AfSearchMode1 and AfSearchMode2 belong to this enumeration, although their names begin like
// those of EnumSearchMode. The values overlap too: AfSearchMode1 and AfSearchModeUp are both 1.
#define QM_ENUM_EnumAfSearch(M) \
    M(AfSearchUnknown, -1) \
    M(AfSearchMode1, 1) \
    M(AfSearchMode2, 2)

#define QM_ENUM_EnumSearchMode(M) \
    M(AfSearchModeUnknown, -1) \
    M(AfSearchModeWait, 0) \
    M(AfSearchModeUp, 1) \
    M(AfSearchModeUpDown, 2)

// Unknown is 0, and 3, 4 and 6 are not members, so a number has to be checked against the list and
// not just against its ends.
#define QM_ENUM_EnumLampType(M) \
    M(LampTypeUnknown, 0) \
    M(LampTypeInternal, 1) \
    M(LampTypeOutside, 2) \
    M(LampTypeLED, 5) \
    M(LampTypeInternalLED, 7) \
    M(LampTypeOutsideLED, 8)

// The number in the name is only a rank, and the value is a different number: Transmission4 is 25,
// not 4. Sorting by value still keeps the order of the ranks.
#define QM_ENUM_EnumTransmission(M) \
    M(TransmissionUnknown, -1) \
    M(Transmission0, 0) \
    M(Transmission1, 3) \
    M(Transmission2, 6) \
    M(Transmission3, 12) \
    M(Transmission4, 25) \
    M(Transmission5, 50) \
    M(Transmission6, 100)

// Unknown is 0, and the values 1 and 2 are not members.
#define QM_ENUM_EnumFiberType(M) \
    M(FiberTypeUnknown, 0) \
    M(FiberTypeExfo, 3) \
    M(FiberTypeOrvek, 4)

// These are plain numbers, not bits: ZLimitAndSkip is 4, whereas ZLimit | Skip would give 3, which
// is Skip. Compare for equality instead of masking.
#define QM_ENUM_EnumNosepieceControl(M) \
    M(NosepieceControlUnknown, -1) \
    M(NosepieceControlNone, 1) \
    M(ZLimit, 2) \
    M(Skip, 3) \
    M(ZLimitAndSkip, 4)

#define QM_ENUM_EnumFilterType(M) \
    M(FilterUnknown, -1) \
    M(FilterNotMounted, 0) \
    M(ExcitationFilter, 1) \
    M(BarrierFilter, 2) \
    M(DichroicMirror, 3) \
    M(FilterBlock, 4)

// The values 6, 13 and 14 are not members. ObservationModeAll is 15, but the others are
// consecutive numbers and not bits: DIC is 3, which is also BrightField | DarkField.
#define QM_ENUM_EnumObservationMode(M) \
    M(ObservationModeUnknown, -1) \
    M(ObservationModeNone, 0) \
    M(BrightField, 1) \
    M(DarkField, 2) \
    M(DIC, 3) \
    M(Fluorescence1, 4) \
    M(Fluorescence2, 5) \
    M(ObservationMode1, 7) \
    M(ObservationMode2, 8) \
    M(ObservationMode3, 9) \
    M(ObservationMode4, 10) \
    M(ObservationMode5, 11) \
    M(ObservationMode6, 12) \
    M(ObservationModeAll, 15)

// From 1 to 10 the values come in pairs built on the first five modes of EnumObservationMode: mode
// n has its EpiDia form at 2n - 1 and its Epi form at 2n. DIC is 3, so DICEpiDia is 5 and DICEpi
// is 6. OptionalObservationDia at 11 stands outside this pattern.
#define QM_ENUM_EnumOptionalObservationMode(M) \
    M(OptionalObservationModeUnknown, -1) \
    M(OptionalObservationModeNone, 0) \
    M(BrightFieldEpiDia, 1) \
    M(BrightFieldEpi, 2) \
    M(DarkFieldEpiDia, 3) \
    M(DarkFieldEpi, 4) \
    M(DICEpiDia, 5) \
    M(DICEpi, 6) \
    M(Fluorescence1EpiDia, 7) \
    M(Fluorescence1Epi, 8) \
    M(Fluorescence2EpiDia, 9) \
    M(Fluorescence2Epi, 10) \
    M(OptionalObservationDia, 11)

// Unknown is nonzero, so used as a plain condition it would count as enabled; compare with
// InterlockEnabled.
#define QM_ENUM_EnumInterlockMode(M) \
    M(InterlockUnknown, -1) \
    M(InterlockDisabled, 0) \
    M(InterlockEnabled, 1)

// The nine presets are the pairs of an Epi state (On, None, Off) and a Dia state (None, Off, On),
// numbered 3 * Epi + Dia by their places in these orders. EpiNoneDiaOn is 3 * 1 + 2 = 5. Note that
// the two orders differ.
#define QM_ENUM_EnumLampPresets(M) \
    M(LampPresetsUnknown, -1) \
    M(LampPresetsEpiOnDiaNone, 0) \
    M(LampPresetsEpiOnDiaOff, 1) \
    M(LampPresetsEpiOnDiaOn, 2) \
    M(LampPresetsEpiNoneDiaNone, 3) \
    M(LampPresetsEpiNoneDiaOff, 4) \
    M(LampPresetsEpiNoneDiaOn, 5) \
    M(LampPresetsEpiOffDiaNone, 6) \
    M(LampPresetsEpiOffDiaOff, 7) \
    M(LampPresetsEpiOffDiaOn, 8)

// Apart from Unknown the values also work as two bits, 1 for Epi and 2 for Dia, with EpiDiaEnable
// as 1 | 2 = 3. Unknown has every bit set, so test for it before masking.
#define QM_ENUM_EnumEpiDiaLampMode(M) \
    M(EpiDiaLampModeUnknown, -1) \
    M(EpiDiaDisable, 0) \
    M(EpiEnable, 1) \
    M(DiaEnable, 2) \
    M(EpiDiaEnable, 3)

#define QM_ENUM_EnumAfObservationMode(M) \
    M(AfObservationModeUnknown, -1) \
    M(AfBF, 1) \
    M(AfDF, 2) \
    M(AfOPT1, 3) \
    M(AfOPT2, 4)

// As in EnumTolerance the name counts from 1 and the value from 0: AfRecipe01 is 0.
#define QM_ENUM_EnumAfRecipeMode(M) \
    M(AfRecipeUnknown, -1) \
    M(AfRecipe01, 0) \
    M(AfRecipe02, 1) \
    M(AfRecipe03, 2) \
    M(AfRecipe04, 3) \
    M(AfRecipe05, 4) \
    M(AfRecipe06, 5) \
    M(AfRecipe07, 6) \
    M(AfRecipe08, 7) \
    M(AfRecipe09, 8) \
    M(AfRecipe10, 9)

// The same numbering as EnumLampPresets, but both states run Mem, Off, None: EpiOffDiaNone is 3 *
// 1 + 2 = 5. Since the orders differ, a number must not be carried from one enumeration to the
// other.
#define QM_ENUM_EnumIlluminantPresets(M) \
    M(IlluminantPresetsUnknown, -1) \
    M(IlluminantPresetsEpiMemDiaMem, 0) \
    M(IlluminantPresetsEpiMemDiaOff, 1) \
    M(IlluminantPresetsEpiMemDiaNone, 2) \
    M(IlluminantPresetsEpiOffDiaMem, 3) \
    M(IlluminantPresetsEpiOffDiaOff, 4) \
    M(IlluminantPresetsEpiOffDiaNone, 5) \
    M(IlluminantPresetsEpiNoneDiaMem, 6) \
    M(IlluminantPresetsEpiNoneDiaOff, 7) \
    M(IlluminantPresetsEpiNoneDiaNone, 8)

#define QM_ENUM_EnumAperturePresets(M) \
    M(AperturePresetsUnknown, -1) \
    M(KeepingRadius, 0) \
    M(StoredRadius, 1) \
    M(ThreeQuartersOfIris, 2)

// The literals exceed the range of int32_t, so without the cast they could not initialise these
// members. The results are negative and FAILED() holds for them when used as an HRESULT. The low
// words form groups that start at 1200, 1300, 1400 and 1500: ORVEKQM_ERROR_BUSY is 0x04B3, or
// 1203. To match an error from any object compare the low word, because the upper part depends on
// the object that returns it.
#define QM_ENUM_Enum_OrvekQmError(M) \
    M(ORVEKQM_DEVICE_ERROR_BASE, static_cast<int32_t>(0xE00A04B0u)) \
    M(ORVEKQM_ERROR_DRIVER, static_cast<int32_t>(0xE00A04B1u)) \
    M(ORVEKQM_ERROR_TRANSFER, static_cast<int32_t>(0xE00A04B2u)) \
    M(ORVEKQM_ERROR_BUSY, static_cast<int32_t>(0xE00A04B3u)) \
    M(ORVEKQM_ERROR_OVERFLOW, static_cast<int32_t>(0xE00A04B4u)) \
    M(ORVEKQM_ERROR_BADRESPONSE, static_cast<int32_t>(0xE00A04B5u)) \
    M(ORVEKQM_ERROR_DEVICE, static_cast<int32_t>(0xE00A04B6u)) \
    M(ORVEKQM_ERROR_PORTTIMEOUT, static_cast<int32_t>(0xE00A04B7u)) \
    M(ORVEKQM_ERROR_NOTCONNECTED, static_cast<int32_t>(0xE00A04B8u)) \
    M(ORVEKQM_ERROR_NODEVICE, static_cast<int32_t>(0xE00A04B9u)) \
    M(ORVEKQM_ERROR_INVALIDCMD, static_cast<int32_t>(0xE00A04BAu)) \
    M(ORVEKQM_ERROR_INVALIDARG, static_cast<int32_t>(0xE00A04BBu)) \
    M(ORVEKQM_ERROR_NOACCESSORY, static_cast<int32_t>(0xE00A04BCu)) \
    M(ORVEKQM_ERROR_SENDOVERFLOW, static_cast<int32_t>(0xE00A04BDu)) \
    M(ORVEKQM_ERROR_UNSAFE, static_cast<int32_t>(0xE00A04BEu)) \
    M(ORVEKQM_ERROR_TRANSMITFAIL, static_cast<int32_t>(0xE00A04BFu)) \
    M(ORVEKQM_ERROR_NODEVICES, static_cast<int32_t>(0xE00A04C0u)) \
    M(ORVEKQM_DATABASE_ERROR_BASE, static_cast<int32_t>(0xE00A0514u)) \
    M(ORVEKQM_ERROR_NOTCUSTOM, static_cast<int32_t>(0xE00A0515u)) \
    M(ORVEKQM_ERROR_DATABASEFULL, static_cast<int32_t>(0xE00A0516u)) \
    M(ORVEKQM_ERROR_CONSTANT, static_cast<int32_t>(0xE00A0517u)) \
    M(ORVEKQM_ERROR_BADPOSITION, static_cast<int32_t>(0xE00A0518u)) \
    M(ORVEKQM_ERROR_BADCODE, static_cast<int32_t>(0xE00A0519u)) \
    M(ORVEKQM_ERROR_NOTMOUNTED, static_cast<int32_t>(0xE00A051Au)) \
    M(ORVEKQM_ERROR_DIRECTSHOW, static_cast<int32_t>(0xE00A0578u)) \
    M(ORVEKQM_ERROR_INVALID_FORMAT, static_cast<int32_t>(0xE00A0579u)) \
    M(ORVEKQM_ERROR_GET_IMAGESIZE, static_cast<int32_t>(0xE00A057Au)) \
    M(ORVEKQM_ERROR_GET_IMAGE, static_cast<int32_t>(0xE00A057Bu)) \
    M(ORVEKQM_ERROR_GRAPH_RUNNING, static_cast<int32_t>(0xE00A057Cu)) \
    M(ORVEKQM_ERROR_INVALID_HANDLE, static_cast<int32_t>(0xE00A05DCu)) \
    M(ORVEKQM_ERROR_CREATE_FILE, static_cast<int32_t>(0xE00A05DDu))

// Clients know each enumeration by its GUID, so an existing one must stay as it is. A name without
// a matching QM_ENUM_ list does not compile.
#define QM_ORVEKQM_ENUMS(X) \
    X(EnumStatus, "4EF3009A-7E5F-4705-9839-EA12E7F19881") \
    X(EnumController, "1ADE81CE-346E-4B89-A722-0BA3B7073F0D") \
    X(EnumAccessory, "E9ABAA25-5229-4921-9A3C-04F3C46DE7C8") \
    X(EnumLimitation, "20DB7939-4BB3-49CD-BB8D-A5F56D2F336E") \
    X(EnumDICPosition, "812A5D59-50ED-4332-81E3-CF774AF0C451") \
    X(EnumSpeed, "0C6D4C27-2533-4A5B-8951-A151840CFC3C") \
    X(EnumTolerance, "8F729E94-7E9B-4A94-990F-F6BB7A4C1129") \
    X(EnumZDriveType, "3FCD39F1-30B9-4CC1-8DB3-1E9426369C0C") \
    X(EnumAfStatus, "C8D8E456-4065-47E3-86CE-28E891AF602F") \
    X(EnumAf, "78AB405A-0C71-4024-8DC0-3757E2F843F4") \
    X(EnumAfSearch, "AAEECE69-E99B-487C-BC0B-D01EDB274CCA") \
    X(EnumSearchMode, "DA71811A-45D4-4883-A254-37527E3C3DAE") \
    X(EnumLampType, "3B745C2A-EA7A-446A-9BD9-1103B7AB56CD") \
    X(EnumTransmission, "8B7001FE-486A-43EA-ACEB-03CE67E40DBF") \
    X(EnumFiberType, "A34A8816-7A8F-40A1-99DD-D02A1D081BFF") \
    X(EnumNosepieceControl, "E417196A-2EC2-4713-94A5-BAB945959FCE") \
    X(EnumFilterType, "CB359DB3-6746-4FD0-B8A2-38D659DBEE46") \
    X(EnumObservationMode, "028CCD93-EFA0-468E-B93C-C13E7A320FBE") \
    X(EnumOptionalObservationMode, "10D9C7F8-7B7E-4A8A-9939-2141901AF176") \
    X(EnumInterlockMode, "67463BD9-E081-4AD5-9147-B69D7EA9AAC8") \
    X(EnumLampPresets, "0CF46113-5C70-4424-BBB1-563FDC252ACB") \
    X(EnumEpiDiaLampMode, "330E1DDC-D87C-4A94-84FD-07AA036CF7E7") \
    X(EnumAfObservationMode, "46958F10-8738-429D-BDE8-6224AC7B7E63") \
    X(EnumAfRecipeMode, "318E8BA3-24D7-462F-9A5F-1607798EBA23") \
    X(EnumIlluminantPresets, "A19A38AD-BDB7-47E8-97EC-0EB902D988F8") \
    X(EnumAperturePresets, "A5790086-B63C-4D42-BF2F-089A31D21361")

// The order of the fields is the memory layout of the struct. A plain copy of the struct copies
// the BSTR pointer and not its text, so two copies must not both free it.
#define QM_RECORD_ElementData(F, R) \
    F(R, LONG, ElementPosition) \
    F(R, BSTR, ElementName)

// On a 64-bit build with default alignment the pointer and the two LONGs fill 16 bytes, so the
// doubles follow without padding and the record takes 48 bytes.
#define QM_RECORD_ObjectiveData(F, R) \
    F(R, BSTR, Description) \
    F(R, LONG, ObjectiveModel) \
    F(R, LONG, ObjectiveType) \
    F(R, double, Magnification) \
    F(R, double, WorkingDistance) \
    F(R, double, NumericalAperture) \
    F(R, LONG, CondenserType) \
    F(R, LONG, DICPrismPosition)

#define QM_RECORD_CompositionData(F, R) \
    F(R, LONG, ExcitationFilterCode) \
    F(R, LONG, DichroicMirrorCode) \
    F(R, LONG, BarrierFilterCode)

// Both parts are held by value, so this record also carries the BSTR of its ElementData, and
// releasing the record has to include that text.
#define QM_RECORD_FilterBlockData(F, R) \
    F(R, ElementData, Element) \
    F(R, CompositionData, Composition)

// The structs are declared in this order, so FilterBlockData must come after the two records it
// contains.
#define QM_ORVEKQM_RECORDS(X) \
    X(ElementData, "9595F283-BF84-4E1A-8357-BE0EE3D1844C") \
    X(ObjectiveData, "C111C5E4-A822-4E1D-B530-F67132324232") \
    X(CompositionData, "16CA4F5F-C075-4D16-A605-9CC91C13D279") \
    X(FilterBlockData, "BF4DF32B-45B6-46FB-AD15-68DC782485F5")
