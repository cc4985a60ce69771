#pragma once
// The printf engine behind the Windows formatting functions and FormatMessage
// inserts (see Format.h for the conversions it accepts). Arguments come from
// a source, because C variable arguments carry no types: the conversion says
// how wide each argument is, with Windows widths.
#include <cstdarg>
#include <cstdint>
#include <string>
#include <vector>

namespace qm::fmt {

class ArgSource {
public:
    virtual ~ArgSource() = default;
    virtual int32_t Int32() = 0;     // int, long, short and char arguments
    virtual int64_t Int64() = 0;     // __int64 and long long
    virtual intptr_t IntPtr() = 0;   // pointer-sized integers
    virtual const void* Pointer() = 0;
    virtual double Double() = 0;
    virtual long double LongDouble() = 0;
};

class VaListSource final : public ArgSource {
public:
    explicit VaListSource(va_list args);
    ~VaListSource() override;
    VaListSource(const VaListSource&) = delete;
    VaListSource& operator=(const VaListSource&) = delete;

    int32_t Int32() override;
    int64_t Int64() override;
    intptr_t IntPtr() override;
    const void* Pointer() override;
    double Double() override;
    long double LongDouble() override;

private:
    va_list m_args;
};

// Pointer-sized slots read in order (an argument array of FormatMessage);
// a slot holding a double keeps its bits. Reading past the end gives 0.
class SlotSource final : public ArgSource {
public:
    SlotSource(const uint64_t* slots, size_t count) : m_slots(slots), m_count(count) {}

    int32_t Int32() override { return static_cast<int32_t>(Next()); }
    int64_t Int64() override { return static_cast<int64_t>(Next()); }
    intptr_t IntPtr() override { return static_cast<intptr_t>(Next()); }
    const void* Pointer() override { return reinterpret_cast<const void*>(static_cast<uintptr_t>(Next())); }
    double Double() override;
    long double LongDouble() override { return Double(); }

private:
    uint64_t Next() { return m_index < m_count ? m_slots[m_index++] : 0; }

    const uint64_t* m_slots;
    size_t m_count;
    size_t m_index = 0;
};

// What a conversion reads from its source, for callers that must collect
// the arguments first (FormatMessage from a va_list).
enum class ArgKind { None, Int32, Int64, IntPtr, Pointer, Double, LongDouble };

// Appends the formatted text to `out`. False for an invalid format (an
// unknown or malformed conversion, %n); `out` then holds a partial text.
bool FormatTo(std::string& out, const char* format, ArgSource& args);
bool FormatTo(std::u16string& out, const char16_t* format, ArgSource& args);

// The arguments a format reads, in order (a '*' width or precision is an
// Int32). False for an invalid format.
bool ArgumentKinds(const char* format, std::vector<ArgKind>& kinds);
bool ArgumentKinds(const char16_t* format, std::vector<ArgKind>& kinds);

}  // namespace qm::fmt
