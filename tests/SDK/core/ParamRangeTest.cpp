// The range policies: clipping with rounding to the step grid, the n-th
// grid value, and the refusal of bounds and steps that make too many steps.
#include <gtest/gtest.h>

#include <memory>

#include "SDK/core/QelParamImplRange.h"
#include "platform/atl/ComVariant.h"

namespace {

// The top bit is clear, so SUCCEEDED() accepts this code: a clipped value is still a success, and
// only a comparison with S_OK shows that it was changed. The two codes below have the top bit set
// and are failures.
constexpr HRESULT kClipped = static_cast<HRESULT>(0x60020002u);
constexpr HRESULT kTooManySteps = static_cast<HRESULT>(0xE0020007u);
constexpr HRESULT kZeroStep = static_cast<HRESULT>(0xE002000Au);

using LongRange = CQelParamImplRange<LONG, VT_I4>;
using DoubleRange = CQelParamImplRange<double, VT_R8>;

CComVariant Long(LONG v) { return CComVariant(int(v)); }

TEST(ParamRange, ClipsIntoTheRangeAndRoundsToTheStep) {
    struct Case {
        // The index is one-based and counts whole steps below the value: 5 on 0, 3, 6, 9 gives 5 /
        // 3 = 1, so index 2, although the value itself is rounded up to 6. With a zero step it is
        // 0, unless the value was clipped.
        LONG minimum, maximum, step, value;
        LONG clipped, index;
        HRESULT result;
    };
    // Clipping and rounding exclude each other: 20 in 0..11 becomes the bound 11, off the grid,
    // not 9. The wide rows need more than 32 signed bits: 2147483647 lies 4294967294 above the
    // minimum, which holds 613566756 whole steps of 7, so the index is 613566757 and the value
    // 2147483645.
    const Case cases[] = {
        {0, 11, 3, 4, 3, 2, S_OK},
        {0, 11, 3, 5, 6, 2, S_OK},   // rounded up: the index names the lower grid point
        {0, 11, 3, 10, 9, 4, S_OK},
        {0, 11, 3, 11, 9, 4, S_OK},  // 12 would leave the range
        {0, 12, 3, 11, 12, 4, S_OK},
        {0, 11, 3, 6, 6, 3, S_OK},   // on the grid
        {0, 10, 4, 6, 4, 2, S_OK},   // exactly half a step rounds down
        {0, 11, 3, -1, 0, 1, kClipped},
        {0, 11, 3, 20, 11, 4, kClipped},
        {-20000, 380000, 1, 500000, 380000, 400001, kClipped},
        {-20000, 380000, 1, -20000, -20000, 1, S_OK},
        {-20000, 380000, 1, 380000, 380000, 400001, S_OK},
        {100, 0, 10, 55, 50, 6, S_OK},  // reversed bounds: the grid counts from 0
        {100, 0, 10, 120, 100, 11, kClipped},
        {0, 100, 0, 55, 55, 0, S_OK},  // no step: no rounding
        {0, 100, 0, -1, 0, 1, kClipped},
        {-2147483647, 2147483647, 1, -2147483000, -2147483000, 648, S_OK},  // no overflow on a full range
        {-2147483647, 2147483647, 7, 2147483647, 2147483645, 613566757, S_OK},
        {-2147483647, 2147483646, 7, 2147483644, 2147483645, 613566756, S_OK},  // rounds up at the top
        {2147482000, 2147483647, 1000, 2147483647, 2147483000, 2, S_OK},  // up would pass the largest LONG
    };
    for (const Case& c : cases) {
        LongRange range(c.minimum, c.maximum, c.step);
        CComVariant v = Long(c.value);
        // A value no case expects, so an index that Clip leaves unwritten fails the comparison.
        LONG index = -99;
        EXPECT_EQ(range.Clip(&v, &index), c.result) << c.value << " in " << c.minimum << ".." << c.maximum;
        EXPECT_EQ(v.vt, VT_I4);
        EXPECT_EQ(v.lVal, c.clipped) << c.value << " in " << c.minimum << ".." << c.maximum;
        EXPECT_EQ(index, LONG(c.index)) << c.value;
    }
}

TEST(ParamRange, ClipsDoublesAndUnsignedValues) {
    struct Case {
        double minimum, maximum, step, value, clipped;
        HRESULT result;
    };
    // Exactly half a step, 4.5 between 3 and 6, goes down, and anything above it goes up. 10.9 is
    // nearer to 12, but 12 passes the maximum, so it falls back to 9.
    const Case cases[] = {
        {0.0, 11.0, 3.0, 4.5, 3.0, S_OK},
        {0.0, 11.0, 3.0, 4.6, 6.0, S_OK},
        {0.0, 11.0, 3.0, 10.9, 9.0, S_OK},
        {-0.719, 1.72, 0.001, 1.0004, 1.0, S_OK},
        {-0.719, 1.72, 0.001, 2.0, 1.72, kClipped},
        {0.0, 12.0, 0.1, 3.26, 3.3, S_OK},
        {0.0, 12.0, 0.0, 3.26, 3.26, S_OK},
    };
    for (const Case& c : cases) {
        DoubleRange range(c.minimum, c.maximum, c.step);
        CComVariant v(c.value);
        // The index pointer may be null when only the value is wanted.
        EXPECT_EQ(range.Clip(&v, nullptr), c.result);
        EXPECT_EQ(v.vt, VT_R8);
        // Steps such as 0.001 have no exact binary form, so grid values are compared with a
        // tolerance.
        EXPECT_NEAR(v.dblVal, c.clipped, 1e-9) << c.value;
    }

    // Unsigned: compared without sign.
    CQelParamImplRange<ULONG, VT_UI4> wide(10, 4000000000u, 1000000000u);
    CComVariant v;
    v.vt = VT_UI4;
    // Read as a signed 32-bit number this would be negative and would be clipped to 10. Without
    // sign it lies about 3.49999 steps above 10, so it rounds down to 10 + 3 * 1000000000.
    v.ulVal = 3500000001u;
    EXPECT_EQ(wide.Clip(&v, nullptr), S_OK);
    EXPECT_EQ(v.ulVal, 3000000010u);
    v.ulVal = 4100000000u;
    EXPECT_EQ(wide.Clip(&v, nullptr), kClipped);
    EXPECT_EQ(v.ulVal, 4000000000u);
}

TEST(ParamRange, ValueAtWalksTheGrid) {
    struct Case {
        LONG minimum, maximum, step, n;
        HRESULT result;
        LONG value;
    };
    // The n-th value is the lower bound plus (n - 1) steps. For n = 5 that would be 12, beyond 11,
    // so the last grid value 9 comes back, not the bound 11 that Clip would give.
    const Case cases[] = {
        {0, 11, 3, 1, S_OK, 0},       {0, 11, 3, 4, S_OK, 9},        {0, 11, 3, 5, kClipped, 9},
        {100, 0, 10, 1, S_OK, 0},     {100, 0, 10, 11, S_OK, 100},   {-5, 5, 5, 2, S_OK, 0},
    };
    for (const Case& c : cases) {
        LongRange range(c.minimum, c.maximum, c.step);
        CComVariant v;
        EXPECT_EQ(range.ValueAt(c.n, &v), c.result) << c.n;
        EXPECT_EQ(v.vt, VT_I4);
        EXPECT_EQ(v.lVal, c.value) << c.n;
    }

    LongRange range(0, 11, 3);
    CComVariant v = Long(77);
    // Too small an n gives the same code as too large an n, but here nothing is written.
    EXPECT_EQ(range.ValueAt(0, &v), kClipped);  // the value part stays as it was
    EXPECT_EQ(v.lVal, 77);
    EXPECT_EQ(range.ValueAt(-3, &v), kClipped);
    LongRange noStep(0, 11, 0);
    EXPECT_EQ(noStep.ValueAt(1, &v), kZeroStep);
}

TEST(ParamRange, BoundsAndStepsThatMakeTooManyStepsAreRefused) {
    DoubleRange phase(-0.719, 1.72, 0.01);
    EXPECT_EQ(phase.put_Step(CComVariant(0.001)), S_OK);
    CComVariant step;
    phase.get_Step(&step);
    EXPECT_EQ(step.dblVal, 0.001);
    EXPECT_EQ(phase.put_Step(CComVariant(1e-20)), kTooManySteps);
    phase.get_Step(&step);
    EXPECT_EQ(step.dblVal, 0.001);  // kept

    LongRange range(0, 10, 1);
    // This makes 2147483646 steps, the largest count accepted here; the next line asks for one
    // more.
    EXPECT_EQ(range.put_Maximum(Long(2147483646)), S_OK);
    EXPECT_EQ(range.put_Minimum(Long(-1)), kTooManySteps);  // 2147483647 steps
    // The true count is 4294967293. A signed 32-bit difference would wrap to -3 and pass as a
    // negative quotient.
    EXPECT_EQ(range.put_Minimum(Long(-2147483647)), kTooManySteps);
    CComVariant bound;
    range.get_Minimum(&bound);
    EXPECT_EQ(bound.lVal, 0);
    EXPECT_EQ(range.put_Step(Long(-1)), S_OK);  // a negative quotient passes

    // Without a step any bound goes.
    LongRange free(0, 10, 0);
    EXPECT_EQ(free.put_Minimum(Long(-2147483647)), S_OK);
}

TEST(ParamRange, ResetAndCreationByType) {
    for (VARTYPE vt : {VT_I1, VT_I2, VT_I4, VT_UI1, VT_UI2, VT_UI4, VT_R4, VT_R8}) {
        // The caller owns the new range.
        std::unique_ptr<IQelParameterRange> range(CreateQelParameterRange(vt));
        ASSERT_NE(range, nullptr) << vt;
        EXPECT_EQ(range->VarType(), vt);
        CComVariant maximum, converted;
        range->get_Maximum(&maximum);
        EXPECT_EQ(maximum.vt, vt);
        // Converting to double lets one comparison check the default maximum of 100 for eight
        // types.
        ASSERT_EQ(VariantChangeType(&converted, &maximum, 0, VT_R8), S_OK);
        EXPECT_EQ(converted.dblVal, 100.0);
    }
    // VT_INT and VT_UINT are refused although they are as wide as VT_I4 and VT_UI4: the exact type
    // code decides.
    for (VARTYPE vt : {VT_CY, VT_I8, VT_UI8, VT_INT, VT_UINT, VT_BSTR})
        EXPECT_EQ(CreateQelParameterRange(vt), nullptr) << vt;
}

}  // namespace
