/*
 * Formats in two passes, one to measure and one to write, then widens the result into a BSTR that
 * the caller must free.
 */
#include "SDK/core/FormatBstr.h"

#include <cstdarg>
#include <string>
#include <vector>

#include "platform/base/CodePage.h"
#include "platform/base/Format.h"

BSTR FormatBstr(const char* format, ...) {
    if (!format) return nullptr;
    va_list args;
    va_start(args, format);
    va_list measure;
    // Measuring uses up a va_list, so it works on a copy and leaves args fresh for the write.
    va_copy(measure, args);
    int length = _vscprintf(format, measure);
    va_end(measure);
    if (length < 0) {
        va_end(args);
        return nullptr;
    }
    std::vector<char> text(static_cast<size_t>(length) + 1);
    int written = vsprintf_s(text.data(), text.size(), format, args);
    va_end(args);
    if (written < 0) return nullptr;
    std::u16string wide = qm::ToUtf16(std::string_view(text.data(), static_cast<size_t>(written)));
    return SysAllocStringLen(wide.c_str(), static_cast<UINT>(wide.size()));
}
