/*
 * Builds message text from a template that the caller passes or that is looked up in a module's
 * table or the system texts. Format chooses the template and brings it to the caller's character
 * type; Expand splits it, works out the type of each argument slot, reads the arguments into
 * 64-bit slots and formats piece by piece. The types must be known before the first argument is
 * read, because a va_list cannot step over an argument of unknown size. Helpers report failure
 * through an error pointer, which Format turns into the last error and a result of 0.
 */
#include "platform/base/Message.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/CodePage.h"
#include "platform/base/Errors.h"
#include "platform/base/FormatEngine.h"
#include "platform/base/LocalMemory.h"
#include "platform/base/Locale.h"
#include "platform/base/ResourceLookup.h"
#include "platform/base/Resources.h"
#include "platform/base/StringFunctions.h"
#include "platform/base/SystemMessages.h"

namespace {

constexpr size_t kMaxMessage = 64 * 1024;   // FormatMessage output is bounded

// The message text of a module table; sets the Win32 error when missing.
const WCHAR* ModuleMessage(HMODULE module, DWORD id, DWORD languageId, DWORD* error) {
    const qm::res::ModuleResources* resources = qm::res::FindResources(module);
    if (!resources) {
        *error = ERROR_RESOURCE_TYPE_NOT_FOUND;
        return nullptr;
    }
    LANGID preferred = languageId ? static_cast<LANGID>(languageId) : GetUserDefaultUILanguage();
    qm::res::Found found = qm::res::FindText(resources->messages, id, preferred);
    if (!found.text) {
        *error = ERROR_MR_MID_NOT_FOUND;
        return nullptr;
    }
    // A language the caller names is binding: if 0x0411 is asked for and the lookup answers with a
    // 0x0409 text, the call fails. With 0 the UI language is just a preference, and whatever
    // language was found will do.
    if (languageId && found.language != languageId) {
        *error = ERROR_RESOURCE_LANG_NOT_FOUND;
        return nullptr;
    }
    return found.text;
}

// One piece of a message template: literal text, or insert n (1-based)
// with its printf conversion.
template <typename Char>
struct Piece {
    std::basic_string<Char> text;
    size_t insert = 0;
};

// Splits a template; %0 ends it.
template <typename Char>
std::vector<Piece<Char>> Parse(const std::basic_string<Char>& source) {
    // The first piece is an empty literal, so back() in the lambda has a piece to look at. "%1!d!
    // of %2%n" gives "", insert 1 with "%d", " of ", insert 2 with "%s", and a CR LF literal.
    std::vector<Piece<Char>> pieces(1);
    auto literal = [&pieces](Char c) {
        if (pieces.back().insert) pieces.emplace_back();
        pieces.back().text += c;
    };
    for (size_t i = 0; i < source.size(); ++i) {
        Char c = source[i];
        if (c != '%') {
            literal(c);
            continue;
        }
        if (++i >= source.size()) break;
        c = source[i];
        if (c == '0') break;
        if (c >= '1' && c <= '9') {
            size_t n = c - '0';
            // At most two digits are taken: %12 is insert 12, while %123 is insert 12 followed by
            // a literal 3.
            if (i + 1 < source.size() && source[i + 1] >= '0' && source[i + 1] <= '9') n = n * 10 + (source[++i] - '0');
            Piece<Char> insert{{'%', 's'}, n};
            if (i + 1 < source.size() && source[i + 1] == '!') {
                // For %1!5d! the text between the marks gives "%5d". Without a closing mark i
                // stays put, so the insert keeps "%s" and the ! comes out as literal text.
                size_t end = source.find(Char('!'), i + 2);
                if (end != std::basic_string<Char>::npos) {
                    insert.text = Char('%') + source.substr(i + 2, end - i - 2);
                    i = end;
                }
            }
            pieces.push_back(insert);
            continue;
        }
        switch (c) {
        case 'n': literal('\r'); literal('\n'); break;
        case 'r': literal('\r'); break;
        case 't': literal('\t'); break;
        case 'b': literal(' '); break;
        default: literal(c); break;
        }
    }
    return pieces;
}

// What each argument slot holds, from the conversions of the inserts that
// use it (an insert's '*' width reads the slots after its own).
template <typename Char>
bool SlotKinds(const std::vector<Piece<Char>>& pieces, std::vector<qm::fmt::ArgKind>& kinds) {
    for (const Piece<Char>& piece : pieces) {
        if (!piece.insert) continue;
        std::vector<qm::fmt::ArgKind> used;
        if (!qm::fmt::ArgumentKinds(piece.text.c_str(), used)) return false;
        if (kinds.size() < piece.insert - 1 + used.size()) kinds.resize(piece.insert - 1 + used.size());
        // The first insert to claim a slot decides its type; a later insert of the same slot does
        // not change it.
        for (size_t k = 0; k < used.size(); ++k)
            if (kinds[piece.insert - 1 + k] == qm::fmt::ArgKind::None) kinds[piece.insert - 1 + k] = used[k];
    }
    return true;
}

// Reads the arguments in order with the widths their conversions give;
// a slot no insert uses is pointer-sized.
void ReadArguments(const std::vector<qm::fmt::ArgKind>& kinds, va_list* arguments, std::vector<uint64_t>& slots) {
    va_list args;
    // Works on a copy so that the caller's va_list is not advanced.
    va_copy(args, *arguments);
    for (qm::fmt::ArgKind kind : kinds) {
        uint64_t slot = 0;
        switch (kind) {
        case qm::fmt::ArgKind::Int32: slot = static_cast<uint64_t>(static_cast<int64_t>(va_arg(args, int32_t))); break;
        case qm::fmt::ArgKind::Int64: slot = static_cast<uint64_t>(va_arg(args, int64_t)); break;
        case qm::fmt::ArgKind::Double:
        case qm::fmt::ArgKind::LongDouble: {
            double d = kind == qm::fmt::ArgKind::Double ? va_arg(args, double)
                                                        : static_cast<double>(va_arg(args, long double));
            // The slot holds the bits of the double, not a converted number, which is also the
            // form the argument array uses. A long double is narrowed first to fit.
            std::memcpy(&slot, &d, sizeof d);
            break;
        }
        case qm::fmt::ArgKind::Pointer: slot = reinterpret_cast<uintptr_t>(va_arg(args, const void*)); break;
        default: slot = static_cast<uint64_t>(va_arg(args, intptr_t)); break;
        }
        slots.push_back(slot);
    }
    va_end(args);
}

template <typename Char>
std::optional<std::basic_string<Char>> Expand(const std::basic_string<Char>& source, DWORD flags, va_list* arguments,
                                              DWORD* error) {
    // The template goes out as it stands, with %n and %0 still in it, since Parse is not run.
    if (flags & FORMAT_MESSAGE_IGNORE_INSERTS) return source;
    std::vector<Piece<Char>> pieces = Parse(source);
    std::vector<qm::fmt::ArgKind> kinds;
    if (!SlotKinds(pieces, kinds)) {
        *error = ERROR_INVALID_PARAMETER;
        return std::nullopt;
    }
    std::vector<uint64_t> slots;
    if (!kinds.empty()) {
        if (!arguments) {
            *error = ERROR_INVALID_PARAMETER;
            return std::nullopt;
        }
        if (flags & FORMAT_MESSAGE_ARGUMENT_ARRAY) {
            // One pointer-sized slot per argument, a double by its bits.
            auto array = reinterpret_cast<const DWORD_PTR*>(arguments);
            // The array carries no length: the highest slot in use decides how many entries are
            // read, so a template with just %5 needs five.
            slots.assign(array, array + kinds.size());
        } else {
            ReadArguments(kinds, arguments, slots);
        }
    }
    std::basic_string<Char> out;
    for (const Piece<Char>& piece : pieces) {
        if (!piece.insert) {
            out += piece.text;
            continue;
        }
        size_t first = piece.insert - 1;
        // The source starts at the insert's own slot and runs to the last one, so a conversion
        // with several arguments reads on into the next slots. Of three slots, insert 2 sees two.
        qm::fmt::SlotSource source(slots.data() + std::min(first, slots.size()),
                                   first < slots.size() ? slots.size() - first : 0);
        if (!qm::fmt::FormatTo(out, piece.text.c_str(), source)) {
            *error = ERROR_INVALID_PARAMETER;
            return std::nullopt;
        }
    }
    return out;
}

template <typename Char>
std::basic_string<Char> Own(const WCHAR* text) {
    // Table texts are UTF-16: the wide version takes them as they are, the narrow one gets UTF-8.
    if constexpr (sizeof(Char) == 2) return text;
    else return qm::ToUtf8(text);
}

template <typename Char>
DWORD Format(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId, Char* buffer, DWORD size,
             va_list* arguments) {
    // Needed even with FORMAT_MESSAGE_ALLOCATE_BUFFER, where this argument is the address that the
    // new pointer is written to.
    if (!buffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    DWORD error = ERROR_SUCCESS;
    std::basic_string<Char> text;
    if (flags & FORMAT_MESSAGE_FROM_STRING) {
        if (!source) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        text = static_cast<const Char*>(source);
    } else if (flags & (FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_FROM_SYSTEM)) {
        const WCHAR* found = nullptr;
        if (flags & FORMAT_MESSAGE_FROM_HMODULE)
            found = ModuleMessage(static_cast<HMODULE>(const_cast<void*>(source)), messageId, languageId, &error);
        // With both flags set, the system texts are a fallback for the module's table. An id
        // missing in both is reported as ERROR_MR_MID_NOT_FOUND, whatever error the module lookup
        // had left.
        if (!found && (flags & FORMAT_MESSAGE_FROM_SYSTEM)) {
            found = qm::res::SystemMessage(messageId);
            if (!found) error = ERROR_MR_MID_NOT_FOUND;
        }
        if (!found) {
            SetLastError(error);
            return 0;
        }
        text = Own<Char>(found);
    } else {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto expanded = Expand(text, flags, arguments, &error);
    if (!expanded) {
        SetLastError(error);
        return 0;
    }
    if (expanded->size() >= kMaxMessage) {
        SetLastError(ERROR_MORE_DATA);
        return 0;
    }
    size_t length = expanded->size();
    if (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
        // Here size is a minimum, in characters. LPTR memory is zero-filled, so the terminator is
        // already in place after the copy.
        size_t chars = std::max<size_t>(length + 1, size);
        auto memory = static_cast<Char*>(LocalAlloc(LPTR, chars * sizeof(Char)));
        if (!memory) return 0;
        std::memcpy(memory, expanded->data(), length * sizeof(Char));
        *reinterpret_cast<Char**>(buffer) = memory;
    } else {
        // Nothing is written to a buffer that is too short. Five characters need a size of 6.
        if (length + 1 > size) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return 0;
        }
        std::memcpy(buffer, expanded->data(), length * sizeof(Char));
        buffer[length] = 0;
    }
    return static_cast<DWORD>(length);
}

}  // namespace

DWORD FormatMessageA(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId, LPSTR buffer, DWORD size,
                     va_list* arguments) {
    return Format(flags, source, messageId, languageId, buffer, size, arguments);
}

DWORD FormatMessageW(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId, LPWSTR buffer, DWORD size,
                     va_list* arguments) {
    return Format(flags, source, messageId, languageId, buffer, size, arguments);
}
