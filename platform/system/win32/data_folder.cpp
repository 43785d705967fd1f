// The program's folder on Windows: the executable's own, always.
#include "platform/system/data_folder.h"

namespace platform {

DataFolderEnvironment CurrentDataFolderEnvironment() { return {}; }

std::string PrepareDataFolder(const std::string& exeDir, const DataFolderEnvironment&) { return exeDir; }

}  // namespace platform
