// read_brand FILE: prints what the real platform reads of a program file's brand,
// one line each: the version resource's strings and fixed version (through the
// version library), the size and a hash of the pixels of the program icon
// (through the shell), and the logo lines of its string table (as setup loads
// them).
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <vector>

#include "resources/resource.h"

static void PrintVersion(const char *path)
{
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeA(path, &handle);
    if (size == 0) {
        std::printf("version: none\n");
        return;
    }
    std::vector<char> block(size);
    if (!GetFileVersionInfoA(path, 0, size, block.data())) {
        std::printf("version: unreadable\n");
        return;
    }
    VS_FIXEDFILEINFO *fixed = nullptr;
    UINT length = 0;
    if (VerQueryValueA(block.data(), "\\", (void **)&fixed, &length) && fixed != nullptr)
        std::printf("fixed: %lu.%lu.%lu.%lu\n", (unsigned long)HIWORD(fixed->dwFileVersionMS),
                    (unsigned long)LOWORD(fixed->dwFileVersionMS), (unsigned long)HIWORD(fixed->dwFileVersionLS),
                    (unsigned long)LOWORD(fixed->dwFileVersionLS));
    const char *keys[] = { "CompanyName", "FileDescription", "FileVersion", "LegalCopyright", "ProductName",
                           "ProductVersion" };
    for (const char *key : keys) {
        char query[128];
        std::snprintf(query, sizeof query, "\\StringFileInfo\\040904E4\\%s", key);
        char *value = nullptr;
        if (VerQueryValueA(block.data(), query, (void **)&value, &length) && value != nullptr)
            std::printf("%s: %s\n", key, value);
    }
}

static void PrintIcon(const char *path)
{
    HICON icon = ExtractIconA(GetModuleHandleA(NULL), path, 0);
    ICONINFO info;
    BITMAP bitmap;
    if (icon == NULL || icon == (HICON)1 || !GetIconInfo(icon, &info) ||
        !GetObjectA(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap)) {
        std::printf("icon: none\n");
        return;
    }
    // A hash of the icon's pixels, so that two files' icons can be told apart.
    std::vector<unsigned char> bits((size_t)bitmap.bmWidthBytes * (size_t)bitmap.bmHeight);
    LONG got = GetBitmapBits(info.hbmColor ? info.hbmColor : info.hbmMask, (LONG)bits.size(), bits.data());
    unsigned long hash = 2166136261ul;
    for (LONG i = 0; i < got; i++)
        hash = ((hash ^ bits[(size_t)i]) * 16777619ul) & 0xFFFFFFFFul;
    std::printf("icon: %ldx%ld %08lx\n", (long)bitmap.bmWidth, (long)bitmap.bmHeight, hash);
}

static void PrintLogoLines(const char *path)
{
    HMODULE module = LoadLibraryExA(path, NULL, LOAD_LIBRARY_AS_DATAFILE);
    if (module == NULL) {
        std::printf("strings: unreadable\n");
        return;
    }
    const UINT ids[] = { IDS_LOGO_LINE_ONE, IDS_LOGO_LINE_TWO };
    for (int i = 0; i < 2; i++) {
        char line[LOGO_LINE_MAX + 1];
        if (LoadStringA(module, ids[i], line, sizeof line) > 0)
            std::printf("logo line %d: %s\n", i + 1, line);
    }
    FreeLibrary(module);
}

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: read_brand FILE\n");
        return 2;
    }
    PrintVersion(argv[1]);
    PrintIcon(argv[1]);
    PrintLogoLines(argv[1]);
    return 0;
}
