// The tray icon's record, one for the whole process.
#pragma once
#include "platform/ui/tray_icon.h"

extern platform::TrayIconRecord TrayRecord;
