// libFuzzer target: any line the autofocus unit or the controller sends the console.
#include "tests/fuzz/ConsoleReplyProperties.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return qm::fuzz::RunCheck(data, size, [](std::string_view line) { return qm::fuzz::CheckConsoleReply(line); });
}
