/*
 * Supplies a fixed table of named makers, each creating one kind of irregular entry at a given
 * path.
 */
#include "tests/support/odd_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace testing_support {

namespace fs = std::filesystem;

const std::vector<OddFile>& OddFiles() {
    // Built on the first call and kept, so the returned reference stays valid.
    static const std::vector<OddFile> files = {
        {"Directory", [](const fs::path& at) { fs::create_directory(at); }},
        {"Fifo", [](const fs::path& at) { ASSERT_EQ(mkfifo(at.c_str(), 0600), 0); }},
        {"LinkToDevZero", [](const fs::path& at) { fs::create_symlink("/dev/zero", at); }},
        {"LinkToFifo",
         [](const fs::path& at) {
             // ASSERT_EQ returns from the lambda on failure, so no link is made without its FIFO.
             ASSERT_EQ(mkfifo((at.string() + ".fifo").c_str(), 0600), 0);
             fs::create_symlink(at.string() + ".fifo", at);
         }},
        {"DanglingLink", [](const fs::path& at) { fs::create_symlink(at.string() + ".gone", at); }},
    };
    return files;
}

}  // namespace testing_support
