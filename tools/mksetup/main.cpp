// mksetup MANIFEST -o OUTPUT [OPTION...]   builds a setup file
// mksetup --list [--json] FILE             authenticates a setup file and lists it
// mksetup --new DIR                        writes a starter manifest and its files
// The options are one table (Options); the help and the checks are made from it.
#include <cstdio>

#include "tools/mksetup/mksetup.h"
#include "tools/mksetup/progress.h"
#include "tools/mksetup/stubs.h"

namespace {

// What a command does; an option names the modes it goes with.
enum Mode { BUILD = 1, LIST = 2, STARTER = 4 };

struct CommandLine {
    std::string operand;  // the manifest, the file to list or the starter's directory
    std::string output, stubs, program, probe, uninstaller;
    bool list = false, json = false, starter = false, help = false, version = false, quiet = false;
};

struct Option {
    const char *name;
    const char *argument;  // the value's name, nullptr for a switch
    std::string CommandLine::*text;
    bool CommandLine::*flag;
    int modes;
    const char *help;
};

const Option Options[] = {
    { "-o", "OUTPUT", &CommandLine::output, nullptr, BUILD, "the setup file to write" },
    { "--stubs", "DIR", &CommandLine::stubs, nullptr, BUILD,
      "take setup.exe, verprobe.exe and unsetup.exe from DIR instead of the installed stubs" },
    { "--program", "FILE", &CommandLine::program, nullptr, BUILD, "setup's program image (instead of setup.exe)" },
    { "--probe", "FILE", &CommandLine::probe, nullptr, BUILD, "verprobe's program image (instead of verprobe.exe)" },
    { "--uninstaller", "FILE", &CommandLine::uninstaller, nullptr, BUILD,
      "unsetup's program image for the uninstaller entry (instead of unsetup.exe)" },
    { "--quiet", nullptr, nullptr, &CommandLine::quiet, BUILD, "show no progress (shown on a terminal otherwise)" },
    { "--list", nullptr, nullptr, &CommandLine::list, LIST, "authenticate the setup file FILE and list it" },
    { "--json", nullptr, nullptr, &CommandLine::json, LIST, "with --list: print the listing as JSON" },
    { "--new", nullptr, nullptr, &CommandLine::starter, STARTER,
      "write a commented manifest (app.ini) and sample files into DIR" },
    { "--help", nullptr, nullptr, &CommandLine::help, BUILD | LIST | STARTER, "print this help and exit" },
    { "--version", nullptr, nullptr, &CommandLine::version, BUILD | LIST | STARTER, "print the version and exit" },
};

const char UsageText[] = "usage: mksetup MANIFEST -o OUTPUT [OPTION...]\n"
                         "       mksetup --list [--json] FILE\n"
                         "       mksetup --new DIR\n"
                         "       mksetup --help | --version\n";

void PrintHelp()
{
    std::printf("%s\n"
                "Builds a setup file from MANIFEST with the installed stubs, lists a setup file\n"
                "after checking it as setup does, or writes a starter manifest that builds at once.\n"
                "\noptions:\n",
                UsageText);
    for (const Option &option : Options) {
        std::string left = option.name;
        if (option.argument != nullptr)
            left += std::string(" ") + option.argument;
        std::printf("  %-16s %s\n", left.c_str(), option.help);
    }
    std::printf("\nExit status: 0 done, 1 refused or failed, 2 wrong command line.\n");
}

// A wrong command line: one line that says what is wrong, then the usage.
int Wrong(const std::string &what)
{
    std::fprintf(stderr, "mksetup: %s\n%s", what.c_str(), UsageText);
    return 2;
}

const Option *FindOption(const std::string &name)
{
    for (const Option &option : Options) {
        if (name == option.name)
            return &option;
    }
    return nullptr;
}

// Reads argv into *line; "" when it is well formed, else what is wrong. Options
// take their value as the next argument or after '=' ("--stubs=DIR").
std::string Parse(int argc, char **argv, CommandLine *line, std::vector<const Option *> *given)
{
    bool optionsEnd = false;
    for (int i = 1; i < argc; i++) {
        std::string argument = argv[i];
        if (optionsEnd || argument.size() < 2 || argument[0] != '-') {
            if (!line->operand.empty())
                return "one operand only: '" + line->operand + "' and '" + argument + "'";
            line->operand = argument;
            continue;
        }
        if (argument == "--") {
            optionsEnd = true;
            continue;
        }
        size_t equals = argument.find('=');
        const Option *option = FindOption(argument.substr(0, equals));
        if (option == nullptr)
            return "unknown option '" + argument + "'";
        for (const Option *seen : *given) {
            if (seen == option)
                return std::string(option->name) + " is given twice";
        }
        given->push_back(option);
        if (option->argument == nullptr) {
            if (equals != std::string::npos)
                return std::string(option->name) + " takes no value";
            line->*(option->flag) = true;
        } else if (equals != std::string::npos) {
            line->*(option->text) = argument.substr(equals + 1);
        } else if (i + 1 < argc) {
            line->*(option->text) = argv[++i];
        } else {
            return std::string(option->name) + " needs " + option->argument;
        }
        if (option->argument != nullptr && (line->*(option->text)).empty())
            return std::string(option->name) + " needs " + option->argument + ", not an empty text";
    }
    return "";
}

const char *ModeName(int modes)
{
    return (modes & LIST) != 0 ? "--list" : (modes & STARTER) != 0 ? "--new" : "a build";
}

// The mode the switches pick; "" when the options given go with it.
std::string CheckMode(const CommandLine &line, const std::vector<const Option *> &given, Mode *mode)
{
    if (line.list && line.starter)
        return "--list and --new do not go together";
    *mode = line.list ? LIST : line.starter ? STARTER : BUILD;
    for (const Option *option : given) {
        if ((option->modes & *mode) != 0)
            continue;
        if (*mode == BUILD)
            return std::string(option->name) + " goes only with " + ModeName(option->modes);
        return std::string(option->name) + " does not go with " + ModeName(*mode);
    }
    if (*mode == LIST && line.operand.empty())
        return "--list needs FILE";
    if (*mode == STARTER && line.operand.empty())
        return "--new needs DIR";
    if (*mode == BUILD && line.operand.empty())
        return "no MANIFEST given";
    if (*mode == BUILD && line.output.empty())
        return "no output file given (-o OUTPUT)";
    return "";
}

int Failed(const std::string &error)
{
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
}

int List(const CommandLine &line)
{
    std::string error;
    if (!mksetup::ListSetupFile(line.operand, line.json ? mksetup::LISTING_JSON : mksetup::LISTING_TEXT, stdout,
                                &error))
        return Failed(line.operand + ": " + error);
    return 0;
}

int Build(const CommandLine &line)
{
    mksetup::StubImages images = { line.program, line.probe, line.uninstaller };
    mksetup::Manifest manifest;
    std::string error;
    if (!mksetup::ReadManifest(line.operand, &manifest, &error) ||
        !mksetup::FindStubs(line.stubs, manifest.uninstaller, &images, &error))
        return Failed(error);
    // The uninstaller entry's source: its image with the record behind it, made
    // beside the output for the build and removed after it.
    std::string recordedUninstaller = line.output + ".uninstaller";
    bool withUninstaller = !images.uninstaller.empty() && manifest.uninstaller;
    if (withUninstaller && !mksetup::AddUninstaller(&manifest, images.uninstaller, recordedUninstaller, &error))
        return Failed(error);
    mksetup::BuildOptions options;
    if (!line.quiet && mksetup::IsTerminal(stderr))
        options.progress = mksetup::TerminalProgress(stderr);
    bool written = mksetup::WriteSetupFile(manifest, images.program, images.probe, line.output, &error, options);
    if (withUninstaller)
        std::remove(recordedUninstaller.c_str());
    if (!written)
        return Failed(error);
    for (const std::string &warning : mksetup::SpaceWarnings(manifest))
        std::fprintf(stderr, "%s\n", mksetup::Printable(warning).c_str());
    return 0;
}

int Starter(const CommandLine &line)
{
    std::string error;
    std::vector<std::string> written;
    if (!mksetup::WriteStarter(line.operand, &written, &error))
        return Failed(error);
    for (const std::string &path : written)
        std::printf("wrote %s\n", path.c_str());
    std::printf("build it with: mksetup %s -o SETUP.EXE\n", written.front().c_str());
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    CommandLine line;
    std::vector<const Option *> given;
    std::string wrong = Parse(argc, argv, &line, &given);
    if (wrong.empty() && line.help) {
        PrintHelp();
        return 0;
    }
    if (wrong.empty() && line.version) {
        std::printf("mksetup %s\n", MKSETUP_VERSION);
        return 0;
    }
    Mode mode = BUILD;
    if (wrong.empty())
        wrong = CheckMode(line, given, &mode);
    if (!wrong.empty())
        return Wrong(wrong);
    if (mode == LIST)
        return List(line);
    if (mode == STARTER)
        return Starter(line);
    return Build(line);
}
