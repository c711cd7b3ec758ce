// Benchmark of the copy pass and of the builder (not a test). It makes 24 source
// files (every fourth one noise, the rest text that compresses about threefold)
// and, in one run:
//   - builds a setup file of them with mksetup's code on every core, and once on
//     one thread (the two must be byte for byte the same), and the same files with
//     makensis (SetCompressor zlib) when it is installed, in alternating rounds;
//   - in alternating rounds on the desktop's virtual clock, each writing fresh
//     files into empty directories: setup's whole work (OpenArchive's CRC pass
//     over the file, then the copy pass: StartCopyPhase opens the copy dialog, and
//     every CMD_NEXT_FILE locates, extracts through a temporary file, dates,
//     compares, renames, counts and logs one file while the dialog shows its bars,
//     until CMD_GROUP is posted); zlib doing the same (a crc32 loop over the file,
//     then each entry inflated with the CRC-32 of its output into a file); zlib
//     inflating without the CRC; and libdeflate inflating with its CRC-32, the
//     limit a faster zlib-compatible library would give;
// and prints the minimum and the median of each, and the ratios of setup's times
// to the others' (below 1.0 is faster than the other side). The layer keeps
// creation times in a table beside each drive, which costs the copy pass
// filesystem work of its own: a WORK_DIR on a memory filesystem shows setup's
// part alone.
//
//   copy_pass_bench [--mib-per-file N] [--rounds N] [--build-rounds N] [--reuse | --sources-only] [WORK_DIR]
//
// Defaults: 11 MiB per file, 5 rounds of the copy pass, 3 of the builders
// (0 leaves them out). --reuse takes the setup file that an earlier run left in
// WORK_DIR instead of building one; --sources-only writes the sources and their
// manifest into WORK_DIR/src and stops (bench/wine_race races with them).
// bench/instruction_counts runs it under callgrind.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#ifdef BENCH_LIBDEFLATE
#include <libdeflate.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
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

struct Settings {
    double mibPerFile = 11;
    int rounds = 5;
    int buildRounds = 3;
    bool reuse = false;
    bool sourcesOnly = false;  // only the sources and their manifest, in WORK_DIR/src
    std::string dir;
};

std::string SourceName(int i)
{
    char name[24];
    std::snprintf(name, sizeof name, "FILE%02d.DAT", i);
    return name;
}

// The 24 sources in dir/src: two for the Windows directory, two for the System
// directory, the rest for the application directory; and the manifest naming them.
void WriteSources(const std::string &dir, uint64_t fileSize)
{
    std::filesystem::create_directories(dir + "/src");
    std::string manifest = "[Setup]\nProductName = Benchmark\nGroupName = Benchmark\nIniFile = BENCH.INI\n"
                           "DefaultDir = C:\\BENCH\nUninstaller = no\n[Files]\n";
    for (int i = 0; i < kFiles; i++) {
        WriteGenerated(dir + "/src/" + SourceName(i), fileSize, i % 4 == 3, 777u + (uint32_t)i);
        const char *destination = i < 2 ? "windows" : i < 4 ? "system" : "app";
        manifest += SourceName(i) + ", " + destination + ", 32, file, , 1996-05-17 14:30:00\n";
    }
    std::ofstream(dir + "/src/bench.ini") << manifest;
    std::ofstream(dir + "/src/image.bin") << "MZ benchmark program image";
}

