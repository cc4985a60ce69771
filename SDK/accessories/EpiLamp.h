#pragma once
// The reflected-light (EPI) lamp: switched, dimmed and set to the camera voltage
// through its own controller channel; everything else is the lamps' shared
// implementation.
#include "SDK/accessories/LampImpl.h"
#include "SDK/core/OrvekQmLib.h"
#include "platform/atl/Atl.h"

class CEpiLamp : public CComObjectRootEx<CComMultiThreadModel>,
                 public CComCoClass<CEpiLamp, &CLSID_EpiLamp>,
                 public ISupportErrorInfoImpl<&IID_IEpiLamp>,
                 public ILampImpl<CEpiLamp, IEpiLamp, &IID_IEpiLamp> {
public:
    BEGIN_COM_MAP(CEpiLamp)
        COM_INTERFACE_ENTRY(IScopeAccessory)
        COM_INTERFACE_ENTRY(IVolumeAccessory2)
        COM_INTERFACE_ENTRY(IEpiLamp)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    static constexpr const qm::lamp::LampChannel& kChannel = qm::lamp::kEpiChannel;
    static constexpr EnumAccessory kAccessoryType = AccessoryEpiLamp;
    static constexpr const char* kAccessoryName = "EPI Lamp";
    static constexpr const char* kClassName = "CEpiLamp";
    static constexpr MountProbeInfo kMountProbe{2, 1, "DEVICE VALUE: EPI LAMP ISMOUNTED", "2: 1.0,12.0, 0.1",
                                                "rIFB2 command error [%s]"};
};
