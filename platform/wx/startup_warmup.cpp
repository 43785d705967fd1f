#include "platform/wx/startup_warmup.h"

#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <thread>

#include "platform/system/libraries.h"

#ifdef __WXGTK__
#include <gdk-pixbuf/gdk-pixbuf.h>
#endif

namespace platform::wx {

void SkipGlProbe() {
    // The program draws nothing with OpenGL, yet the toolkit looks the GL
    // drivers over when it opens an X display that has not been looked over
    // yet (it keeps the answer on the root window); without a GPU that loads
    // Mesa and its compiler, tens of milliseconds. A value the user set is kept.
    setenv("GDK_GL", "disable", 0);
}

void StartWarmingUp() {
    std::thread([] {
        // The window's first text measurement waits for the font
        // configuration; the library reads it once per process.
        FcInit();
#ifdef __WXGTK__
        // The theme draws a checked box or radio button from a vector image:
        // the first style pass loads the image loader and its library.
        if (GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_mime_type("image/svg+xml", nullptr)) {
            gdk_pixbuf_loader_close(loader, nullptr);
            g_object_unref(loader);
        }
#endif
        // Start-up binds the internet library by name itself (and reports a
        // missing one); that bind then finds it loaded.
        platform::LoadLibraryByName(platform::InternetLibraryName());
    }).detach();
}

}  // namespace platform::wx
