// The folder the program keeps its files in: beside the executable where it
// can, in the user's data folder where it cannot.
#pragma once
#include <string>

namespace platform {

// What the choice reads from the environment; nullptr stands for unset.
struct DataFolderEnvironment {
    const char* xdgDataHome = nullptr;  // $XDG_DATA_HOME
    const char* home = nullptr;         // $HOME, or the home folder of the account
};
// The environment of this process; the account's home folder stands in for
// an unset HOME.
DataFolderEnvironment CurrentDataFolderEnvironment();

// The folder, ending with "/", the program keeps its files in, given the
// folder of its executable (ending with "/"):
// - the executable's folder when it holds KOVANTIS.bin, whatever else holds;
// - otherwise $XDG_DATA_HOME/Kovantis/ (~/.local/share/Kovantis/ when
//   XDG_DATA_HOME is unset, empty or relative) when the executable lies
//   under /usr or its folder cannot take a new file; that folder and any
//   missing parent are created (mode 0700) if they do not exist yet;
// - otherwise the executable's folder.
// Without an absolute home folder there is no data folder: the executable's
// folder is kept, and the item file's message names the failure there.
// On Windows the program keeps its files beside itself, always: it is used
// from a folder of its own, and a folder that takes no file gets the item
// file's message.
std::string PrepareDataFolder(const std::string& exeDir, const DataFolderEnvironment& env);

}  // namespace platform
