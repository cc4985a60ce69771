/*
 * Converts a tree of registry keys to the store's text and back, and provides the lookups and
 * inserts that work on such a tree. Serialize goes through the tree depth first; a value gets a
 * readable form when that form gives back the same bytes, and hex otherwise. Parse takes the text
 * line by line, adds to a tree made by EmptyTree and gives up at the first line it can't accept.
 * Writer and reader must agree on prefixes and escapes, so a change to one needs the matching
 * change in the other.
 */
#include "platform/base/RegistryTree.h"

#include <cstdio>

#include "platform/base/FileText.h"

namespace qm::registry {

namespace {

constexpr DWORD kSz = 1, kExpandSz = 2, kBinary = 3, kDword = 4, kMultiSz = 7;
// Parse compares the whole first line with this text, so changing it makes existing store files
// unreadable.
constexpr std::string_view kMagic = "QMREG 1";
constexpr std::string_view kEnd = "; end";

// --- string data <-> text --------------------------------------------------

std::vector<BYTE> Utf16Bytes(std::u16string_view text, bool withNul) {
    // Low byte first, whatever the byte order of the machine: "A" with its NUL becomes 41 00 00
    // 00.
    std::vector<BYTE> out;
    out.reserve((text.size() + 1) * 2);
    for (char16_t c : text) {
        out.push_back(static_cast<BYTE>(c & 0xFF));
        out.push_back(static_cast<BYTE>(c >> 8));
    }
    if (withNul) out.insert(out.end(), {0, 0});
    return out;
}

std::u16string Utf16Of(const std::vector<BYTE>& data) {
    std::u16string out;
    // An odd last byte is dropped: 5 bytes give 2 units. AsSz and AsMulti still notice, because
    // the bytes they rebuild are then shorter than the data.
    for (size_t i = 0; i + 1 < data.size(); i += 2)
        out += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    return out;
}

// The strings of string data when the friendly forms hold it exactly.
std::optional<std::string> AsSz(const std::vector<BYTE>& data) {
    std::u16string text = Utf16Of(data);
    if (text.empty() || text.back() != 0) return std::nullopt;
    text.pop_back();
    std::string utf8 = filetext::Utf16ToUtf8(text);
    // Converting back and comparing catches data the quoted form would change, such as an odd byte
    // count. AppendValue then writes hex instead.
    if (Utf16Bytes(filetext::Utf8ToUtf16(utf8), true) != data) return std::nullopt;
    return utf8;
}

// Splits the list at its NULs. "a","b" is stored as the units a 0 b 0 0; the loop leaves out the
// last one, which ends the list itself, and collects two items. A single NUL is the empty list,
// two NULs are a list of one empty string.
std::optional<std::vector<std::string>> AsMulti(const std::vector<BYTE>& data) {
    std::u16string text = Utf16Of(data);
    if (text.size() < 1 || text.back() != 0) return std::nullopt;
    std::vector<std::string> items;
    std::u16string current;
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == 0) {
            items.push_back(filetext::Utf16ToUtf8(current));
            current.clear();
        } else {
            current += text[i];
        }
    }
    // Text left over means the last string lacks its own NUL: in a 0 the only NUL is the one that
    // ends the list.
    if (!current.empty()) return std::nullopt;
    std::u16string back;
    for (const auto& item : items) back += filetext::Utf8ToUtf16(item) + u'\0';
    back += u'\0';
    if (items.empty()) back = std::u16string(1, u'\0');
    if (Utf16Bytes(back, false) != data) return std::nullopt;
    return items;
}

