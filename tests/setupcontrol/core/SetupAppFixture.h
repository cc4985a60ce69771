#pragma once
// The application object is one global; every test starts from its
// defaults and leaves them behind.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/base/CrtFiles.h"

#include "setupcontrol/core/QMSetupApp.h"

namespace qm::test {

// The bytes of a file named by its Windows path; empty when it cannot be read.
inline std::string ReadWindowsFile(const std::u16string& path) {
    std::string bytes;
    if (FILE* file = _wfopen(path.c_str(), u"rb")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof(buffer), file)) > 0) {
            bytes.append(buffer, n);
        }
        std::fclose(file);
    }
    return bytes;
}

// A record's fixed text field as a string, for comparisons.
inline std::u16string Text(const WCHAR* text) { return text; }

class SetupAppFixture : public testing::Test {
protected:
    SetupAppFixture() { Restore(); }
    ~SetupAppFixture() override { Restore(); }

    static void SetControllerType(int type) { theApp.m_InfoData.m_nControllerType = type; }

private:
    static void Restore() {
        theApp.m_Log.End();
        theApp.m_Log.SetTag(u"");
        theApp.m_InfoData.Init();
        theApp.m_SetupData.Reset();
        theApp.m_SetupData.m_bLoaded = FALSE;
        theApp.m_SetupData.m_bFromFile = FALSE;
        theApp.m_SetupData.m_bSent = FALSE;
        theApp.m_SetupData.m_strFileName.clear();
    }
};

}  // namespace qm::test
