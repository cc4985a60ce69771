/*
 * Simulates a microscope's COM object tree in memory, so that code written against the SDK runs
 * without hardware. ConnectFake puts a root and a device into theApp, and the root's getters
 * create child objects on demand. The children hold the same FakeMicroscope, so a value written
 * through one object is read back through another, even after the first is gone. An implemented
 * member normally passes its name to FakeMicroscope::Call, which logs it and returns the planned
 * result, and stored state changes only when that result is a success. A test fills the
 * description, connects it, runs the code and then inspects the description and its logs.
 */
#pragma once
// A stand-in for the SDK's root object, device, accessories and database,
// answering from one shared description of a microscope. Every member the
// set-up control does not use answers E_NOTIMPL; any call it uses can be
// made to fail by its name ("EpiLamp._UpperLimit", "Objectives.Item#3",
// "ObjectiveModels.Item#2.Name").
#include <atomic>
#include <map>
#include <tuple>
#include <utility>
#include <memory>
#include <string>
#include <vector>

#include "SDK/core/OrvekQmGuids.h"
#include "SDK/core/OrvekQmInterfaces.h"
#include "outside/QelParam2/QelParam2Interfaces.h"
#include "platform/base/CodePage.h"
#include "platform/com/Bstr.h"
#include "platform/com/Variant.h"
#include "setupcontrol/core/QMSetupApp.h"

namespace qm::test {

// Holds the state behind the fakes; the fake objects mostly carry just a name and a way to find
// their entry here. Tests may change fields between calls, because most values are looked up at
// the time of the call. There is no locking, so calls and changes have to come from one thread at
// a time.
struct FakeMicroscope {
    // The fakes report these numbers as they stand: perUnit is handed out through _ValuePerUnit
    // but never used to scale lower or upper.
    struct Range {
        LONG lower, upper, perUnit;
    };
    // An entry of the database's objective list, not of the nosepiece. The nosepiece's own data is
    // in objectiveCodes and magnifications, and nothing keeps the two in step.
    struct Objective {
        LONG model, type;
        double magnification, workingDistance, numericalAperture;
        LONG condenser, dicPosition;
        std::u16string name;
    };
    // One entry type serves the excitation, dichroic and barrier lists, which differ only in the
    // vector they are kept in.
    struct Filter {
        LONG code;
        std::u16string name;
    };
    // The last three numbers are filter codes as the SDK getters return them. They are not checked
    // against the codes in exciters, dichroics and barriers, so a test that needs matching entries
    // must set up both sides.
    struct Block {
        LONG code;
        std::u16string name;
        LONG excitation, dichroic, barrier;
    };

    // Reported by the device as its _QmDeviceType. No fake changes its behaviour by it, so a test
    // that switches the type must also set the limits and lists that should go with it.
    EnumController type = X_Controller;
    // Only the number reported as the nosepiece's upper limit. Its objective list is bounded by
    // the size of objectiveCodes instead, so with the defaults 5 positions are reported while
    // items 1 to 7 can be fetched. Raising this above 7 also needs longer objectiveCodes and
    // magnifications.
    LONG nosepiecePositions = 5;
    // Reported as the cassette's upper limit, independent of cubeCodes: with the defaults 4
    // positions are reported while items 1 to 8 answer.
    LONG filterPositions = 4;
    Range epi{0, 120, 10};
    // Serves both the epi aperture stop and the ND filter, so a limit written through either one
    // shows up in the other.
    Range aperture{0, 40, 10};
    // Serves both the dia lamp and the DIC prism, so a limit written through either one shows up
    // in the other.
    Range dia{0, 1000, 100};
    Range focus{-20000, 1050000, 100};
    // The DIC prism's phase difference, as its parameter object's limits.
    bool hasPhaseParameter = true;
    double phaseLower = -2.5;
    double phaseUpper = 2.5;
    // Plain names whose 1-based index in the list is their only identity.
    std::vector<std::u16string> models, types, dics;
    // Database objectives, filters and blocks that have been handed out keep references to the
    // elements of these vectors. Adding or removing entries while such an object is alive would
    // leave its reference dangling, so fill the vectors before the code under test fetches items.
    std::vector<Objective> objectives;
    std::vector<Filter> exciters, dichroics, barriers;
    std::vector<Block> blocks;
    // Calls that fail, by name, with their result; S_OK with a null result
    // for the object getters named in `nulls`.
    std::map<std::string, HRESULT> faults;
    // Looked at by HandOut only, and only once the fault check has passed: a failing result in
    // faults wins over an entry here. Text and number getters ignore it.
    std::vector<std::string> nulls;
    // Every call made, by name.
    std::vector<std::string> calls;
    // The controller's text commands: answers of reads by command (a read
    // without one gives no string), and every command sent, reads included.
    std::map<std::u16string, std::u16string> answers;
    // A command is recorded before its fault check, so commands that were made to fail are listed
    // as well.
    std::vector<std::u16string> commands;
    // Passed on unchanged by the device's IsSimulation.
    LONG isSimulation = 0;
    // "SET_ENABLE_DEC:" values given to the device.
    std::vector<LONG> enableDec;

    // What the exchange writes and reads back.
    std::u16string systemName = u"QM SYSTEM";
    // What ReadVersion returns; no fake writes it, so only the test can change it.
    std::u16string version = u"V1.00";
    std::u16string password;
    // The entry for turret position p is at index p - 1: position 3 has code 3 here and
    // magnification 20 in the next list. The two vectors run in parallel and must stay equally
    // long, since an objective's magnification is fetched with at(), which throws
    // std::out_of_range past the end.
    std::vector<LONG> objectiveCodes = {1, 2, 3, 4, 5, 6, 7};
    std::vector<double> magnifications = {4, 10, 20, 40, 60, 100, 150};
    // Codes of the cassette's filter blocks, indexed by position - 1 like objectiveCodes.
    std::vector<LONG> cubeCodes = {1, 2, 3, 4, 5, 6, 7, 8};
    EnumNosepieceControl nosepieceControl = NosepieceControlNone;
    // Presets by (accessory, observation mode, position), and per mode.
    std::map<std::tuple<LONG, LONG, LONG>, double> memorized;
    // The SDK's enum values are kept as LONG and cast back to their enum types when
    // ReadPresetModesEx returns them.
    struct PresetModes {
        LONG optional, interlock, position;
    };
    std::map<LONG, PresetModes> presetModes;
    // Keyed by observation mode. A mode without an entry reads as 3 through ReadLampPresets, not
    // as 0.
    std::map<LONG, LONG> lampPresets;
    // Keyed by accessory rather than by observation mode; an accessory without an entry reads as
    // 0.
    std::map<LONG, LONG> interlockModes;
    LONG epiDiaLampMode = EpiDiaEnable;
    LONG initialMode = 0;
    // The preset numbers of controller type 4 by (mode, position).
    struct Presets4 {
        LONG illuminant, aperture, filter;
    };
    std::map<std::pair<LONG, LONG>, Presets4> presets4;
    // Has the same (mode, position) key as presets4 but is filled separately: SetPresets writes 0,
    // SetPresetsToDefault writes 1, and a pair that was never touched reads as 0.
    std::map<std::pair<LONG, LONG>, LONG> isDefault;
    EnumStatus switchOn = StatusTrue;
    EnumStatus buzzerOn = StatusTrue;

    // The name is logged before the fault lookup, so failed calls appear in calls too. A fault
    // stays in force for each later call of that name until the test erases it. Reads and writes
    // have separate names, the write ending in "=": a fault on "EpiLamp._UpperLimit" leaves
    // "EpiLamp._UpperLimit=" working. A success code such as S_FALSE may be planned as well;
    // callers then carry on and return it.
    HRESULT Call(const std::string& name) {
        calls.push_back(name);
        auto fault = faults.find(name);
        return fault == faults.end() ? S_OK : fault->second;
    }
    // Names must match exactly, including the item number: "Objectives.Item#3" affects the third
    // entry alone.
    bool Null(const std::string& name) const {
        for (const std::string& n : nulls)
            if (n == name) return true;
        return false;
    }
};

using FakeScope = std::shared_ptr<FakeMicroscope>;

// IUnknown and IDispatch of a fake with one interface chain: every interface
// of the chain is the object itself.
template <class I, class... Chain>
class FakeObject : public I {
public:
    // The reference count starts at 1, so whoever creates a fake already owns a reference and
    // passes it on without AddRef.
    explicit FakeObject(FakeScope scope) : m_scope(std::move(scope)) {}
    // Has to be virtual because Release deletes through this base class while the object is of a
    // derived type.
    virtual ~FakeObject() = default;

