#include "tests/fuzz/SetupXmlProperties.h"

#include <cstdio>
#include <cstring>

#include "platform/base/CrtFiles.h"
#include "setupcontrol/core/DataControl.h"
#include "setupcontrol/core/QMSetupApp.h"

namespace qm::fuzz {
namespace {

bool WriteBytes(const std::u16string& path, std::string_view bytes) {
    FILE* file = _wfopen(path.c_str(), u"wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

std::string ReadBytes(const std::u16string& path) {
    std::string bytes;
    if (FILE* file = _wfopen(path.c_str(), u"rb")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, n);
        std::fclose(file);
    }
    return bytes;
}

// The names a user gives, which a save and load must keep as they are.
std::u16string Names(const SetupRecord& r) {
    std::u16string names = r.szSystemName;
    auto add = [&](const WCHAR* name) { names += u'|' + std::u16string(name); };
    for (const OptionalObjective& o : r.nosepiece.optional) add(o.szName);
    for (const FilterBlockEntry& b : r.filter.optional) add(b.szName);
    for (int i = 0; i < kSetupUserItemCount; ++i) {
        add(r.filter.szExciter[i]);
        add(r.filter.szDichroic[i]);
        add(r.filter.szBarrier[i]);
    }
    return names;
}

// Values no file is likely to bring, in the fields every section reads into,
// so that a section read before a refusal shows.
void MarkRecord(SetupRecord& r) {
    SetupCopyText(r.szSystemName, u"Marked");
    for (int i = 0; i < kSetupNosepiecePositions; ++i) {
        r.nosepiece.nObjectiveCode[i] = 1000 + i;
        r.nosepiece.optional[i].dMagnification = -1;
        r.control.dCompensation[i] = -1;
    }
    for (int i = 0; i < kSetupFilterPositions; ++i) r.filter.nCubeCode[i] = 1000 + i;
    SetupCopyText(r.filter.szExciter[0], u"Marked");
    SetupCopyText(r.interlock.szIlluminationMode, u"Marked");
    r.nEpiLampType = r.nDiaLampType = -1;
}

}  // namespace

void UseSetupXmlDevice(int controllerType) {
    CInfoData& info = theApp.m_InfoData;
    info.m_nControllerType = controllerType;
    info.m_nNosepieceNum = 7;
    info.m_nFilterNum = 6;
    info.m_rangeEpi = {0, 12000, 100};
    info.m_rangeDia = {0, 12000, 100};
    info.m_rangeAperture = {0, 3000, 100};
    info.m_rangeDic = {-5000, 5000, 1000};
    info.m_nFocusLower = -200000;
    info.m_nFocusUpper = 1000000;
    info.m_nFocusValuePerUnit = 100;
    theApp.m_SetupData.Reset();
}

std::string CheckSetupXml(std::string_view bytes, const std::u16string& folder) {
    UseSetupXmlDevice(2);
    const std::u16string given = folder + u"\\given.xml", first = folder + u"\\first.xml",
                         second = folder + u"\\second.xml";
    if (!WriteBytes(given, bytes)) return "the input could not be written";
    CDataControl reader;
    MarkRecord(reader.m_Setup);
    SetupRecord before;
    std::memcpy(&before, &reader.m_Setup, sizeof before);
    if (!reader.ReadXml(given.c_str())) {
        // All or nothing: a refused file leaves none of its sections behind.
        if (std::memcmp(&before, &reader.m_Setup, sizeof before) != 0) return "a refused file changed the record";
        return {};
    }
    if (!reader.WriteXml(first.c_str())) return "a file that loaded could not be saved";
    CDataControl again;
    if (!again.ReadXml(first.c_str())) return "a saved file did not load";
    if (Names(again.m_Setup) != Names(reader.m_Setup)) return "a saved name did not load back equal";
    // Presets the file left unset are clamped once read back; from then on
    // every save loads back to the same bytes.
    if (!again.WriteXml(second.c_str())) return "a reloaded file could not be saved";
    CDataControl third;
    if (!third.ReadXml(second.c_str()) || !third.WriteXml(first.c_str())) return "a reloaded file did not load";
    if (ReadBytes(first) != ReadBytes(second)) return "a saved file did not load back equal";
    return {};
}

}  // namespace qm::fuzz
