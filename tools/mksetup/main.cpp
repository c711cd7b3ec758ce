// mksetup MANIFEST -o OUTPUT [OPTION...]   builds a setup file
// mksetup --list [--json] FILE             authenticates a setup file and lists it
// mksetup --new DIR                        writes a starter manifest and its files
// The options are one table (Options); the help and the checks are made from it.
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "tools/mksetup/brand.h"
#include "tools/mksetup/interrupt.h"
#include "tools/mksetup/mksetup.h"
#include "tools/mksetup/progress.h"
#include "tools/mksetup/signer.h"
#include "tools/mksetup/stubs.h"

namespace {

// What a command does; an option names the modes it goes with.
enum Mode { BUILD = 1, LIST = 2, STARTER = 4 };

// Parse fills these through the member pointers in Options. An empty text stands for "not given":
// Parse refuses empty option values, so the later checks need only empty() to tell whether an
// option was used.
struct CommandLine {
    std::string operand;  // the manifest, the file to list or the starter's directory
    std::string output, stubs, program, probe, uninstaller;
    std::string signCertificate, signKey, signPkcs12, signPasswordFile, signName, signUrl, timestamp;
    std::string winget, wingetUrl;
    std::string format;  // "1", "2", or "" for the first wherever it holds the manifest
    bool list = false, json = false, starter = false, help = false, version = false, quiet = false;
    bool noInstallChecks = false;
    std::vector<std::string> defines;  // NAME=VALUE, as given
};

// Parse writes each row through one member pointer. A row without an argument uses flag; a row
// with one uses values when that is set, else text. A new row must set the pointer its kind calls
// for, because Parse dereferences it without a test.
struct Option {
    const char *name;
    const char *argument;  // the value's name, nullptr for a switch
    std::string CommandLine::*text;
    bool CommandLine::*flag;
    int modes;
    const char *help;
    const char *shortName = nullptr;  // another name for the option
    // The values of an option that may be given again and again, in their order.
    std::vector<std::string> CommandLine::*values = nullptr;
};

// PrintHelp prints the rows in this order. Rows that stop after the help text leave shortName and
// values null, so they have one name and may be given once. A row's modes decide in CheckMode
// whether the option is accepted.
const Option Options[] = {
    { "-o", "OUTPUT", &CommandLine::output, nullptr, BUILD, "the setup file to write" },
    { "--stubs", "DIR", &CommandLine::stubs, nullptr, BUILD,
      "take setup.exe, verprobe.exe and unsetup.exe from DIR instead of the installed stubs" },
    { "--program", "FILE", &CommandLine::program, nullptr, BUILD, "setup's program image (instead of setup.exe)" },
    { "--probe", "FILE", &CommandLine::probe, nullptr, BUILD, "verprobe's program image (instead of verprobe.exe)" },
    { "--uninstaller", "FILE", &CommandLine::uninstaller, nullptr, BUILD,
      "unsetup's program image for the uninstaller entry (instead of unsetup.exe)" },
    { "--define", "NAME=VALUE", nullptr, nullptr, BUILD,
      "put VALUE into the manifest for every ${NAME} (again for more names)", "-D", &CommandLine::defines },
    { "--quiet", nullptr, nullptr, &CommandLine::quiet, BUILD, "show no progress (shown on a terminal otherwise)" },
    { "--sign-cert", "FILE", &CommandLine::signCertificate, nullptr, BUILD,
      "sign with this PEM certificate (with --sign-key), through osslsigncode" },
    { "--sign-key", "FILE", &CommandLine::signKey, nullptr, BUILD, "the PEM private key of --sign-cert" },
    { "--sign-pkcs12", "FILE", &CommandLine::signPkcs12, nullptr, BUILD,
      "sign with the certificate and key of this PKCS#12 file" },
    { "--sign-password-file", "FILE", &CommandLine::signPasswordFile, nullptr, BUILD,
      "the key's password, read from FILE" },
    { "--sign-name", "TEXT", &CommandLine::signName, nullptr, BUILD, "the signed program's description" },
    { "--sign-url", "URL", &CommandLine::signUrl, nullptr, BUILD, "the signed program's web address" },
    { "--timestamp", "URL", &CommandLine::timestamp, nullptr, BUILD,
      "have the signature time-stamped by this RFC 3161 server" },
    { "--winget", "DIR", &CommandLine::winget, nullptr, BUILD,
      "also write the package manager's manifest of the setup file into DIR" },
    { "--winget-url", "URL", &CommandLine::wingetUrl, nullptr, BUILD,
      "with --winget: where the setup file will be downloaded from (a placeholder unless given)" },
    { "--format", "1|2", &CommandLine::format, nullptr, BUILD,
      "write the archive in this format (the first wherever it holds the manifest unless given)" },
    { "--no-install-checks", nullptr, nullptr, &CommandLine::noInstallChecks, BUILD,
      "build what the archive may hold even when no install could succeed (for tests of setup itself)" },
    { "--list", nullptr, nullptr, &CommandLine::list, LIST, "authenticate the setup file FILE and list it" },
    { "--json", nullptr, nullptr, &CommandLine::json, LIST, "with --list: print the listing as JSON" },
    { "--new", nullptr, nullptr, &CommandLine::starter, STARTER,
      "write a commented manifest (app.ini) and sample files into DIR" },
    { "--help", nullptr, nullptr, &CommandLine::help, BUILD | LIST | STARTER, "print this help and exit", "-h" },
    { "--version", nullptr, nullptr, &CommandLine::version, BUILD | LIST | STARTER, "print the version and exit" },
};

// Goes to stdout as the head of the help and to stderr after the message of a wrong command line.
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
    // Builds the left column of one row: "-D, --define NAME=VALUE" with a short name and an
    // argument, plain "--quiet" with neither.
    auto left = [](const Option &option) {
        std::string text =
            option.shortName != nullptr ? std::string(option.shortName) + ", " + option.name : option.name;
        return text + (option.argument != nullptr ? std::string(" ") + option.argument : "");
    };
    // The widest left column has to be known before the first row is printed. With this table it
    // is "--sign-password-file FILE", 25 characters, and the help texts line up behind it.
    size_t width = 0;
    for (const Option &option : Options)
        width = std::max(width, left(option).size());
    // The cast is needed because printf's * takes its width as an int, while size_t may be wider.
    for (const Option &option : Options)
        std::printf("  %-*s %s\n", (int)width, left(option).c_str(), option.help);
    std::printf("\nExit status: 0 done, 1 refused or failed, 2 wrong command line.\n");
}