    // A match adds a reference that the caller must release; otherwise the result pointer is null
    // and E_NOINTERFACE is returned. The fold over Chain is false for an empty chain, leaving
    // IUnknown, IDispatch and I. The same pointer can be returned for each of them because the
    // interfaces derive from one another in a single line.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (object == nullptr) return E_POINTER;
        *object = nullptr;
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == qm::uuidof<I>() ||
            ((riid == qm::uuidof<Chain>()) || ...)) {
            *object = static_cast<I*>(this);
            AddRef();
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
    // The new count is copied to a local because m_refs no longer exists once the object has been
    // deleted.
    ULONG STDMETHODCALLTYPE Release() override {
        ULONG left = --m_refs;
        if (left == 0) delete this;
        return left;
    }
    // The four IDispatch methods are refused, so the fakes can be used through their vtables only,
    // not through late binding by name or DISPID.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }

protected:
    // Shared ownership keeps the description alive for as long as any fake exists, even if the
    // test has already dropped its own pointer.
    FakeScope m_scope;

private:
    // Starts at 1 for the creator's reference; starting at 0 would make the first AddRef and
    // Release pair delete an object still in use.
    std::atomic<ULONG> m_refs{1};
};

// Hands out a new fake (or null when the scope says so) after the call's fault check.
template <class Fake, class I, class... Args>
HRESULT HandOut(const FakeScope& scope, const std::string& name, I** out, Args&&... args) {
    // A null out pointer is refused before Call, so such a call is not logged. After that the
    // result is cleared first, which gives the caller a null pointer on a planned failure as well
    // as on a planned null.
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    HRESULT hr = scope->Call(name);
    if (FAILED(hr)) return hr;
    // The new object's initial reference becomes the caller's, so no AddRef follows. Each call
    // creates a separate object: fetching the same item twice gives two pointers that differ but
    // work on the same state.
    if (!scope->Null(name)) *out = new Fake(scope, std::forward<Args>(args)...);
    return hr;
}

// SysAllocString makes a copy that the caller must free. Unlike HandOut, a failure leaves *out as
// it was, so callers have to initialise it themselves.
inline HRESULT GiveText(const FakeScope& scope, const std::string& name, const std::u16string& text, BSTR* out) {
    if (out == nullptr) return E_POINTER;
    HRESULT hr = scope->Call(name);
    if (SUCCEEDED(hr)) *out = SysAllocString(text.c_str());
    return hr;
}

// The value arrives already read, so the caller's lookup takes place even when the call is set to
// fail. On failure *out is left unchanged.
inline HRESULT GiveLong(const FakeScope& scope, const std::string& name, LONG value, LONG* out) {
    if (out == nullptr) return E_POINTER;
    HRESULT hr = scope->Call(name);
    if (SUCCEEDED(hr)) *out = value;
    return hr;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
// Passed to the QM_MEMBERS_ lists, which apply it to the members of an interface and so give each
// a body that returns E_NOTIMPL. These bodies do not go through Call: they are neither logged nor
// affected by faults. Since a class cannot define the same member twice, the stubs sit in a base
// class and the working members override them in a class derived from it.
#define QM_FAKE_SDK_STUB(Interface, kind, dispid, name, params) \
    HRESULT STDMETHODCALLTYPE QM_ORVEKQM_SLOT_NAME(kind, name) params override { return E_NOTIMPL; }

// --- the parameter object of the DIC prism's phase difference ---------------------

class FakeParameterStubs : public FakeObject<IQelParameter> {
public:
    using FakeObject::FakeObject;
    QM_MEMBERS_IQelParameter(QM_FAKE_SDK_STUB)
};

// Answers the two limits under the names "Phase.Minimum" and "Phase.Maximum"; other members keep
// their E_NOTIMPL stubs.
class FakeParameter : public FakeParameterStubs {
public:
    using FakeParameterStubs::FakeParameterStubs;
    HRESULT STDMETHODCALLTYPE get_Minimum(VARIANT* pVal) override { return Give("Phase.Minimum", m_scope->phaseLower, pVal); }
    HRESULT STDMETHODCALLTYPE get_Maximum(VARIANT* pVal) override { return Give("Phase.Maximum", m_scope->phaseUpper, pVal); }

private:
    // VariantInit overwrites the variant without freeing earlier contents, so the caller must pass
    // one that owns nothing. On failure the variant is not touched at all.
    HRESULT Give(const std::string& name, double value, VARIANT* out) {
        if (out == nullptr) return E_POINTER;
        HRESULT hr = m_scope->Call(name);
        if (SUCCEEDED(hr)) {
            VariantInit(out);
            out->vt = VT_R8;
            out->dblVal = value;
        }
        return hr;
    }
};

// --- accessories ----------------------------------------------------------------

#define QM_FAKE_SCOPE_ACCESSORY_STUBS \
    QM_MEMBERS__IDeviceLink(QM_FAKE_SDK_STUB) QM_MEMBERS_IScopeAccessory(QM_FAKE_SDK_STUB)

// The limits every accessory reports as it established them at link time.
template <class Stubs>
class FakeAccessory : public Stubs {
public:
    // range is a pointer to a member of FakeMicroscope, not a copy of the limits. It is applied to
    // the scope at each call, so changes made after the accessory was handed out are seen at once.
    FakeAccessory(FakeScope scope, std::string name, FakeMicroscope::Range FakeMicroscope::*range)
        : Stubs(std::move(scope)), m_name(std::move(name)), m_range(range) {}
    // With the name "EpiLamp" and the member epi this logs "EpiLamp._LowerLimit" and returns 0;
    // its two sisters return 120 and 10.
    HRESULT STDMETHODCALLTYPE get__LowerLimit(LONG* pVal) override {
        // The explicit this-> is required here: Stubs is a template parameter, so the compiler
        // does not look into it for an unqualified m_scope.
        return GiveLong(this->m_scope, m_name + "._LowerLimit", ((*this->m_scope).*m_range).lower, pVal);
    }
    HRESULT STDMETHODCALLTYPE get__UpperLimit(LONG* pVal) override {
        return GiveLong(this->m_scope, m_name + "._UpperLimit", ((*this->m_scope).*m_range).upper, pVal);
    }
    HRESULT STDMETHODCALLTYPE get__ValuePerUnit(LONG* pVal) override {
        return GiveLong(this->m_scope, m_name + "._ValuePerUnit", ((*this->m_scope).*m_range).perUnit, pVal);
    }
    // Takes any number, with no check against the lower limit, and writes it into the shared
    // range. Another accessory built on the same range reports the new limit too.
    HRESULT STDMETHODCALLTYPE put__UpperLimit(LONG newVal) override {
        HRESULT hr = this->m_scope->Call(m_name + "._UpperLimit=");
        if (SUCCEEDED(hr)) ((*this->m_scope).*m_range).upper = newVal;
        return hr;
    }
    HRESULT STDMETHODCALLTYPE put__LowerLimit(LONG newVal) override {
        HRESULT hr = this->m_scope->Call(m_name + "._LowerLimit=");
        if (SUCCEEDED(hr)) ((*this->m_scope).*m_range).lower = newVal;
        return hr;
    }
    // The unit is just the first three characters of the name: "DICPrism" gives "DIC" and "ZDrive"
    // gives "ZDr". "EpiLamp" and "EpiApertureStop" both give "Epi", so this text cannot tell those
    // two apart.
    HRESULT STDMETHODCALLTYPE get_Unit(BSTR* pVal) override {
        return GiveText(this->m_scope, m_name + ".Unit", qm::ToUtf16(m_name.substr(0, 3)), pVal);
    }
    // Reports mounted as a VT_I4 of 1. To simulate an accessory that is absent, use faults or
    // nulls on its getter. The variant is initialised before the fault check, so after a failure
    // it is VT_EMPTY.
    HRESULT STDMETHODCALLTYPE get_IsMounted(VARIANT* pVal) override {
        if (pVal == nullptr) return E_POINTER;
        VariantInit(pVal);
        HRESULT hr = this->m_scope->Call(m_name + ".IsMounted");
        if (SUCCEEDED(hr)) {
            pVal->vt = VT_I4;
            pVal->lVal = 1;
        }
        return hr;
    }

protected:
    // Prefix of the call names this accessory logs, and the part before the dot in the faults that
    // address it.
    std::string m_name;
    FakeMicroscope::Range FakeMicroscope::*m_range;
};

// The template arguments after the first are the interfaces QueryInterface accepts besides
// IEpiLamp, and the stub lists in the body have to cover the members of that same chain. An
// interface added to one must be added to the other. The accessory classes that follow are built
// the same way.
class FakeEpiLampStubs : public FakeObject<IEpiLamp, IScopeAccessory, IVolumeAccessory, IVolumeAccessory2> {
public:
    using FakeObject::FakeObject;
    QM_FAKE_SCOPE_ACCESSORY_STUBS
    QM_MEMBERS_IVolumeAccessory(QM_FAKE_SDK_STUB) QM_MEMBERS_IVolumeAccessory2(QM_FAKE_SDK_STUB)
    QM_MEMBERS_IEpiLamp(QM_FAKE_SDK_STUB)
};
class FakeDiaLampStubs : public FakeObject<IDiaLamp, IScopeAccessory, IVolumeAccessory, IVolumeAccessory2> {
public:
    using FakeObject::FakeObject;
    QM_FAKE_SCOPE_ACCESSORY_STUBS
    QM_MEMBERS_IVolumeAccessory(QM_FAKE_SDK_STUB) QM_MEMBERS_IVolumeAccessory2(QM_FAKE_SDK_STUB)
    QM_MEMBERS_IDiaLamp(QM_FAKE_SDK_STUB)
};
// IVolumeAccessory2 is not in this chain, so asking the aperture stop for it gives E_NOINTERFACE,
// whereas both lamps provide it.
class FakeApertureStubs : public FakeObject<IEpiApertureStop, IScopeAccessory, IVolumeAccessory> {
public:
    using FakeObject::FakeObject;
    QM_FAKE_SCOPE_ACCESSORY_STUBS
    QM_MEMBERS_IVolumeAccessory(QM_FAKE_SDK_STUB) QM_MEMBERS_IEpiApertureStop(QM_FAKE_SDK_STUB)
};
class FakeNDFilterStubs : public FakeObject<INDFilter, IScopeAccessory, IVolumeAccessory> {
public:
    using FakeObject::FakeObject;
    QM_FAKE_SCOPE_ACCESSORY_STUBS
    QM_MEMBERS_IVolumeAccessory(QM_FAKE_SDK_STUB) QM_MEMBERS_INDFilter(QM_FAKE_SDK_STUB)
};
class FakeDicStubs : public FakeObject<IDICPrism, IScopeAccessory, IVolumeAccessory> {
public:
    using FakeObject::FakeObject;
    QM_FAKE_SCOPE_ACCESSORY_STUBS
    QM_MEMBERS_IVolumeAccessory(QM_FAKE_SDK_STUB) QM_MEMBERS_IDICPrism(QM_FAKE_SDK_STUB)
};
// The Z drive offers IPositionAccessory in place of IVolumeAccessory, so a query for the latter
// fails.
class FakeZDriveStubs : public FakeObject<IZDrive, IScopeAccessory, IPositionAccessory> {
public:
    using FakeObject::FakeObject;
    QM_FAKE_SCOPE_ACCESSORY_STUBS
    QM_MEMBERS_IPositionAccessory(QM_FAKE_SDK_STUB) QM_MEMBERS_IZDrive(QM_FAKE_SDK_STUB)
};
// FakeNosepiece derives from this class directly and not through FakeAccessory, so a nosepiece has
// an upper limit but its lower limit, unit and mounted state stay E_NOTIMPL. The same holds for
// the cassette.
class FakeNosepieceStubs : public FakeObject<INosepiece, IScopeAccessory, ITurretAccessory, INosepiece1> {
public:
    using FakeObject::FakeObject;
    QM_FAKE_SCOPE_ACCESSORY_STUBS
    QM_MEMBERS_ITurretAccessory(QM_FAKE_SDK_STUB) QM_MEMBERS_INosepiece1(QM_FAKE_SDK_STUB)
    QM_MEMBERS_INosepiece(QM_FAKE_SDK_STUB)
};
class FakeCassetteStubs : public FakeObject<IFilterBlockCassette, IScopeAccessory, ITurretAccessory> {
public:
    using FakeObject::FakeObject;
    QM_FAKE_SCOPE_ACCESSORY_STUBS
    QM_MEMBERS_ITurretAccessory(QM_FAKE_SDK_STUB) QM_MEMBERS_IFilterBlockCassette(QM_FAKE_SDK_STUB)
};

using FakeEpiLamp = FakeAccessory<FakeEpiLampStubs>;
using FakeDiaLamp = FakeAccessory<FakeDiaLampStubs>;
using FakeApertureStop = FakeAccessory<FakeApertureStubs>;
using FakeZDrive = FakeAccessory<FakeZDriveStubs>;
using FakeNDFilter = FakeAccessory<FakeNDFilterStubs>;

// Takes its limits from the dia lamp's range, having none of its own; the phase limits are reached
// through a separate parameter object.
class FakeDicPrism : public FakeAccessory<FakeDicStubs> {
public:
    FakeDicPrism(FakeScope scope) : FakeAccessory(std::move(scope), "DICPrism", &FakeMicroscope::dia) {}
    // On success the variant holds a new parameter object whose single reference belongs to the
    // caller, to be released with VariantClear. If hasPhaseParameter is false, the call still
    // succeeds but leaves the variant VT_EMPTY, which lets a test cover a prism without that
    // parameter.
    HRESULT STDMETHODCALLTYPE get_PhaseDifference(VARIANT* pVal) override {
        if (pVal == nullptr) return E_POINTER;
        VariantInit(pVal);
        HRESULT hr = m_scope->Call("DICPrism.PhaseDifference");
        if (SUCCEEDED(hr) && m_scope->hasPhaseParameter) {
            pVal->vt = VT_DISPATCH;
            pVal->pdispVal = new FakeParameter(m_scope);
        }
        return hr;
    }
};

// The element at one turret position: its code is the scope's entry.
template <class I, class... Chain>
class FakeTurretElementStubs : public FakeObject<I, Chain...> {
public:
    using FakeObject<I, Chain...>::FakeObject;
    QM_MEMBERS__IDeviceLink(QM_FAKE_SDK_STUB) QM_MEMBERS__IElementBase(QM_FAKE_SDK_STUB)
    QM_MEMBERS__IElement(QM_FAKE_SDK_STUB)
};
class FakeObjectiveStubs : public FakeTurretElementStubs<IObjective, _IElementBase, _IElement> {
public:
    using FakeTurretElementStubs::FakeTurretElementStubs;
    QM_MEMBERS_IObjective(QM_FAKE_SDK_STUB)
};
class FakeFilterBlockStubs : public FakeTurretElementStubs<IFilterBlock, _IElementBase, _IElement> {
public:
    using FakeTurretElementStubs::FakeTurretElementStubs;
    QM_MEMBERS_IFilterBlock(QM_FAKE_SDK_STUB)
};

// Stores the position and looks its entry up at each call, so it stays valid when the code vector
// grows. If the vector shrinks below the position, at() throws std::out_of_range.
template <class Stubs>
class FakeTurretElement : public Stubs {
public:
    // name already contains the item number, as in "Objective.Item#2", so the element's calls are
    // logged as "Objective.Item#2.Code" and so on.
    FakeTurretElement(FakeScope scope, std::string name, std::vector<LONG> FakeMicroscope::*codes, LONG position)
        : Stubs(std::move(scope)), m_name(std::move(name)), m_codes(codes), m_position(position) {}
    HRESULT STDMETHODCALLTYPE get_Code(LONG* pVal) override {
        return GiveLong(this->m_scope, m_name + ".Code", Codes().at(m_position - 1), pVal);
    }
    // Stores any code without checking that the database has an entry for it. The change is seen
    // by all elements handed out for this position.
    HRESULT STDMETHODCALLTYPE put_Code(LONG newVal) override {
        HRESULT hr = this->m_scope->Call(m_name + ".Code=");
        if (SUCCEEDED(hr)) Codes().at(m_position - 1) = newVal;
        return hr;
    }

protected:
    std::vector<LONG>& Codes() { return (*this->m_scope).*m_codes; }
    std::string m_name;
    std::vector<LONG> FakeMicroscope::*m_codes;
    LONG m_position;
};
// Adds the magnification, which comes from the parallel vector at the same index as the code.
class FakeObjective : public FakeTurretElement<FakeObjectiveStubs> {
public:
    using FakeTurretElement::FakeTurretElement;
    HRESULT STDMETHODCALLTYPE get_Magnification(double* pVal) override {
        if (pVal == nullptr) return E_POINTER;
        HRESULT hr = m_scope->Call(m_name + ".Magnification");
        if (SUCCEEDED(hr)) *pVal = m_scope->magnifications.at(m_position - 1);
        return hr;
    }
    // Keeps only the magnification and drops the other six arguments. The objective's code and the
    // database's objective list stay as they were.
    HRESULT STDMETHODCALLTYPE SetObjectiveData(LONG, LONG, double magnification, double, double, LONG, LONG) override {
        HRESULT hr = m_scope->Call(m_name + ".SetObjectiveData");
        if (SUCCEEDED(hr)) m_scope->magnifications.at(m_position - 1) = magnification;
        return hr;
    }
};
using FakeFilterBlock = FakeTurretElement<FakeFilterBlockStubs>;

// Token pasting forms the class name from the interface name, so IObjectives yields
// FakeIObjectivesStubs, the name used in the aliases further down.
#define QM_FAKE_SDK_COLLECTION_STUBS_OF(I)             \
    class Fake##I##Stubs : public FakeObject<I> {      \
    public:                                            \
        using FakeObject::FakeObject;                  \
        QM_MEMBERS_##I(QM_FAKE_SDK_STUB)               \
    };
QM_FAKE_SDK_COLLECTION_STUBS_OF(IObjectives)
QM_FAKE_SDK_COLLECTION_STUBS_OF(IFilterBlocks)
#undef QM_FAKE_SDK_COLLECTION_STUBS_OF

// A turret's elements, 1-based by position.
template <class Stubs, class ItemInterface, class ItemFake>
class FakeTurretList : public Stubs {
public:
    FakeTurretList(FakeScope scope, std::string name, std::vector<LONG> FakeMicroscope::*codes)
        : Stubs(std::move(scope)), m_name(std::move(name)), m_codes(codes) {}
    // The element's call name is passed to HandOut twice, first for the fault check and then as
    // the prefix for the element's own calls. An index outside 1 to the vector's size returns
    // E_INVALIDARG before Call, so it is not logged and cannot be given another result. The
    // database lists return E_FAIL in that case.
    HRESULT STDMETHODCALLTYPE get_Item(LONG Index, ItemInterface** pVal) override {
        std::string name = m_name + ".Item#" + std::to_string(Index);
        if (Index < 1 || Index > static_cast<LONG>(((*this->m_scope).*m_codes).size())) {
            if (pVal) *pVal = nullptr;
            return E_INVALIDARG;
        }
        return HandOut<ItemFake>(this->m_scope, name, pVal, name, m_codes, Index);
    }

private:
    std::string m_name;
    std::vector<LONG> FakeMicroscope::*m_codes;
};
using FakeObjectives = FakeTurretList<FakeIObjectivesStubs, IObjective, FakeObjective>;
using FakeFilterBlocks = FakeTurretList<FakeIFilterBlocksStubs, IFilterBlock, FakeFilterBlock>;

// Turrets report their position count as their upper limit.
class FakeNosepiece : public FakeNosepieceStubs {
public:
    using FakeNosepieceStubs::FakeNosepieceStubs;
    HRESULT STDMETHODCALLTYPE get__UpperLimit(LONG* pVal) override {
        return GiveLong(m_scope, "Nosepiece._UpperLimit", m_scope->nosepiecePositions, pVal);
    }
    // The list's prefix is the singular "Objective", so a turret item is "Objective.Item#3" while
    // the database's item is "Objectives.Item#3". A fault written for one does not affect the
    // other.
    HRESULT STDMETHODCALLTYPE get_Objectives(IObjectives** pVal) override {
        return HandOut<FakeObjectives>(m_scope, "Nosepiece.Objectives", pVal, "Objective",
                                       &FakeMicroscope::objectiveCodes);
    }
    HRESULT STDMETHODCALLTYPE get__NosepieceControl(EnumNosepieceControl* pVal) override {
        if (pVal == nullptr) return E_POINTER;
        HRESULT hr = m_scope->Call("Nosepiece._NosepieceControl");
        if (SUCCEEDED(hr)) *pVal = m_scope->nosepieceControl;
        return hr;
    }
    // Stores the value for the next read only; the nosepiece's other answers do not depend on it.
    HRESULT STDMETHODCALLTYPE put__NosepieceControl(EnumNosepieceControl newVal) override {
        HRESULT hr = m_scope->Call("Nosepiece._NosepieceControl=");
        if (SUCCEEDED(hr)) m_scope->nosepieceControl = newVal;
        return hr;
    }
};
class FakeCassette : public FakeCassetteStubs {
public:
    using FakeCassetteStubs::FakeCassetteStubs;
    HRESULT STDMETHODCALLTYPE get__UpperLimit(LONG* pVal) override {
        return GiveLong(m_scope, "FilterBlockCassette._UpperLimit", m_scope->filterPositions, pVal);
    }
    // As with the nosepiece, items are named with the singular "FilterBlock", which keeps them
    // apart from the database's "FilterBlocks" items.
    HRESULT STDMETHODCALLTYPE get_FilterBlocks(IFilterBlocks** pVal) override {
        return HandOut<FakeFilterBlocks>(m_scope, "FilterBlockCassette.FilterBlocks", pVal, "FilterBlock",
                                         &FakeMicroscope::cubeCodes);
    }
};

// --- presets -------------------------------------------------------------------------

class FakePresetsStubs : public FakeObject<IPresets, IPresets1> {
public:
    using FakeObject::FakeObject;
    QM_MEMBERS__IDeviceLink(QM_FAKE_SDK_STUB) QM_MEMBERS_IPresets1(QM_FAKE_SDK_STUB)
    QM_MEMBERS_IPresets(QM_FAKE_SDK_STUB)
};
// Keeps what is set and gives it back; what was never set reads as 0.
class FakePresets : public FakePresetsStubs {
public:
    using FakePresetsStubs::FakePresetsStubs;
    // The key is built from the accessory, mode and position together, so a value kept for one
    // position is not returned for another.
    HRESULT STDMETHODCALLTYPE ReadMemorizedPresets(EnumAccessory a, EnumObservationMode m, LONG p, double* v) override {
        return Read("Presets.ReadMemorizedPresets", m_scope->memorized, Memorized(a, m, p), 0.0, v);
    }
    HRESULT STDMETHODCALLTYPE SetMemorizedPresetsEx(EnumAccessory a, EnumObservationMode m, LONG p, double v) override {
        return Keep("Presets.SetMemorizedPresetsEx", m_scope->memorized, Memorized(a, m, p), v);
    }
    // Removes the entry, so the next ReadMemorizedPresets for this key returns 0.0. Erasing a key
    // that is absent does nothing and the call still succeeds.
    HRESULT STDMETHODCALLTYPE InitializeMemorizedPresetsEx(EnumAccessory a, EnumObservationMode m, LONG p) override {
        HRESULT hr = m_scope->Call("Presets.InitializeMemorizedPresetsEx");
        if (SUCCEEDED(hr)) m_scope->memorized.erase({a, m, p});
        return hr;
    }
    // Only logs the call and applies a planned fault; no stored preset changes.
    HRESULT STDMETHODCALLTYPE InitializeUserPresetsEx(EnumAccessory, EnumObservationMode, LONG) override {
        return m_scope->Call("Presets.InitializeUserPresetsEx");
    }
    HRESULT STDMETHODCALLTYPE ReadPresetModesEx(EnumObservationMode m, EnumOptionalObservationMode* o, EnumStatus* i,
                                                LONG* p) override {
        HRESULT hr = m_scope->Call("Presets.ReadPresetModesEx");
        if (SUCCEEDED(hr)) {
            // A mode without an entry gives three zeros, so a read before any write still fills
            // all the outputs.
            FakeMicroscope::PresetModes modes = Find(m_scope->presetModes, LONG(m), FakeMicroscope::PresetModes{0, 0, 0});
            *o = static_cast<EnumOptionalObservationMode>(modes.optional);
            *i = static_cast<EnumStatus>(modes.interlock);
            *p = modes.position;
        }
        return hr;
    }
    HRESULT STDMETHODCALLTYPE SetPresetModesEx(EnumObservationMode m, EnumOptionalObservationMode o, EnumStatus i,
                                               LONG p) override {
        return Keep("Presets.SetPresetModesEx", m_scope->presetModes, LONG(m), FakeMicroscope::PresetModes{o, i, p});
    }
    // The fallback is 3 here, unlike the zeros used for the other kept values. A test that expects
    // 0 must store it first.
    HRESULT STDMETHODCALLTYPE ReadLampPresets(EnumObservationMode m, EnumLampPresets* v) override {
        return Read("Presets.ReadLampPresets", m_scope->lampPresets, LONG(m), LONG(3), v);
    }
    HRESULT STDMETHODCALLTYPE SetLampPresets(EnumObservationMode m, EnumLampPresets v) override {
        return Keep("Presets.SetLampPresets", m_scope->lampPresets, LONG(m), LONG(v));
    }
    HRESULT STDMETHODCALLTYPE ReadInterlockMode(EnumAccessory a, EnumInterlockMode* v) override {
        return Read("Presets.ReadInterlockMode", m_scope->interlockModes, LONG(a), LONG(0), v);
    }
    HRESULT STDMETHODCALLTYPE SetInterlockMode(EnumAccessory a, EnumInterlockMode v) override {
        return Keep("Presets.SetInterlockMode", m_scope->interlockModes, LONG(a), LONG(v));
    }
    HRESULT STDMETHODCALLTYPE get__EpiDiaLampMode(EnumEpiDiaLampMode* v) override {
        HRESULT hr = m_scope->Call("Presets._EpiDiaLampMode");
        if (SUCCEEDED(hr)) *v = static_cast<EnumEpiDiaLampMode>(m_scope->epiDiaLampMode);
        return hr;
    }
    HRESULT STDMETHODCALLTYPE put__EpiDiaLampMode(EnumEpiDiaLampMode v) override {
        HRESULT hr = m_scope->Call("Presets._EpiDiaLampMode=");
        if (SUCCEEDED(hr)) m_scope->epiDiaLampMode = v;
        return hr;
    }
    HRESULT STDMETHODCALLTYPE get__InitialMode(EnumObservationMode* v) override {
        HRESULT hr = m_scope->Call("Presets._InitialMode");
        if (SUCCEEDED(hr)) *v = static_cast<EnumObservationMode>(m_scope->initialMode);
        return hr;
    }
    HRESULT STDMETHODCALLTYPE put__InitialMode(EnumObservationMode v) override {
        HRESULT hr = m_scope->Call("Presets._InitialMode=");
        if (SUCCEEDED(hr)) m_scope->initialMode = v;
        return hr;
    }
    // Reads the numbers kept for this mode and position, whether or not the pair is marked as
    // default.
    HRESULT STDMETHODCALLTYPE ReadPresets(EnumObservationMode m, LONG p, EnumIlluminantPresets* i, EnumAperturePresets* a,
                                          LONG* f) override {
        HRESULT hr = m_scope->Call("Presets.ReadPresets");
        if (SUCCEEDED(hr)) {
            FakeMicroscope::Presets4 values = Find(m_scope->presets4, ModeAt(m, p), FakeMicroscope::Presets4{0, 0, 0});
            *i = static_cast<EnumIlluminantPresets>(values.illuminant);
            *a = static_cast<EnumAperturePresets>(values.aperture);
            *f = values.filter;
        }
        return hr;
    }
    // Keeps the three numbers and also clears the default mark, so IsDefault returns 0 for this
    // pair even after an earlier SetPresetsToDefault.
    HRESULT STDMETHODCALLTYPE SetPresets(EnumObservationMode m, LONG p, EnumIlluminantPresets i, EnumAperturePresets a,
                                         LONG f) override {
        HRESULT hr = m_scope->Call("Presets.SetPresets");
        if (SUCCEEDED(hr)) {
            m_scope->presets4[{m, p}] = {i, a, f};
            m_scope->isDefault[{m, p}] = 0;
        }
        return hr;
    }
    // Sets the mark alone and leaves presets4 as it is: a following ReadPresets still returns the
    // numbers last set, while IsDefault returns 1.
    HRESULT STDMETHODCALLTYPE SetPresetsToDefault(EnumObservationMode m, LONG p) override {
        return Keep("Presets.SetPresetsToDefault", m_scope->isDefault, ModeAt(m, p), LONG(1));
    }
    HRESULT STDMETHODCALLTYPE IsDefault(EnumObservationMode m, LONG p, LONG* v) override {
        return Read("Presets.IsDefault", m_scope->isDefault, ModeAt(m, p), LONG(0), v);
    }
    // The results are computed from the arguments and not stored anywhere. Mode 2 at position 3
    // gives 23, 23.5 and 3, so a test can tell which mode and position a value came from and
    // notice swapped outputs. This stays unambiguous for positions below 10 only: mode 1 at
    // position 10 gives the same 20 as mode 2 at position 0.
    HRESULT STDMETHODCALLTYPE GetLastValue(EnumObservationMode m, LONG p, double* e, double* d, double* a) override {
        HRESULT hr = m_scope->Call("Presets.GetLastValue");
        if (SUCCEEDED(hr)) {
            *e = m * 10 + p;
            *d = m * 10 + p + 0.5;
            *a = p;
        }
        return hr;
    }

private:
    // Taking LONG parameters converts the SDK's enums to the type used in the map keys.
    static std::tuple<LONG, LONG, LONG> Memorized(LONG accessory, LONG mode, LONG position) {
        return {accessory, mode, position};
    }
    static std::pair<LONG, LONG> ModeAt(LONG mode, LONG position) { return {mode, position}; }
    template <class Map, class Key, class Value>
    static Value Find(const Map& map, const Key& key, Value otherwise) {
        // Uses find rather than operator[], so reading a missing key does not add an entry that a
        // test would later see in the map.
        auto it = map.find(key);
        return it == map.end() ? otherwise : it->second;
    }
    // A read of a kept value (`otherwise` where none was kept) and a keep,
    // each after the call's fault check.
    template <class Map, class Key, class Out>
    HRESULT Read(const char* name, const Map& map, const Key& key, typename Map::mapped_type otherwise, Out* out) {
        HRESULT hr = m_scope->Call(name);
        if (SUCCEEDED(hr)) *out = static_cast<Out>(Find(map, key, otherwise));
        return hr;
    }
    template <class Map, class Key>
    HRESULT Keep(const char* name, Map& map, const Key& key, typename Map::mapped_type value) {
        HRESULT hr = m_scope->Call(name);
        // Inserts a new key or replaces the earlier value, so the last successful write counts.
        if (SUCCEEDED(hr)) map[key] = value;
        return hr;
    }
};

// --- database ---------------------------------------------------------------------

// The three catalogue name interfaces share their layout; one fake serves
// each under its own interface.
template <class I>
class FakeCatalogueName : public FakeObject<I> {
public:
    // Copies the text, unlike the other database elements, which refer to their entry. The name
    // therefore stays as it was when the item was fetched, even if the scope's list changes later.
    // The parameter is a pointer because FakeList passes the address of its entry to each kind of
    // item.
    FakeCatalogueName(FakeScope scope, std::string name, std::u16string* text)
        : FakeObject<I>(std::move(scope)), m_name(std::move(name)), m_text(*text) {}
    QM_MEMBERS__IDeviceLink(QM_FAKE_SDK_STUB)
    HRESULT STDMETHODCALLTYPE get_Name(BSTR* pVal) override { return GiveText(this->m_scope, m_name + ".Name", m_text, pVal); }

private:
    std::string m_name;
    std::u16string m_text;
};

template <class I, class... Chain>
class FakeElementStubs : public FakeObject<I, Chain...> {
public:
    using FakeObject<I, Chain...>::FakeObject;
    QM_MEMBERS__IDeviceLink(QM_FAKE_SDK_STUB) QM_MEMBERS__IElementBase(QM_FAKE_SDK_STUB)
    QM_MEMBERS__IDbElement(QM_FAKE_SDK_STUB)
};

template <class I>
class FakeFilter : public FakeElementStubs<I, _IElementBase, _IDbElement> {
public:
    // Keeps a reference to the entry in the scope's vector, so a new name is visible through the
    // list and to the test at once. It is valid only while that vector is not resized.
    FakeFilter(FakeScope scope, std::string name, FakeMicroscope::Filter* filter)
        : FakeElementStubs<I, _IElementBase, _IDbElement>(std::move(scope)), m_name(std::move(name)), m_filter(*filter) {}
    HRESULT STDMETHODCALLTYPE get_Name(BSTR* pVal) override {
        return GiveText(this->m_scope, m_name + ".Name", m_filter.name, pVal);
    }
    HRESULT STDMETHODCALLTYPE put_Name(BSTR newVal) override {
        HRESULT hr = this->m_scope->Call(m_name + ".Name=");
        // By COM convention a null BSTR stands for an empty string, and assigning a null pointer
        // to a u16string is undefined, hence the replacement.
        if (SUCCEEDED(hr)) m_filter.name = newVal ? newVal : u"";
        return hr;
    }
    HRESULT STDMETHODCALLTYPE get_Code(LONG* pVal) override {
        return GiveLong(this->m_scope, m_name + ".Code", m_filter.code, pVal);
    }

private:
    std::string m_name;
    FakeMicroscope::Filter& m_filter;
};

class FakeDbObjectiveStubs : public FakeElementStubs<IDbObjective, _IElementBase, _IDbElement> {
public:
    using FakeElementStubs::FakeElementStubs;
    QM_MEMBERS_IDbObjective(QM_FAKE_SDK_STUB)
};
class FakeDbObjective : public FakeDbObjectiveStubs {
public:
    // Refers to the scope's entry like FakeFilter, so that writes reach the list and the same rule
    // about not resizing applies.
    FakeDbObjective(FakeScope scope, std::string name, FakeMicroscope::Objective* objective)
        : FakeDbObjectiveStubs(std::move(scope)), m_name(std::move(name)), m_objective(*objective) {}
    HRESULT STDMETHODCALLTYPE get_Name(BSTR* pVal) override {
        return GiveText(m_scope, m_name + ".Name", m_objective.name, pVal);
    }
    HRESULT STDMETHODCALLTYPE put_Name(BSTR newVal) override {
        HRESULT hr = m_scope->Call(m_name + ".Name=");
        if (SUCCEEDED(hr)) m_objective.name = newVal ? newVal : u"";
        return hr;
    }
    // Writes the seven values together or, on a planned failure, none of them. The name is not
    // among them and has to be set through put_Name.
    HRESULT STDMETHODCALLTYPE SetObjectiveData(LONG model, LONG type, double magnification, double distance,
                                               double aperture, LONG condenser, LONG dic) override {
        HRESULT hr = m_scope->Call(m_name + ".SetObjectiveData");
        if (SUCCEEDED(hr)) {
            m_objective.model = model;
            m_objective.type = type;
            m_objective.magnification = magnification;
            m_objective.workingDistance = distance;
            m_objective.numericalAperture = aperture;
            m_objective.condenser = condenser;
            m_objective.dicPosition = dic;
        }
        return hr;
    }
    // Description is a freshly allocated BSTR that the caller must free. On failure the structure
    // is left untouched, so its fields must not be read or freed unless the caller initialised
    // them.
    HRESULT STDMETHODCALLTYPE get_ObjectiveData(::ObjectiveData* pVal) override {
        if (pVal == nullptr) return E_POINTER;
        HRESULT hr = m_scope->Call(m_name + ".ObjectiveData");
        if (FAILED(hr)) return hr;
        pVal->Description = SysAllocString(m_objective.name.c_str());
        pVal->ObjectiveModel = m_objective.model;
        pVal->ObjectiveType = m_objective.type;
        pVal->Magnification = m_objective.magnification;
        pVal->WorkingDistance = m_objective.workingDistance;
        pVal->NumericalAperture = m_objective.numericalAperture;
        pVal->CondenserType = m_objective.condenser;
        pVal->DICPrismPosition = m_objective.dicPosition;
        return hr;
    }

private:
    std::string m_name;
    FakeMicroscope::Objective& m_objective;
};

class FakeDbFilterBlockStubs : public FakeElementStubs<IDbFilterBlock, _IElementBase, _IDbElement> {
public:
    using FakeElementStubs::FakeElementStubs;
    QM_MEMBERS_IDbFilterBlock(QM_FAKE_SDK_STUB)
};
class FakeDbFilterBlock : public FakeDbFilterBlockStubs {
public:
    // Refers to the scope's entry, so blocks edited through this object can be checked directly in
    // the scope's blocks.
    FakeDbFilterBlock(FakeScope scope, std::string name, FakeMicroscope::Block* block)
        : FakeDbFilterBlockStubs(std::move(scope)), m_name(std::move(name)), m_block(*block) {}
    HRESULT STDMETHODCALLTYPE put_Name(BSTR newVal) override {
        HRESULT hr = m_scope->Call(m_name + ".Name=");
        if (SUCCEEDED(hr)) m_block.name = newVal ? newVal : u"";
        return hr;
    }
    // Goes through Put, which takes the field by reference; the member text includes the "=" that
    // marks a write in the log.
    HRESULT STDMETHODCALLTYPE put_ExcitationFilterCode(LONG v) override { return Put(".ExcitationFilterCode=", m_block.excitation, v); }
    HRESULT STDMETHODCALLTYPE put_DichroicMirrorCode(LONG v) override { return Put(".DichroicMirrorCode=", m_block.dichroic, v); }
    HRESULT STDMETHODCALLTYPE put_BarrierFilterCode(LONG v) override { return Put(".BarrierFilterCode=", m_block.barrier, v); }
    HRESULT STDMETHODCALLTYPE get_Name(BSTR* pVal) override { return GiveText(m_scope, m_name + ".Name", m_block.name, pVal); }
    HRESULT STDMETHODCALLTYPE get_Code(LONG* pVal) override { return GiveLong(m_scope, m_name + ".Code", m_block.code, pVal); }
    HRESULT STDMETHODCALLTYPE get_ExcitationFilterCode(LONG* pVal) override {
        return GiveLong(m_scope, m_name + ".ExcitationFilterCode", m_block.excitation, pVal);
    }
    HRESULT STDMETHODCALLTYPE get_DichroicMirrorCode(LONG* pVal) override {
        return GiveLong(m_scope, m_name + ".DichroicMirrorCode", m_block.dichroic, pVal);
    }
    HRESULT STDMETHODCALLTYPE get_BarrierFilterCode(LONG* pVal) override {
        return GiveLong(m_scope, m_name + ".BarrierFilterCode", m_block.barrier, pVal);
    }

private:
    // For the second block, writing the barrier code is logged as
    // "FilterBlocks.Item#2.BarrierFilterCode=". The field changes only if no failure is planned
    // for that name.
    HRESULT Put(const char* member, LONG& field, LONG value) {
        HRESULT hr = m_scope->Call(m_name + member);
        if (SUCCEEDED(hr)) field = value;
        return hr;
    }
    std::string m_name;
    FakeMicroscope::Block& m_block;
};

// Produces one stub class for each database list interface, named by the same token pasting as the
// turret lists; FakeList supplies Count and Item on top.
#define QM_FAKE_SDK_STUBS_OF(I)                        \
    class Fake##I##Stubs : public FakeObject<I> {      \
    public:                                            \
        using FakeObject::FakeObject;                  \
        QM_MEMBERS_##I(QM_FAKE_SDK_STUB)               \
    };
