#include "platform/system/login_start.h"

#include <windows.h>

#include "platform/base/login_entries.h"

namespace platform {
namespace {

constexpr char kRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// Paths on Windows are the same whatever their letters' case; the comparison
// knows the double-byte characters of the ANSI code page.
bool SamePath(const std::string& a, const std::string& b) {
    return !a.empty() &&
           CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.c_str(), -1, b.c_str(), -1) == CSTR_EQUAL;
}

}  // namespace

bool StartsAtLogin(const std::string& exe) {
    HKEY key = nullptr;
    if (exe.empty() || RegOpenKeyExA(HKEY_CURRENT_USER, kRunKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return false;
    DWORD type = 0;
    DWORD size = 0;
    std::string data;
    LONG status = RegQueryValueExA(key, kRunValueName, nullptr, &type, nullptr, &size);
    if (status == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ) && size > 0 && size <= 65536) {
        data.resize(size);
        status = RegQueryValueExA(key, kRunValueName, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size);
        // The stored string may or may not end in its terminator.
        data.resize(status == ERROR_SUCCESS ? size : 0);
        while (!data.empty() && data.back() == '\0') data.pop_back();
    }
    RegCloseKey(key);
    if (data.empty()) return false;
    // Unquoted data with a space may still be this path as a whole.
    return SamePath(RunValueProgram(data), exe) || SamePath(data, exe);
}

LoginStartChange SetStartAtLogin(const std::string& exe, bool start) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kRunKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return LoginStartChange::Refused;
    LONG status;
    if (start) {
        const std::string data = RunValueData(exe);
        status = exe.empty()
                     ? ERROR_INVALID_PARAMETER
                     : RegSetValueExA(key, kRunValueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                                      static_cast<DWORD>(data.size() + 1));
    } else {
        status = RegDeleteValueA(key, kRunValueName);
        if (status == ERROR_FILE_NOT_FOUND) status = ERROR_SUCCESS;
    }
    RegCloseKey(key);
    // The Run key takes any path in quotes.
    return status == ERROR_SUCCESS ? LoginStartChange::Done : LoginStartChange::Refused;
}

}  // namespace platform