// A wrong command line: one line that says what is wrong, then the usage.
int Wrong(const std::string &what)
{
    // UsageText brings its own newlines, so the format ends without one.
    std::fprintf(stderr, "mksetup: %s\n%s", what.c_str(), UsageText);
    return 2;
}

// Matches whole names only; a shortened long name is not found. The pointer returned leads into
// Options itself, so two spellings of one option give the same pointer, which Parse relies on to
// notice repeats.
const Option *FindOption(const std::string &name)
{
    for (const Option &option : Options) {
        if (name == option.name || (option.shortName != nullptr && name == option.shortName))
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
        // A lone "-" is shorter than two characters and so counts as an operand. After "--" even a
        // name that starts with a dash does, which is how such a file can be named.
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
        // Only the first '=' splits: "--define=A=B" gives the name "--define" and the value "A=B".
        // Without one, find returns npos and substr(0, npos) looks up the whole argument.
        size_t equals = argument.find('=');
        const Option *option = FindOption(argument.substr(0, equals));
        bool attached = equals != std::string::npos;
        std::string value = attached ? argument.substr(equals + 1) : "";
        // Reached only when the lookup above failed. For -DNAME=VALUE that lookup tried "-DNAME";
        // here "-D" is found and the value is taken again from the third character, giving
        // "NAME=VALUE" with its '=' kept. In the same way -oFILE gives "FILE".
        if (option == nullptr && argument[1] != '-') {
            // A short option with its value attached: -DNAME=VALUE.
            option = FindOption(argument.substr(0, 2));
            // A switch has no value to attach, so "-hx" is reported as an unknown option and not
            // as -h with a value.
            if (option != nullptr && option->argument == nullptr)
                option = nullptr;
            attached = true;
            value = argument.substr(2);
        }
        if (option == nullptr)
            return "unknown option '" + argument + "'";
        // Comparing pointers catches a repeat under another spelling too, such as -h with --help.
        // Options that collect into values are exempt.
        for (const Option *seen : *given) {
            if (seen == option && option->values == nullptr)
                return std::string(option->name) + " is given twice";
        }
        // CheckMode goes through this list later, once all switches are known, so a mode switch
        // may come after the options that depend on it.
        given->push_back(option);
        // The presence of '=' counts, not the text behind it: "--list=" is refused as well.
        if (option->argument == nullptr) {
            if (attached)
                return std::string(option->name) + " takes no value";
            line->*(option->flag) = true;
            continue;
        }
        // The next argument is taken as the value whatever it looks like, so "-o --quiet" names an
        // output file "--quiet". The ++i below keeps the loop from reading that argument again.
        if (!attached && i + 1 >= argc)
            return std::string(option->name) + " needs " + option->argument;
        if (!attached)
            value = argv[++i];
        // Catches both "--stubs=" and a separate empty argument. The rest of the program reads an
        // empty text as "not given", so an empty value would otherwise be silently ignored.
        if (value.empty())
            return std::string(option->name) + " needs " + option->argument + ", not an empty text";
        if (option->values != nullptr)
            (line->*(option->values)).push_back(value);
        else
            line->*(option->text) = value;
    }
    return "";
}

