/*
 * Checks how HRESULTs are built and taken apart, that each thread has its own last error, and the
 * widths of the Windows types.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/base/Windows.h"

TEST(Errors, HresultFromWin32KeepsSuccessAndMapsCodes) {
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_SUCCESS), S_OK);
    // The failure bit 0x80000000, facility 7 shifted to 0x00070000 and code 5 add up to
    // 0x80070005.
    EXPECT_EQ(static_cast<uint32_t>(HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED)), 0x80070005u);
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED), E_ACCESSDENIED);
    EXPECT_EQ(HRESULT_CODE(E_INVALIDARG), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(HRESULT_FACILITY(E_INVALIDARG), static_cast<DWORD>(FACILITY_WIN32));
    EXPECT_TRUE(FAILED(E_FAIL));
    EXPECT_TRUE(SUCCEEDED(S_FALSE));
}

TEST(Errors, LastErrorIsPerThread) {
    SetLastError(ERROR_CRC);
    // Neither expected value, so a thread that wrote nothing would show.
    DWORD seenByOther = 1234;
    std::thread([&] { seenByOther = GetLastError(); }).join();
    EXPECT_EQ(seenByOther, ERROR_SUCCESS);
    EXPECT_EQ(GetLastError(), ERROR_CRC);
}

TEST(Types, WindowsWidths) {
    static_assert(sizeof(LONG) == 4 && sizeof(ULONG) == 4 && sizeof(DWORD) == 4);
    static_assert(sizeof(WCHAR) == 2 && sizeof(BOOL) == 4 && sizeof(GUID) == 16);
    SUCCEED();
}
