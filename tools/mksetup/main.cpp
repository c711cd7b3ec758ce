// mksetup MANIFEST --program SETUPIMAGE --probe PROBEIMAGE [--uninstaller UNSETUPIMAGE] -o OUTPUT
// mksetup --list FILE
#include <cstring>

#include "tools/mksetup/mksetup.h"

static int Usage()
{
    std::fprintf(
        stderr,
        "usage: mksetup MANIFEST --program SETUPIMAGE --probe PROBEIMAGE [--uninstaller UNSETUPIMAGE] -o OUTPUT\n"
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
    std::string manifestPath, program, probe, uninstaller, output;
    for (int i = 1; i < argc; i++) {
        std::string argument = argv[i];
        bool valued =
            argument == "--program" || argument == "--probe" || argument == "--uninstaller" || argument == "-o";
        if (valued && i + 1 >= argc)
            return Usage();
        if (argument == "--program")
            program = argv[++i];
        else if (argument == "--probe")
            probe = argv[++i];
        else if (argument == "--uninstaller")
            uninstaller = argv[++i];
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
    // The uninstaller entry's source: its image with the record behind it, made
    // beside the output for the build and removed after it.
    std::string recordedUninstaller = output + ".uninstaller";
    bool withUninstaller = false;
    bool good = mksetup::ReadManifest(manifestPath, &manifest, &error);
    if (good && !uninstaller.empty() && manifest.uninstaller) {
        good = mksetup::AddUninstaller(&manifest, uninstaller, recordedUninstaller, &error);
        withUninstaller = good;
    }
    good = good && mksetup::WriteSetupFile(manifest, program, probe, output, &error);
    if (withUninstaller)
        std::remove(recordedUninstaller.c_str());
    if (!good) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    return 0;
}
