// qm-emulator: serves emulated controllers on the device wire until it is
// killed, or until Ctrl-D when it runs in the foreground of a terminal.
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/emulator/Emulator.h"

using namespace qm::emulator;

namespace {

constexpr const char* kHelp = R"(Usage: qm-emulator [options]

Serves emulated controllers on the device wire under
$QM_SYSTEM_ROOT/devices (else ~/.local/share/orvek-qm/devices) until it is
killed (SIGINT, SIGTERM or SIGHUP end it and remove its sockets); in the
foreground of a terminal Ctrl-C or Ctrl-D ends it. Started in the
background (qm-emulator --type 3 &) it never reads the terminal. Prints
each socket it serves.

  --log FILE|-             one line per command received, reply line and status
                           block sent, with the time, appended to FILE (- for
                           standard error); devices are numbered from 1 in the
                           order they are given

Device (the options before the first --device describe the first device):
  --device                 starts the options of a further device
  --type N                 controller type 1-7 (default 1); sets the product id
  --pid HEX                product id, e.g. 7802, or 7804 for one no caller accepts
                           (default: that of the type)
  --class default|alternative|{GUID}
                           interface class (default: default)
  --instance N             instance number 0-9999 (default 0)
  --driver-version HEX|fail
                           the 4 driver version bytes, e.g. 03000103 (default),
                           03000200, 02FF0000; fail: the request fails
  --device-index N|fail    answer of the device-index request (default: the instance)
  --device-info HEX|fail   the 8 device-information bytes, e.g. 0100000001780000
                           (default: available, with the product id)
  --who DIGITS             the composition answered to "rWHO"
  --program-name TEXT      the name answered to "rPNM" (default: that of the type,
                           e.g. XEPO-MCPU for type 2, DA-DA for type 3)
  --af-controller          a controller (type 2) with the autofocus unit on port 3:
                           it answers the heads it keeps from the unit's state
                           and relays the rest

Fault injection. PATTERN is a command text; '?' matches any one character and
a trailing '*' any rest ("?ZMA*" is every ZMA command). Options with the same
pattern combine; the first pattern that matches a command applies.
  --refuse PATTERN=DIGIT   refuse with "n" + code + DIGIT
  --no-reply PATTERN       take the command and answer nothing
  --fail-write PATTERN     the send fails (ERROR_GEN_FAILURE); logged as a
                           "failed command"
  --not-ready PATTERN=K    K reads find nothing ready before the reply
  --continue PATTERN=N     N 'x' lines before the reply
  --status-line PATTERN=TEXT
                           the line TEXT (e.g. "sDEVICE INFO: ISMOUNTED CHANGED")
                           before the reply
  --stuck-procedures       the autofocus unit's set-up jobs and recipe copies
                           stay at 0 % instead of running to their end
  --help                   this text
)";

// Exits with status 2, which sets a bad command line apart from a failure while serving, where
// main returns 1. Being noreturn, it lets callers go on to use the value they have just checked.
[[noreturn]] void Fail(const std::string& message) {
    std::cerr << "qm-emulator: " << message << "\n(see qm-emulator --help)\n";
    std::exit(2);
}

long ParseNumber(const std::string& text, int base, const std::string& option) {
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, base);
    // strtol stops at the first character that is no digit of the base, so the text was a number
    // only if the end pointer reached the terminator: "1F" in base 16 gives 31, "12x" stops at the
    // x and fails. Empty text also leaves the pointer on the terminator and needs its own test.
    if (text.empty() || *end != '\0') Fail("bad number for " + option + ": " + text);
    return value;
}

