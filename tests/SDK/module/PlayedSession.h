#pragma once
// A client session on the simulator or on an emulated controller, with the
// SDK and the parameter component registered: the simulator plays the
// controller type written to its settings file before the module loads; the
// emulated controller is served before the root object starts, so that the
// root picks it over the simulator.
#include <memory>
#include <string>

#include "SDK/core/SimulatorDevice.h"
#include "platform/base/PrivateProfile.h"
#include "tests/SDK/core/ParamTestOwner.h"
#include "tests/SDK/module/ClientSession.h"
#include "tests/emulator/Emulator.h"

namespace qm::test {

enum class Played { Simulator, Emulator };

inline const char* PlayedName(Played played) { return played == Played::Simulator ? "Simulator" : "Emulator"; }

class PlayedSession {
public:
    PlayedSession(Played played, int controllerType) {
        if (played == Played::Emulator) {
            m_emulator = std::make_unique<emulator::Emulator>();
            controller = &m_emulator->AddDevice(emulator::EmulatedDeviceConfig::ForControllerType(controllerType));
        } else {
            WritePrivateProfileStringA("SIMULATION", "DEVICE", std::to_string(controllerType).c_str(),
                                       qm::simulator::SettingsFileName().c_str());
        }
        // The parameter component is installed beside the SDK.
        RegisterParameterComponent();
        m_session = std::make_unique<ClientSession>();
    }

    bool Start() { return m_session->Start(); }
    bool IsSimulation() { return m_session->IsSimulation(); }
    CComPtr<IOrvekQm>& Root() { return m_session->root; }
    CComPtr<IOrvekQmDevice>& Device() { return m_session->device; }

    // Null on the simulator.
    emulator::EmulatedDevice* controller = nullptr;

private:
    std::unique_ptr<emulator::Emulator> m_emulator;
    std::unique_ptr<ClientSession> m_session;
};

}  // namespace qm::test
