#include "platform/system/libraries.h"

#include <windows.h>

#include <cstdlib>

namespace platform {

LibraryHandle LoadLibraryByName(const char* name) { return reinterpret_cast<LibraryHandle>(LoadLibraryA(name)); }
void* GetProcByName(LibraryHandle library, const char* name) {
    return library ? reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name)) : nullptr;
}
void FreeLibraryHandle(LibraryHandle library) {
    if (library) FreeLibrary(static_cast<HMODULE>(library));
}
const char* InternetLibraryName() {
    // Tests point this at a library that does not exist to see the start-up failure.
    const char* name = std::getenv("KOVANTIS_INTERNET_LIBRARY");
    return (name && *name) ? name : "wininet.dll";
}

}  // namespace platform
