#pragma once
// The MFC shapes in one include.
#include "platform/mfc/ControlClasses.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/FileDialog.h"
#include "platform/mfc/Dialog.h"
#include "platform/mfc/MessageMap.h"
#include "platform/mfc/String.h"
#include "platform/mfc/StringArray.h"
#include "platform/mfc/WinApp.h"
#include "platform/mfc/WinThread.h"
#include "platform/mfc/Wnd.h"
