#pragma once
// The column layout of the objective and filter-block lists: rows of a fixed
// length, set in a fixed-pitch font, whose fields start at fixed columns. A
// field is written from its column's start and cut at the next column's
// start (the last one at its width); a selected row is cut back into its
// fields by the columns' starts and widths.
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

class CListRowLayout {
public:
    struct Column {
        int start;
        int width;
    };

    CListRowLayout(int length, std::initializer_list<Column> columns);

    // Series, type, magnification, working distance, numerical aperture,
    // name, DIC: 79 characters.
    static const CListRowLayout& Objective();
    // Name, exciter, dichroic, barrier: 70 characters.
    static const CListRowLayout& FilterBlock();

    int Length() const { return m_length; }
    int Columns() const { return static_cast<int>(m_columns.size()); }
    // A row of spaces with field i of `fields` in column i; missing fields stay blank.
    std::u16string Build(std::initializer_list<std::u16string_view> fields) const;
    // Every column filled with dashes to its width.
    std::u16string Dashes() const;
    // Field `column` of a row, without its trailing spaces.
    std::u16string Cut(std::u16string_view row, int column) const;

private:
    int m_length;
    std::vector<Column> m_columns;
};