void AppendQuoted(std::string& out, std::string_view text) {
    out += '"';
    for (char c : text) {
        auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            // A raw control byte such as a newline would split the line Parse reads. Always two
            // digits, because Reader takes up to two: byte 1 followed by "a" is written \x01a and
            // reads back as those two characters. Bytes from 0x80 up pass unchanged, so UTF-8
            // sequences stay whole.
            if (u < 0x20 || u == 0x7F) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02x", u);
                out += hex;
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

void AppendKeyName(std::string& out, std::string_view name) {
    for (char c : name) {
        auto u = static_cast<unsigned char>(c);
        // '%' starts an escape, so it has to be escaped too: the name 50% is written 50%25.
        if (u < 0x20 || u == 0x7F || c == '%') {
            char hex[8];
            std::snprintf(hex, sizeof hex, "%%%02X", u);
            out += hex;
        } else {
            out += c;
        }
    }
}

void AppendValue(std::string& out, const Value& v) {
    if (v.name.empty())
        out += '@';
    else
        AppendQuoted(out, v.name);
    out += '=';
    if (v.type == kSz || v.type == kExpandSz) {
        if (auto s = AsSz(v.data)) {
            if (v.type == kExpandSz) out += "expand:";
            AppendQuoted(out, *s);
            out += '\n';
            return;
        }
    } else if (v.type == kMultiSz) {
        if (auto items = AsMulti(v.data)) {
            out += "multi:";
            for (size_t i = 0; i < items->size(); ++i) {
                if (i) out += ',';
                AppendQuoted(out, (*items)[i]);
            }
            out += '\n';
            return;
        }
    } else if (v.type == kDword && v.data.size() == 4) {
        // The number is put together low byte first: 2a 00 00 00 is written dword:0000002a. The
        // cast keeps the top byte from being shifted into the sign bit of an int.
        char hex[16];
        std::snprintf(hex, sizeof hex, "dword:%08x",
                      v.data[0] | (v.data[1] << 8) | (v.data[2] << 16) | (static_cast<DWORD>(v.data[3]) << 24));
        out += hex;
        out += '\n';
        return;
    }
    // Other types end up here, and so does string, list or number data that its own form can't
    // hold; the type number keeps them apart. REG_SZ data 41 00, with no NUL, is written
    // hex(1):41,00. Empty data leaves nothing after the colon, which ParseValue reads back as no
    // bytes.
    char prefix[24];
    if (v.type == kBinary)
        std::snprintf(prefix, sizeof prefix, "hex:");
    else
        std::snprintf(prefix, sizeof prefix, "hex(%x):", v.type);
    out += prefix;
    for (size_t i = 0; i < v.data.size(); ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, i ? ",%02x" : "%02x", v.data[i]);
        out += hex;
    }
    out += '\n';
}

void AppendKey(std::string& out, const Key& key, const std::string& path) {
    out += '[';
    out += path;
    // The header is written even for a key without values or children; otherwise an empty key
    // would be gone after the next load.
    out += "]\n";
    for (const auto& v : key.values) AppendValue(out, v);
    for (const auto& [name, child] : key.children) {
        std::string childPath = path;
        childPath += '\\';
        AppendKeyName(childPath, child->name);
        AppendKey(out, *child, childPath);
    }
}

// --- parsing ---------------------------------------------------------------

class Reader {
public:
    // A cursor over a piece of a line. m_i moves only past characters that exist, so it stays
    // within m_s.size(), which the substr in Take relies on. A failed Take doesn't move it, but a
    // failed Quoted can stop partway, so its callers give up on the line.
    explicit Reader(std::string_view s) : m_s(s) {}
    bool AtEnd() const { return m_i >= m_s.size(); }
    bool Take(std::string_view prefix) {
        if (m_s.substr(m_i, prefix.size()) != prefix) return false;
        m_i += prefix.size();
        return true;
    }
    std::optional<std::string> Quoted() {
        if (!Take("\"")) return std::nullopt;
        std::string out;
        while (m_i < m_s.size()) {
            char c = m_s[m_i++];
            if (c == '"') return out;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (m_i >= m_s.size()) return std::nullopt;
            char e = m_s[m_i++];
            switch (e) {
            case '\\': out += '\\'; break;
            case '"': out += '"'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'x': {
                auto b = Hex(2);
                if (!b) return std::nullopt;
                out += static_cast<char>(*b);
                break;
            }
            default: return std::nullopt;
            }
        }
        return std::nullopt;
    }
    // Stops before the first character that is no hex digit; nullopt means there was no digit at
    // all. Fewer digits than maxDigits are accepted. More than 8 would shift the first ones out of
    // the DWORD.
    std::optional<DWORD> Hex(size_t maxDigits) {
        DWORD v = 0;
        size_t n = 0;
        while (n < maxDigits && m_i < m_s.size()) {
            int d = Digit(m_s[m_i]);
            if (d < 0) break;
            v = (v << 4) | static_cast<DWORD>(d);
            ++m_i;
            ++n;
        }
        if (n == 0) return std::nullopt;
        return v;
    }

private:
    static int Digit(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }
    std::string_view m_s;
    size_t m_i = 0;
};

std::optional<std::vector<std::string>> ParseKeyPath(std::string_view text) {
    std::vector<std::string> parts;
    std::string current;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\\') {
            // An empty name is refused, be it from a leading, doubled or, by the check after the
            // loop, trailing backslash.
            if (current.empty()) return std::nullopt;
            parts.push_back(std::move(current));
            current.clear();
        } else if (c == '%') {
            Reader r(text.substr(i + 1, 2));
            auto b = r.Hex(2);
            // The reader sees just the two characters after '%', so AtEnd fails when the second
            // isn't a hex digit, as in %4G.
            if (!b || !r.AtEnd()) return std::nullopt;
            current += static_cast<char>(*b);
            i += 2;
        } else {
            current += c;
        }
    }
    if (current.empty()) return std::nullopt;
    parts.push_back(std::move(current));
    return parts;
}

