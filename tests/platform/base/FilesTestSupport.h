#pragma once
// Small helpers for the file tests: a scratch folder C:\t\<test name> made
// fresh for each test, and whole-file reads and writes by Windows path.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/base/Paths.h"
#include "platform/base/SystemRoot.h"

namespace qm::test {

class ScratchFolder : public testing::Test {
protected:
    void SetUp() override {
        m_dir = std::string("C:\\t\\") + testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(Host(m_dir));
        std::filesystem::create_directories(Host(m_dir));
    }
    // A Windows path inside the scratch folder.
    std::string At(const std::string& name) const { return m_dir + "\\" + name; }
    static std::filesystem::path Host(const std::string& windows) { return *qm::HostPath(windows); }
    static std::u16string Wide(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }
    static void Write(const std::string& windows, const std::string& text) {
        std::ofstream(Host(windows), std::ios::binary) << text;
    }
    static std::string Read(const std::string& windows) {
        std::ifstream in(Host(windows), std::ios::binary);
        if (!in) return "<missing>";
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::string m_dir;
};

}  // namespace qm::test