// A signature needs one identity: a certificate with its key, or a PKCS#12 file.
std::string CheckSigning(const CommandLine &line)
{
    // True when either half of the pair is given. The two tests for a missing half then make sure
    // that from there on it means both.
    bool pem = !line.signCertificate.empty() || !line.signKey.empty();
    if (pem && !line.signPkcs12.empty())
        return "--sign-pkcs12 does not go with --sign-cert and --sign-key";
    if (pem && line.signCertificate.empty())
        return "--sign-key needs --sign-cert";
    if (pem && line.signKey.empty())
        return "--sign-cert needs --sign-key";
    bool identity = pem || !line.signPkcs12.empty();
    // Holds pointers to the texts in line, so nothing is copied; they are used only while line is
    // alive.
    const std::pair<const std::string *, const char *> extras[] = {
        { &line.signPasswordFile, "--sign-password-file" },
        { &line.signName, "--sign-name" },
        { &line.signUrl, "--sign-url" },
        { &line.timestamp, "--timestamp" },
    };
    // These options only refine a signature, so without an identity to sign with they are refused
    // rather than ignored.
    for (const auto &extra : extras) {
        if (!identity && !extra.first->empty())
            return std::string(extra.second) + " needs --sign-cert and --sign-key, or --sign-pkcs12";
    }
    return "";
}

mksetup::SigningOptions SigningOf(const CommandLine &line)
{
    mksetup::SigningOptions signing;
    signing.certificate = line.signCertificate;
    signing.key = line.signKey;
    signing.pkcs12 = line.signPkcs12;
    signing.passwordFile = line.signPasswordFile;
    signing.name = line.signName;
    signing.url = line.signUrl;
    signing.timestamp = line.timestamp;
    return signing;
}

// Signs the image at path when the command line asks for signing.
bool SignWhenAsked(const mksetup::SigningOptions &signing, const std::string &signer, const std::string &path,
                   const char *what, std::string *error)
{
    // Without signing this is true at once and *error stays as it was. Build uses it for the
    // uninstaller; the setup file itself is signed through the finish hook of BuildOptions.
    return !signing.Wanted() || mksetup::SignImage(signing, signer, path, what, error);
}

// Takes one mode or an option's whole mask. CheckMode passes a mask only when it lacks BUILD, so
// the last name stands for BUILD alone.
const char *ModeName(int modes)
{
    return (modes & LIST) != 0 ? "--list" : (modes & STARTER) != 0 ? "--new" : "a build";
}

