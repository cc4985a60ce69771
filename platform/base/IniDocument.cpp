/*
 * Keeps INI text as an ordered list of sections, each holding its raw lines, so comments, blank
 * lines and order outlive a load and save. Parse splits the text, ParseKeyLine interprets a line
 * only when a query or edit scans it, and Serialize joins the lines again. The first entry of a
 * section's `lines` is its header, which is why the scans start at 1. Names match without case,
 * and where a section or key occurs twice, lookups use the first.
 */
#include "platform/base/IniDocument.h"

#include <algorithm>

#include "platform/base/FileText.h"

namespace qm {

std::string_view IniDocument::Trim(std::string_view s) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// The first ']' ends the name and what follows is ignored; without one, the whole rest of the line
// is the name. "[]" gives an empty name, which still starts a section.
std::optional<std::string_view> HeaderName(std::string_view line) {
    line = IniDocument::Trim(line);
    if (line.empty() || line[0] != '[') return std::nullopt;
    line.remove_prefix(1);
    size_t close = line.find(']');
    return IniDocument::Trim(close == std::string_view::npos ? line : line.substr(0, close));
}

// Views into the parsed line, valid only while that string stays unchanged.
struct KeyLine {
    std::string_view key;
    std::optional<std::string_view> value;  // nullopt: no '='
};

// A key line of a section; nullopt for blank lines and comments.
std::optional<KeyLine> ParseKeyLine(std::string_view line) {
    std::string_view text = IniDocument::Trim(line);
    if (text.empty() || text[0] == ';') return std::nullopt;
    // Only the first '=' splits, and ';' counts only at the start: "a = b=c ; d" gives key "a" and
    // value "b=c ; d".
    size_t eq = text.find('=');
    if (eq == std::string_view::npos) return KeyLine{text, std::nullopt};
    return KeyLine{IniDocument::Trim(text.substr(0, eq)), IniDocument::Trim(text.substr(eq + 1))};
}

// Strips one pair of equal quotes; the size test keeps a lone quote from matching itself.
std::string_view Unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

// A name or value written on one line: line breaks become blanks.
std::string OneLine(std::string_view text) {
    // Without this, a line break in a value would come back from Parse as a separate line, perhaps
    // a header.
    std::string out(text);
    std::replace_if(out.begin(), out.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return out;
}

}  // namespace

// The header test is needed because "[a]=1" passes ParseKeyLine, yet Parse would start a section
// with it. Blank lines and comments are refused too.
bool IniDocument::ReadsBackAsKeyLine(std::string_view line) {
    return line.find_first_of("\r\n") == std::string_view::npos && !HeaderName(line) && ParseKeyLine(line);
}

IniDocument IniDocument::Parse(std::string_view text) {
    IniDocument doc;
    if (text.substr(0, kBom.size()) == kBom) {
        doc.m_bom = true;
        text.remove_prefix(kBom.size());
    }
    size_t i = 0;
    while (i < text.size()) {
        size_t eol = text.find('\n', i);
        std::string_view line = text.substr(i, eol == std::string_view::npos ? std::string_view::npos : eol - i);
        i = eol == std::string_view::npos ? text.size() : eol + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (auto name = HeaderName(line)) {
            doc.m_sections.push_back({std::string(*name), {std::string(line)}});
        } else if (doc.m_sections.empty()) {
            // Lines before the first header belong to no section, so lookups do not see them.
            doc.m_preamble.emplace_back(line);
        } else {
            doc.m_sections.back().lines.emplace_back(line);
        }
    }
    return doc;
}

std::string IniDocument::Serialize() const {
    std::string out = m_bom ? std::string(kBom) : std::string();
    // Each line gets CR LF, even where Parse read a bare LF or no line end.
    for (const auto& line : m_preamble) out += line + "\r\n";
    for (const auto& section : m_sections)
        for (const auto& line : section.lines) out += line + "\r\n";
    return out;
}

// The pointer goes into `m_sections`, so it must not be used after a section is added or removed.
IniDocument::Section* IniDocument::Find(std::string_view section) {
    for (auto& s : m_sections)
        if (filetext::EqualsNoCase(s.name, Trim(section))) return &s;
    return nullptr;
}

const IniDocument::Section* IniDocument::Find(std::string_view section) const {
    return const_cast<IniDocument*>(this)->Find(section);
}

IniDocument::Section& IniDocument::FindOrAppend(std::string_view section) {
    if (Section* s = Find(section)) return *s;
    std::string name = OneLine(Trim(section));
    m_sections.push_back({name, {"[" + name + "]"}});
    return m_sections.back();
}

std::optional<std::string> IniDocument::Value(std::string_view section, std::string_view key) const {
    const Section* s = Find(section);
    if (!s) return std::nullopt;
    for (size_t i = 1; i < s->lines.size(); ++i) {
        auto k = ParseKeyLine(s->lines[i]);
        if (k && filetext::EqualsNoCase(k->key, Trim(key)))
        {
            // A key without '=' ends the search with no value, even if a later line repeats the
            // key with one.
            if (!k->value) return std::nullopt;
            std::string_view value = Unquote(*k->value);
            return std::string(value.substr(0, value.find('\0')));  // a C string ends at a NUL
        }
    }
    return std::nullopt;
}

std::vector<std::string> IniDocument::SectionNames() const {
    std::vector<std::string> names;
    for (const auto& s : m_sections) names.push_back(s.name);
    return names;
}

std::optional<std::vector<std::string>> IniDocument::KeyNames(std::string_view section) const {
    const Section* s = Find(section);
    if (!s) return std::nullopt;
    std::vector<std::string> names;
    for (size_t i = 1; i < s->lines.size(); ++i)
        if (auto k = ParseKeyLine(s->lines[i])) names.emplace_back(k->key);
    return names;
}

// Rebuilt from the trimmed parts, but with quotes kept, unlike Value.
std::optional<std::vector<std::string>> IniDocument::SectionLines(std::string_view section) const {
    const Section* s = Find(section);
    if (!s) return std::nullopt;
    std::vector<std::string> lines;
    for (size_t i = 1; i < s->lines.size(); ++i)
        if (auto k = ParseKeyLine(s->lines[i]))
            lines.push_back(k->value ? std::string(k->key) + "=" + std::string(*k->value) : std::string(k->key));
    return lines;
}

bool IniDocument::SetValue(std::string_view section, std::string_view key, std::string_view value) {
    Section& s = FindOrAppend(section);
    size_t lastContent = 0;
    for (size_t i = 1; i < s.lines.size(); ++i) {
        // Marks where a new key goes: after the last non-blank line, so blank lines before the
        // next header stay at the end. For "[a]", "x=1" and a blank line it is 1, and the key is
        // inserted at 2.
        if (!Trim(s.lines[i]).empty()) lastContent = i;
        auto k = ParseKeyLine(s.lines[i]);
        if (k && filetext::EqualsNoCase(k->key, Trim(key))) {
            // Keeps the key's spelling but drops blanks around '=', so setting "x = 1" to 1 still
            // changes the line and returns true.
            std::string line = std::string(k->key) + "=" + OneLine(value);
            if (line == s.lines[i]) return false;
            s.lines[i] = std::move(line);
            return true;
        }
    }
    s.lines.insert(s.lines.begin() + static_cast<std::ptrdiff_t>(lastContent + 1),
                   OneLine(Trim(key)) + "=" + OneLine(value));
    return true;
}

bool IniDocument::DeleteKey(std::string_view section, std::string_view key) {
    Section* s = Find(section);
    if (!s) return false;
    for (size_t i = 1; i < s->lines.size(); ++i) {
        auto k = ParseKeyLine(s->lines[i]);
        if (k && filetext::EqualsNoCase(k->key, Trim(key))) {
            // Later duplicates stay, and the next one becomes the key that Value finds.
            s->lines.erase(s->lines.begin() + static_cast<std::ptrdiff_t>(i));
            return true;
        }
    }
    return false;
}

bool IniDocument::DeleteSection(std::string_view section) {
    Section* s = Find(section);
    if (!s) return false;
    m_sections.erase(m_sections.begin() + (s - m_sections.data()));
    return true;
}

bool IniDocument::ReplaceSection(std::string_view section, const std::vector<std::string>& lines) {
    Section& s = FindOrAppend(section);
    // Only the header line is carried over; the section's comments and blank lines go too, unless
    // `lines` brings them.
    std::vector<std::string> replaced{s.lines[0]};
    for (const auto& line : lines) replaced.push_back(OneLine(line));
    if (replaced == s.lines) return false;
    s.lines = std::move(replaced);
    return true;
}

}  // namespace qm
