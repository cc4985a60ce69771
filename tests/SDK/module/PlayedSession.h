#pragma once
// A client session on the simulator or on an emulated controller, with the
// SDK and the parameter component registered: the simulator plays the
// controller type written to its settings file before the module loads; the
// emulated controller is served before the root object starts, so that the
// root picks it over the simulator.
#include <cstdio>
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
    // `composition`, when given, is the accessory string the controller
    // reports in place of its type's own.
    PlayedSession(Played played, int controllerType, const char* composition = nullptr) {
        if (played == Played::Emulator) {
            m_emulator = std::make_unique<emulator::Emulator>();
            auto config = emulator::EmulatedDeviceConfig::ForControllerType(controllerType);
            if (composition != nullptr) config.accessoryString = composition;
            controller = &m_emulator->AddDevice(config);
        } else {
            const std::string settings = qm::simulator::SettingsFileName();
            EXPECT_TRUE(WritePrivateProfileStringA("SIMULATION", "DEVICE", std::to_string(controllerType).c_str(),
                                                   settings.c_str()));
            if (composition != nullptr) {
                char key[8];
                std::snprintf(key, sizeof key, "WHO%02d", controllerType);
                EXPECT_TRUE(WritePrivateProfileStringA("SIMULATION", key, composition, settings.c_str()));
            }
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
