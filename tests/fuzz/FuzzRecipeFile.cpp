// libFuzzer target: any recipe parameter file, and any answers an upload reads into it.
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/RecipeFileProperties.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return qm::fuzz::RunCheck(data, size, [](std::string_view bytes) { return qm::fuzz::CheckRecipeFile(bytes); });
}