// An empty result stands for "fail", a request that is to fail; malformed text ends the process in
// Fail instead. ParseBytes<4> on "03000103" takes two digits a byte, in the order written, and
// gives 03, 00, 01, 03.
template <std::size_t N>
std::optional<std::array<uint8_t, N>> ParseBytes(const std::string& text, const std::string& option) {
    if (text == "fail") return std::nullopt;
    if (text.size() != 2 * N) Fail(option + " takes " + std::to_string(N) + " bytes as hexadecimal digits");
    std::array<uint8_t, N> bytes{};
    for (std::size_t i = 0; i < N; ++i)
        bytes[i] = static_cast<uint8_t>(ParseNumber(text.substr(2 * i, 2), 16, option));
    return bytes;
}

// Device folders name the class in upper case.
std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Cuts at the last '=', so the pattern may contain one and the value may not: "aXY=1=3" gives
// "aXY=1" and "3". An empty value passes here and is caught by the caller's own check of the digit
// or number.
std::pair<std::string, std::string> SplitPattern(const std::string& text, const std::string& option) {
    std::size_t eq = text.rfind('=');
    if (eq == std::string::npos || eq == 0) Fail(option + " takes PATTERN=VALUE");
    return {text.substr(0, eq), text.substr(eq + 1)};
}

struct Options {
    int type = 1;
    std::optional<uint16_t> productId;
    std::string interfaceClass = kDefaultInterfaceClass;
    int instance = 0;
    // Two layers, here and in the next two fields: the outer one is empty when the option was not
    // given, so the preset stays; an outer value that holds an empty inner one means "fail".
    std::optional<std::optional<DriverVersionBytes>> driverVersion;
    std::optional<std::optional<uint32_t>> deviceIndex;
    std::optional<std::optional<DeviceInfoBytes>> deviceInfo;
    std::optional<std::string> who;
    std::optional<std::string> programName;
    bool afController = false;
    bool stuckProcedures = false;
    std::vector<std::string> patterns;  // in order of first use
    std::map<std::string, Exchange> faults;

    // Finds or creates the script of a pattern, which is how options with the same pattern
    // combine: "--not-ready P=2 --continue P=1" fills two fields of one Exchange. A first use also
    // records the pattern's place in the order.
    Exchange& Fault(const std::string& pattern) {
        if (!faults.count(pattern)) patterns.push_back(pattern);
        return faults[pattern];
    }
};

struct CommandLine {
    // Starts with one default device, so options before a --device have an entry to go to and
    // devices.back() is valid from the first pass. A --device at the very front therefore adds a
    // second device.
    std::vector<Options> devices{1};
    std::optional<std::string> log;
};