QM_FAKE_SDK_STUBS_OF(IDbObjectives)
QM_FAKE_SDK_STUBS_OF(IDbObjectiveModels)
QM_FAKE_SDK_STUBS_OF(IDbObjectiveTypes)
QM_FAKE_SDK_STUBS_OF(IDbObjectiveDics)
QM_FAKE_SDK_STUBS_OF(IDbFilterBlocks)
QM_FAKE_SDK_STUBS_OF(IDbExcitationFilters)
QM_FAKE_SDK_STUBS_OF(IDbDichroicMirrors)
QM_FAKE_SDK_STUBS_OF(IDbBarrierFilters)
#undef QM_FAKE_SDK_STUBS_OF

// A database list: Count and Item by 1-based index over the scope's vector.
template <class Stubs, class ItemInterface, class ItemFake, class Entry>
class FakeList : public Stubs {
public:
    // entries selects a vector member of FakeMicroscope, so the list itself holds no elements and
    // Count follows the vector's current size.
    FakeList(FakeScope scope, std::string name, std::vector<Entry> FakeMicroscope::*entries)
        : Stubs(std::move(scope)), m_name(std::move(name)), m_entries(entries) {}
    HRESULT STDMETHODCALLTYPE get_Count(LONG* pVal) override {
        return GiveLong(this->m_scope, m_name + ".Count", static_cast<LONG>(Entries().size()), pVal);
    }
    // Index 1 yields Entries()[0]. The item gets the address of that entry and the name
    // "Objectives.Item#1", from which names such as "Objectives.Item#1.Name" are formed. An index
    // below 1 or above the size returns E_FAIL without being logged.
    HRESULT STDMETHODCALLTYPE get_Item(LONG Index, ItemInterface** pVal) override {
        std::string name = m_name + ".Item#" + std::to_string(Index);
        if (Index < 1 || Index > static_cast<LONG>(Entries().size())) {
            if (pVal) *pVal = nullptr;
            return E_FAIL;
        }
        return HandOut<ItemFake>(this->m_scope, name, pVal, name, &Entries()[Index - 1]);
    }

private:
    // Can return a non-const reference from a const method because constness of the shared pointer
    // does not extend to the object it points to.
    std::vector<Entry>& Entries() const { return (*this->m_scope).*m_entries; }
    std::string m_name;
    std::vector<Entry> FakeMicroscope::*m_entries;
};

