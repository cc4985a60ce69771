#pragma once
// An ini file's text as sections of lines, read and changed the way the
// Windows profile functions do: section and key names compare without ASCII
// case, the first section and the first key of a name win, names and values
// are trimmed of blanks and a value's surrounding quotes ("..." or '...') are
// dropped. Lines before the first section and lines starting with ';' are
// kept but never read; a line without '=' is a key without a value. Any
// text parses: junk lines are just lines.
//
// Changes keep every other line as it was. Line breaks inside a written name
// or value would split it into other lines (new keys, a new section), so
// they are written as blanks.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class IniDocument {
public:
    static IniDocument Parse(std::string_view text);
    // The name or value without the blanks around it (spaces, tabs, line
    // breaks, vertical tabs and form feeds): how a line is read.
    static std::string_view Trim(std::string_view text);
    // Whether `line`, written inside a section, is read back as the key line
    // it is: not taken for a section header, a comment or a blank line, and
    // not broken into other lines.
    static bool ReadsBackAsKeyLine(std::string_view line);
    // CR LF line ends, as the files are written on Windows.
    std::string Serialize() const;

    // nullopt when the section or key is missing or the key has no '='.
    std::optional<std::string> Value(std::string_view section, std::string_view key) const;
    std::vector<std::string> SectionNames() const;
    // Key names, or the section's lines as "key=value"; nullopt for a missing
    // section.
    std::optional<std::vector<std::string>> KeyNames(std::string_view section) const;
    std::optional<std::vector<std::string>> SectionLines(std::string_view section) const;

    // Each returns whether the text changed.
    bool SetValue(std::string_view section, std::string_view key, std::string_view value);
    bool DeleteKey(std::string_view section, std::string_view key);
    bool DeleteSection(std::string_view section);
    bool ReplaceSection(std::string_view section, const std::vector<std::string>& lines);

private:
    struct Section {
        std::string name;
        std::vector<std::string> lines;  // the header is lines[0]
    };
    Section* Find(std::string_view section);
    const Section* Find(std::string_view section) const;
    Section& FindOrAppend(std::string_view section);

    bool m_bom = false;
    std::vector<std::string> m_preamble;
    std::vector<Section> m_sections;
};

}  // namespace qm
