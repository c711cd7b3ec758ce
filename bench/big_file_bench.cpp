// Benchmark of mksetup on one big file (not a test): a source of text (2 GiB
// unless --mib says otherwise) built into a setup file on one thread, on four and
// on every core, each in a child process of its own so that its peak memory is
// its own; and the same source deflated as one zlib stream at the same level, the
// size the blocks are measured against. Prints each build's wall time and peak
// memory with the machine's load beside it, whether the outputs are byte for byte
// the same, and the ratios.
//
//   big_file_bench [--mib N] [WORK_DIR]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_support.h"
#include "tools/mksetup/mksetup.h"

namespace {

struct Measured {
    double seconds = 0;
    long peakKiB = 0;
    double load = 0;  // the machine's load over the last minute, at the end
};

// Runs what in a child process and measures it there.
template <typename Work> Measured InChild(Work what)
{
    auto start = std::chrono::steady_clock::now();
    pid_t child = fork();
    if (child == 0)
        std::_Exit(what() ? 0 : 1);
    int status = 0;
    struct rusage usage = {};
    wait4(child, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "big_file_bench: a measured run failed\n");
        std::exit(1);
    }
    return { Seconds(start), usage.ru_maxrss, LoadAverage() };
}

bool Build(const std::string &dir, const std::string &output, unsigned threads)
{
    mksetup::Manifest parsed;
    mksetup::BuildOptions options;
    options.threads = threads;
    std::string error;
    if (mksetup::ReadManifest(dir + "/big.ini", &parsed, &error) &&
        mksetup::WriteSetupFile(parsed, dir + "/image.bin", dir + "/image.bin", output, &error, options))
        return true;
    std::fprintf(stderr, "%s\n", error.c_str());
    return false;
}

// The source as one zlib stream at level 9 with the default window, as mksetup
// wrote every entry before it cut them into blocks; its size goes to sizePath.
bool OneStream(const std::string &source, const std::string &sizePath)
{
    std::FILE *in = std::fopen(source.c_str(), "rb");
    z_stream stream = {};
    if (in == nullptr || deflateInit(&stream, Z_BEST_COMPRESSION) != Z_OK)
        return false;
    std::vector<unsigned char> input(1 << 16), output(1 << 16);
    uint64_t compressed = 0;
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        size_t got = std::fread(input.data(), 1, input.size(), in);
        stream.next_in = input.data();
        stream.avail_in = (uInt)got;
        int flush = got < input.size() ? Z_FINISH : Z_NO_FLUSH;
        do {
            stream.next_out = output.data();
            stream.avail_out = (uInt)output.size();
            status = deflate(&stream, flush);
            compressed += output.size() - stream.avail_out;
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    std::fclose(in);
    std::ofstream(sizePath) << compressed;
    return true;
}

std::string ReadWhole(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Print(const char *what, const Measured &m)
{
    std::printf("  %-36s %8.2f s, peak %6.1f MiB   (load %.1f)\n", what, m.seconds, m.peakKiB / 1024.0, m.load);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char **argv)
{
    double mib = 2048;
    std::string dir;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if (a == "--mib" && i + 1 < argc)
            mib = std::atof(argv[++i]);
        else if (a[0] != '-' && dir.empty())
            dir = a;
        else {
            std::fprintf(stderr, "usage: big_file_bench [--mib N] [WORK_DIR]\n");
            return 2;
        }
    }
    // At most 2 GiB - 1 bytes, the largest entry the format holds.
    uint64_t size = (uint64_t)(mib * MiB);
    if (size >= (2ull << 30))
        size = (2ull << 30) - 1;
    bool ownDir = dir.empty();
    if (ownDir)
        dir = NewWorkDirectory("bigfile");
    WriteGenerated(dir + "/BIG.DAT", size, false, 2027u);
    std::ofstream(dir + "/big.ini") << "[Setup]\nProductName = Big\nGroupName = Big\nIniFile = BIG.INI\n"
                                       "DefaultDir = C:\\BIG\nUninstaller = no\n[Files]\n"
                                       "BIG.DAT, app, 32, file, , 1996-05-17 14:30:00\n";
    std::ofstream(dir + "/image.bin") << "MZ benchmark program image";
    unsigned cores = std::thread::hardware_concurrency();
    std::printf("one file of %.1f MiB of text, mksetup (wall time, peak resident memory of the build's process):\n",
                (double)size / MiB);
    Measured one = InChild([&]() { return Build(dir, dir + "/one.exe", 1); });
    Print("one thread", one);
    Measured four = InChild([&]() { return Build(dir, dir + "/four.exe", 4); });
    Print("four threads", four);
    Measured all = InChild([&]() { return Build(dir, dir + "/all.exe", 0); });
    std::string allLabel = "every core (" + std::to_string(cores) + ")";
    Print(allLabel.c_str(), all);
    Measured stream = InChild([&]() { return OneStream(dir + "/BIG.DAT", dir + "/stream.size"); });
    Print("zlib, one stream of the file", stream);
    std::string first = ReadWhole(dir + "/one.exe");
    bool same = first == ReadWhole(dir + "/four.exe") && first == ReadWhole(dir + "/all.exe");
    double streamSize = std::atof(ReadWhole(dir + "/stream.size").c_str());
    double setupSize = (double)first.size();
    std::printf("  %-36s %s\n", "the three setup files", same ? "byte for byte the same" : "DIFFER");
    std::printf("  %-36s %.4f (%.1f MiB against %.1f MiB, the setup file's image and table included)\n",
                "setup file / one stream", setupSize / streamSize, setupSize / MiB, streamSize / MiB);
    std::printf("  %-36s %.2f\n", "four threads / one thread", four.seconds / one.seconds);
    std::printf("  %-36s %.2f\n", "every core / one thread", all.seconds / one.seconds);
    std::printf("  %-36s %.1f MiB\n", "largest peak of the builds",
                std::max(one.peakKiB, std::max(four.peakKiB, all.peakKiB)) / 1024.0);
    if (ownDir)
        std::filesystem::remove_all(dir);
    return 0;
}