using FakeObjectiveList =
    FakeList<FakeIDbObjectivesStubs, IDbObjective, FakeDbObjective, FakeMicroscope::Objective>;
using FakeModelList = FakeList<FakeIDbObjectiveModelsStubs, IDbObjectiveModel, FakeCatalogueName<IDbObjectiveModel>,
                               std::u16string>;
using FakeTypeList =
    FakeList<FakeIDbObjectiveTypesStubs, IDbObjectiveType, FakeCatalogueName<IDbObjectiveType>, std::u16string>;
using FakeDicList =
    FakeList<FakeIDbObjectiveDicsStubs, IDbObjectiveDic, FakeCatalogueName<IDbObjectiveDic>, std::u16string>;
using FakeBlockList = FakeList<FakeIDbFilterBlocksStubs, IDbFilterBlock, FakeDbFilterBlock, FakeMicroscope::Block>;
using FakeExciterList = FakeList<FakeIDbExcitationFiltersStubs, IDbExcitationFilter,
                                 FakeFilter<IDbExcitationFilter>, FakeMicroscope::Filter>;
using FakeDichroicList = FakeList<FakeIDbDichroicMirrorsStubs, IDbDichroicMirror, FakeFilter<IDbDichroicMirror>,
                                  FakeMicroscope::Filter>;
