/*
 * Turns fields into fixed-length list rows and a selected row back into fields, using one column
 * table for both ways. Build may fill the gap up to the next column, while Cut reads a column's
 * width only.
 */
#include "setupcontrol/wizard/ListRowLayout.h"

#include <algorithm>

CListRowLayout::CListRowLayout(int length, std::initializer_list<Column> columns)
    : m_length(length), m_columns(columns) {}

// Built on the first call and kept until the program ends, so the reference can be held.
const CListRowLayout& CListRowLayout::Objective() {
    static const CListRowLayout layout(79, {{0, 15}, {20, 8}, {31, 7}, {39, 7}, {47, 7}, {55, 20}, {78, 1}});
    return layout;
}

const CListRowLayout& CListRowLayout::FilterBlock() {
    static const CListRowLayout layout(70, {{0, 10}, {20, 10}, {40, 10}, {60, 10}});
    return layout;
}

std::u16string CListRowLayout::Build(std::initializer_list<std::u16string_view> fields) const {
    std::u16string row(static_cast<size_t>(m_length), u' ');
    size_t i = 0;
    for (std::u16string_view field : fields) {
        if (i >= m_columns.size()) break;
        const Column& column = m_columns[i];
        const int end = i + 1 < m_columns.size() ? m_columns[i + 1].start : column.start + column.width;
        // The first objective column has room for 20 characters though its width is 15, of which
        // Cut returns the first 15.
        const size_t room = static_cast<size_t>(std::min(end, m_length) - column.start);
        // As many characters go out as come in, so the row keeps its length.
        row.replace(static_cast<size_t>(column.start), std::min(room, field.size()), field.substr(0, room));
        ++i;
    }
    return row;
}

std::u16string CListRowLayout::Dashes() const {
    std::u16string row(static_cast<size_t>(m_length), u' ');
    for (const Column& column : m_columns)
        row.replace(static_cast<size_t>(column.start), static_cast<size_t>(column.width),
                    static_cast<size_t>(column.width), u'-');
    return row;
}

std::u16string CListRowLayout::Cut(std::u16string_view row, int column) const {
    if (column < 0 || column >= Columns()) return {};
    const Column& c = m_columns[static_cast<size_t>(column)];
    if (static_cast<size_t>(c.start) >= row.size()) return {};
    std::u16string field(row.substr(static_cast<size_t>(c.start), static_cast<size_t>(c.width)));
    // For an all-blank field the search gives npos, and npos + 1 is 0, so everything is erased.
    field.erase(field.find_last_not_of(u' ') + 1);
    return field;
}
