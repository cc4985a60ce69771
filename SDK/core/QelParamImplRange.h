/*
 * Limits one numeric value to two bounds and a grid of steps. Clip and ValueAt both put the bounds
 * in order with Lower and Upper, count the steps between them with StepCount and reach a value
 * through GridPoint; positions given out count from 1, while k counts from 0. VARIANTs are read by
 * their bytes without a look at their type, so the caller converts to VT first. There is no
 * locking here: calls on one object must be kept apart by the caller.
 */
#pragma once
// The range policies: minimum, maximum and step of one value type, with
// clipping and the step grid. Unsigned types compare and subtract without
// sign; floating types count steps in floating point.
#include <cmath>
#include <cstring>
#include <type_traits>

#include "SDK/core/IQelParameterRange.h"

template <class T, VARTYPE VT>
class CQelParamImplRange : public IQelParameterRange {
public:
    CQelParamImplRange() = default;
    CQelParamImplRange(T lower, T upper, T step) : m_step(step), m_minimum(lower), m_maximum(upper) {}

    HRESULT Reset() override {
        m_step = T(0);
        m_minimum = T(0);
        m_maximum = T(100);
        return S_OK;
    }
    HRESULT get_Step(VARIANT* value) override { return Get(value, m_step); }
    HRESULT get_Minimum(VARIANT* value) override { return Get(value, m_minimum); }
    HRESULT get_Maximum(VARIANT* value) override { return Get(value, m_maximum); }

    HRESULT put_Step(VARIANT value) override {
        T s = Read(value);
        if (s != T(0)) {
            // A negative step of a signed type gives a negative quotient: it passes.
            double quotient = std::fabs(Difference(m_maximum, m_minimum)) / double(s);
            // The step count must fit in 64 bits; a step of 0 skips the check and switches the
            // grid off.
            if (quotient >= 9223372036854775808.0) return QELPARAM_E_TOOMANYSTEPS;
        }
        m_step = s;
        return S_OK;
    }
    HRESULT put_Minimum(VARIANT value) override { return PutBound(value, m_maximum, m_minimum); }
    HRESULT put_Maximum(VARIANT value) override { return PutBound(value, m_minimum, m_maximum); }

    HRESULT Clip(VARIANT* value, LONG* index) override {
        if (value == nullptr) return E_POINTER;
        T v = Read(*value);
        const T lo = Lower(), hi = Upper();
        const long long c = StepCount(lo, hi);
        long long k = -1;
        HRESULT hr = S_OK;
        if (v < lo) {
            v = lo;
            k = 0;
            hr = QELPARAM_S_CLIPPED;
        } else if (v > hi) {
            v = hi;
            k = c;
            hr = QELPARAM_S_CLIPPED;
        } else if (m_step != T(0)) {
            // Example: bounds 0 and 10, step 3, so c = 3. For 8, k = 2 and the grid point is 6;
            // twice the rest, 4, exceeds 3 and 8 becomes 9. For 7, twice the rest is 2 and 7
            // becomes 6. Rounding alone returns S_OK, not the clipped code.
            k = Truncate(Difference(v, lo) / double(m_step), Offset(v, lo));
            if (k > c) {
                v = hi;
                k = c;
                hr = QELPARAM_S_CLIPPED;
            } else {
                T g = GridPoint(lo, k);
                // Half a step or less rounds down. Rounding up never leaves
                // the range: past the upper bound the lower grid point stays.
                if (double(m_step) < 2.0 * Difference(v, g)) {
                    if constexpr (kFloating) {
                        T up = T(g + m_step);
                        v = (up > hi || up < lo) ? g : up;
                    } else {
                        // Added in 64 bits so that a narrow type cannot wrap: for a byte, 250 + 10
                        // is compared as 260.
                        long long up = (long long)g + (long long)m_step;
                        v = (up > (long long)hi || up < (long long)lo) ? g : T(up);
                    }
                } else {
                    v = g;
                }
                if (v > hi || v < lo) v = v > hi ? hi : lo;
            }
        }
        Store(value, v);
        if (index != nullptr) *index = LONG(k + 1);
        return hr;
    }

    VARTYPE VarType() override { return VT; }