using FakeBarrierList =
    FakeList<FakeIDbBarrierFiltersStubs, IDbBarrierFilter, FakeFilter<IDbBarrierFilter>, FakeMicroscope::Filter>;

class FakeDatabaseStubs : public FakeObject<IDatabase> {
public:
    using FakeObject::FakeObject;
    QM_MEMBERS__IDeviceLink(QM_FAKE_SDK_STUB) QM_MEMBERS_IDatabase(QM_FAKE_SDK_STUB)
};
// Its getters log bare names such as "Objectives", without a "Database." prefix, whereas the
// nosepiece's list is logged as "Nosepiece.Objectives".
class FakeDatabase : public FakeDatabaseStubs {
public:
    using FakeDatabaseStubs::FakeDatabaseStubs;
    // The first string is the name of this getter call, the second the prefix for the list's own
    // calls; here both happen to be the same.
    HRESULT STDMETHODCALLTYPE get_Objectives(IDbObjectives** pVal) override {
        return HandOut<FakeObjectiveList>(m_scope, "Objectives", pVal, "Objectives", &FakeMicroscope::objectives);
    }
    HRESULT STDMETHODCALLTYPE get_ObjectiveModels(IDbObjectiveModels** pVal) override {
        return HandOut<FakeModelList>(m_scope, "ObjectiveModels", pVal, "ObjectiveModels", &FakeMicroscope::models);
    }
    HRESULT STDMETHODCALLTYPE get_ObjectiveTypes(IDbObjectiveTypes** pVal) override {
        return HandOut<FakeTypeList>(m_scope, "ObjectiveTypes", pVal, "ObjectiveTypes", &FakeMicroscope::types);
    }
    HRESULT STDMETHODCALLTYPE get_ObjectiveDics(IDbObjectiveDics** pVal) override {
        return HandOut<FakeDicList>(m_scope, "ObjectiveDics", pVal, "ObjectiveDics", &FakeMicroscope::dics);
    }
    HRESULT STDMETHODCALLTYPE get_FilterBlocks(IDbFilterBlocks** pVal) override {
        return HandOut<FakeBlockList>(m_scope, "FilterBlocks", pVal, "FilterBlocks", &FakeMicroscope::blocks);
    }
    HRESULT STDMETHODCALLTYPE get_ExcitationFilters(IDbExcitationFilters** pVal) override {
        return HandOut<FakeExciterList>(m_scope, "ExcitationFilters", pVal, "ExcitationFilters",
                                        &FakeMicroscope::exciters);
    }
    HRESULT STDMETHODCALLTYPE get_DichroicMirrors(IDbDichroicMirrors** pVal) override {
        return HandOut<FakeDichroicList>(m_scope, "DichroicMirrors", pVal, "DichroicMirrors",
                                         &FakeMicroscope::dichroics);
    }
    HRESULT STDMETHODCALLTYPE get_BarrierFilters(IDbBarrierFilters** pVal) override {
        return HandOut<FakeBarrierList>(m_scope, "BarrierFilters", pVal, "BarrierFilters", &FakeMicroscope::barriers);
    }
};

