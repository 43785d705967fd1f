// The tray icon's record, one for the whole process.
#pragma once
#include "platform/tray.h"

extern platform::TrayIconRecord TrayRecord;