std::optional<Value> ParseValue(std::string_view line) {
    Reader r(line);
    Value v;
    if (!r.Take("@")) {
        auto name = r.Quoted();
        // The default value has one spelling, @. A quoted empty name is refused.
        if (!name || name->empty()) return std::nullopt;
        v.name = *name;
    }
    if (!r.Take("=")) return std::nullopt;
    if (r.Take("dword:")) {
        auto d = r.Hex(8);
        if (!d) return std::nullopt;
        v.type = kDword;
        // Low byte first, the reverse of AppendValue. Short numbers are filled with zeros:
        // dword:2a gives 2a 00 00 00. A ninth digit stays unread and fails the AtEnd check below.
        v.data = {static_cast<BYTE>(*d), static_cast<BYTE>(*d >> 8), static_cast<BYTE>(*d >> 16),
                  static_cast<BYTE>(*d >> 24)};
    } else if (r.Take("multi:")) {
        v.type = kMultiSz;
        std::u16string all;
        bool first = true;
        while (!r.AtEnd()) {
            // After a comma another item must follow, so a trailing comma fails at the Quoted
            // call. The hex loop works the same way.
            if (!first && !r.Take(",")) return std::nullopt;
            first = false;
            auto item = r.Quoted();
            if (!item) return std::nullopt;
            all += filetext::Utf8ToUtf16(*item) + u'\0';
        }
        // The NUL that ends the list. With no items it is the only unit, the form AsMulti takes
        // for an empty list.
        all += u'\0';
        v.data = Utf16Bytes(all, false);
    } else if (r.Take("hex")) {
        v.type = kBinary;
        if (r.Take("(")) {
            auto t = r.Hex(8);
            if (!t || !r.Take(")")) return std::nullopt;
            v.type = *t;
        }
        if (!r.Take(":")) return std::nullopt;
        bool first = true;
        while (!r.AtEnd()) {
            if (!first && !r.Take(",")) return std::nullopt;
            first = false;
            auto b = r.Hex(2);
            if (!b) return std::nullopt;
            v.data.push_back(static_cast<BYTE>(*b));
        }
    } else {
        v.type = r.Take("expand:") ? kExpandSz : kSz;
        auto s = r.Quoted();
        if (!s) return std::nullopt;
        v.data = Utf16Bytes(filetext::Utf8ToUtf16(*s), true);
    }
    // Text after a complete value makes the whole line invalid instead of being ignored.
    if (!r.AtEnd()) return std::nullopt;
    return v;
}

// Walks down from `top`, making the levels that are missing. An empty path gives `top` itself.
Key* Ensure(Key& top, const std::vector<std::string>& path) {
    Key* key = &top;
    bool created = false;
    for (const auto& part : path) key = key->EnsureChild(part, created);
    return key;
}

}  // namespace

bool NoCaseLess::operator()(std::string_view a, std::string_view b) const {
    // This order makes names that differ only in case the same map key, so Child finds a key under
    // either spelling.
    return filetext::CompareNoCase(a, b) < 0;
}

