// Makes the seed corpora of the fuzz targets from mksetup's own output:
//   fuzz_make_seeds CORPUS_DIR
// writes CORPUS_DIR/archive_bytes (setup files, one of them signed; "tree", which
// mksetup writes in the second format, and one more of the second format built
// apart, signed too), forged_archive (the unsigned ones in their
// plain form), entry_stream (declared size, CRC 0 and a zlib stream) and manifest
// (the manifests they were built from).
#include <zlib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/archive/setup_fixture.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/host_files.h"
#include "tests/support/pe_image.h"

namespace {

// The name becomes the file name in three corpus directories, so it has to be unique among the
// seeds.
struct Seed {
    const char *name;
    const char *manifest;
};

const Seed Seeds[] = {
    {"empty", "[Setup]\nProductName = Empty\n[Files]\n"},
    {"sample",
     "[Setup]\nProductName = Sample Editor 2.0\nGroupName = Sample Editor\nIniFile = SAMPLE.INI\n"
     "DefaultDir = C:\\SAMPLE\nSound = start.wav\n[Files]\n"
     "a.txt, app, common, file, \"Sample Editor\", 1996-05-17 14:30:00\n"
     "readme.txt, app, common, readme, \"Read Me\", 1996-05-17 14:30:00\n"
     "license.txt, app, common, license, , 1996-05-17 14:30:00\n"
     "b.dll, system, 16, file, , 1996-05-17 14:30:00, name=SAMPLIB.DLL\n"
     "b.dll, system, 32, file, , 1996-05-17 14:30:00, name=SAMPLIB.DLL\n"
     "a.txt, windows, 32, 7, , 1996-05-17 14:30:00, name=SAMPLE.HLP\n"},
    {"large",
     "[Setup]\nProductName = Large\nIniFile = LARGE.INI\nDefaultDir = C:\\LARGE\n[Files]\n"
     "sub/c.dat, app, 32, file, Large, 2000-02-29 23:59:58\n"},
    // Long names and a folder: mksetup writes the second format.
    {"tree",
     "[Setup]\nProductName = Tree\nIniFile = Tree Settings.ini\nDefaultDir = C:\\TREE\n[Files]\n"
     "a.txt, app\\Help\\en, common, file, \"Read Me\", 1996-05-17 14:30:00, name=Read Me First.txt\n"
     "sub/, app\\Data, common, file, , 1996-05-17 14:30:00\n"
     "b.dll, system, 32, file, , 1996-05-17 14:30:00, name=Tree Library.dll\n"},
};

void Write(const std::string &path, const std::string &bytes) {
    support::WriteFile(path, bytes);
    std::printf("%s (%zu bytes)\n", path.c_str(), bytes.size());
}

// The length is passed because the bytes may be zero; without it LE32(0) would be an empty string.
std::string LE32(uint32_t value) {
    unsigned char bytes[4];
    PutLE32(bytes, value);
    return std::string((const char *)bytes, 4);
}

// Lays out what fuzz_entry_stream reads: size, CRC, stream. The CRC is 0, so the target computes
// it. The license text of 490 bytes gives EA 01 00 00, four zero bytes and the stream.
// compressBound gives the worst-case length, so compress2 has enough room; it then sets length to
// the bytes used.
std::string StreamSeed(const std::string &data) {
    std::vector<unsigned char> stream(compressBound((uLong)data.size()));
    uLongf length = (uLongf)stream.size();
    compress2(stream.data(), &length, (const Bytef *)data.data(), (uLong)data.size(), Z_BEST_COMPRESSION);
    return LE32((uint32_t)data.size()) + LE32(0) + std::string((const char *)stream.data(), length);
}

// A product of the second format: folders, long names, a readme and a license,
// a Windows and a System file, and a sound.
std::string SecondFormatSeed(const std::string &program) {
    fixture::Archive2 archive = fixture::EmptyArchive2();
    archive.program = program;
    archive.sound = "RIFF....WAVE";
    std::string license;
    for (int line = 0; line < 20; line++) license += "Line " + std::to_string(line) + " of the license.\r\n";
    fixture::Add(&archive, "Sample Editor.exe", 2, "MZ editor", "Sample Editor");
    fixture::Add(&archive, "Read Me.txt", 2, "Read me.\r\n", "Read Me");
    archive.entries.back().role = 1;
    fixture::Add(&archive, "License.txt", 2, license);
    archive.entries.back().role = 2;
    fixture::Add(&archive, "help\\de\\Handbuch.html", 2, std::string(3000, 'h'));
    fixture::Add(&archive, "plug-ins\\a=b;c.dll", 2, "plug-in");
    fixture::Add(&archive, "Sample Library.dll", 1, "library");
    archive.entries.back().package = 2;
    fixture::Add(&archive, "Sample Editor.ini", 0, "[Sample]\r\n");
    return fixture::Encode2(archive);
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_make_seeds CORPUS_DIR\n");
        return 2;
    }
    std::string corpus = argv[1];
    for (const Seed &seed : Seeds) {
        std::string error;
        std::string built = fuzz::BuildSetup(seed.manifest, &error);
        if (built.empty()) {
            std::fprintf(stderr, "%s: %s\n", seed.name, error.c_str());
            return 1;
        }
        Write(corpus + "/manifest/" + seed.name + ".ini", seed.manifest);
        Write(corpus + "/archive_bytes/" + seed.name + ".exe", built);
        Write(corpus + "/forged_archive/" + seed.name + ".plain", fuzz::Unforge(built));
    }
    // A setup file signed as a signer signs it, so that the signature's rules are reached.
    std::string error;
    std::string signedSeed = fuzz::BuildSetup(Seeds[1].manifest, &error, support::PeImage(5));
    if (signedSeed.empty()) {
        std::fprintf(stderr, "signed: %s\n", error.c_str());
        return 1;
    }
    Write(corpus + "/archive_bytes/signed.exe", support::SignByHand(signedSeed));
    std::string second = SecondFormatSeed("MZ program image");
    Write(corpus + "/archive_bytes/second.exe", second);
    Write(corpus + "/forged_archive/second.plain", fuzz::Unforge(second));
    Write(corpus + "/archive_bytes/second-signed.exe", support::SignByHand(SecondFormatSeed(support::PeImage(3))));
    std::string license;
    for (int line = 0; line < 20; line++) license += "Line " + std::to_string(line) + " of the license.\r\n";
    Write(corpus + "/entry_stream/empty.stream", StreamSeed(""));
    Write(corpus + "/entry_stream/text.stream", StreamSeed(license));
    Write(corpus + "/entry_stream/zero.stream", StreamSeed(std::string("before\0after", 12)));
    Write(corpus + "/entry_stream/chunks.stream", StreamSeed(std::string(70000, 'c')));
    return 0;
}
