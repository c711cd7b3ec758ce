// Setup files for tests, built by the real mksetup: from a manifest and program
// images that a test writes, or from a product described in the test.
#ifndef TESTS_SUPPORT_SETUP_FILE_H
#define TESTS_SUPPORT_SETUP_FILE_H

#include <string>
#include <vector>

namespace support {

// The programs under test, as the build made them.
const char *SetupProgram();
const char *ProbeProgram();
const char *BuilderProgram();
const char *UninstallerProgram();

// Runs a tool to its end; its exit code (-1 when it did not exit), with its
// standard output in *output, and its standard error there too or, when errors
// is given, apart in *errors.
int RunTool(const std::vector<std::string> &argv, std::string *output, std::string *errors = nullptr);
// A tool's run with its standard output and error kept apart.
struct ToolRun {
    int code = -1;
    std::string out, err;
};
ToolRun RunToolApart(const std::vector<std::string> &argv);

// Builds a setup file with mksetup from a manifest file and the two images (and
// the uninstaller's, when one is given); false with the tool's words in *error
// when it refused. The build checks only what the archive may hold, so that
// tests can give setup what no install could finish.
bool BuildSetupFile(const std::string &manifestPath, const std::string &programPath, const std::string &probePath,
                    const std::string &outputPath, std::string *error, const std::string &uninstallerPath = "");
// Writes manifest.ini and the images (as program.img and probe.img) into dir and
// builds dir/SETUP.EXE; its path, or "" with *error set when mksetup refused.
std::string BuildSetupIn(const std::string &dir, const std::string &manifest, const std::string &programImage,
                         const std::string &probeImage, std::string *error);

// ---- A product described in a test ----------------------------------------------
struct ProductFile {
    std::string name;  // the entry's file name, also the source's
    std::string content;
    std::string destination = "app";  // windows | system | app
    std::string package = "common";   // common | 16 | 32
    std::string role = "file";        // file | readme | license
    std::string title;                // program item title, empty for none
    std::string date = "1996-05-17 14:30:00";
};

ProductFile File(const std::string &name, const std::string &content, const std::string &destination,
                 const std::string &package = "common", const std::string &title = "",
                 const std::string &date = "1996-05-17 14:30:00");

struct Product {
    std::string productName = "Sample Product";
    std::string groupName = "Sample Group";
    std::string iniFile = "SAMPLE.INI";
    std::string defaultDir = "C:\\SAMPLE";
    std::string sound;         // the WAV file's bytes; empty: no sound
    bool uninstaller = false;  // mksetup adds the uninstaller entry
    std::string setupLines;    // further lines of [Setup] ("Version = 2.0\n")
    std::vector<ProductFile> files;
};

// A small product: one 32-bit program with a title, one common help file.
Product SampleProduct();

// The product's manifest, its sources named as the files (and SOUND.WAV).
std::string ManifestOf(const Product &product);

// Pseudo-random bytes of a fixed seed: they do not compress.
std::string NoiseBytes(size_t count, unsigned seed);

}  // namespace support

#endif
