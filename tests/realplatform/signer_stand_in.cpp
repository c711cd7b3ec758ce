// A stand-in for osslsigncode on the real platform, for wine_test.py's check of
// mksetup.exe's signing: it writes the arguments it was given, one a line, to
// the file after -out with ".args" added, and signs by copying the file after
// -in to the one after -out, so that the check sees how each argument arrived.
#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char **argv)
{
    std::string in, out, lines;
    for (int i = 1; i < argc; i++) {
        lines += std::string(argv[i]) + "\n";
        if (i + 1 < argc && std::strcmp(argv[i], "-in") == 0)
            in = argv[i + 1];
        if (i + 1 < argc && std::strcmp(argv[i], "-out") == 0)
            out = argv[i + 1];
    }
    std::FILE *log = std::fopen((out + ".args").c_str(), "wb");
    std::FILE *source = std::fopen(in.c_str(), "rb");
    std::FILE *target = std::fopen(out.c_str(), "wb");
    if (log == nullptr || source == nullptr || target == nullptr)
        return 1;
    std::fwrite(lines.data(), 1, lines.size(), log);
    char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, source)) > 0)
        std::fwrite(buffer, 1, got, target);
    std::fclose(log);
    std::fclose(source);
    return std::fclose(target) == 0 ? 0 : 1;
}
