#pragma once
// Small text conversions shared by the command builders and reply parsers:
// number lists in replies, hexadecimal fields, the one-character index codes
// of the catalogue commands and the DIC prism position letters.
#include "platform/base/Types.h"

// Splits `text` at ':' and ',' and reads the first `count` fields as decimal
// numbers into values[0..count). Returns the number of fields read; entries
// past the end of the text are left as they were.
int ParseLongList(const char* text, int count, LONG* values);

// The value of at most `maxDigits` hexadecimal digits (either case) at the
// start of `text`, stopping at the first character that is not one.
LONG HexToLong(const WCHAR* text, int maxDigits);

// 0-9 give '0'-'9', 10-145 the character index + 55 ('A' for 10); anything
// else '0'.
char IndexToCodeChar(LONG index);

// '0'-'9' give 0-9, 'A'-'Z' and 'a'-'z' give 10-35; anything else 0.
LONG CodeCharToIndex(char ch);

// DIC prism position 1 gives 'A', 2 gives 'B', anything else '0'.
char DicPositionToChar(LONG position);

// 'A' gives 1, 'B' gives 2, anything else 0.
LONG CharToDicPosition(char ch);
