// Stands in for the desktop's URL launcher in tests: writes its arguments, one per line after their count, to the
// file named by LIP_URL_ECHO_OUT. Written under a temporary name and renamed, so a reader never sees half a file.
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    const char* out = std::getenv("LIP_URL_ECHO_OUT");
    if (!out) return 2;
    std::string tmp = std::string(out) + ".tmp";
    FILE* f = std::fopen(tmp.c_str(), "w");
    if (!f) return 3;
    std::fprintf(f, "%d\n", argc - 1);
    for (int i = 1; i < argc; ++i) std::fprintf(f, "%s\n", argv[i]);
    std::fclose(f);
    return std::rename(tmp.c_str(), out) == 0 ? 0 : 4;
}
