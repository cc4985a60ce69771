#pragma once
// The motorised turret of filter blocks (fluorescence cubes): moves to a
// position and steps, reports the position and how many there are, and
// holds the filter blocks of its positions. Moves and steps carry the
// interlock digit of the local interlock setting.
#include <string>

#include "SDK/accessories/FilterBlocks.h"
#include "SDK/accessories/TurretAccessoryImpl.h"

class CFilterBlockCassette
    : public CComObjectRootEx<CComMultiThreadModel>,
      public CComCoClass<CFilterBlockCassette, &CLSID_FilterBlockCassette>,
      public ISupportErrorInfoImpl<&IID_IFilterBlockCassette>,
      public ITurretAccessoryImpl<CFilterBlockCassette, IFilterBlockCassette, &IID_IFilterBlockCassette,
                                  AccessoryFilterBlockCassette, 'H'> {
public:
    CFilterBlockCassette();
    ~CFilterBlockCassette();

    BEGIN_COM_MAP(CFilterBlockCassette)
        COM_INTERFACE_ENTRY(IScopeAccessory)
        COM_INTERFACE_ENTRY(ITurretAccessory)
        COM_INTERFACE_ENTRY(IFilterBlockCassette)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    static constexpr EnumAccessory kAccessoryType = AccessoryFilterBlockCassette;
    static constexpr const char* kAccessoryName = "Filter Block Cassette";
    static constexpr const char* kClassName = "CFilterBlockCassette";
    static constexpr MountProbeInfo kMountProbe{6, 3, "DEVICE VALUE: FILTERBLOCKCASSETTE ISMOUNTED", "6:1,4,1",
                                                "rIFB6 command error [%s]"};

    HRESULT STDMETHODCALLTYPE _OnStatusChanged(BSTR strStatus) override;

    HRESULT STDMETHODCALLTYPE get__Value(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put__Value(LONG newVal) override;
    HRESULT STDMETHODCALLTYPE Forward() override;
    HRESULT STDMETHODCALLTYPE Reverse() override;
    HRESULT STDMETHODCALLTYPE get_FilterBlocks(IFilterBlocks** pVal) override;

    // --- hooks of the accessory framework ----------------------------------------
    CScopeAccessoryMembers& ScopeMembers() { return m_scope; }
    CTurretMembers& TurretMembers() { return m_turret; }
    MountKind ClassifyMountType(long type);
    bool ApplyRangeReply(const std::string& reply);
    void AfterLink();

private:
    IDispatch* Owner() { return static_cast<IFilterBlockCassette*>(this); }
    HRESULT Step(bool forward);

    CScopeAccessoryMembers m_scope;
    CTurretMembers m_turret;
    CComMemberObject<CFilterBlocks> m_filterBlocks;
};
