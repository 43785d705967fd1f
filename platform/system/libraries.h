// Libraries loaded by name, and functions looked up in them by name.
#pragma once

namespace platform {

using LibraryHandle = void*;
LibraryHandle LoadLibraryByName(const char* name);
void* GetProcByName(LibraryHandle library, const char* name);
void FreeLibraryHandle(LibraryHandle library);
// The internet client library this platform loads at start-up.
const char* InternetLibraryName();
// For tests: the library InternetLibraryName names instead (null: the real one).
void SetInternetLibraryNameForTesting(const char* name);

}  // namespace platform
