// Services without a window, for code that wants them all at hand: the
// single-instance guard, libraries, the executable's path, the clock and file
// deletion. Each lives in a header of its own.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>

#include "platform/clock.h"
#include "platform/executable_path.h"
#include "platform/file_deletion.h"
#include "platform/instance_guard.h"
#include "platform/libraries.h"