// The mode the switches pick; "" when the options given go with it.
std::string CheckMode(const CommandLine &line, const std::vector<const Option *> &given, Mode *mode)
{
    // Comes first because the choice below would otherwise let --list win without a word.
    if (line.list && line.starter)
        return "--list and --new do not go together";
    *mode = line.list ? LIST : line.starter ? STARTER : BUILD;
    // Help and version carry all three modes and pass in each. Once this loop is through, the
    // build-only fields are empty in the other modes, so the format, winget and signing checks
    // further down have nothing to refuse there.
    for (const Option *option : given) {
        if ((option->modes & *mode) != 0)
            continue;
        // The wording depends on the side that is out of place: --json in a build gives "--json
        // goes only with --list", while --stubs in a listing gives "--stubs does not go with
        // --list".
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
    // Build turns this text into a number from its first character alone, so it must be exactly
    // one of these two digits.
    if (!line.format.empty() && line.format != "1" && line.format != "2")
        return "--format wants 1 or 2";
    if (!line.wingetUrl.empty() && line.winget.empty())
        return "--winget-url goes only with --winget";
    // compare cuts the range to the text's length, so an address shorter than the prefix is simply
    // unequal. The match is case-sensitive.
    if (!line.wingetUrl.empty() && line.wingetUrl.compare(0, 8, "https://") != 0 &&
        line.wingetUrl.compare(0, 7, "http://") != 0)
        return "--winget-url wants an http:// or https:// address";
    return CheckSigning(line);
}

// For work that was refused or failed: status 1 and no usage text, unlike Wrong.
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

// The output's directory must be there before anything is written beside it:
// "" when it is, else the refusal, naming the output with the system's reason.
std::string OutputDirectoryProblem(const std::string &output)
{
    // A bare "setup.exe" has an empty parent path and means the current directory, which needs no
    // check; "out/setup.exe" gives "out".
    std::filesystem::path directory = std::filesystem::path(output).parent_path();
    if (directory.empty())
        return "";
    std::error_code status;
    // The overload with an error_code reports through status instead of throwing. A path that can
    // be examined but is, say, a plain file leaves status clear and is caught by the second test.
    bool isDirectory = std::filesystem::is_directory(directory, status);
    if (status)
        return output + ": cannot create the setup file: " + status.message();
    if (!isDirectory)
        return output + ": cannot create the setup file: '" + directory.string() + "' is not a directory";
    return "";
}

// The branded copies of the program images, removed when the build ends.
struct BrandedImages {
    std::string program, uninstaller;

    // Runs on every return from Build after the object is made. Removing a file that was never
    // written just fails, and the result is ignored, so a build without a brand needs no special
    // case. A copy of this object would remove the same files when it ends.
    ~BrandedImages()
    {
        std::remove(program.c_str());
        std::remove(uninstaller.c_str());
    }
    // Makes the copies and has *images name them.
    bool Make(const mksetup::Manifest &manifest, bool withUninstaller, mksetup::StubImages *images,
              std::string *error) const
    {
        // Both copies are made from the paths *images holds now, so these are replaced only after
        // both have succeeded. On failure *images is unchanged and the destructor clears away a
        // copy already made.
        if (!mksetup::WriteBrandedImage(images->program, manifest, false, program, error) ||
            (withUninstaller && !mksetup::WriteBrandedImage(images->uninstaller, manifest, true, uninstaller, error)))
            return false;
        images->program = program;
        if (withUninstaller)
            images->uninstaller = uninstaller;
        return true;
    }
};

// The download address the manifest names: the one given, else a placeholder
// for the publisher to replace.
std::string WingetUrlOf(const CommandLine &line)
{
    // The placeholder takes only the output's file name: for "out/app.exe" it ends in "app.exe".
    if (!line.wingetUrl.empty())
        return line.wingetUrl;
    return "https://example.com/" + std::filesystem::path(line.output).filename().string();
}

// Everything that can be refused from the inputs is checked first. Then the program images are
// branded, the uninstaller is recorded and signed, and the setup file is written from the results.
// The order matters, because each step reads what the one before it left in images or manifest.
int Build(const CommandLine &line, const mksetup::Defines &defines)
{
    mksetup::StubImages images = { line.program, line.probe, line.uninstaller };
    mksetup::Manifest manifest;
    mksetup::SigningOptions signing = SigningOf(line);
    std::string error, signer;
    // The || chain stops at the first failure, so error holds that step's message. ReadManifest
    // has to lead: the next two steps read the manifest. PrepareSigning sets signer, which both
    // signings below use.
    if (!mksetup::ReadManifest(line.operand, &manifest, &error, defines) ||
        (!line.noInstallChecks && !mksetup::CheckInstallable(manifest, &error)) ||
        !mksetup::FindStubs(line.stubs, manifest.uninstaller, &images, &error) ||
        (signing.Wanted() && !mksetup::PrepareSigning(signing, &signer, &error)))
        return Failed(error);
    error = OutputDirectoryProblem(line.output);
    if (!error.empty())
        return Failed(mksetup::Printable(error));
    // The uninstaller entry's source: its image with the record behind it (and
    // signed, when the build signs), made beside the output for the build and
    // removed after it.
    std::string recordedUninstaller = line.output + ".uninstaller";
    std::string part = mksetup::PartPathOf(line.output);
    // A brand goes into copies of the program images, made beside the output too.
    BrandedImages branded = { line.output + ".program", line.output + ".unsetup" };
    // Registered before the first of these files is written, so no moment is left uncovered. A new
    // temporary file belongs in this list as well as in the ordinary clean-up, which handles the
    // returns.
    mksetup::RemoveOnInterrupt({ recordedUninstaller, part, mksetup::SignedCopyOf(recordedUninstaller),
                                 mksetup::SignedCopyOf(part), branded.program, branded.uninstaller });
    bool withUninstaller = !images.uninstaller.empty() && manifest.uninstaller;
    // Must come before AddUninstaller: Make points images at the branded copies, so the recorded
    // uninstaller is built from the branded one. Signing follows both, since changing a signed
    // image would break its signature.
    if (manifest.brand.line > 0 && !branded.Make(manifest, withUninstaller, &images, &error))
        return Failed(mksetup::Printable(error));
    if (withUninstaller && (!mksetup::AddUninstaller(&manifest, images.uninstaller, recordedUninstaller, &error) ||
                            !SignWhenAsked(signing, signer, recordedUninstaller, "the uninstaller", &error))) {
        // This return does not reach the removal after WriteSetupFile, so the file is removed
        // here.
        std::remove(recordedUninstaller.c_str());
        return Failed(error);
    }
    mksetup::BuildOptions options;
    // "2" becomes '2' - '0' = 2. Zero stands for no format given and leaves the choice to the
    // writer.
    options.format = line.format.empty() ? 0 : line.format[0] - '0';
    // Progress goes to stderr and only to a terminal, so redirected output and logs are not filled
    // with it.
    if (!line.quiet && mksetup::IsTerminal(stderr))
        options.progress = mksetup::TerminalProgress(stderr);
    if (signing.Wanted())
        options.finish = [&](const std::string &path, std::string *problem) {
            // The lambda holds signing and signer by reference. Both are locals of Build and
            // outlive the WriteSetupFile call that receives it.
            return mksetup::SignImage(signing, signer, path, "the setup file", problem);
        };
    bool written = mksetup::WriteSetupFile(manifest, images.program, images.probe, line.output, &error, options);
    // Done before the result is looked at, so success and failure both clean up. It cannot move
    // above the call, because the manifest's uninstaller entry is read from this file.
    if (withUninstaller)
        std::remove(recordedUninstaller.c_str());
    // The package manifest describes the finished output, so it is written only after that
    // succeeded. If it fails the exit status is 1, though the setup file has been written by then.
    if (!written || (!line.winget.empty() && !mksetup::WriteWingetManifest(manifest, line.output, line.winget,
                                                                            WingetUrlOf(line), &error)))
        return Failed(error);
    // Warnings are printed only after a successful build and leave the exit status at 0.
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
    // Takes the first path as the manifest, so WriteStarter must list that one first and must not
    // succeed with an empty list.
    std::printf("build it with: mksetup %s -o SETUP.EXE\n", written.front().c_str());
    return 0;
}

}  // namespace

// One text, wrong, carries the first problem through parsing, the mode check and the defines; each
// step runs only while it is empty.
int main(int argc, char **argv)
{
    CommandLine line;
    std::vector<const Option *> given;
    std::string wrong = Parse(argc, argv, &line, &given);
    // Answered before CheckMode, so --help and --version need no operand. The line must still
    // parse: --help beside an unknown option ends with status 2.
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
    mksetup::Defines defines;
    // Stops at the first definition refused, whose message then goes out with the usage. Only a
    // build can have any here, since CheckMode refuses --define in the other modes.
    for (size_t i = 0; wrong.empty() && i < line.defines.size(); i++)
        wrong = mksetup::AddDefine(line.defines[i], &defines);
    if (!wrong.empty())
        return Wrong(wrong);
    if (mode == LIST)
        return List(line);
    if (mode == STARTER)
        return Starter(line);
    return Build(line, defines);
}
