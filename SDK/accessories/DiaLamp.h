#pragma once
// The transmitted-light (DIA) lamp: switched, dimmed and set to the camera voltage
// through its own controller channel; everything else is the lamps' shared
// implementation.
#include "SDK/accessories/LampImpl.h"
#include "SDK/core/OrvekQmLib.h"
#include "platform/atl/Atl.h"

class CDiaLamp : public CComObjectRootEx<CComMultiThreadModel>,
                 public CComCoClass<CDiaLamp, &CLSID_DiaLamp>,
                 public ISupportErrorInfoImpl<&IID_IDiaLamp>,
                 public ILampImpl<CDiaLamp, IDiaLamp, &IID_IDiaLamp> {
public:
    BEGIN_COM_MAP(CDiaLamp)
        COM_INTERFACE_ENTRY(IScopeAccessory)
        COM_INTERFACE_ENTRY(IVolumeAccessory2)
        COM_INTERFACE_ENTRY(IDiaLamp)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    static constexpr const qm::lamp::LampChannel& kChannel = qm::lamp::kDiaChannel;
    static constexpr EnumAccessory kAccessoryType = AccessoryDiaLamp;
    static constexpr const char* kAccessoryName = "DIA Lamp";
    static constexpr const char* kClassName = "CDiaLamp";
    static constexpr MountProbeInfo kMountProbe{4, 2, "DEVICE VALUE: DIA LAMP ISMOUNTED", "4: 1.0,12.0, 0.1",
                                                "rIFB4 command error [%s]"};
};
