// What a C stream of ours holds; shared by the portable stream calls and the
// file-system bodies of each platform.
#pragma once
#include <cstdio>
#include <memory>
#include <string>

namespace platform {

struct CStream {
    FILE* file;                                     // null for a stream in memory
    bool text;                                      // line feeds written as CR LF
    std::unique_ptr<std::string> memory = nullptr;  // the bytes of a stream in memory
};

}  // namespace platform
