/*
 * Builds setup files for tests by running the real mksetup as a child process. RunTool forks the
 * tool, collects its output and gives its exit code. ManifestOf turns a Product into manifest
 * text, BuildSetupIn writes a manifest and two images to disk, and BuildSetupFile passes such
 * paths to mksetup and reports a refusal in the tool's own words.
 */
#include "tests/support/setup_file.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>

#include "tests/support/host_files.h"

namespace support {

const char *SetupProgram() { return SUPPORT_SETUP; }
const char *ProbeProgram() { return SUPPORT_VERPROBE; }
const char *BuilderProgram() { return SUPPORT_MKSETUP; }
const char *UninstallerProgram() { return SUPPORT_UNSETUP; }

// When the caller wants standard error apart, it goes to a file and not to a second pipe, so the
// parent has only one pipe to drain. argv[0] must be a path, since execv does not search the PATH.
// Output is appended to what *output already holds.
int RunTool(const std::vector<std::string> &argv, std::string *output, std::string *errors) {
    std::string errorsPath = errors ? NewDirectory("tool-errors") + "/stderr" : "";
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeEnds[1], 1);
        if (!errors)
            dup2(pipeEnds[1], 2);
        else if (!std::freopen(errorsPath.c_str(), "w", stderr))
            _exit(126);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        std::vector<char *> args;
        for (const std::string &a : argv) args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        // Reached only when execv failed; the caller sees 127 as the tool's exit code.
        _exit(127);
    }
    // While the parent holds this write end, read never reports the end of the output and the loop
    // below would not finish.
    close(pipeEnds[1]);
    char buffer[4096];
    ssize_t n;
    while ((n = read(pipeEnds[0], buffer, sizeof buffer)) > 0) output->append(buffer, (size_t)n);
    close(pipeEnds[0]);
    int status = 0;
    // The wait follows the reading: a tool that writes more than the pipe holds would block and
    // never exit.
    waitpid(pid, &status, 0);
    if (errors) *errors = ReadFile(errorsPath);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

ToolRun RunToolApart(const std::vector<std::string> &argv) {
    ToolRun run;
    run.code = RunTool(argv, &run.out, &run.err);
    return run;
}

bool BuildSetupFile(const std::string &manifestPath, const std::string &programPath, const std::string &probePath,
                    const std::string &outputPath, std::string *error, const std::string &uninstallerPath) {
    std::string output;
    std::vector<std::string> argv = {BuilderProgram(), manifestPath, "--program", programPath,
                                     "--probe",        probePath,    "-o",        outputPath, "--no-install-checks"};
    if (!uninstallerPath.empty()) argv.insert(argv.end(), {"--uninstaller", uninstallerPath});
    int status = RunTool(argv, &output);
    if (status != 0) {
        *error = "mksetup exit " + std::to_string(status) + ": " + output;
        return false;
    }
    return true;
}

std::string BuildSetupIn(const std::string &dir, const std::string &manifest, const std::string &programImage,
                         const std::string &probeImage, std::string *error) {
    WriteFile(dir + "/manifest.ini", manifest);
    WriteFile(dir + "/program.img", programImage);
    WriteFile(dir + "/probe.img", probeImage);
    std::string output = dir + "/SETUP.EXE";
    if (!BuildSetupFile(dir + "/manifest.ini", dir + "/program.img", dir + "/probe.img", output, error)) return "";
    return output;
}

// The role keeps its default, so a readme or license entry needs it set on the result.
ProductFile File(const std::string &name, const std::string &content, const std::string &destination,
                 const std::string &package, const std::string &title, const std::string &date) {
    ProductFile file;
    file.name = name;
    file.content = content;
    file.destination = destination;
    file.package = package;
    file.title = title;
    file.date = date;
    return file;
}

Product SampleProduct() {
    Product product;
    product.files = {File("SAMPLE.EXE", "MZ sample program\n", "app", "32", "Sample Program"),
                     File("SAMPLE.HLP", "sample help\n", "app")};
    return product;
}

// The manifest's [Files] field for a text that may hold commas.
static std::string Quoted(const std::string &text) { return "\"" + text + "\""; }

std::string ManifestOf(const Product &product) {
    std::string manifest = "[Setup]\n";
    manifest += "ProductName = " + product.productName + "\n";
    manifest += "GroupName = " + product.groupName + "\n";
    manifest += "IniFile = " + product.iniFile + "\n";
    manifest += "DefaultDir = " + product.defaultDir + "\n";
    if (!product.sound.empty()) manifest += "Sound = SOUND.WAV\n";
    // These lines go in as they are: each must bring its own newline, and they must stand before
    // [Files] to belong to [Setup].
    manifest += product.setupLines;
    manifest += "[Files]\n";
    for (const ProductFile &file : product.files)
        manifest += file.name + ", " + file.destination + ", " + file.package + ", " + file.role + ", " +
                    Quoted(file.title) + ", " + file.date + "\n";
    return manifest;
}

// A linear congruential generator modulo 2^32, so a seed gives the same bytes each time. Seed 0
// starts the state at 1; the first step makes it 1015568748, whose top byte is 60.
std::string NoiseBytes(size_t count, unsigned seed) {
    std::string bytes(count, 0);
    uint32_t state = seed * 2654435761u + 1;
    for (size_t i = 0; i < count; i++) {
        state = state * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after short periods, so the top byte is taken.
        bytes[i] = (char)(state >> 24);
    }
    return bytes;
}

}  // namespace support