// One Options per device; "--device" starts the next one.
CommandLine ParseOptions(int argc, char** argv) {
    CommandLine line;
    std::vector<Options>& devices = line.devices;
    for (int i = 1; i < argc; ++i) {
        // Fetched anew on each pass, because emplace_back for --device can move the vector's
        // elements and leave an older reference dangling.
        Options& options = devices.back();
        std::string option = argv[i];
        if (option == "--help" || option == "-h") {
            std::cout << kHelp;
            std::exit(0);
        }
        if (option == "--af-controller") {
            options.afController = true;
            continue;
        }
        if (option == "--stuck-procedures") {
            options.stuckProcedures = true;
            continue;
        }
        if (option == "--device") {
            devices.emplace_back();
            continue;
        }
        // From here on an option needs a value. An unknown word in last place also ends up here,
        // hence the double message; elsewhere it takes the next word as its value and is reported
        // at the end of the chain.
        if (i + 1 >= argc) Fail("unknown option or missing value: " + option);
        std::string value = argv[++i];
        if (option == "--log") {
            if (value.empty()) Fail("--log takes a file name or -");
            line.log = value;
        } else if (option == "--type") {
            options.type = static_cast<int>(ParseNumber(value, 10, option));
            if (options.type < 1 || options.type > 7) Fail("--type takes 1 to 7");
        } else if (option == "--pid") {
            long pid = ParseNumber(value, 16, option);
            if (pid < 0 || pid > 0xFFFF) Fail("--pid takes four hexadecimal digits");
            options.productId = static_cast<uint16_t>(pid);
        } else if (option == "--class") {
            // A GUID of 36 characters plus its two braces makes 38. Length and braces are checked,
            // not the digits between, and the text is put in upper case to match the device
            // folders.
            if (value == "default") options.interfaceClass = kDefaultInterfaceClass;
            else if (value == "alternative") options.interfaceClass = kAlternativeInterfaceClass;
            else if (value.size() == 38 && value.front() == '{' && value.back() == '}') options.interfaceClass = Upper(value);
            else Fail("--class takes default, alternative or a {GUID}");
        } else if (option == "--instance") {
            options.instance = static_cast<int>(ParseNumber(value, 10, option));
            if (options.instance < 0 || options.instance > 9999) Fail("--instance takes 0 to 9999");
        } else if (option == "--driver-version") {
            options.driverVersion = ParseBytes<4>(value, option);
        } else if (option == "--device-index") {
            // The typed empty optional matters: it fills the outer layer with an empty inner
            // value. A plain nullopt would clear the outer layer, and MakeConfig would take the
            // option as not given.
            options.deviceIndex = value == "fail" ? std::optional<uint32_t>()
                                                  : static_cast<uint32_t>(ParseNumber(value, 10, option));
        } else if (option == "--device-info") {
            options.deviceInfo = ParseBytes<8>(value, option);
        } else if (option == "--who") {
            options.who = value;
        } else if (option == "--program-name") {
            options.programName = value;
        } else if (option == "--refuse") {
            auto [pattern, digit] = SplitPattern(value, option);
            if (digit.size() != 1) Fail("--refuse takes one digit");
            options.Fault(pattern).refuseDigit = digit[0];
        } else if (option == "--no-reply") {
            // The whole value is the pattern here and for --fail-write; nothing is cut at an '=',
            // so one in it stays part of the pattern.
            options.Fault(value).reply = std::vector<ReplyLine>{};
        } else if (option == "--fail-write") {
            options.Fault(value).failWrite = ERROR_GEN_FAILURE;
        } else if (option == "--not-ready") {
            auto [pattern, count] = SplitPattern(value, option);
            options.Fault(pattern).notReadyReads = static_cast<int>(ParseNumber(count, 10, option));
        } else if (option == "--continue") {
            auto [pattern, count] = SplitPattern(value, option);
            options.Fault(pattern).continueLines = static_cast<int>(ParseNumber(count, 10, option));
        } else if (option == "--status-line") {
            // Cut at the first '=', unlike in SplitPattern, because free text may contain one:
            // "aXY=A=B" gives the pattern "aXY" and the line "A=B".
            std::size_t eq = value.find('=');
            if (eq == std::string::npos || eq == 0) Fail(option + " takes PATTERN=TEXT");
            options.Fault(value.substr(0, eq)).before.emplace_back(value.substr(eq + 1));
        } else {
            Fail("unknown option: " + option);
        }
    }
    return line;
}

EmulatedDeviceConfig MakeConfig(const Options& options) {
    // The autofocus controller preset takes the instance alone; --type and --pid count for the
    // other preset, where an explicit product id goes before that of the type. The lines below
    // then overwrite the fields whose option was given.
    EmulatedDeviceConfig config =
        options.afController
            ? EmulatedDeviceConfig::ForAutofocusController(options.instance)
            : EmulatedDeviceConfig::ForProductId(options.productId.value_or(ProductIdOfControllerType(options.type)),
                                                 options.instance);
    config.interfaceClass = options.interfaceClass;
    if (options.driverVersion) config.driverVersion = *options.driverVersion;
    if (options.deviceIndex) config.deviceValue = *options.deviceIndex;
    if (options.deviceInfo) config.deviceInfo = *options.deviceInfo;
    if (options.who) config.accessoryString = *options.who;
    if (options.programName) config.programName = *options.programName;
    config.stuckProcedures = options.stuckProcedures;
    return config;
}

