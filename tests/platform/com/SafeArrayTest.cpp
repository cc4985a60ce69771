/*
 * Checks arrays of plain and of owned elements: bounds, locking, deep copies, and ownership by a
 * VARIANT.
 */
#include <gtest/gtest.h>

#include "platform/com/Com.h"

namespace {

TEST(SafeArray, BoundsElementsAndLocks) {
    // Three elements starting at 1 give the valid indices 1 to 3, so 0 and 4 are both refused
    // below.
    SAFEARRAY* a = SafeArrayCreateVector(VT_I4, 1, 3);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(SafeArrayGetDim(a), 1u);
    EXPECT_EQ(SafeArrayGetElemsize(a), 4u);
    LONG lo = 0, hi = 0;
    EXPECT_EQ(SafeArrayGetLBound(a, 1, &lo), S_OK);
    EXPECT_EQ(SafeArrayGetUBound(a, 1, &hi), S_OK);
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(hi, 3);
    // Dimensions are numbered from 1, and a vector has no second one.
    EXPECT_EQ(SafeArrayGetUBound(a, 2, &hi), DISP_E_BADINDEX);

    LONG index = 3, value = 42, read = 0;
    EXPECT_EQ(SafeArrayPutElement(a, &index, &value), S_OK);
    EXPECT_EQ(SafeArrayGetElement(a, &index, &read), S_OK);
    EXPECT_EQ(read, 42);
    index = 4;
    EXPECT_EQ(SafeArrayPutElement(a, &index, &value), DISP_E_BADINDEX);
    index = 0;
    EXPECT_EQ(SafeArrayGetElement(a, &index, &read), DISP_E_BADINDEX);

    LONG* data = nullptr;
    ASSERT_EQ(SafeArrayAccessData(a, reinterpret_cast<void**>(&data)), S_OK);
    // Raw access counts from zero whatever the lower bound is: index 3 - 1 = 2.
    EXPECT_EQ(data[2], 42);
    // SafeArrayAccessData holds a lock, and destroying the array now would leave data dangling.
    EXPECT_EQ(SafeArrayDestroy(a), DISP_E_ARRAYISLOCKED);
    EXPECT_EQ(SafeArrayUnaccessData(a), S_OK);
    // The lock was already given back, so one more unlock has nothing to match.
    EXPECT_EQ(SafeArrayUnlock(a), E_UNEXPECTED);
    EXPECT_EQ(SafeArrayDestroy(a), S_OK);
}

TEST(SafeArray, OwnedElementsAreCopiedAndFreed) {
    SAFEARRAYBOUND bounds[2] = {{2, 0}, {3, 0}};
    SAFEARRAY* a = SafeArrayCreate(VT_BSTR, 2, bounds);
    ASSERT_NE(a, nullptr);
    BSTR text = SysAllocString(u"Objective");
    LONG at[2] = {1, 2};
    // A BSTR is passed as the pointer itself, whereas the LONG above was passed by address. {1, 2}
    // is the last element of the 2 by 3 array.
    EXPECT_EQ(SafeArrayPutElement(a, at, text), S_OK);
    SysFreeString(text);  // the array keeps its own copy

    SAFEARRAY* copy = nullptr;
    ASSERT_EQ(SafeArrayCopy(a, &copy), S_OK);
    // Destroying the source first shows that the copy has its own strings.
    EXPECT_EQ(SafeArrayDestroy(a), S_OK);
    BSTR read = nullptr;
    ASSERT_EQ(SafeArrayGetElement(copy, at, &read), S_OK);
    EXPECT_EQ(std::u16string(read), u"Objective");
    SysFreeString(read);
    VARTYPE vt = VT_EMPTY;
    EXPECT_EQ(SafeArrayGetVartype(copy, &vt), S_OK);
    EXPECT_EQ(vt, VT_BSTR);

    // A VARIANT holding the array owns it.
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_ARRAY | VT_BSTR;
    // From here v owns copy, so VariantClear replaces SafeArrayDestroy.
    v.parray = copy;
    VARIANT v2;
    VariantInit(&v2);
    ASSERT_EQ(VariantCopy(&v2, &v), S_OK);
    EXPECT_NE(v2.parray, v.parray);
    EXPECT_EQ(VariantClear(&v), S_OK);
    EXPECT_EQ(VariantClear(&v2), S_OK);

    // Records need a description of their layout, which this call has no parameter for.
    EXPECT_EQ(SafeArrayCreateVector(VT_RECORD, 0, 1), nullptr);
    EXPECT_EQ(SafeArrayDestroy(nullptr), S_OK);
}

}  // namespace
