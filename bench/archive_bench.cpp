// Benchmark of the archive reader (not a test): builds a setup file of more than
// 256 MiB with mksetup's code, then measures in one run
//   - OpenArchive's CRC pass against a plain loop of zlib's crc32 over the same
//     file, read in the same WORK_CHUNK pieces, and
//   - ExtractEntry of a large entry into a file against a plain zlib inflate of
//     the same stream into a file,
// printing both ratios (product time / plain time: 1.0 is as fast as the plain
// loop, below it faster) and the peak memory after a small and after the large archive. It also
// prints the sizes of the Windows release build's setup.exe and verprobe.exe
// (./run win), the images that every setup file carries.
//
//   archive_bench [WORK_DIR]     (default: a new directory under $TMPDIR or /tmp)
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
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
#include "tools/mksetup/mksetup.h"
#include "w32test.h"

namespace {

// A setup file on drive C of the desktop: entry 0 is text of textSize bytes,
// entry 1 noise of noiseSize bytes. It is built in a child process, so that the
// builder's memory does not count in this process's peak.
std::string BuildSetupFile(const std::string &dir, uint64_t textSize, uint64_t noiseSize)
{
    std::string output = dir + "/c/SETUP.EXE";
    pid_t child = fork();
    if (child == 0) {
        WriteGenerated(dir + "/text.dat", textSize, false, 777u);
        WriteGenerated(dir + "/noise.dat", noiseSize, true, 12345u);
        std::FILE *manifest = std::fopen((dir + "/bench.ini").c_str(), "w");
        std::fprintf(manifest, "[Setup]\nProductName = Benchmark\nDefaultDir = C:\\BENCH\n[Files]\n"
                               "text.dat, app, common, file, , 1996-05-17 14:30:00\n"
                               "noise.dat, app, common, file, , 1996-05-17 14:30:00\n");
        std::fclose(manifest);
        std::FILE *image = std::fopen((dir + "/image.bin").c_str(), "wb");
        std::fputs("MZ benchmark program image", image);
        std::fclose(image);
        mksetup::Manifest parsed;
        std::string error;
        bool built = mksetup::ReadManifest(dir + "/bench.ini", &parsed, &error) &&
                     mksetup::WriteSetupFile(parsed, dir + "/image.bin", dir + "/image.bin", output, &error);
        if (!built)
            std::fprintf(stderr, "%s\n", error.c_str());
        std::remove((dir + "/text.dat").c_str());
        std::remove((dir + "/noise.dat").c_str());
        _exit(built ? 0 : 1);
    }
    int status = 1;
    waitpid(child, &status, 0);
    if (child < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::exit(1);
    return output;
}

// The plain loop: read() in WORK_CHUNK pieces and crc32 over fileLength - 16 bytes.
double PlainCrcPass(const std::string &path, uint32_t *crc)
{
    auto start = std::chrono::steady_clock::now();
    int fd = open(path.c_str(), O_RDONLY);
    struct stat status;
    fstat(fd, &status);
    std::vector<unsigned char> buffer(WORK_BUFFER_SIZE);
    uint64_t remaining = (uint64_t)status.st_size - TRAILER_SIZE;
    uLong running = crc32(0L, Z_NULL, 0);
    while (remaining > 0) {
        size_t piece = remaining < WORK_CHUNK ? (size_t)remaining : WORK_CHUNK;
        ssize_t got = read(fd, buffer.data(), piece);
        if (got <= 0)
            break;
        running = crc32(running, buffer.data(), (uInt)got);
        remaining -= (uint64_t)got;
    }
    close(fd);
    *crc = (uint32_t)running;
    return Seconds(start);
}

double ProductCrcPass()
{
    auto start = std::chrono::steady_clock::now();
    if (!OpenArchive("C:\\SETUP.EXE")) {
        std::fprintf(stderr, "OpenArchive failed\n");
        std::exit(1);
    }
    double seconds = Seconds(start);
    CloseArchive();
    return seconds;
}

// The plain inflate: the entry's stream read in WORK_CHUNK pieces, inflated into
// WORK_CHUNK pieces and written to a host file.
double PlainInflate(const std::string &setupPath, LONG index, const std::string &outputPath, bool withCrc)
{
    auto start = std::chrono::steady_clock::now();
    int in = open(setupPath.c_str(), O_RDONLY);
    int out = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<unsigned char> input(WORK_BUFFER_SIZE), output(WORK_BUFFER_SIZE);
    bool crcMatches = PlainInflateEntry(in, out, index, input.data(), output.data(), withCrc);
    close(in);
    close(out);
    if (!crcMatches)
        std::fprintf(stderr, "the plain inflate's CRC differs from the entry's\n");
    return Seconds(start);
}

double ProductExtract(LONG index)
{
    auto start = std::chrono::steady_clock::now();
    OFSTRUCT of;
    HFILE file = OpenFile("C:\\OUT.BIN", &of, OF_CREATE | OF_WRITE | OF_SHARE_EXCLUSIVE);
    ctx.fileBytesDone = 0;
    BOOL extracted = ExtractEntry(index, file);
    _lclose(file);
    if (!extracted) {
        std::fprintf(stderr, "ExtractEntry failed\n");
        std::exit(1);
    }
    return Seconds(start);
}

// Stands in for the copy dialog, which takes the progress notifications.
LRESULT CALLBACK ProgressWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND)
        return 0;
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND MakeProgressWindow()
{
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = ProgressWindowProc;
    windowClass.lpszClassName = "BENCHPROGRESS";
    RegisterClassA(&windowClass);
    return CreateWindowExA(0, "BENCHPROGRESS", "Copy", WS_POPUP, 0, 0, 100, 100, NULL, NULL, NULL, NULL);
}

struct Measurement {
    double product = 1e9;
    double plain = 1e9;
    double plainWithCrc = 1e9;
};

// Best of five alternating runs each, after the page cache is warm.
void Measure(const std::string &dir, const std::string &setupPath, Measurement *crc, Measurement *extract)
{
    uint32_t plainCrc = 0;
    PlainCrcPass(setupPath, &plainCrc);
    for (int run = 0; run < 5; run++) {
        crc->plain = std::min(crc->plain, PlainCrcPass(setupPath, &plainCrc));
        crc->product = std::min(crc->product, ProductCrcPass());
    }
    if (!OpenArchive("C:\\SETUP.EXE"))
        std::exit(1);
    if (plainCrc != archiveReader.contents.trailer.fileCrc) {
        std::fprintf(stderr, "the plain loop's CRC differs from the trailer's\n");
        std::exit(1);
    }
    for (int run = 0; run < 5; run++) {
        extract->plain = std::min(extract->plain, PlainInflate(setupPath, 0, dir + "/plain.out", false));
        extract->plainWithCrc = std::min(extract->plainWithCrc, PlainInflate(setupPath, 0, dir + "/plain.out", true));
        extract->product = std::min(extract->product, ProductExtract(0));
    }
    CloseArchive();
    std::remove((dir + "/plain.out").c_str());
    std::remove((dir + "/c/OUT.BIN").c_str());
}

}  // namespace

