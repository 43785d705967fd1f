// What a C stream of ours holds; shared by the portable stream calls and the
// file-system bodies of each platform.
#pragma once
#include <cstdio>

namespace platform {

struct CStream {
    FILE* file;
    bool text;  // line feeds written as CR LF
};

}  // namespace platform
