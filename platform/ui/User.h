#pragma once
// Everything of the window core in one include.
#include "platform/ui/Focus.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Messaging.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Timers.h"
#include "platform/ui/UiConstants.h"
#include "platform/ui/UiTypes.h"
#include "platform/ui/Windowing.h"
