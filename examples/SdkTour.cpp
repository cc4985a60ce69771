// A short tour of the SDK as a client program sees it: list the devices,
// pick one, move the focus drive, turn the nosepiece, switch the lamp and
// print the objectives. Run it after the SDK is registered (scripts/run-main,
// or `qm-regsvr OrvekQm`):
//
//   sdk_tour [DEVICE]     DEVICE is an index in the device list (default 0,
//                          the simulator)
#include <cstdio>
#include <cstdlib>
#include <string>

#include "SDK/core/OrvekQmGuids.h"
#include "SDK/core/OrvekQmInterfaces.h"
#include "platform/atl/Atl.h"
#include "platform/base/Utf.h"

namespace {

// Takes the length from the BSTR's own prefix, not from a terminator, so characters after an
// embedded null are kept. The BSTR stays the caller's to free.
std::string Text(BSTR text) {
    if (text == nullptr) return {};
    return qm::utf::Utf16ToUtf8(std::u16string_view(text, SysStringLen(text)));
}

// Prints what failed and says whether the call went through.
bool Check(HRESULT hr, const char* what) {
    // Any success code passes, S_FALSE included, not only S_OK.
    if (SUCCEEDED(hr)) return true;
    std::fprintf(stderr, "%s failed: 0x%08X\n", what, static_cast<unsigned>(hr));
    return false;
}

// Returns the process's exit code. Up to the connection a failure ends the tour with 1; after it,
// a part that fails only prints its message and the tour goes on to the next, still ending with 0.
int Tour(LONG deviceIndex) {
    CLSID clsid{};
    if (CLSIDFromProgID(u"Orvek.QmMic.OrvekQm", &clsid) != S_OK) {
        std::fprintf(stderr, "The SDK is not registered: run `qm-regsvr OrvekQm` first.\n");
        return 1;
    }
    CComPtr<IOrvekQm> root;
    if (!Check(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvekQm, reinterpret_cast<void**>(&root)),
               "Creating the root object"))
        return 1;

    // The devices: the simulator first, then every controller plugged in.
    CComPtr<IOrvekQmDevices> devices;
    LONG count = 0;
    if (!Check(root->get_Devices(&devices), "Devices") || !Check(devices->get_Count(&count), "Devices.Count")) return 1;
    std::printf("%ld device(s):\n", static_cast<long>(count));
    // The device list counts from 0, as the command line argument does; the objectives further
    // down count from 1.
    for (LONG i = 0; i < count; ++i) {
        CComPtr<IOrvekQmDevice> item;
        if (devices->get_Item(i, &item) != S_OK) continue;
        // Declared inside the loop, so each device starts with an empty address. The two reads
        // below are not checked: after a failed one the line shows the initial value.
        CComBSTR address;
        LONG simulation = 0;
        item->get_Address(&address);
        item->get_IsSimulation(&simulation);
        std::printf("  %ld: %s%s\n", static_cast<long>(i), Text(address).c_str(), simulation ? " (simulator)" : "");
    }

    CComPtr<IOrvekQmDevice> device;
    // The index comes straight from the command line; a failure of this call is what ends the tour
    // for an unusable one.
    if (!Check(devices->get_Item(deviceIndex, &device), "Picking the device")) return 1;
    // The device is handed to the root first and connected second, because the parts below are
    // asked of the root, not of the device.
    if (!Check(root->put_Device(device), "Device") || !Check(device->Connect(), "Connect")) return 1;
    std::printf("Connected to device %ld.\n", static_cast<long>(deviceIndex));

    CComPtr<IZDrive> focus;
    double z = 0;
    CComBSTR unit;
    // Each step runs only if the one before succeeded, so the position is read after the move was
    // accepted and never through a null drive.
    if (Check(root->get_ZDrive(&focus), "ZDrive") && Check(focus->MoveRelative(100), "ZDrive.MoveRelative") &&
        Check(focus->get__Position(&z), "ZDrive.Position")) {
        focus->get_Unit(&unit);
        std::printf("Focus drive moved by 100 steps, now at %g %s.\n", z, Text(unit).c_str());
    }

    CComPtr<INosepiece> nosepiece;
    LONG position = 0;
    if (Check(root->get_Nosepiece(&nosepiece), "Nosepiece") && Check(nosepiece->Forward(), "Nosepiece.Forward") &&
        Check(nosepiece->get__Position(&position), "Nosepiece.Position"))
        std::printf("Nosepiece turned to position %ld.\n", static_cast<long>(position));

    CComPtr<IDiaLamp> lamp;
    EnumStatus on{};
    if (Check(root->get_DiaLamp(&lamp), "DiaLamp") && Check(lamp->On(), "DiaLamp.On") &&
        Check(lamp->get__IsOn(&on), "DiaLamp.IsOn"))
        std::printf("Dia lamp is %s.\n", on == StatusTrue ? "on" : "off");

    CComPtr<IObjectives> objectives;
    LONG objectiveCount = 0;
    // The pointer is tested, not the outcome of the turn: a nosepiece that refused to move can
    // still list its objectives, while one that was never obtained is skipped.
    if (nosepiece && Check(nosepiece->get_Objectives(&objectives), "Nosepiece.Objectives") &&
        Check(objectives->get_Count(&objectiveCount), "Objectives.Count")) {
        std::printf("Objectives:\n");
        for (LONG i = 1; i <= objectiveCount; ++i) {
            CComPtr<IObjective> objective;
            CComBSTR name;
            if (objectives->get_Item(i, &objective) != S_OK || objective->get_Name(&name) != S_OK) continue;
            std::printf("  %ld: %s\n", static_cast<long>(i), Text(name).c_str());
        }
    }

    // No return lies between the successful connect and this line, so a connected device is
    // disconnected even when some parts failed.
    device->Disconnect();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // atol gives 0 for text that is no number, so "abc" picks device 0, just as no argument does.
    const LONG deviceIndex = argc > 1 ? std::atol(argv[1]) : 0;
    if (CoInitialize(nullptr) != S_OK) {
        std::fprintf(stderr, "COM could not be initialised.\n");
        return 1;
    }
    // The smart pointers are locals of Tour, so they release their objects on its return, before
    // CoUninitialize ends COM on this thread.
    const int result = Tour(deviceIndex);
    CoUninitialize();
    return result;
}
