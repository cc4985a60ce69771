#pragma once
// The display text of a DECIMAL: its 96-bit magnitude printed in three
// parts and added column by column, with the sign and the decimal point.
// No leading zero is written before the point (0.5 reads ".5").
#include <string>

#include "platform/com/Variant.h"

std::string QelDecimalToText(const DECIMAL& value);
