#pragma once
// Everything of the template-library shapes in one include.
#include "platform/wtl/AppModule.h"
#include "platform/wtl/DialogImpl.h"
#include "platform/wtl/MessageLoop.h"
#include "platform/wtl/UpdateUI.h"
#include "platform/wtl/Window.h"