// --- root object and device ----------------------------------------------------------

class FakeDeviceStubs : public FakeObject<IOrvekQmDevice, IDevice, IPort> {
public:
    using FakeObject::FakeObject;
    QM_MEMBERS_IPort(QM_FAKE_SDK_STUB) QM_MEMBERS_IDevice(QM_FAKE_SDK_STUB) QM_MEMBERS_IOrvekQmDevice(QM_FAKE_SDK_STUB)
};
// Answers the controller type and the simulation flag, and takes numeric commands; text commands
// go through FakeRoot instead.
class FakeDevice : public FakeDeviceStubs {
public:
    using FakeDeviceStubs::FakeDeviceStubs;
    HRESULT STDMETHODCALLTYPE get__QmDeviceType(EnumController* pVal) override {
        if (pVal == nullptr) return E_POINTER;
        HRESULT hr = m_scope->Call("Device._QmDeviceType");
        if (SUCCEEDED(hr)) *pVal = m_scope->type;
        return hr;
    }
    HRESULT STDMETHODCALLTYPE get_IsSimulation(LONG* pVal) override {
        return GiveLong(m_scope, "Device.IsSimulation", m_scope->isSimulation, pVal);
    }
    // Only the argument of "SET_ENABLE_DEC:" is kept, and only if no failure is planned. Other
    // commands also succeed but leave no trace beyond the call name, which does not include the
    // command, so a fault here hits all of them alike. The first parameter is ignored and nothing
    // is added to commands.
    HRESULT STDMETHODCALLTYPE SendLongData(BSTR, BSTR strCommand, LONG lArgument) override {
        HRESULT hr = m_scope->Call("Device.SendLongData");
        if (SUCCEEDED(hr) && strCommand != nullptr && std::u16string(strCommand) == u"SET_ENABLE_DEC:")
            m_scope->enableDec.push_back(lArgument);
        return hr;
    }
};

