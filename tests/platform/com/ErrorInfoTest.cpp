/*
 * Checks the error object COM keeps for a thread: setting replaces it, getting hands it over and
 * empties the slot, and null clears it. MakeError builds the objects, and both tests leave the
 * slot empty.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/com/Com.h"

namespace {

// Returns one reference that the caller must release; the builder's own reference is dropped once
// info holds the object.
IErrorInfo* MakeError(const char16_t* description) {
    ICreateErrorInfo* create = nullptr;
    EXPECT_EQ(CreateErrorInfo(&create), S_OK);
    create->SetDescription(const_cast<LPOLESTR>(description));
    create->SetGUID(IID_IDispatch);
    create->SetHelpContext(7);
    IErrorInfo* info = nullptr;
    EXPECT_EQ(create->QueryInterface(&info), S_OK);
    create->Release();
    return info;
}

TEST(ErrorInfo, GetTakesTheThreadsObjectAndClearsIt) {
    IErrorInfo* info = MakeError(u"Not connected.");
    ASSERT_EQ(SetErrorInfo(0, info), S_OK);
    info->Release();

    // A non-null start value proves that GetErrorInfo writes null when it finds nothing. The
    // pointer is never followed.
    IErrorInfo* other = reinterpret_cast<IErrorInfo*>(1);
    std::thread([&] { EXPECT_EQ(GetErrorInfo(0, &other), S_FALSE); }).join();
    EXPECT_EQ(other, nullptr) << "error info is per thread";

    IErrorInfo* got = nullptr;
    ASSERT_EQ(GetErrorInfo(0, &got), S_OK);
    BSTR text = nullptr;
    got->GetDescription(&text);
    EXPECT_EQ(std::u16string(text), u"Not connected.");
    SysFreeString(text);
    GUID guid;
    got->GetGUID(&guid);
    EXPECT_EQ(guid, IID_IDispatch);
    DWORD context = 0;
    got->GetHelpContext(&context);
    EXPECT_EQ(context, 7u);
    // Same check for a string: the help file was never set, so the junk value must become null.
    BSTR none = reinterpret_cast<BSTR>(1);
    got->GetHelpFile(&none);
    EXPECT_EQ(none, nullptr);
    got->Release();
    EXPECT_EQ(GetErrorInfo(0, &got), S_FALSE);
    EXPECT_EQ(got, nullptr);
}

TEST(ErrorInfo, SetReplacesAndNullClears) {
    IErrorInfo* first = MakeError(u"first");
    IErrorInfo* second = MakeError(u"second");
    SetErrorInfo(0, first);
    SetErrorInfo(0, second);
    first->Release();
    second->Release();
    IErrorInfo* got = nullptr;
    ASSERT_EQ(GetErrorInfo(0, &got), S_OK);
    BSTR text = nullptr;
    got->GetDescription(&text);
    EXPECT_EQ(std::u16string(text), u"second");
    SysFreeString(text);
    // Puts the object back so that the null call below has something to clear.
    SetErrorInfo(0, got);
    got->Release();
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(GetErrorInfo(0, &got), S_FALSE);
    EXPECT_EQ(GetErrorInfo(0, nullptr), E_INVALIDARG);
}

}  // namespace