// Standard input is a person's only when it is a terminal and this process
// runs in its foreground. Started with '&' it is the terminal of a shell that
// stops a background job reading it; from a script or a program it is empty
// or someone else's: neither may end the emulator.
bool OwnsTerminalInput() { return isatty(STDIN_FILENO) == 1 && tcgetpgrp(STDIN_FILENO) == getpgrp(); }

// Blocks until a signal ends the emulator or, while it owns the terminal,
// Ctrl-D ends its input.
void WaitForEnd(int signalFd) {
    // poll skips entries with a negative descriptor, so -1 switches the terminal off while signals
    // are still awaited. Ownership is tested once, here; a later move to the background shows up
    // as a failed read.
    pollfd fds[2] = {{signalFd, POLLIN, 0}, {OwnsTerminalInput() ? STDIN_FILENO : -1, POLLIN, 0}};
    for (;;) {
        if (poll(fds, 2, -1) < 0) continue;
        if (fds[0].revents) return;
        if (fds[1].revents & (POLLHUP | POLLERR)) return;
        // A closed descriptor would be reported again at once by each poll and turn the wait into
        // a busy loop.
        if (fds[1].revents & POLLNVAL) fds[1].fd = -1;
        if (fds[1].revents & POLLIN) {
            char buffer[256];
            // What was typed is thrown away, but it has to be read, as otherwise poll would return
            // at once again. A terminal turns Ctrl-D on an empty line into a read of 0 bytes.
            const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
            if (n == 0) return;
            // Moved to the background (Ctrl-Z, bg): the terminal is the shell's again.
            if (n < 0 && errno != EINTR) fds[1].fd = -1;
        }
    }
}

// The log, opened while the ending signals still end the program: the
// open of a FIFO waits for its reader, and whoever started the emulator can
// give up the wait with Ctrl-C or a kill.
std::unique_ptr<WireLog> OpenLog(const std::optional<std::string>& log) {
    // An empty optional compares unequal to "-", so without --log this falls through to the null
    // pointer below, and main then sets no log.
    if (log == "-") return std::make_unique<WireLog>(stderr);
    return log ? WireLog::AppendTo(*log) : nullptr;
}

// Signals are taken from a descriptor, so the serving thread never sees
// them and every end goes through the emulator's clean-up.
int TakeEndingSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    // signalfd delivers signals only while they are blocked; unblocked ones would still take their
    // default action and kill the process. Threads inherit the mask of their creator, so this has
    // to run before the emulator starts one.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    return signalfd(-1, &signals, SFD_CLOEXEC);
}

}  // namespace

int main(int argc, char** argv) {
    const CommandLine line = ParseOptions(argc, argv);
    // A log or an output on a pipe whose reader has gone (qm-emulator 2>&1 |
    // head) fails its writes instead of killing the emulator, which would
    // leave its device files for clients to find.
    signal(SIGPIPE, SIG_IGN);
    // A read of the terminal from the background then fails instead of
    // stopping the emulator.
    signal(SIGTTIN, SIG_IGN);

    try {
        std::unique_ptr<WireLog> log = OpenLog(line.log);
        const int signalFd = TakeEndingSignals();
        Emulator emulator;
        if (log) emulator.SetLog(std::move(log));
        for (const Options& options : line.devices) {
            EmulatedDevice& device = emulator.AddDevice(MakeConfig(options));
            // Scripted in the order the patterns were first given, since the first one that
            // matches a command applies; walking the map would put them in the order of their
            // text.
            for (const std::string& pattern : options.patterns)
                device.ScriptCommand(pattern, options.faults.at(pattern));
            std::cout << "qm-emulator: serving " << device.SocketPath().string() << '\n';
        }
        // Output to a pipe or a file is buffered, and WaitForEnd blocks: without the flush a
        // program waiting for the socket paths would not see them until the end.
        std::cout << std::flush;
        WaitForEnd(signalFd);
    } catch (const std::exception& e) {
        std::cerr << "qm-emulator: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