class FakeRootStubs : public FakeObject<IOrvekQm, IOrvekQm1, IDeviceClient> {
public:
    using FakeObject::FakeObject;
    QM_MEMBERS__IDeviceLink(QM_FAKE_SDK_STUB) QM_MEMBERS_IDeviceClient(QM_FAKE_SDK_STUB)
    QM_MEMBERS_IOrvekQm1(QM_FAKE_SDK_STUB) QM_MEMBERS_IOrvekQm(QM_FAKE_SDK_STUB)
};
// Creates its children anew at each request. Nothing is lost by that, because their state is in
// the scope and not in the objects.
class FakeRoot : public FakeRootStubs {
public:
    using FakeRootStubs::FakeRootStubs;
    HRESULT STDMETHODCALLTYPE get_Nosepiece(INosepiece** pVal) override {
        return HandOut<FakeNosepiece>(m_scope, "Nosepiece", pVal);
    }
    HRESULT STDMETHODCALLTYPE get_FilterBlockCassette(IFilterBlockCassette** pVal) override {
        return HandOut<FakeCassette>(m_scope, "FilterBlockCassette", pVal);
    }
    HRESULT STDMETHODCALLTYPE get_Database(IDatabase** pVal) override {
        return HandOut<FakeDatabase>(m_scope, "Database", pVal);
    }
    // The name is given twice: once for this getter's own call, and once as the accessory's prefix
    // for calls such as "EpiLamp._UpperLimit".
    HRESULT STDMETHODCALLTYPE get_EpiLamp(IEpiLamp** pVal) override {
        return HandOut<FakeEpiLamp>(m_scope, "EpiLamp", pVal, "EpiLamp", &FakeMicroscope::epi);
    }
    HRESULT STDMETHODCALLTYPE get_DiaLamp(IDiaLamp** pVal) override {
        return HandOut<FakeDiaLamp>(m_scope, "DiaLamp", pVal, "DiaLamp", &FakeMicroscope::dia);
    }
    HRESULT STDMETHODCALLTYPE get_EpiApertureStop(IEpiApertureStop** pVal) override {
        return HandOut<FakeApertureStop>(m_scope, "EpiApertureStop", pVal, "EpiApertureStop",
                                         &FakeMicroscope::aperture);
    }
    HRESULT STDMETHODCALLTYPE get_DICPrism(IDICPrism** pVal) override {
        return HandOut<FakeDicPrism>(m_scope, "DICPrism", pVal);
    }
    HRESULT STDMETHODCALLTYPE get_ZDrive(IZDrive** pVal) override {
        return HandOut<FakeZDrive>(m_scope, "ZDrive", pVal, "ZDrive", &FakeMicroscope::focus);
    }
    // Uses the aperture range, since the description has no separate range for the ND filter.
    HRESULT STDMETHODCALLTYPE get_NDFilter(INDFilter** pVal) override {
        return HandOut<FakeNDFilter>(m_scope, "NDFilter", pVal, "NDFilter", &FakeMicroscope::aperture);
    }
    HRESULT STDMETHODCALLTYPE get_Presets(IPresets** pVal) override {
        return HandOut<FakePresets>(m_scope, "Presets", pVal);
    }
    HRESULT STDMETHODCALLTYPE get_SystemName(BSTR* pVal) override {
        return GiveText(m_scope, "SystemName", m_scope->systemName, pVal);
    }
    HRESULT STDMETHODCALLTYPE put_SystemName(BSTR newVal) override {
        HRESULT hr = m_scope->Call("SystemName=");
        if (SUCCEEDED(hr)) m_scope->systemName = newVal ? newVal : u"";
        return hr;
    }
    HRESULT STDMETHODCALLTYPE ReadVersion(BSTR* pVal) override {
        return GiveText(m_scope, "ReadVersion", m_scope->version, pVal);
    }
    HRESULT STDMETHODCALLTYPE get_Password(BSTR* pVal) override {
        return GiveText(m_scope, "Password", m_scope->password, pVal);
    }
    HRESULT STDMETHODCALLTYPE put_Password(BSTR newVal) override {
        HRESULT hr = m_scope->Call("Password=");
        if (SUCCEEDED(hr)) m_scope->password = newVal ? newVal : u"";
        return hr;
    }
    // Returns what EnableSwitch or DisableSwitch last stored, or the value the test put into
    // switchOn.
    HRESULT STDMETHODCALLTYPE IsSwitchEnabled(EnumStatus* pVal) override {
        HRESULT hr = m_scope->Call("IsSwitchEnabled");
        if (SUCCEEDED(hr)) *pVal = m_scope->switchOn;
        return hr;
    }
    HRESULT STDMETHODCALLTYPE IsBuzzerEnabled(EnumStatus* pVal) override {
        HRESULT hr = m_scope->Call("IsBuzzerEnabled");
        if (SUCCEEDED(hr)) *pVal = m_scope->buzzerOn;
        return hr;
    }
    // These four share Set but log their own names, so enabling and disabling can be made to fail
    // separately.
    HRESULT STDMETHODCALLTYPE EnableSwitch() override { return Set("EnableSwitch", m_scope->switchOn, StatusTrue); }
    HRESULT STDMETHODCALLTYPE DisableSwitch() override { return Set("DisableSwitch", m_scope->switchOn, StatusFalse); }
    HRESULT STDMETHODCALLTYPE EnableBuzzer() override { return Set("EnableBuzzer", m_scope->buzzerOn, StatusTrue); }
    HRESULT STDMETHODCALLTYPE DisableBuzzer() override { return Set("DisableBuzzer", m_scope->buzzerOn, StatusFalse); }
    // The command is part of the call name, so a fault on "GetData2:" followed by the command text
    // affects that command alone. A command without an entry in answers succeeds and leaves *pVal
    // unchanged, so the caller must set it to null beforehand to notice this. An entry with empty
    // text gives an allocated empty string instead.
    HRESULT STDMETHODCALLTYPE GetData2(BSTR strCommand, BSTR* pVal) override {
        if (pVal == nullptr) return E_POINTER;
        std::u16string command = strCommand ? strCommand : u"";
        m_scope->commands.push_back(command);
        HRESULT hr = m_scope->Call("GetData2:" + qm::ToUtf8(command));
        if (FAILED(hr)) return hr;
        auto answer = m_scope->answers.find(command);
        if (answer != m_scope->answers.end()) *pVal = SysAllocString(answer->second.c_str());
        return hr;
    }
    // Logged under "SendData:" plus the command. Nothing in the description is altered by it, so
    // the answers to later reads stay the same unless the test changes them.
    HRESULT STDMETHODCALLTYPE SendData(BSTR strCommand) override {
        std::u16string command = strCommand ? strCommand : u"";
        m_scope->commands.push_back(command);
        return m_scope->Call("SendData:" + qm::ToUtf8(command));
    }

private:
    // Changes the field only after the fault check, so a failed enable or disable leaves the old
    // status readable.
    HRESULT Set(const char* name, EnumStatus& field, EnumStatus value) {
        HRESULT hr = m_scope->Call(name);
        if (SUCCEEDED(hr)) field = value;
        return hr;
    }
};

#undef QM_FAKE_SDK_STUB
#pragma GCC diagnostic pop

// Hands the application object a fake root and device for `scope`, or
// takes them back (with a null scope).
inline void ConnectFake(const FakeScope& scope) {
    // Drops the references theApp holds from an earlier connection. Fakes that other code still
    // references live on with their old scope. Call this with a null scope at the end of a test;
    // otherwise theApp keeps the fakes, and through them the description, alive.
    if (theApp.m_pOrvekQm) theApp.m_pOrvekQm->Release();
    if (theApp.m_pDevice) theApp.m_pDevice->Release();
    // The new object's first reference passes to theApp, which is the one released at the next
    // call. Root and device share the scope, so a test sees the calls of both in one log, in
    // order.
    theApp.m_pOrvekQm = scope ? new FakeRoot(scope) : nullptr;
    theApp.m_pDevice = scope ? new FakeDevice(scope) : nullptr;
}

}  // namespace qm::test
