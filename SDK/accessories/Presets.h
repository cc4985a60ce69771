/*
 * Exposes a microscope controller's presets as a COM object whose public methods fall into three
 * groups: mode properties held in typed parameter members, value operations per accessory, and
 * preset records per mode and objective. Before a private helper talks to the hardware, Begin
 * fetches the device and checks the gate, so a missing device is answered ahead of an unsupported
 * member. Memorised and user values share one set of helpers, told apart by a flag. In simulation
 * the answers come from arrays inside the object, which client threads and the status thread share
 * under one mutex.
 */
#pragma once
// The controller's observation presets: the current, initial and lamp modes
// and the autofocus unit's observation mode and recipe as parameter members,
// the user modes' definitions, interlocks and lamp on/off presets, the
// memorised and user values per mode and objective, and the per-objective
// preset strings and last values of controller type 4. What a controller
// offers depends on its type; a member it does not offer is E_NOTIMPL.
#include <array>
#include <mutex>
#include <string>

#include "SDK/accessories/ScopeAccessoryImpl.h"
#include "SDK/core/OrvekQmLib.h"
#include "SDK/core/QelParMemEnum.h"
#include "platform/atl/Atl.h"

// CComMultiThreadModel makes the reference count thread-safe but does not serialise method calls.
// Two clients can be inside this object at once, so a method that touches shared state has to do
// its own locking.
class CPresets : public CComObjectRootEx<CComMultiThreadModel>,
                 public CComCoClass<CPresets, &CLSID_Presets>,
                 public ISupportErrorInfo,
                 public IScopeAccessoryImpl<CPresets, IPresets, &IID_IPresets> {
public:
    CPresets();
    ~CPresets();

    // ATL answers a query for IUnknown from the first entry, so that entry has to stay a plain
    // interface entry; the order of the others affects lookup, not behaviour.
    BEGIN_COM_MAP(CPresets)
        COM_INTERFACE_ENTRY(IPresets1)
        COM_INTERFACE_ENTRY(IPresets)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    // --- ISupportErrorInfo ----------------------------------------------------
    HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID riid) override;

    // --- _IDeviceLink ---------------------------------------------------------
    HRESULT STDMETHODCALLTYPE _OnStatusChanged(BSTR strStatus) override;
    // A newly attached device can be of another controller type, so a member that worked before
    // this call may return E_NOTIMPL after it, and the reverse.
    HRESULT STDMETHODCALLTYPE put__Device(IDevice* pDevice) override;

    // --- IPresets1 ------------------------------------------------------------
    HRESULT STDMETHODCALLTYPE ApplyPresets(EnumObservationMode ObservationMode) override;
    // The result is in caller's units rather than device units. For the DIC shift that means a
    // pass through DicShiftFromDevice, whereas SetMemorizedPresets needs the opposite conversion.
    HRESULT STDMETHODCALLTYPE ReadMemorizedPresets(EnumAccessory Accessory, EnumObservationMode ObservationMode,
                                                   LONG ObjectivePosition, double* pCalculatedValue) override;
    // This form and the two after it name no mode or objective, while PresetOperation and
    // SetPresetValue require both. The Ex forms further down let the caller choose them
    // explicitly.
    HRESULT STDMETHODCALLTYPE AdjustMemorizedPresets(EnumAccessory Accessory) override;
    HRESULT STDMETHODCALLTYPE InitializeMemorizedPresets(EnumAccessory Accessory) override;
    HRESULT STDMETHODCALLTYPE SetMemorizedPresets(EnumAccessory Accessory, double dValue) override;
    HRESULT STDMETHODCALLTYPE ReadPresetModes(EnumObservationMode ObservationMode,
                                              EnumOptionalObservationMode* pOptionalObservationMode,
                                              EnumStatus* pInterlock) override;
    HRESULT STDMETHODCALLTYPE SetPresetModes(EnumObservationMode ObservationMode,
                                             EnumOptionalObservationMode OptionalObservationMode,
                                             EnumStatus Interlock) override;
    HRESULT STDMETHODCALLTYPE ReadInterlockMode(EnumAccessory Accessory, EnumInterlockMode* pValue) override;
    HRESULT STDMETHODCALLTYPE SetInterlockMode(EnumAccessory Accessory, EnumInterlockMode lMode) override;
    HRESULT STDMETHODCALLTYPE ReadLampPresets(EnumObservationMode ObservationMode,
                                              EnumLampPresets* pLampPreset) override;
    HRESULT STDMETHODCALLTYPE SetLampPresets(EnumObservationMode ObservationMode, EnumLampPresets LampPreset) override;
    // No observation mode is taken here, so a caller cannot ask for a default that differs by
    // mode, unlike the memorised and user values.
    HRESULT STDMETHODCALLTYPE ReadDefaultPresets(EnumAccessory Accessory, LONG ObjectivePosition,
                                                 double* pValue) override;
    HRESULT STDMETHODCALLTYPE AdjustMemorizedPresetsEx(EnumAccessory Accessory, EnumObservationMode ObservationMode,
                                                       LONG ObjectivePosition) override;
    HRESULT STDMETHODCALLTYPE InitializeMemorizedPresetsEx(EnumAccessory Accessory,
                                                           EnumObservationMode ObservationMode,
                                                           LONG ObjectivePosition) override;
    HRESULT STDMETHODCALLTYPE SetMemorizedPresetsEx(EnumAccessory Accessory, EnumObservationMode ObservationMode,
                                                    LONG ObjectivePosition, double dValue) override;
    HRESULT STDMETHODCALLTYPE ReadUserPresets(EnumAccessory Accessory, EnumObservationMode ObservationMode,
                                              LONG ObjectivePosition, double* pCalculatedValue) override;
    HRESULT STDMETHODCALLTYPE AdjustUserPresets(EnumAccessory Accessory) override;
    HRESULT STDMETHODCALLTYPE InitializeUserPresets(EnumAccessory Accessory) override;
    HRESULT STDMETHODCALLTYPE SetUserPresets(EnumAccessory Accessory, double dValue) override;
    HRESULT STDMETHODCALLTYPE AdjustUserPresetsEx(EnumAccessory Accessory, EnumObservationMode ObservationMode,
                                                  LONG ObjectivePosition) override;
    HRESULT STDMETHODCALLTYPE InitializeUserPresetsEx(EnumAccessory Accessory, EnumObservationMode ObservationMode,
                                                      LONG ObjectivePosition) override;
    HRESULT STDMETHODCALLTYPE SetUserPresetsEx(EnumAccessory Accessory, EnumObservationMode ObservationMode,
                                               LONG ObjectivePosition, double dValue) override;
    HRESULT STDMETHODCALLTYPE UpdateObservationInfo() override;
    // Each mode property comes in two forms: a VARIANT one for Automation clients and, with a
    // double underscore, one typed with the enumeration. Both have to act on the same parameter
    // member, or the two kinds of client would see different modes.
    HRESULT STDMETHODCALLTYPE get_ObservationMode(VARIANT* pVal) override;
    HRESULT STDMETHODCALLTYPE put_ObservationMode(VARIANT newVal) override;
    HRESULT STDMETHODCALLTYPE get__ObservationMode(EnumObservationMode* pVal) override;
    HRESULT STDMETHODCALLTYPE put__ObservationMode(EnumObservationMode newVal) override;
    HRESULT STDMETHODCALLTYPE get_EpiDiaLampMode(VARIANT* pVal) override;
    HRESULT STDMETHODCALLTYPE put_EpiDiaLampMode(VARIANT newVal) override;
    HRESULT STDMETHODCALLTYPE get__EpiDiaLampMode(EnumEpiDiaLampMode* pVal) override;
    HRESULT STDMETHODCALLTYPE put__EpiDiaLampMode(EnumEpiDiaLampMode newVal) override;
    HRESULT STDMETHODCALLTYPE get_InitialMode(VARIANT* pVal) override;
    HRESULT STDMETHODCALLTYPE put_InitialMode(VARIANT newVal) override;
    HRESULT STDMETHODCALLTYPE get__InitialMode(EnumObservationMode* pVal) override;
    HRESULT STDMETHODCALLTYPE put__InitialMode(EnumObservationMode newVal) override;
    HRESULT STDMETHODCALLTYPE SetPresetModesEx(EnumObservationMode ObservationMode,
                                               EnumOptionalObservationMode OptionalObservationMode,
                                               EnumStatus Interlock, LONG ObjectivePosition) override;
    // The objective position is an output here, although it is an input in SetPresetModesEx and in
    // the value methods above.
    HRESULT STDMETHODCALLTYPE ReadPresetModesEx(EnumObservationMode ObservationMode,
                                                EnumOptionalObservationMode* pOptionalObservationMode,
                                                EnumStatus* pInterlock, LONG* pObjectivePosition) override;
    HRESULT STDMETHODCALLTYPE get_AfObservationMode(VARIANT* pVal) override;
    HRESULT STDMETHODCALLTYPE put_AfObservationMode(VARIANT newVal) override;
    HRESULT STDMETHODCALLTYPE get__AfObservationMode(EnumAfObservationMode* pVal) override;
    HRESULT STDMETHODCALLTYPE put__AfObservationMode(EnumAfObservationMode newVal) override;
    HRESULT STDMETHODCALLTYPE get_AfRecipeMode(VARIANT* pVal) override;
    HRESULT STDMETHODCALLTYPE put_AfRecipeMode(VARIANT newVal) override;
    HRESULT STDMETHODCALLTYPE get__AfRecipeMode(EnumAfRecipeMode* pVal) override;
    HRESULT STDMETHODCALLTYPE put__AfRecipeMode(EnumAfRecipeMode newVal) override;

    // --- IPresets ---------------------------------------------------------------
    HRESULT STDMETHODCALLTYPE SetPresetsToDefault(EnumObservationMode ObservationMode, LONG ObjectivePosition) override;
    // The answer travels through pbIsDefault; a successful HRESULT says only that the question
    // could be answered.
    HRESULT STDMETHODCALLTYPE IsDefault(EnumObservationMode ObservationMode, LONG ObjectivePosition,
                                        LONG* pbIsDefault) override;
    // Three neighbouring parameters are all doubles, so swapped arguments compile without a
    // warning. GetLastValue returns them in the same order.
    HRESULT STDMETHODCALLTYPE SetLastValue(EnumObservationMode ObservationMode, LONG ObjectivePosition, double dEPI,
                                           double dDIA, double dEpiApertureStop) override;
    HRESULT STDMETHODCALLTYPE GetLastValue(EnumObservationMode ObservationMode, LONG ObjectivePosition, double* pdEPI,
                                           double* pdDIA, double* pdEpiApertureStop) override;
    HRESULT STDMETHODCALLTYPE SetPresets(EnumObservationMode ObservationMode, LONG ObjectivePosition,
                                         EnumIlluminantPresets IlluminantPresets, EnumAperturePresets AperturePresets,
                                         LONG FilterPosition) override;
    HRESULT STDMETHODCALLTYPE ReadPresets(EnumObservationMode ObservationMode, LONG ObjectivePosition,
                                          EnumIlluminantPresets* pIlluminantPresets,
                                          EnumAperturePresets* pAperturePresets, LONG* pFilterPosition) override;

    // Which controller types offer which members.
    enum class Gate { Modes, Apply, PerObjective, AfObservation, AfRecipe };

