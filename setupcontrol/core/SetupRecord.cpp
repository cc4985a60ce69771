/*
 * Fills the record's fixed text fields and finds a text's index in a constant table, by which its
 * value can be read from the parallel table.
 */
#include "setupcontrol/core/SetupRecord.h"

#include "setupcontrol/core/SetupTables.h"

void SetupCopyText(WCHAR* field, std::size_t fieldChars, const WCHAR* text) {
    if (field == nullptr || fieldChars == 0) {
        return;
    }
    std::size_t n = 0;
    if (text != nullptr) {
        // n + 1 keeps the last place for the terminator: a field of 4 given "ABCDE" ends as "ABC".
        while (n + 1 < fieldChars && text[n] != 0) {
            field[n] = text[n];
            ++n;
        }
        // A high surrogate whose partner did not fit would leave half a character.
        if (n > 0 && text[n] != 0 && field[n - 1] >= 0xD800 && field[n - 1] <= 0xDBFF) {
            --n;
        }
    }
    field[n] = 0;
}

int SetupTableIndexOf(const WCHAR* const* table, int count, const WCHAR* text) {
    if (text == nullptr) {
        return -1;
    }
    for (int k = 0; k < count; ++k) {
        const WCHAR* a = table[k];
        const WCHAR* b = text;
        while (*a != 0 && *a == *b) {
            ++a;
            ++b;
        }
        // Equal here only when both texts ended together, so a prefix does not match.
        if (*a == *b) {
            return k;
        }
    }
    return -1;
}
