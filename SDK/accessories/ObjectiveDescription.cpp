/*
 * Formats an objective's record and its model and type texts as one line with aligned columns.
 */
#include <cstdio>
#include <string>

#include "SDK/accessories/ElementBaseImpl.h"
#include "SDK/accessories/ObjectiveImpl.h"

namespace qm::sdk {

std::string ObjectiveDescription(const std::string& modelText, const ObjectiveFields& f, const std::string& typeText) {
    const char dic = f.dicPrismPosition == 1 ? 'A' : f.dicPrismPosition == 2 ? 'B' : '-';
    // The length check matters because substr(4) throws on a shorter text; such a model prints as
    // blanks.
    const std::string model = modelText.size() >= 4 ? modelText.substr(4) : std::string();
    char text[256];
    std::snprintf(text, sizeof text, "%15s %3lgx %5.2lg / %5.3lg %10s %c", model.c_str(), f.magnification,
                  f.workingDistance, f.numericalAperture, typeText.c_str(), dic);
    return text;
}

}  // namespace qm::sdk
