#include "platform/system/libraries.h"

#include <dlfcn.h>

namespace platform {

LibraryHandle LoadLibraryByName(const char* name) { return dlopen(name, RTLD_LAZY | RTLD_LOCAL); }
void* GetProcByName(LibraryHandle library, const char* name) { return library ? dlsym(library, name) : nullptr; }
void FreeLibraryHandle(LibraryHandle library) {
    if (library) dlclose(library);
}
namespace {
// Set by tests, in the process, to a library that does not exist to see the
// start-up failure; nothing outside the process can change it.
const char* internetLibraryForTesting = nullptr;
}  // namespace

void SetInternetLibraryNameForTesting(const char* name) { internetLibraryForTesting = name; }

const char* InternetLibraryName() {
    return internetLibraryForTesting != nullptr ? internetLibraryForTesting : "libcurl.so.4";
}

}  // namespace platform