// The size of a program of the Windows release build; -1 when it is not built.
static long long WindowsProgramSize(const char *relativePath)
{
    struct stat status;
    std::string path = std::string(SETUP_WINDOWS_BUILD_DIR) + "/" + relativePath;
    return stat(path.c_str(), &status) == 0 ? (long long)status.st_size : -1;
}

static void PrintStubSizes()
{
    long long setup = WindowsProgramSize("driver/setup.exe"), probe = WindowsProgramSize("probe/verprobe.exe");
    if (setup < 0 || probe < 0) {
        std::printf("setup stubs:      not built (./run win builds them in %s)\n", SETUP_WINDOWS_BUILD_DIR);
        return;
    }
    std::printf("setup stubs:      setup.exe %lld bytes, verprobe.exe %lld bytes: %.1f KiB in every setup file\n",
                setup, probe, (double)(setup + probe) / 1024);
    // The peer's stub that makensis puts in front of a zlib-compressed installer.
    struct stat status;
    for (const char *peer : { "zlib-x86-ansi", "zlib-x86-unicode" }) {
        std::string path = std::string("/usr/share/nsis/Stubs/") + peer;
        if (stat(path.c_str(), &status) == 0)
            std::printf("                  against NSIS's %s stub of %lld bytes: %.2fx\n", peer,
                        (long long)status.st_size, (double)(setup + probe) / (double)status.st_size);
    }
}

int main(int argc, char **argv)
{
    std::string dir = argc > 1 ? argv[1] : NewWorkDirectory("bench");
    std::filesystem::create_directories(dir + "/c");
    w32test::LoadDesktop("[desktop]\ndrive C = c\nprogram = C:\\SETUP.EXE\n", dir);
    ctx.currentDialog = MakeProgressWindow();

    std::string small = BuildSetupFile(dir, 2 * MiB, 2 * MiB);
    Measurement smallCrc, smallExtract;
    Measure(dir, small, &smallCrc, &smallExtract);
    long smallPeak = PeakKiB();
    struct stat status;
    stat(small.c_str(), &status);
    double smallMiB = (double)status.st_size / MiB;

    auto buildStart = std::chrono::steady_clock::now();
    std::string large = BuildSetupFile(dir, 64 * MiB, 240 * MiB);
    double buildSeconds = Seconds(buildStart);
    stat(large.c_str(), &status);
    double sizeMiB = (double)status.st_size / MiB;
    Measurement crc, extract;
    Measure(dir, large, &crc, &extract);
    if (!OpenArchive("C:\\SETUP.EXE"))
        return 1;
    const ArchiveEntry *entry = ArchiveEntryAt(0);
    double entryMiB = (double)entry->size / MiB, streamMiB = (double)entry->compressedSize / MiB;
    CloseArchive();
    long largePeak = PeakKiB();

    std::printf("setup file:       %.1f MiB (built by mksetup in %.1f s)\n", sizeMiB, buildSeconds);
    std::printf("CRC pass:         OpenArchive %.3f s (%.0f MiB/s), plain crc32 loop %.3f s (%.0f MiB/s), "
                "OpenArchive / plain %.2f\n",
                crc.product, sizeMiB / crc.product, crc.plain, sizeMiB / crc.plain, crc.product / crc.plain);
    std::printf("extraction:       entry of %.1f MiB (stream %.1f MiB): ExtractEntry %.3f s (%.0f MiB/s), "
                "plain inflate %.3f s (%.0f MiB/s), ExtractEntry / plain %.2f\n",
                entryMiB, streamMiB, extract.product, entryMiB / extract.product, extract.plain,
                entryMiB / extract.plain, extract.product / extract.plain);
    std::printf("                  (ExtractEntry also takes the CRC-32 of its output; plain inflate with crc32 %.3f s, "
                "ExtractEntry / plain %.2f)\n",
                extract.plainWithCrc, extract.product / extract.plainWithCrc);
    std::printf("peak memory:      %ld KiB after a %.1f MiB archive, %ld KiB after the %.1f MiB archive\n", smallPeak,
                smallMiB, largePeak, sizeMiB);
    PrintStubSizes();
    if (argc <= 1)
        std::filesystem::remove_all(dir);
    return 0;
}