Key* Key::Child(std::string_view child) const {
    auto it = children.find(child);
    return it == children.end() ? nullptr : it->second.get();
}

// `created` is only ever set to true, so the caller clears it first and can pass the same flag
// through several calls. An existing key keeps the spelling it was made with.
Key* Key::EnsureChild(std::string_view child, bool& created) {
    if (Key* existing = Child(child)) return existing;
    auto made = std::make_unique<Key>();
    made->name = std::string(child);
    // Taken before the move below, which leaves `made` empty. The Key itself stays where it is on
    // the heap, so the pointer holds while siblings are added.
    Key* key = made.get();
    children.emplace(made->name, std::move(made));
    created = true;
    return key;
}

// The pointer goes into the vector, so adding or removing values can invalidate it. An empty name
// finds the default value.
Value* Key::FindValue(std::string_view valueName) {
    for (auto& v : values)
        if (filetext::EqualsNoCase(v.name, valueName)) return &v;
    return nullptr;
}

const Value* Key::FindValue(std::string_view valueName) const {
    return const_cast<Key*>(this)->FindValue(valueName);
}

// A deep copy: the children are cloned recursively, so changes to the copy don't reach the
// original.
std::unique_ptr<Key> Key::Clone() const {
    auto copy = std::make_unique<Key>();
    copy->name = name;
    copy->values = values;
    for (const auto& [n, child] : children) copy->children.emplace(n, child->Clone());
    return copy;
}

std::unique_ptr<Key> EmptyTree() {
    auto top = std::make_unique<Key>();
    Ensure(*top, {"HKEY_LOCAL_MACHINE", "SOFTWARE", "Classes"});
    Ensure(*top, {"HKEY_CURRENT_USER", "Software"});
    return top;
}

// Gives a writable Key even from a const tree; a caller that was handed a const tree must not
// change it through this pointer. An empty path returns `top`.
Key* Find(const Key& top, const std::vector<std::string>& path) {
    const Key* key = &top;
    for (const auto& part : path) {
        key = key->Child(part);
        if (!key) return nullptr;
    }
    return const_cast<Key*>(key);
}

std::string Serialize(const Key& top) {
    std::string out;
    out += kMagic;
    out += '\n';
    // `top` is only a container: its own name and values are not written. Children come in the
    // map's order, so the order in which keys were made doesn't affect the text.
    for (const auto& [name, child] : top.children) {
        std::string path;
        AppendKeyName(path, child->name);
        AppendKey(out, *child, path);
    }
    out += kEnd;
    out += '\n';
    return out;
}

std::unique_ptr<Key> Parse(std::string_view text) {
    // Starting from the standard keys means a file that lacks them still loads with them, and
    // headers for them join the existing keys.
    auto top = EmptyTree();
    Key* current = nullptr;
    bool sawMagic = false, sawEnd = false;
    size_t i = 0;
    while (i < text.size()) {
        size_t eol = text.find('\n', i);
        if (eol == std::string_view::npos) return nullptr;  // cut off mid-line
        std::string_view line = text.substr(i, eol - i);
        i = eol + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (sawEnd) {
            if (!line.empty()) return nullptr;
            continue;
        }
        if (!sawMagic) {
            if (line != kMagic) return nullptr;
            sawMagic = true;
        } else if (line == kEnd) {
            // Tested before the comment case, since the end line starts with ';' too. After it
            // only blank lines are accepted.
            sawEnd = true;
        } else if (line.empty() || line[0] == ';') {
            continue;
        } else if (line[0] == '[') {
            // This also refuses a lone "[", so the line has at least two characters and size() - 2
            // can't wrap.
            if (line.back() != ']') return nullptr;
            auto path = ParseKeyPath(line.substr(1, line.size() - 2));
            if (!path) return nullptr;
            // A repeated header continues the same key, and missing parents are made.
            current = Ensure(*top, *path);
        } else {
            auto value = ParseValue(line);
            // Refuses a value before the first header, and a second value whose name differs from
            // an earlier one at most in case.
            if (!value || !current || current->FindValue(value->name)) return nullptr;
            current->values.push_back(std::move(*value));
        }
    }
    if (!sawEnd) return nullptr;
    return top;
}

}  // namespace qm::registry