    HRESULT ValueAt(LONG n, VARIANT* value) override {
        if (value == nullptr) return E_POINTER;
        value->vt = VT;
        if (n - 1 < 0) return QELPARAM_S_CLIPPED;
        if (m_step == T(0)) return QELPARAM_E_ZEROSTEP;
        const T lo = Lower(), hi = Upper();
        const long long c = StepCount(lo, hi);
        if ((long long)(n - 1) <= c) {
            Store(value, GridPoint(lo, n - 1));
            return S_OK;
        }
        // Past the end the last grid point comes back: with bounds 0 and 10 and step 3, position 5
        // gives 9, not 10.
        Store(value, GridPoint(lo, c < 0 ? 0 : c));
        return QELPARAM_S_CLIPPED;
    }

    // The fields, for the member that is its own policy.
    T StepValue() const { return m_step; }
    T MinimumValue() const { return m_minimum; }
    T MaximumValue() const { return m_maximum; }

protected:
    T m_step{};
    T m_minimum{};
    T m_maximum{};

private:
    static constexpr bool kFloating = std::is_floating_point_v<T>;

    static T Read(const VARIANT& v) {
        T x{};
        std::memcpy(&x, &v.llVal, sizeof(T));
        return x;
    }
    static void Store(VARIANT* v, T x) {
        v->vt = VT;
        // Unused bytes are zeroed because the member compares whole VARIANTs by their bytes. The
        // old content is not released, so it must not own anything.
        v->llVal = 0;
        std::memcpy(&v->llVal, &x, sizeof(T));
    }
    static HRESULT Get(VARIANT* value, T field) {
        if (value == nullptr) return E_POINTER;
        Store(value, field);
        return S_OK;
    }
    // a - b without overflow (a >= b for the unsigned types when it matters).
    static double Difference(T a, T b) {
        // Unsigned values are subtracted larger minus smaller: 3 - 5 would wrap, this gives -2.0.
        if constexpr (kFloating) return double(a) - double(b);
        else if constexpr (std::is_unsigned_v<T>) return a >= b ? double(a - b) : -double(b - a);
        else return double((long long)a - (long long)b);
    }
    // The exact integer difference, for integer types.
    static long long Offset(T a, T b) {
        if constexpr (kFloating) return 0;
        else return (long long)a - (long long)b;
    }
    // (a - b) / step truncated toward zero, within 64 bits.
    long long Truncate(double quotient, long long exact) const {
        if constexpr (!kFloating) {
            // Integer division keeps the digits that a double loses above 2^53.
            return exact / (long long)m_step;
        } else {
            (void)exact;
            // A NaN counts as 0 steps. With a positive step a NaN value therefore ends on the
            // lower bound.
            if (!(quotient == quotient)) return 0;
            // Casting a double beyond the 64-bit range is undefined, so the quotient is cut first.
            if (quotient >= 9.2e18) return 9200000000000000000LL;
            if (quotient <= -9.2e18) return -9200000000000000000LL;
            return (long long)quotient;
        }
    }
    long long StepCount(T lo, T hi) const {
        if (m_step == T(0)) return -1;
        return Truncate(Difference(hi, lo) / double(m_step), Offset(hi, lo));
    }
    T GridPoint(T lo, long long k) const {
        if constexpr (std::is_same_v<T, float>) return lo + m_step * float(k);
        else if constexpr (kFloating) return T(double(lo) + double(m_step) * double(k));
        else return T((long long)lo + (long long)m_step * k);
    }
    // Minimum and maximum may be stored in either order: 10 and 0 still give the range 0 to 10.
    T Lower() const { return m_minimum > m_maximum ? m_maximum : m_minimum; }
    T Upper() const { return m_minimum > m_maximum ? m_minimum : m_maximum; }

    // A bound may not make 2147483647 steps or more.
    HRESULT PutBound(VARIANT value, T other, T& bound) {
        T m = Read(value);
        if (m_step != T(0)) {
            double quotient = std::fabs(Difference(other, m)) / double(m_step);
            if (quotient >= 2147483647.0) return QELPARAM_E_TOOMANYSTEPS;
        }
        bound = m;
        return S_OK;
    }
};
