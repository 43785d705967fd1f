// Any bytes as the item file: start-up prepares and loads it into the list,
// and the rows shown never hold anything but the records' own texts.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/cmolvar_app.h"
#include "app/cmolvar_dlg.h"
#include "platform/base/clock.h"
#include "platform/headless/headless_backend.h"
#include "platform/system/executable_path.h"
#include "platform/system/file_deletion.h"
#include "platform/system/instance_guard.h"
#include "platform/system/libraries.h"
#include "res/resource.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("kovantis-fuzz-items-" + std::to_string(getpid()));
        fs::create_directories(d);
        platform::SetExecutablePathForTesting((d / "kovantis").string());
        // Start-up only needs some library to bind; a small one keeps each run fast.
        platform::SetInternetLibraryNameForTesting("libm.so.6");
        return d;
    }();
    {
        std::ofstream out(dir / "KOVANTIS.bin", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    platform::headless::HeadlessBackend ui;
    platform::SetBackend(&ui);
    std::size_t rows = 0;
    bool rowsSound = true;
    ui.Then([&](platform::headless::HeadlessBackend& b) {
        auto* dlg = static_cast<CmolvarDlg*>(&b.Main()->dialog);
        const auto& list = b.Main()->listRows[IDC_ITEM_LIST];
        rows = list.size();
        if (dlg->Items().Count() != static_cast<std::int32_t>(size / sizeof(ItemRecord))) std::abort();
        for (const auto& row : list)
            for (const auto& cell : row)
                if (cell.size() >= kItemTextSize || cell.find('\0') != std::string::npos) rowsSound = false;
        b.Close();
    });
    CmolvarApp app;
    app.InitInstance();
    platform::SetBackend(nullptr);
    if (!rowsSound || rows > size / sizeof(ItemRecord)) std::abort();
    return 0;
}
