// mksetup MANIFEST --program SETUPIMAGE --probe PROBEIMAGE -o OUTPUT
// mksetup --list FILE
#include <cstring>

#include "tools/mksetup/mksetup.h"

static int Usage()
{
    std::fprintf(stderr, "usage: mksetup MANIFEST --program SETUPIMAGE --probe PROBEIMAGE -o OUTPUT\n"
                         "       mksetup --list FILE\n");
    return 2;
}

static int List(const char *path)
{
    std::string error;
    if (!mksetup::ListSetupFile(path, stdout, &error)) {
        std::fprintf(stderr, "%s: %s\n", path, error.c_str());
        return 1;
    }
    return 0;
}

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--list") == 0)
        return List(argv[2]);
    std::string manifestPath, program, probe, output;
    for (int i = 1; i < argc; i++) {
        std::string argument = argv[i];
        bool valued = argument == "--program" || argument == "--probe" || argument == "-o";
        if (valued && i + 1 >= argc)
            return Usage();
        if (argument == "--program")
            program = argv[++i];
        else if (argument == "--probe")
            probe = argv[++i];
        else if (argument == "-o")
            output = argv[++i];
        else if (manifestPath.empty() && argument[0] != '-')
            manifestPath = argument;
        else
            return Usage();
    }
    if (manifestPath.empty() || program.empty() || probe.empty() || output.empty())
        return Usage();
    mksetup::Manifest manifest;
    std::string error;
    if (!mksetup::ReadManifest(manifestPath, &manifest, &error) ||
        !mksetup::WriteSetupFile(manifest, program, probe, output, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    return 0;
}
