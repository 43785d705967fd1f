// Entries that are no regular file, made at a path: what no file of the
// program may be taken for. A FIFO holds an ordinary open until its other end
// comes, /dev/zero never ends a read.
#pragma once
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace testing_support {

struct OddFile {
    const char* name;
    void (*make)(const std::filesystem::path& at);
};

// A directory, a FIFO, links to /dev/zero and to a FIFO (made beside, as
// "<at>.fifo"), and a link to nothing.
const std::vector<OddFile>& OddFiles();

inline void PrintTo(const OddFile& f, std::ostream* os) { *os << f.name; }

}  // namespace testing_support
