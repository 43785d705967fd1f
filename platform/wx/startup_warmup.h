// Start-up work that the main window would otherwise wait for.
#pragma once

namespace platform::wx {

// Keeps the toolkit from probing the OpenGL drivers when it opens the
// display. Call before the toolkit starts.
void SkipGlProbe();

// Starts a second thread that gets ready, while the toolkit builds the main
// window, what the window and start-up need next. Call once the toolkit is up.
void StartWarmingUp();

}  // namespace platform::wx