std::string ReadWhole(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// mksetup's build of the sources on the given number of threads (0: every core).
double BuildWithMksetup(const std::string &dir, const std::string &output, unsigned threads)
{
    auto start = std::chrono::steady_clock::now();
    mksetup::Manifest parsed;
    mksetup::BuildOptions options;
    options.threads = threads;
    std::string error;
    if (!mksetup::ReadManifest(dir + "/src/bench.ini", &parsed, &error) ||
        !mksetup::WriteSetupFile(parsed, dir + "/src/image.bin", dir + "/src/image.bin", output, &error, options)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::exit(1);
    }
    return Seconds(start);
}

bool MakensisInstalled()
{
    return std::system("makensis -VERSION >/dev/null 2>&1") == 0;
}

// makensis on the same files: one section that installs them all, zlib as the
// compressor; -1 when it failed.
double BuildWithMakensis(const std::string &dir)
{
    std::string script = "Unicode true\nSetCompressor zlib\nOutFile \"" + dir +
                         "/nsis.exe\"\n"
                         "InstallDir \"$TEMP\\bench\"\nRequestExecutionLevel user\nSection\nSetOutPath $INSTDIR\n";
    for (int i = 0; i < kFiles; i++)
        script += "File \"" + dir + "/src/" + SourceName(i) + "\"\n";
    script += "SectionEnd\n";
    std::ofstream(dir + "/bench.nsi") << script;
    auto start = std::chrono::steady_clock::now();
    int status = std::system(("makensis -V1 '" + dir + "/bench.nsi' >/dev/null").c_str());
    return status == 0 ? Seconds(start) : -1;
}

// What a run of the copy pass leaves, removed so that every pass installs every file anew.
void RemoveInstalledFiles(const std::string &dir)
{
    for (const char *sub : { "/c/APP", "/c/WINDOWS/SYSTEM", "/c/WINDOWS" })
        for (const auto &entry : std::filesystem::directory_iterator(dir + sub))
            if (entry.is_regular_file())
                std::filesystem::remove(entry.path());
}

// An empty directory for a plain loop's files, so that it too writes fresh files.
std::string FreshDirectory(const std::string &path)
{
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    return path;
}

int CreateFresh(const std::string &dir, LONG index)
{
    return open((dir + "/" + ctx.items[index].fileName).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
}

void Refuse(const char *what, LONG index)
{
    std::fprintf(stderr, "%s: entry %ld came out wrong\n", what, (long)index);
    std::exit(1);
}

// zlib's loop: each entry's stream read in WORK_CHUNK pieces, inflated into
// WORK_CHUNK pieces and written to a new file; with withCrc also the CRC-32 of
// the output.
void ZlibInflation(const std::string &setupPath, const std::string &outputDir, bool withCrc)
{
    std::vector<unsigned char> input(WORK_BUFFER_SIZE), output(WORK_BUFFER_SIZE);
    int in = open(setupPath.c_str(), O_RDONLY);
    for (LONG index = 0; index < ctx.itemCount; index++) {
        int out = CreateFresh(outputDir, index);
        bool crcMatches = PlainInflateEntry(in, out, index, input.data(), output.data(), withCrc);
        close(out);
        if (!crcMatches)
            Refuse("zlib", index);
    }
    close(in);
}

// crc32 over the whole file but its trailer, in WORK_CHUNK pieces, as the CRC pass reads it.
void ZlibCrcPass(const std::string &setupPath)
{
    std::vector<unsigned char> buffer(WORK_BUFFER_SIZE);
    int in = open(setupPath.c_str(), O_RDONLY);
    off_t left = lseek(in, 0, SEEK_END) - TRAILER_SIZE;
    lseek(in, 0, SEEK_SET);
    uLong crc = crc32(0L, Z_NULL, 0);
    while (left > 0) {
        ssize_t got = read(in, buffer.data(), left < (off_t)WORK_CHUNK ? (size_t)left : WORK_CHUNK);
        if (got <= 0)
            break;
        crc = crc32(crc, buffer.data(), (uInt)got);
        left -= got;
    }
    close(in);
    if (crc == 0x12345678)  // keeps the loop from being left out
        std::fprintf(stderr, " ");
}

// What setup's whole work costs zlib: the CRC pass and the inflation with the CRC.
// Kept out of line, as SetupSide, for bench/instruction_counts to find.
[[gnu::noinline]] double ZlibSide(const std::string &setupPath, const std::string &outputDir)
{
    auto start = std::chrono::steady_clock::now();
    ZlibCrcPass(setupPath);
    ZlibInflation(setupPath, outputDir, true);
    return Seconds(start);
}

double ZlibWithoutCrc(const std::string &setupPath, const std::string &outputDir)
{
    auto start = std::chrono::steady_clock::now();
    ZlibInflation(setupPath, outputDir, false);
    return Seconds(start);
}

#ifdef BENCH_LIBDEFLATE
// libdeflate needs a whole stream and room for its whole output: each entry is
// read at once, inflated with its CRC-32 and written in one piece. The buffers
// for the largest entry are allocated and touched before the timing starts, as
// setup's two work buffers are made before its copy pass.
double LibdeflateInflation(const std::string &setupPath, const std::string &outputDir)
{
    size_t largestInput = 0, largestOutput = 0;
    for (LONG index = 0; index < ctx.itemCount; index++) {
        largestInput = std::max<size_t>(largestInput, ArchiveEntryAt(index)->compressedSize);
        largestOutput = std::max<size_t>(largestOutput, (size_t)ArchiveEntryAt(index)->size);
    }
    std::vector<unsigned char> input(largestInput, 1), output(largestOutput, 1);
    libdeflate_decompressor *decompressor = libdeflate_alloc_decompressor();
    auto start = std::chrono::steady_clock::now();
    int in = open(setupPath.c_str(), O_RDONLY);
    for (LONG index = 0; index < ctx.itemCount; index++) {
        const ArchiveEntry *entry = ArchiveEntryAt(index);
        size_t inputSize = entry->compressedSize;
        if (pread(in, input.data(), inputSize, EntryDataOffset(index)) != (ssize_t)inputSize)
            Refuse("libdeflate", index);
        size_t produced = 0;
        if (libdeflate_zlib_decompress(decompressor, input.data(), inputSize, output.data(), (size_t)entry->size,
                                       &produced) != LIBDEFLATE_SUCCESS ||
            libdeflate_crc32(0, output.data(), produced) != entry->crc)
            Refuse("libdeflate", index);
        // Written in WORK_CHUNK pieces, as the other sides write.
        int out = CreateFresh(outputDir, index);
        for (size_t at = 0; at < produced; at += WORK_CHUNK) {
            size_t count = std::min<size_t>(WORK_CHUNK, produced - at);
            if (write(out, output.data() + at, count) != (ssize_t)count)
                Refuse("libdeflate", index);
        }
        close(out);
    }
    close(in);
    double seconds = Seconds(start);
    libdeflate_free_decompressor(decompressor);
    return seconds;
}
#endif

void LoadBenchDesktop(const std::string &dir)
{
    w32test::LoadDesktop("[desktop]\ndrive C = c\nprogram = C:\\SETUP.EXE\nwindows = C:\\WINDOWS\n"
                         "system = C:\\WINDOWS\\SYSTEM\n",
                         dir);
}

// setup's state just before the location dialog's Next: the archive loaded (the
// CRC pass), the main window made, the 32-bit package chosen, the application
// directory given.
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

// The copy pass, from StartCopyPhase to the CMD_GROUP that ends it, with the
// program's message routing. The group step itself is not run.
void CopyPass(void)
{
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
    if (ctx.aborting || ctx.currentItem != -1) {
        std::fprintf(stderr, "the copy pass did not run to its end\n");
        std::exit(1);
    }
    CloseUninstallLog();
    FlushCounterFile();
    DestroyWindow(ctx.mainWindow);
    CloseArchive();
}

// setup's whole work on a fresh desktop: the CRC pass and the copy pass.
[[gnu::noinline]] double SetupSide(const std::string &dir)
{
    RemoveInstalledFiles(dir);
    LoadBenchDesktop(dir);
    auto start = std::chrono::steady_clock::now();
    PrepareRun();
    CopyPass();
    double seconds = Seconds(start);
    w32test::ResetDesktop();
    return seconds;
}

struct Times {
    std::vector<double> seconds;
    double Min() const
    {
        return *std::min_element(seconds.begin(), seconds.end());
    }
    double Median() const
    {
        std::vector<double> sorted = seconds;
        std::sort(sorted.begin(), sorted.end());
        size_t n = sorted.size();
        return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    }
    bool Empty() const
    {
        return seconds.empty();
    }
};

void PrintTimes(const char *what, const Times &times, double mib)
{
    std::printf("  %-44s min %7.3f s, median %7.3f s (%4.0f MiB/s)\n", what, times.Min(), times.Median(),
                mib / times.Median());
}

void PrintRatio(const char *what, const Times &ours, const Times &theirs)
{
    std::printf("  %-44s min %5.2f, median %5.2f\n", what, ours.Min() / theirs.Min(), ours.Median() / theirs.Median());
}

void MeasureBuilders(const Settings &s, const std::string &setupPath)
{
    bool makensis = MakensisInstalled();
    Times parallel, nsis;
    for (int round = 0; round < s.buildRounds; round++) {
        parallel.seconds.push_back(BuildWithMksetup(s.dir, setupPath, 0));
        double seconds = makensis ? BuildWithMakensis(s.dir) : -1;
        if (seconds >= 0)
            nsis.seconds.push_back(seconds);
    }
    Times single;
    single.seconds.push_back(BuildWithMksetup(s.dir, s.dir + "/one-thread.exe", 1));
    bool same = ReadWhole(setupPath) == ReadWhole(s.dir + "/one-thread.exe");
    std::filesystem::remove(s.dir + "/one-thread.exe");
    double mib = s.mibPerFile * kFiles;
    std::printf("builders (%d rounds, wall time; load %.1f at the end):\n", s.buildRounds, LoadAverage());
    PrintTimes("mksetup on every core", parallel, mib);
    PrintTimes("mksetup on one thread (once)", single, mib);
    std::printf("  %-44s %s\n", "the two setup files", same ? "byte for byte the same" : "DIFFER");
    if (!nsis.Empty()) {
        PrintTimes("makensis, SetCompressor zlib", nsis, mib);
        PrintRatio("mksetup (every core) / makensis", parallel, nsis);
        std::printf("  %-44s %.1f MiB, makensis's %.1f MiB\n", "setup file",
                    (double)std::filesystem::file_size(setupPath) / MiB,
                    (double)std::filesystem::file_size(s.dir + "/nsis.exe") / MiB);
    } else {
        std::printf("  makensis: not installed (Debian's nsis)\n");
    }
    PrintRatio("mksetup every core / one thread", parallel, single);
}

void MeasureCopyPass(const Settings &s, const std::string &setupPath)
{
    Times setup, zlib, zlibWithoutCrc, libdeflate;
    std::string plainDir = s.dir + "/plain";
    double mib = 0;
    for (int round = 0; round < s.rounds; round++) {
        setup.seconds.push_back(SetupSide(s.dir));
        LoadBenchDesktop(s.dir);
        PrepareRun();  // the table that the plain loops read, outside their time
        mib = 0;
        for (LONG i = 0; i < ctx.itemCount; i++)
            mib += (double)ctx.items[i].size / MiB;
        zlib.seconds.push_back(ZlibSide(setupPath, FreshDirectory(plainDir)));
        zlibWithoutCrc.seconds.push_back(ZlibWithoutCrc(setupPath, FreshDirectory(plainDir)));
#ifdef BENCH_LIBDEFLATE
        libdeflate.seconds.push_back(LibdeflateInflation(setupPath, FreshDirectory(plainDir)));
#endif
        DestroyWindow(ctx.mainWindow);
        CloseArchive();
        w32test::ResetDesktop();
    }
    std::filesystem::remove_all(plainDir);
    std::printf("copy pass (%d rounds, %.1f MiB installed, fresh files on every side; load %.1f at the end):\n",
                s.rounds, mib, LoadAverage());
    PrintTimes("setup: CRC pass and copy pass", setup, mib);
    PrintTimes("zlib: crc32 loop, inflate with crc32", zlib, mib);
    PrintTimes("zlib: inflate alone", zlibWithoutCrc, mib);
    if (!libdeflate.Empty())
        PrintTimes("libdeflate: inflate with its crc32", libdeflate, mib);
    PrintRatio("setup / zlib doing the same", setup, zlib);
    PrintRatio("setup / zlib's inflate alone", setup, zlibWithoutCrc);
    if (!libdeflate.Empty()) {
        PrintRatio("libdeflate / zlib doing the same (a limit)", libdeflate, zlib);
    } else {
        std::printf("  libdeflate: not built in (Debian's libdeflate-dev)\n");
    }
}

Settings Parse(int argc, char **argv)
{
    Settings s;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if (a == "--mib-per-file" && i + 1 < argc)
            s.mibPerFile = std::atof(argv[++i]);
        else if (a == "--rounds" && i + 1 < argc)
            s.rounds = std::atoi(argv[++i]);
        else if (a == "--build-rounds" && i + 1 < argc)
            s.buildRounds = std::atoi(argv[++i]);
        else if (a == "--reuse")
            s.reuse = true;
        else if (a == "--sources-only")
            s.sourcesOnly = true;
        else if (a[0] != '-' && s.dir.empty())
            s.dir = a;
        else {
            std::fprintf(stderr, "usage: copy_pass_bench [--mib-per-file N] [--rounds N] [--build-rounds N] "
                                 "[--reuse | --sources-only] [WORK_DIR]\n");
            std::exit(2);
        }
    }
    if (s.mibPerFile <= 0 || s.rounds < 1 || s.buildRounds < 0) {
        std::fprintf(stderr, "copy_pass_bench: sizes and rounds must be positive\n");
        std::exit(2);
    }
    if (s.sourcesOnly && s.dir.empty()) {
        std::fprintf(stderr, "copy_pass_bench: --sources-only needs a WORK_DIR\n");
        std::exit(2);
    }
    if (s.reuse && (s.dir.empty() || !std::filesystem::exists(s.dir + "/c/SETUP.EXE"))) {
        std::fprintf(stderr, "copy_pass_bench: --reuse needs a WORK_DIR with an earlier run's c/SETUP.EXE\n");
        std::exit(2);
    }
    return s;
}

}  // namespace

int main(int argc, char **argv)
{
    Settings s = Parse(argc, argv);
    if (s.sourcesOnly) {
        WriteSources(s.dir, (uint64_t)(s.mibPerFile * MiB));
        return 0;
    }
    bool ownDir = s.dir.empty();
    if (ownDir)
        s.dir = NewWorkDirectory("copybench");
    for (const char *sub : { "/c/APP", "/c/WINDOWS/SYSTEM" })
        std::filesystem::create_directories(s.dir + sub);
    std::string setupPath = s.dir + "/c/SETUP.EXE";
    if (!s.reuse) {
        WriteSources(s.dir, (uint64_t)(s.mibPerFile * MiB));
        if (s.buildRounds > 0)
            MeasureBuilders(s, setupPath);
        else
            BuildWithMksetup(s.dir, setupPath, 0);
        std::filesystem::remove_all(s.dir + "/src");
    }
    std::printf("setup file:   %.1f MiB on disk\n", (double)std::filesystem::file_size(setupPath) / MiB);
    MeasureCopyPass(s, setupPath);
    if (ownDir)
        std::filesystem::remove_all(s.dir);
    return 0;
}
