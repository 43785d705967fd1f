// Where the resizable windows were (app/run_options.cpp, with the other
// settings): kept in the settings as the normal rectangle and whether maximised.
#pragma once
#include <optional>

#include "app/settings.h"
#include "platform/ui/dialog.h"

// Puts `dialog` where the settings say it was; none known leaves it where the
// platform puts a new window.
void RestoreWindowPlace(CDialog& dialog, const Settings& settings, WindowPlace place);
// Where `dialog` is now; none before the window exists or while it has no size.
std::optional<platform::WindowPlacement> PlaceOfWindow(const CDialog& dialog);
// Notes where `dialog` is, written to the settings file at once.
void SaveWindowPlace(const CDialog& dialog, Settings& settings, WindowPlace place);
