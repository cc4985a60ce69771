#pragma once
// Pango and glib, included after the platform's types: glib defines TRUE and
// FALSE as macros, which would break the platform's constants of the same
// names. The macros are dropped again; the constants have the same values.
#include "platform/base/Types.h"

#include <pango/pangocairo.h>

#undef TRUE
#undef FALSE
