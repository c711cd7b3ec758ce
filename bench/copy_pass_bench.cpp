// Benchmark of the copy pass (not a test): builds a setup file of 24 files and
// more than 256 MiB with mksetup's code, then, in one run on the desktop's
// virtual clock,
//   - runs setup's own copy pass over it: StartCopyPhase opens the copy dialog, and
//     every CMD_NEXT_FILE locates, extracts through a temporary file, dates,
//     compares, renames, counts and logs one file while the dialog draws its bars
//     and pumps messages, until CMD_GROUP is posted; and
//   - inflates the same 24 streams with plain zlib into files,
// and prints the ratio of the wall times (plain time / copy pass time: 1.0 is as
// fast as plain inflation), also against plain inflation that takes the CRC-32 of
// its output as setup must, and the peak memory after a small and after the large
// archive. The layer keeps creation times in a table beside each drive, which
// costs the copy pass filesystem work of its own: a WORK_DIR on a memory
// filesystem shows setup's part alone.
//
//   copy_pass_bench [WORK_DIR]     (default: a new directory under $TMPDIR or /tmp)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "archive/setup_context.h"
#include "bench/bench_support.h"
#include "bench/plain_inflate.h"
#include "dialogs/dialogs.h"
#include "driver/commands.h"
#include "driver/main_window.h"
#include "install/install.h"
#include "tools/mksetup/mksetup.h"
#include "w32test.h"

