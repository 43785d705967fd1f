#include "platform/system/libraries.h"

#include <windows.h>

namespace platform {

LibraryHandle LoadLibraryByName(const char* name) { return reinterpret_cast<LibraryHandle>(LoadLibraryA(name)); }
void* GetProcByName(LibraryHandle library, const char* name) {
    return library ? reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name)) : nullptr;
}
void FreeLibraryHandle(LibraryHandle library) {
    if (library) FreeLibrary(static_cast<HMODULE>(library));
}
namespace {
// Set by tests, in the process, to a library that does not exist to see the
// start-up failure; nothing outside the process can change it.
const char* internetLibraryForTesting = nullptr;
}  // namespace

void SetInternetLibraryNameForTesting(const char* name) { internetLibraryForTesting = name; }

const char* InternetLibraryName() {
    return internetLibraryForTesting != nullptr ? internetLibraryForTesting : "wininet.dll";
}

}  // namespace platform