private:
    // One more than the highest mode, which leaves entry 0 spare and lets a mode be used as an
    // index directly. Mode 12 reaches the last entry; 13 would run past the end, and std::array's
    // operator[] does not check, so a mode needs a range check first.
    static constexpr int kModes = 13;       // indexed by observation mode 1-12
    static constexpr int kPositions = 6;    // indexed by objective position 1-5
    // The pointer is borrowed, with no reference added. A member of this object that kept a
    // counted one would form a cycle and stop the object from ever being released.
    IDispatch* Owner() { return static_cast<IPresets*>(this); }
    bool Offers(Gate gate) const;
    // The device, then the gate: NODEVICE or E_NOTIMPL, not reported.
    HRESULT Begin(Gate gate, CComPtr<IDevice>& device);

    // The filter-block code at a cassette position, -1 when unknown.
    LONG ReadBlockCode(IDevice* device, int position);
    HRESULT UpdateRecipeEnumeration();
    // The result is a plain LONG, so a caller converts it to the enumeration of the member it
    // passed. Gate, member, command and limits must all belong to the same mode; the compiler
    // cannot detect a mismatch.
    HRESULT ReadNumberedMode(Gate gate, CQelParamMember& member, const char* command, LONG lowest, LONG highest,
                             LONG& result);
    HRESULT SendNumberedMode(Gate gate, CQelParamMember& member, const char* command, LONG lowest, LONG highest,
                             LONG value);
    // A preset operation on the unit of an accessory: adjust or initialize.
    HRESULT PresetOperation(EnumAccessory accessory, EnumObservationMode mode, LONG position, bool user,
                            int operation);
    HRESULT SetPresetValue(EnumAccessory accessory, EnumObservationMode mode, LONG position, double value,
                           bool user);
    HRESULT ReadPresetValue(EnumAccessory accessory, EnumObservationMode mode, LONG position, double* pValue,
                            bool user);
    // The memorised DIC shift in device units around the controller's reference.
    HRESULT DicShiftToDevice(IDevice* device, double shift, LONG& steps);
    HRESULT DicShiftFromDevice(IDevice* device, LONG steps, double& shift);
    void ResetCachedPresets(long mode, long position);
    LONG IsCachedDefault(long mode, long position);
    // Returns a copy, so the text stays valid when another thread later changes the cached entry.
    std::string CachedPreset(long mode, long position);
    std::string CachedLastValue(long mode, long position);

    // Shares its enumeration type with m_InitialMode, so mixing up the two compiles. The autofocus
    // mode has a separate enumeration, and its numbers must not be exchanged with these.
    CQelParMemTypedEnum<EnumObservationMode> m_ObservationMode;
    CQelParMemTypedEnum<EnumEpiDiaLampMode> m_EpiDiaLampMode;
    CQelParMemTypedEnum<EnumObservationMode> m_InitialMode;
    CQelParMemTypedEnum<EnumAfObservationMode> m_AfObservationMode;
    CQelParMemTypedEnum<EnumAfRecipeMode> m_AfRecipeMode;

    // The caches below are the simulator's answers; client threads and the
    // status thread reach them, so a leaf lock guards them (nothing is
    // called while it is held).
    std::mutex m_cacheMutex;
    // Sized with kModes because units also run to 12, but the index is a unit, not a mode.
    // Changing kModes for the modes would resize this array too.
    std::array<LONG, kModes> m_lInterlock{};  // by interlock unit 1-12
    LONG m_lEpiLampType = 0;
    LONG m_lDiaLampType = 0;
    std::array<std::string, kModes> m_strModeDefinition;
    std::array<LONG, kModes> m_lLampPresets{};
    LONG m_bAfUnit = 0;
    // The mode comes first, then the objective: mode 3 at position 2 is m_strPreset[3][2]. Of the
    // 13 x 6 = 78 strings, 12 x 5 = 60 have a valid mode and position.
    std::array<std::array<std::string, kPositions>, kModes> m_strPreset;
    std::array<std::array<std::string, kPositions>, kModes> m_strLastValue;
};