namespace {

const int kFiles = 24;

// A setup file on drive C of 24 entries of fileSize bytes each: two for the
// Windows directory, two for the System directory, the rest for the application
// directory; every fourth one noise.
std::string BuildSetupFile(const std::string &dir, uint64_t fileSize)
{
    std::string manifest = "[Setup]\nProductName = Benchmark\nGroupName = Benchmark\nIniFile = BENCH.INI\n"
                           "DefaultDir = C:\\BENCH\n[Files]\n";
    for (int i = 0; i < kFiles; i++) {
        char name[16];
        std::snprintf(name, sizeof name, "FILE%02d.DAT", i);
        WriteGenerated(dir + "/" + name, fileSize, i % 4 == 3, 777u + (uint32_t)i);
        const char *destination = i < 2 ? "windows" : i < 4 ? "system" : "app";
        manifest += std::string(name) + ", " + destination + ", common, file, , 1996-05-17 14:30:00\n";
    }
    std::FILE *file = std::fopen((dir + "/bench.ini").c_str(), "w");
    std::fputs(manifest.c_str(), file);
    std::fclose(file);
    file = std::fopen((dir + "/image.bin").c_str(), "wb");
    std::fputs("MZ benchmark program image", file);
    std::fclose(file);
    mksetup::Manifest parsed;
    std::string error;
    if (!mksetup::ReadManifest(dir + "/bench.ini", &parsed, &error) ||
        !mksetup::WriteSetupFile(parsed, dir + "/image.bin", dir + "/image.bin", dir + "/c/SETUP.EXE", &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::exit(1);
    }
    for (int i = 0; i < kFiles; i++) {
        char name[16];
        std::snprintf(name, sizeof name, "FILE%02d.DAT", i);
        std::remove((dir + "/" + name).c_str());
    }
    return dir + "/c/SETUP.EXE";
}

// What the copy pass leaves, removed so that every pass installs every file anew.
void RemoveInstalledFiles(const std::string &dir)
{
    for (const char *sub : { "/c/APP", "/c/WINDOWS/SYSTEM", "/c/WINDOWS" })
        for (const auto &entry : std::filesystem::directory_iterator(dir + sub))
            if (entry.is_regular_file())
                std::filesystem::remove(entry.path());
}

// The plain loop: each entry's stream read in WORK_CHUNK pieces, inflated into
// WORK_CHUNK pieces and written to a host file; with withCrc also the CRC-32 of
// the output, which setup takes of every entry.
double PlainInflation(const std::string &setupPath, const std::string &outputDir, bool withCrc)
{
    auto start = std::chrono::steady_clock::now();
    std::vector<unsigned char> input(WORK_BUFFER_SIZE), output(WORK_BUFFER_SIZE);
    int in = open(setupPath.c_str(), O_RDONLY);
    for (LONG index = 0; index < ctx.itemCount; index++) {
        int out = open((outputDir + "/" + ctx.items[index].fileName).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        bool crcMatches = PlainInflateEntry(in, out, index, input.data(), output.data(), withCrc);
        close(out);
        if (!crcMatches) {
            std::fprintf(stderr, "the plain loop's CRC of entry %ld differs\n", (long)index);
            std::exit(1);
        }
    }
    close(in);
    return Seconds(start);
}

// setup's state just before the location dialog's Next: the archive loaded, the
// main window made, the 32-bit package chosen, the application directory given.
void PrepareRun(void)
{
    ResetSetupContext();
    ctx.screenWidth = 1024;
    ctx.screenHeight = 768;
    RegisterSetupClass(ctx.instance);
    if (!CreateMainWindow() || !BuildInstallTable("C:\\SETUP.EXE")) {
        std::fprintf(stderr, "setup's main window or archive failed\n");
        std::exit(1);
    }
    lstrcpynA(ctx.sourceDir, "C:\\", PATH_CHARS);
    lstrcpynA(ctx.appDir, "C:\\APP", PATH_CHARS);
    ctx.use16BitPackage = FALSE;
    CheckDiskSpace(ctx.mainWindow, ctx.appDir);
}

// The copy pass, from StartCopyPhase to the CMD_GROUP that ends it, with the program's
// message routing. The group step itself is not run.
double CopyPass(void)
{
    auto start = std::chrono::steady_clock::now();
    StartCopyPhase();
    MSG message;
    while (GetMessageA(&message, NULL, 0, 0) > 0) {
        if (message.hwnd == ctx.mainWindow && message.message == WM_COMMAND && message.wParam == CMD_GROUP)
            break;
        if (!IsDialogMessageA(ctx.currentDialog, &message)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
    double seconds = Seconds(start);
    if (ctx.aborting || ctx.currentItem != -1) {
        std::fprintf(stderr, "the copy pass did not run to its end\n");
        std::exit(1);
    }
    CloseUninstallLog();
    FlushCounterFile();
    DestroyWindow(ctx.mainWindow);
    CloseArchive();
    return seconds;
}

struct Measurement {
    double pass = 1e9;
    double plain = 1e9;
    double plainWithCrc = 1e9;
    double payloadMiB = 0;
};

// Best of two alternating runs each, on a fresh desktop every time.
Measurement Measure(const std::string &dir, const std::string &setupPath)
{
    Measurement m;
    std::filesystem::create_directories(dir + "/plain");
    for (int run = 0; run < 2; run++) {
        RemoveInstalledFiles(dir);
        w32test::LoadDesktop("[desktop]\ndrive C = c\nprogram = C:\\SETUP.EXE\nwindows = C:\\WINDOWS\n"
                             "system = C:\\WINDOWS\\SYSTEM\n",
                             dir);
        PrepareRun();
        m.plain = std::min(m.plain, PlainInflation(setupPath, dir + "/plain", false));
        m.plainWithCrc = std::min(m.plainWithCrc, PlainInflation(setupPath, dir + "/plain", true));
        m.payloadMiB = 0;
        for (LONG i = 0; i < ctx.itemCount; i++)
            m.payloadMiB += (double)ctx.items[i].size / MiB;
        m.pass = std::min(m.pass, CopyPass());
        w32test::ResetDesktop();
    }
    std::filesystem::remove_all(dir + "/plain");
    return m;
}

}  // namespace

int main(int argc, char **argv)
{
    std::string dir = argc > 1 ? argv[1] : NewWorkDirectory("copybench");
    for (const char *sub : { "/c/APP", "/c/WINDOWS/SYSTEM" })
        std::filesystem::create_directories(dir + sub);

    std::string setupPath = BuildSetupFile(dir, 160 * 1024);
    Measurement small = Measure(dir, setupPath);
    long smallPeak = PeakKiB();

    auto buildStart = std::chrono::steady_clock::now();
    setupPath = BuildSetupFile(dir, 11 * MiB);
    double buildSeconds = Seconds(buildStart);
    struct stat status;
    stat(setupPath.c_str(), &status);
    Measurement large = Measure(dir, setupPath);
    long largePeak = PeakKiB();

    std::printf("setup file:   %d files, %.1f MiB installed, %.1f MiB on disk (built by mksetup in %.1f s)\n", kFiles,
                large.payloadMiB, (double)status.st_size / MiB, buildSeconds);
    std::printf("copy pass:    %.3f s (%.0f MiB/s); plain inflation into files %.3f s (%.0f MiB/s); ratio %.2f\n",
                large.pass, large.payloadMiB / large.pass, large.plain, large.payloadMiB / large.plain,
                large.plain / large.pass);
    std::printf("              plain inflation with the CRC-32 of its output %.3f s; ratio %.2f\n", large.plainWithCrc,
                large.plainWithCrc / large.pass);
    std::printf("small run:    %.1f MiB installed, copy pass %.3f s, plain %.3f s\n", small.payloadMiB, small.pass,
                small.plain);
    std::printf("peak memory:  %ld KiB after the %.1f MiB pass, %ld KiB after the %.1f MiB pass\n", smallPeak,
                small.payloadMiB, largePeak, large.payloadMiB);
    if (argc <= 1)
        std::filesystem::remove_all(dir);
    return 0;
}
