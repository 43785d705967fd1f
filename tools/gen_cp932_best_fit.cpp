// A Windows program: prints, for every UTF-16 unit, what
// WideCharToMultiByte(932, 0) gives when it needs no default character, as
// "XXXX YYYY" (the unit, the form as the code page 932 tables hold it). The
// lines whose unit has no form in the build's iconv table are the entries of
// platform/base/cp932_best_fit.cpp. Built with mingw-w64 and run under Wine
// in a Japanese locale:
//   x86_64-w64-mingw32-g++-posix -O2 -static tools/gen_cp932_best_fit.cpp -o gen.exe
//   wine64 gen.exe Z:/tmp/forms.txt
#include <windows.h>

#include <cstdio>
int main(int argc, char** argv) {
    if (argc < 2) return 2;
    FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr) return 1;
    for (unsigned u = 1; u <= 0xFFFF; ++u) {
        wchar_t w = static_cast<wchar_t>(u);
        char buf[4] = {};
        BOOL usedDefault = FALSE;
        const int n = WideCharToMultiByte(932, 0, &w, 1, buf, sizeof buf, nullptr, &usedDefault);
        if (usedDefault || n < 1 || n > 2) continue;
        const unsigned v = n == 1 ? static_cast<unsigned char>(buf[0])
                                  : (static_cast<unsigned char>(buf[0]) << 8) | static_cast<unsigned char>(buf[1]);
        std::fprintf(out, "%04X %04X\n", u, v);
    }
    std::fclose(out);
    return 0;
}
