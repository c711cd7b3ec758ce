// The mksetup program's command line: help and version on standard output, one
// line and the usage for a wrong command line, where the stubs come from, the
// JSON listing and the starter that builds at once.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <utime.h>

#include <cstdio>
#include <cstdlib>

#include "archive/format2.h"
#include "tests/archive/setup_fixture.h"
#include "tests/support/cases.h"
#include "tests/support/host_files.h"
#include "tests/support/setup_file.h"

namespace {

using support::ToolRun;

// Runs mksetup with its standard output and error kept apart.
ToolRun Mksetup(const std::vector<std::string> &arguments) {
    // The program's own path goes first because RunToolApart takes a whole argument vector. Tests
    // therefore pass only what follows the program name, and an empty list runs mksetup bare.
    std::vector<std::string> argv = {support::BuilderProgram()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return support::RunToolApart(argv);
}

// Wrong command lines must print this text whole after their complaint, while --help must only
// begin with it. A change to mksetup's usage has to be made here too, to the byte.
const char Usage[] =
    "usage: mksetup MANIFEST -o OUTPUT [OPTION...]\n"
    "       mksetup --list [--json] FILE\n"
    "       mksetup --new DIR\n"
    "       mksetup --help | --version\n";

// A product and a set of stubs (program.img, probe.img and a stubs folder with
// the same bytes under the installed names).
class CommandLine : public ::testing::Test {
protected:
    // googletest calls this before each test of the fixture and of WrongCommandLines, on a new
    // fixture object.
    void SetUp() override {
        dir = support::NewDirectory("cli");
        support::WriteFile(dir + "/a.txt", "alpha\n");
        // The texts are chosen to strain the listings: UTF-8 letters and the euro sign in the
        // product name, a backslash and an accented letter in the title. There is no Uninstaller
        // key, so a build that takes its images from a stubs folder wants unsetup.exe as well.
        support::WriteFile(dir + "/app.ini",
                           "[Setup]\nProductName = Caf\xC3\xA9 \xE2\x82\xAC\nGroupName = Tests\nIniFile = TEST.INI\n"
                           "DefaultDir = C:\\TEST\n[Files]\n"
                           "a.txt, app, 32, readme, \"Read \\ \xC3\x89\", 1996-05-17 14:30:02\n");
        // The lengths matter: this image is 10 bytes and the probe 8, so the header of a setup
        // file starts at 18. The tests of the image order and of the JSON listing count on those
        // numbers.
        support::WriteFile(dir + "/program.img", "MZ program");
        support::WriteFile(dir + "/probe.img", "MZ probe");
        support::WriteFile(dir + "/unsetup.img", "MZ unsetup");
        // The bytes repeat those of the .img files so that a build from this folder can be
        // compared byte for byte with one from the options.
        support::WriteFile(dir + "/stubs/setup.exe", "MZ program");
        support::WriteFile(dir + "/stubs/verprobe.exe", "MZ probe");
        support::WriteFile(dir + "/stubs/unsetup.exe", "MZ unsetup");
        // This folder holds the program alone. Builds from it need the probe, and for app.ini the
        // uninstaller, from options, or must fail naming the first one they miss.
        support::WriteFile(dir + "/half/setup.exe", "MZ program");
        // The uninstaller entry takes its image's time: the same for both copies.
        struct utimbuf times = {832343400, 832343400};
        // Left alone, the two files could get different times when a second passes between the
        // writes, and the byte comparison of the two builds would fail now and then.
        utime((dir + "/unsetup.img").c_str(), &times);
        utime((dir + "/stubs/unsetup.exe").c_str(), &times);
    }
    // Builds app.ini into the test's directory and returns the setup file's bytes. The options
    // come after the manifest and -o. A failed build is reported with mksetup's error text but
    // doesn't stop the test, which goes on with whatever could be read.
    std::string Built(const std::vector<std::string> &options, const std::string &name) {
        std::vector<std::string> arguments = {dir + "/app.ini", "-o", dir + "/" + name};
        arguments.insert(arguments.end(), options.begin(), options.end());
        ToolRun run = Mksetup(arguments);
        EXPECT_EQ(run.code, 0) << run.err;
        return support::ReadFile(dir + "/" + name);
    }
    // Has no slash at its end; the tests add one when they join a name to it.
    std::string dir;
};

TEST_F(CommandLine, HelpAndVersionGoToStandardOutput) {
    ToolRun help = Mksetup({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_EQ(help.err, "");
    // sizeof counts the terminating NUL of the array, hence the - 1. Only the start of the help is
    // compared, since the option descriptions follow it.
    EXPECT_EQ(help.out.substr(0, sizeof Usage - 1), Usage);
    // An option counts as described only when it begins a line, indented by two spaces, and a
    // space follows it. A mention inside another option's description or in the usage lines above
    // doesn't match.
    for (const char *option :
         {"-o OUTPUT", "--stubs DIR", "--program FILE", "--probe FILE", "--list", "--json", "--new", "--version"})
        EXPECT_NE(help.out.find(std::string("\n  ") + option + " "), std::string::npos) << option;

    ToolRun shortHelp = Mksetup({"-h"});
    EXPECT_EQ(shortHelp.code, 0);
    EXPECT_EQ(shortHelp.out, help.out);
    EXPECT_NE(help.out.find("\n  -h, --help "), std::string::npos);

    ToolRun version = Mksetup({"--version"});
    EXPECT_EQ(version.code, 0);
    // TEST_VERSION isn't defined here, so it must come from the build or a header, as text that
    // can be added to a std::string.
    EXPECT_EQ(version.out, std::string("mksetup ") + TEST_VERSION + "\n");
    EXPECT_EQ(version.err, "");
}

// One wrong command line and the complaint it must bring. The values are built before any fixture
// exists, so they can't hold the test's directory and use placeholders for it.
struct WrongLine {
    // Becomes the test's name by way of CaseName, so it must differ from case to case: googletest
    // refuses two tests of one name in a suite.
    const char *what;
    std::vector<std::string> arguments;  // "M" is the manifest, "X" an output in the test's directory
    // The text between "mksetup: " and the line end. $DIR in it stands for the test's directory.
    std::string complaint;
};

// WithParamInterface adds the parameter to the existing fixture. TestWithParam would not do here,
// as it brings a second ::testing::Test base beside the one CommandLine has.
class WrongCommandLines : public CommandLine, public ::testing::WithParamInterface<WrongLine> {};

TEST_P(WrongCommandLines, SayWhatIsWrongAndShowTheUsage) {
    std::vector<std::string> arguments;
    // Only an argument that is exactly M or X is replaced. Others, such as N, D or the file names
    // after --sign-cert, go through as they are and name nothing the test has made; the command
    // line must be refused before they matter.
    for (const std::string &a : GetParam().arguments)
        arguments.push_back(a == "M" ? dir + "/app.ini" : a == "X" ? dir + "/X.EXE" : a);
    ToolRun run = Mksetup(arguments);
    // Exit code 2 is kept for a wrong command line. A manifest or a build that fails gives 1, as
    // the other tests expect.
    EXPECT_EQ(run.code, 2);
    EXPECT_EQ(run.out, "");
    std::string complaint = GetParam().complaint;
    // Replaces the placeholders one at a time until none is left; 4 is the length of "$DIR". With
    // the directory /t/cli, "one operand only: '$DIR/app.ini' and 'N'" becomes "one operand only:
    // '/t/cli/app.ini' and 'N'".
    for (size_t at; (at = complaint.find("$DIR")) != std::string::npos;) complaint.replace(at, 4, dir);
    // Compares the whole of standard error, so a second complaint about the same line would fail
    // the test too.
    EXPECT_EQ(run.err, "mksetup: " + complaint + "\n" + Usage);
    EXPECT_FALSE(support::Exists(dir + "/X.EXE"));
}

// Each case is meant to break one rule, and its complaint names the option to blame. To add one,
// give it a new first text; the function at the end makes the test's name from it.
INSTANTIATE_TEST_SUITE_P(
    Mksetup, WrongCommandLines,
    ::testing::Values(WrongLine{"nothing", {}, "no MANIFEST given"},
                      WrongLine{"unknown option", {"M", "--frobnicate", "-o", "X"}, "unknown option '--frobnicate'"},
                      WrongLine{"unknown short option", {"-q", "M"}, "unknown option '-q'"},
                      WrongLine{"output without its value", {"M", "-o"}, "-o needs OUTPUT"},
                      WrongLine{"stubs without its value", {"M", "-o", "X", "--stubs"}, "--stubs needs DIR"},
                      WrongLine{"empty value", {"M", "-o", "X", "--stubs="}, "--stubs needs DIR, not an empty text"},
                      WrongLine{"no output", {"M"}, "no output file given (-o OUTPUT)"},
                      WrongLine{"output twice", {"M", "-o", "X", "-o", "Y"}, "-o is given twice"},
                      WrongLine{"two manifests", {"M", "N", "-o", "X"}, "one operand only: '$DIR/app.ini' and 'N'"},
                      WrongLine{"list without a file", {"--list"}, "--list needs FILE"},
                      WrongLine{"json without list", {"--json", "M", "-o", "X"}, "--json goes only with --list"},
                      WrongLine{"output with list", {"--list", "-o", "X", "M"}, "-o does not go with --list"},
                      WrongLine{"stubs with new", {"--new", "D", "--stubs", "S"}, "--stubs does not go with --new"},
                      WrongLine{"list and new", {"--list", "--new", "D"}, "--list and --new do not go together"},
                      WrongLine{"new without a directory", {"--new"}, "--new needs DIR"},
                      WrongLine{"switch with a value", {"--help=yes"}, "--help takes no value"},
                      WrongLine{"define without a value", {"M", "-o", "X", "-D", "VERSION"},
                                "-D wants NAME=VALUE, NAME of letters, digits and '_' not starting with a digit, "
                                "not 'VERSION'"},
                      WrongLine{"define of a wrong name", {"M", "-o", "X", "-D1X=2"},
                                "-D wants NAME=VALUE, NAME of letters, digits and '_' not starting with a digit, "
                                "not '1X=2'"},
                      WrongLine{"define twice", {"M", "-o", "X", "-DV=1", "--define", "V=2"}, "-D defines V twice"},
                      WrongLine{"define with list", {"--list", "M", "-D", "V=1"}, "--define does not go with --list"},
                      WrongLine{"certificate without key", {"M", "-o", "X", "--sign-cert", "C"},
                                "--sign-cert needs --sign-key"},
                      WrongLine{"key without certificate", {"M", "-o", "X", "--sign-key", "K"},
                                "--sign-key needs --sign-cert"},
                      WrongLine{"two identities", {"M", "-o", "X", "--sign-pkcs12", "P", "--sign-cert", "C"},
                                "--sign-pkcs12 does not go with --sign-cert and --sign-key"},
                      WrongLine{"password without identity", {"M", "-o", "X", "--sign-password-file", "F"},
                                "--sign-password-file needs --sign-cert and --sign-key, or --sign-pkcs12"},
                      WrongLine{"time stamp without identity", {"M", "-o", "X", "--timestamp", "http://ts"},
                                "--timestamp needs --sign-cert and --sign-key, or --sign-pkcs12"},
                      WrongLine{"signing a listing", {"--list", "--sign-pkcs12", "P", "M"},
                                "--sign-pkcs12 does not go with --list"}),
    [](const ::testing::TestParamInfo<WrongLine> &info) { return support::CaseName(info.param.what); });

// What no install of the setup file could get through is refused at the line to
// blame, saying what to write instead; --no-install-checks builds it all the same.
TEST_F(CommandLine, RefusesWhatEveryInstallWouldFailOn) {
    // One byte over the license limit of 16379, and the next file is exactly at it, so the two
    // license cases pin the limit from both sides.
    support::WriteFile(dir + "/long.txt", std::string(16380, 'l'));
    support::WriteFile(dir + "/fits.txt", std::string(16379, 'f'));
    const std::string head = "[Setup]\nProductName = P\n[Files]\n";  // [Files] is line 3
    // A valid entry that meets the rule of a 32-bit file, put first in cases that test something
    // else. It installs A.TXT into the application directory and ends its line, so more entries
    // can be appended.
    const std::string program = "a.txt, app, 32, file, , 1996-05-17 14:30:02\n";
    const std::string noPackage =
        ":3: no entry is of package 32, so the setup file could never install: setup installs the 32-bit package "
        "with the common files on every Windows it supports (mark the program's files 32)";
    struct Case {
        const char *what;
        std::string files;
        std::string refusal;  // after the manifest's path; "" when it builds
    } cases[] = {
        {"common files only", "a.txt, app, common, file, \n", noPackage},
        {"16-bit files only", "a.txt, app, 16, file, \n", noPackage},
        {"no files", "", noPackage},
        {"a 32-bit file", program, ""},
        {"two licenses", program + "a.txt, app, common, license, , name=L1.TXT\nfits.txt, app, 32, license, \n",
         ":6: a second license (line 5 has one): setup shows only one; make one of them role file"},
        {"two READMEs", "a.txt, app, 32, readme, \nfits.txt, app, common, readme, \n",
         ":5: a second README (line 4 has one): setup shows only one; make one of them role file"},
        {"a license that fits", program + "fits.txt, app, common, license, \n", ""},
        {"a license too long", program + "long.txt, app, common, license, \n",
         ":5: the license is 16380 bytes, longer than the 16379 that setup's license dialog shows, so every install "
         "would stop (shorten it, and ship the full text as a README or a file)"},
        {"a file twice", program + "fits.txt, app, common, file, , name=A.TXT\n",
         ":5: A.TXT goes into the application directory twice (line 4 installs it too): leave one out, or give one "
         "another name with name=NAME"},
        {"a file twice in one package", "a.txt, system, 32, file, \nfits.txt, system, 32, file, , name=a.txt\n",
         ":5: A.TXT goes into the System directory twice (line 4 installs it too): leave one out, or give one another "
         "name with name=NAME"},
        {"one name in each package", program + "fits.txt, app, 16, file, , name=A.TXT\n", ""},
        {"one name in two directories", program + "a.txt, windows, 32, file, \n", ""},
    };
    // The product INI file listed after a counted file is no refusal: the table
    // holds it first, before the counts that go into it.
    support::WriteFile(dir + "/ordered.ini", "[Setup]\nProductName = P\nIniFile = P.INI\n[Files]\n" + program +
                                                 "a.txt, system, 32, file, , name=B.DLL\n"
                                                 "fits.txt, windows, 32, file, , name=P.INI\n");
    ToolRun ordered = Mksetup({dir + "/ordered.ini", "-o", dir + "/ORDERED.EXE", "--stubs", dir + "/stubs"});
    EXPECT_EQ(ordered.code, 0) << ordered.err;
    ToolRun listed = Mksetup({"--list", dir + "/ORDERED.EXE"});
    // The space after each name keeps it from matching the start of a longer one. If P.INI were
    // missing, find would return npos, the largest value, and the comparison would fail.
    EXPECT_LT(listed.out.find("P.INI "), listed.out.find("B.DLL ")) << listed.out;

    for (const Case &c : cases) {
        support::WriteFile(dir + "/checked.ini", head + c.files);
        // Builds each manifest twice, first with the checks and then without, so the refused ones
        // also prove that --no-install-checks lets them through.
        for (bool checked : {true, false}) {
            std::vector<std::string> arguments = {dir + "/checked.ini", "-o", dir + "/CHECKED.EXE", "--stubs",
                                                  dir + "/stubs"};
            if (!checked) arguments.push_back("--no-install-checks");
            ToolRun run = Mksetup(arguments);
            // A refusal is due only when the checks are on and the case has a refusal text. "a
            // file twice" must thus give exit code 1 with the checks and 0 without them.
            bool refused = checked && !c.refusal.empty();
            EXPECT_EQ(run.code, refused ? 1 : 0) << c.what << run.err;
            // An accepted build must print nothing on standard error, so a refusal turned into a
            // mere warning by --no-install-checks would fail here.
            EXPECT_EQ(run.err, refused ? dir + "/checked.ini" + c.refusal + "\n" : "") << c.what;
            EXPECT_EQ(support::Exists(dir + "/CHECKED.EXE"), !refused) << c.what;
            // A setup file left from one run would make the next refused run look as if it had
            // written one. After a refusal there is nothing to remove, and the failure of remove
            // is ignored.
            std::remove((dir + "/CHECKED.EXE").c_str());
        }
    }
}

// A build stopped by a signal removes its temporary files beside the output and
// ends by that signal. The program image is a pipe that no one writes, so the
// build waits with both files made.
TEST_F(CommandLine, AnInterruptedBuildLeavesNothing) {
    // Opening a pipe for reading blocks until someone opens it for writing, which holds the build
    // at a known point. The one pipe serves all three signals.
    ASSERT_EQ(mkfifo((dir + "/held.img").c_str(), 0600), 0);
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
        std::string output = dir + "/HELD.EXE";
        // The run helpers return only when the program has ended, but this test needs the process
        // number of a build still at work, so it starts the program itself.
        pid_t pid = fork();
        if (pid == 0) {
            // The list of arguments must end with a null pointer, and the cast is needed because a
            // variadic call doesn't convert a plain null constant to a pointer.
            execl(support::BuilderProgram(), "mksetup", (dir + "/app.ini").c_str(), "--program",
                  (dir + "/held.img").c_str(), "--probe", (dir + "/probe.img").c_str(), "--uninstaller",
                  (dir + "/unsetup.img").c_str(), "-o", output.c_str(), "--quiet", (char *)nullptr);
            // Reached only if execl failed. _exit leaves the child without running the exit
            // handlers or flushing the stream buffers it copied from the test program.
            _exit(127);
        }
        // Waits at most 500 times 10 ms, about five seconds, and ends sooner once the .part file
        // is there. Only that file is polled, so the next check also relies on the .uninstaller
        // file being made before it.
        for (int waited = 0; waited < 500 && !support::Exists(output + ".part"); waited++) usleep(10000);
        EXPECT_TRUE(support::Exists(output + ".uninstaller")) << signalNumber;
        // Fatal, unlike the check before it: a build that never reached the pipe would make the
        // checks after the signal prove nothing.
        ASSERT_TRUE(support::Exists(output + ".part")) << signalNumber;
        kill(pid, signalNumber);
        int status = 0;
        // Waiting comes before the checks for files, which would otherwise race with the build's
        // cleaning up.
        waitpid(pid, &status, 0);
        // An ordinary exit after cleaning up is not enough. The process must die of the signal
        // itself, so that a shell or make that started it can tell an interruption from a failure.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signalNumber) << status;
        EXPECT_FALSE(support::Exists(output + ".part")) << signalNumber;
        EXPECT_FALSE(support::Exists(output + ".uninstaller")) << signalNumber;
        EXPECT_FALSE(support::Exists(output)) << signalNumber;
    }
}

// -D NAME=VALUE, --define NAME=VALUE and -DNAME=VALUE all define, again and again.
TEST_F(CommandLine, DefinesComeFromTheCommandLine) {
    support::WriteFile(dir + "/defined.ini", "[Setup]\nProductName = Tests ${VERSION} (${BUILD})\n[Files]\n"
                                             "a.txt, app, 32, readme, , 1996-05-17 14:30:02\n");
    // The value ci=7 holds an equals sign of its own. In --define=BUILD=ci=7 the first sign ends
    // the option, the second ends the name, and the third belongs to the value.
    for (const std::vector<std::string> &given :
         {std::vector<std::string>{"-D", "VERSION=2.1", "-D", "BUILD=ci=7"},
          std::vector<std::string>{"--define", "VERSION=2.1", "--define=BUILD=ci=7"},
          std::vector<std::string>{"-DVERSION=2.1", "-DBUILD=ci=7"}}) {
        std::vector<std::string> arguments = {dir + "/defined.ini", "-o", dir + "/DEFINED.EXE", "--stubs",
                                              dir + "/stubs"};
        arguments.insert(arguments.end(), given.begin(), given.end());
        ToolRun run = Mksetup(arguments);
        EXPECT_EQ(run.code, 0) << run.err;
        ToolRun listed = Mksetup({"--list", dir + "/DEFINED.EXE"});
        EXPECT_NE(listed.out.find("product name:  Tests 2.1 (ci=7)\n"), std::string::npos) << listed.out;
    }
    // Defines VERSION but not BUILD. An undefined name must stop the build rather than become an
    // empty text.
    ToolRun undefined = Mksetup({dir + "/defined.ini", "-o", dir + "/UNDEFINED.EXE", "--stubs", dir + "/stubs",
                                 "-D", "VERSION=2.1"});
    EXPECT_EQ(undefined.code, 1);
    EXPECT_EQ(undefined.err, dir + "/defined.ini:2: ${BUILD} is not defined (give -D BUILD=VALUE)\n");
}

TEST_F(CommandLine, TakesTheImagesFromAStubsFolderOrTheOptions) {
    // The build with all three images named by options is the reference that the stubs folder
    // builds below must equal.
    std::string given =
        Built({"--program", dir + "/program.img", "--probe", dir + "/probe.img", "--uninstaller", dir + "/unsetup.img"},
              "GIVEN.EXE");
    // The program image's 10 bytes and the probe's 8 open the setup file, in that order and with
    // nothing between them.
    EXPECT_EQ(given.substr(0, 18), "MZ programMZ probe");
    fixture::Archive archive = fixture::Decode(given);
    // Two entries: the uninstaller, which is put first, and a.txt. The check is fatal because the
    // next line reads an entry.
    ASSERT_EQ(archive.header.entryCount, 2);
    EXPECT_STREQ(archive.entries[0].fileName, "UNSETUP.EXE");
    // Comparing inside EXPECT_TRUE keeps a failure from printing both binary files, as EXPECT_EQ
    // would.
    EXPECT_TRUE(Built({"--stubs", dir + "/stubs"}, "STUBS.EXE") == given);
    // Mixes the sources: setup.exe comes from the folder and the other two from options. It also
    // tries the --stubs=DIR spelling.
    EXPECT_TRUE(
        Built({"--stubs=" + dir + "/half", "--probe", dir + "/probe.img", "--uninstaller", dir + "/unsetup.img"},
              "HALF.EXE") == given);

    // The program and the probe given without a stubs folder: no stub is looked
    // for, and without --uninstaller the setup file has no uninstaller.
    std::string bare = Built({"--program", dir + "/program.img", "--probe", dir + "/probe.img"}, "BARE.EXE");
    EXPECT_EQ(fixture::Decode(bare).header.entryCount, 1);

    // A manifest without an uninstaller needs no unsetup.exe among the stubs.
    support::WriteFile(dir + "/none.ini",
                       "[Setup]\nProductName = P\nUninstaller = no\n[Files]\n"
                       "a.txt, app, 32, readme, , 1996-05-17 14:30:02\n");
    // The half folder has no unsetup.exe, so this build succeeds only if the manifest's
    // Uninstaller = no is heeded before that stub is looked for.
    ToolRun without =
        Mksetup({dir + "/none.ini", "-o", dir + "/NONE.EXE", "--stubs", dir + "/half", "--probe", dir + "/probe.img"});
    EXPECT_EQ(without.code, 0) << without.err;
    EXPECT_EQ(fixture::Decode(support::ReadFile(dir + "/NONE.EXE")).header.entryCount, 1);

    // The output may not be a stub that the build reads.
    for (const char *stub : {"setup.exe", "unsetup.exe"}) {
        // The output is given as the very path of a stub in use, so the message names that path
        // twice, as the file to blame and as the input.
        std::string path = dir + "/stubs/" + stub;
        ToolRun over = Mksetup({dir + "/app.ini", "-o", path, "--stubs", dir + "/stubs"});
        EXPECT_EQ(over.code, 1);
        EXPECT_EQ(over.err, path + ": the setup file would overwrite its input '" + path + "'\n");
        // The first letter tells the two stubs apart: setup.exe starts with s and must still hold
        // the program's bytes, unsetup.exe the uninstaller's.
        EXPECT_EQ(support::ReadFile(path), stub[0] == 's' ? "MZ program" : "MZ unsetup");
        EXPECT_FALSE(support::Exists(path + ".uninstaller"));
    }

    support::WriteFile(dir + "/other.img", "MZ other");
    std::string other = Built({"--stubs", dir + "/stubs", "--program", dir + "/other.img"}, "OTHER.EXE");
    // 16 is the 8 bytes of "MZ other" and the 8 of "MZ probe", the latter still taken from the
    // folder.
    EXPECT_EQ(other.substr(0, 16), "MZ otherMZ probe") << "--program overrides the stubs' setup.exe";
}

TEST_F(CommandLine, AMissingStubSaysWhereItLooked) {
    // Derives the default folder as mksetup should, from the program's own place: /x/bin/mksetup
    // loses its name, then bin, and gives /x/share/mksetup/stubs. The path needs both directory
    // parts, and the cases that name this folder need it to lack the stubs.
    std::string tool = support::BuilderProgram();
    std::string installed = tool.substr(0, tool.rfind('/'));
    installed = installed.substr(0, installed.rfind('/')) + "/share/mksetup/stubs";
    // The stubs are looked for in the order setup.exe, verprobe.exe, unsetup.exe, and the first
    // one missing is reported. The half folder lacks two, so its plain case complains of
    // verprobe.exe, and unsetup.exe comes up only once --probe is given.
    struct Case {
        std::vector<std::string> options;
        std::string error;
    } cases[] = {
        {{}, "mksetup: no stub setup.exe in " + installed + " (give --stubs DIR or --program FILE)\n"},
        {{"--program", dir + "/program.img"},
         "mksetup: no stub verprobe.exe in " + installed + " (give --stubs DIR or --probe FILE)\n"},
        {{"--stubs", dir + "/half"},
         "mksetup: no stub verprobe.exe in " + dir + "/half (give --stubs DIR or --probe FILE)\n"},
        {{"--stubs", dir + "/none"},
         "mksetup: no stub setup.exe in " + dir + "/none (give --stubs DIR or --program FILE)\n"},
        {{"--stubs", dir + "/half", "--probe", dir + "/probe.img"},
         "mksetup: no stub unsetup.exe in " + dir +
             "/half (give --stubs DIR or --uninstaller FILE, or Uninstaller = no in the manifest)\n"},
    };
    for (const Case &c : cases) {
        std::vector<std::string> arguments = {dir + "/app.ini", "-o", dir + "/X.EXE"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        ToolRun run = Mksetup(arguments);
        EXPECT_EQ(run.code, 1);
        EXPECT_EQ(run.err, c.error);
        EXPECT_FALSE(support::Exists(dir + "/X.EXE"));
    }
}

// The JSON listing holds the text listing's fields, its texts back in UTF-8.
TEST_F(CommandLine, ListsAsJson) {
    // With both images given and no stubs folder there is no uninstaller, which keeps the listing
    // to one entry.
    std::string bytes = Built({"--program", dir + "/program.img", "--probe", dir + "/probe.img"}, "SETUP.EXE");
    // Decoding supplies the values that depend on the compressor, the entry's compressed size and
    // the file's checksum, so the expected text doesn't fix them.
    fixture::Archive archive = fixture::Decode(bytes);
    char expected[2048];
    // Fixed numbers follow from the small input: images of 10 and 8 bytes put the header at 18,
    // and "alpha\n" is 6 bytes. Four backslashes in this source are two in the JSON, which stand
    // for the single one in C:\TEST. The directory is inserted unescaped, so it must hold nothing
    // that JSON would escape.
    std::snprintf(expected, sizeof expected,
                  "{\n"
                  "  \"setupFile\": \"%s/SETUP.EXE\",\n"
                  "  \"format\": 1,\n"
                  "  \"length\": %zu,\n"
                  "  \"crc32\": \"%08x\",\n"
                  "  \"programImage\": {\"offset\": 0, \"size\": 10},\n"
                  "  \"probeImage\": {\"offset\": 10, \"size\": 8},\n"
                  "  \"headerOffset\": 18,\n"
                  "  \"sound\": {\"offset\": 326, \"size\": 0},\n"
                  "  \"signature\": null,\n"
                  "  \"versionInfo\": {}, \"icon\": [], \"logoLine1\": null, \"logoLine2\": null,\n"
                  "  \"productName\": \"Caf\xC3\xA9 \xE2\x82\xAC\",\n"
                  "  \"groupName\": \"Tests\",\n"
                  "  \"iniFile\": \"TEST.INI\",\n"
                  "  \"defaultDir\": \"C:\\\\TEST\",\n"
                  "  \"productKey\": null,\n  \"version\": null,\n  \"publisher\": null,\n"
                  "  \"entryCount\": 1,\n"
                  "  \"entries\": [\n"
                  "    {\"index\": 0, \"name\": \"A.TXT\", \"destination\": \"app\", \"package\": \"32\", "
                  "\"role\": \"readme\", \"size\": 6, \"compressedSize\": %u, \"crc32\": \"%08x\", "
                  "\"dateTime\": \"1996-05-17 14:30:02\", \"title\": \"Read \\\\ \xC3\x89\"}\n"
                  "  ]\n"
                  "}\n",
                  dir.c_str(), bytes.size(), archive.trailer.fileCrc, (unsigned)archive.entries[0].compressedSize,
                  fixture::Crc("alpha\n"));
    ToolRun json = Mksetup({"--list", "--json", dir + "/SETUP.EXE"});
    EXPECT_EQ(json.code, 0) << json.err;
    EXPECT_EQ(json.out, expected);

    ToolRun text = Mksetup({"--list", dir + "/SETUP.EXE"});
    // The text listing shows the same texts without JSON's escapes, so the title's backslash
    // appears once here.
    EXPECT_NE(text.out.find("product name:  Caf\xC3\xA9 \xE2\x82\xAC\n"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("1996-05-17 14:30:02  Read \\ \xC3\x89\n"), std::string::npos) << text.out;

    // A path is UTF-8 in the listing whatever bytes name the file: one that is not
    // UTF-8 is read in the archive's code page, control characters are escaped.
    struct {
        // The name is the raw bytes on disk; json is how the listing must write it. The lone byte
        // E9 must come out as the two UTF-8 bytes C3 A9, the same as for the name already in
        // UTF-8.
        std::string name, json;
    } paths[] = {
        {"caf\xC3\xA9.exe", "caf\xC3\xA9.exe"},
        {"caf\xE9.exe", "caf\xC3\xA9.exe"},
        {"quote\"tab\t.exe", "quote\\\"tab\\u0009.exe"},
    };
    for (const auto &path : paths) {
        support::WriteFile(dir + "/" + path.name, bytes);
        ToolRun named = Mksetup({"--list", "--json", dir + "/" + path.name});
        EXPECT_EQ(named.code, 0) << named.err;
        // Takes the first two lines only. The search starts at 2 to pass the newline after the
        // opening brace, and the + 1 keeps the newline that ends the second line.
        EXPECT_EQ(named.out.substr(0, named.out.find('\n', 2) + 1),
                  "{\n  \"setupFile\": \"" + dir + "/" + path.json + "\",\n");
    }

    // Four bytes can't be a setup file. The listing must fail with nothing on standard output, so
    // that a reader of the JSON never gets the beginning of one.
    support::WriteFile(dir + "/SHORT.EXE", "tiny");
    ToolRun damaged = Mksetup({"--list", "--json", dir + "/SHORT.EXE"});
    EXPECT_EQ(damaged.code, 1);
    EXPECT_EQ(damaged.out, "");
    EXPECT_EQ(damaged.err, dir + "/SHORT.EXE: Cannot read remainder of SETUP\n");
}

TEST_F(CommandLine, TheStarterBuildsAtOnceAndIsNeverWrittenOver) {
    // Neither new nor product exists yet, so --new has to make the folders above the starter as
    // well.
    std::string starter = dir + "/new/product";
    ToolRun made = Mksetup({"--new", starter});
    EXPECT_EQ(made.code, 0) << made.err;
    // The order of the lines is part of the check, and so is the closing command, which the next
    // step runs with a stubs folder and another output.
    EXPECT_EQ(made.out, "wrote " + starter + "/app.ini\nwrote " + starter + "/files/readme.txt\nwrote " + starter +
                            "/files/license.txt\nwrote " + starter + "/files/myapp.ini\nbuild it with: mksetup " +
                            starter + "/app.ini -o SETUP.EXE\n");
    ToolRun built = Mksetup({starter + "/app.ini", "-o", dir + "/STARTER.EXE", "--stubs", dir + "/stubs"});
    EXPECT_EQ(built.code, 0) << built.err;
    std::string starterBytes = support::ReadFile(dir + "/STARTER.EXE");
    // The second format is told by its magic at the very end of the file, so a different ending is
    // taken to mean the first.
    EXPECT_NE(starterBytes.substr(starterBytes.size() - FORMAT2_MAGIC_SIZE), FORMAT2_MAGIC) << "the first format";
    ToolRun listed = Mksetup({"--list", dir + "/STARTER.EXE"});
    EXPECT_EQ(listed.code, 0) << listed.err;
    // The spaces between the columns are compared as well, so a change of the listing's column
    // widths shows here. The uninstaller appears because the stubs folder has one.
    for (const char *line : {"README.TXT    app      32       readme", "LICENSE.TXT   app      common   license",
                             "MYAPP.INI     windows  32       file", "UNSETUP.EXE   app      common   file"})
        EXPECT_NE(listed.out.find(line), std::string::npos) << listed.out;

    // Changes a sample as a user would, so that a second --new that wrote it afresh would be
    // noticed.
    support::WriteFile(starter + "/files/license.txt", "my own license");
    ToolRun again = Mksetup({"--new", starter});
    EXPECT_EQ(again.code, 1);
    EXPECT_EQ(again.err, starter + "/app.ini: already there; mksetup --new writes only into a new or empty place\n");
    EXPECT_EQ(support::ReadFile(starter + "/files/license.txt"), "my own license");
}

// Links in the starter's place are refused, and a starter that cannot be written
// whole leaves nothing: the outside target of a link is never made.
TEST_F(CommandLine, TheStarterFollowsNoLinkAndWritesAllOrNothing) {
    // One link planted where the starter would go. $S in the refusal stands for the starter's
    // path.
    struct Case {
        const char *what;
        const char *link;  // a link in the starter's place, to dir/outside/target
        std::string refusal;
    } cases[] = {
        {"manifest", "app.ini", "$S/app.ini: already there; mksetup --new writes only into a new or empty place"},
        {"sample", "files/license.txt",
         "$S/files/license.txt: already there; mksetup --new writes only into a new or empty place"},
        {"folder", "files", "$S/files: a symbolic link; mksetup --new follows none"},
        {"place", "", "$S: a symbolic link; mksetup --new follows none"},
    };
    for (const Case &c : cases) {
        std::string root = dir + "/" + c.what, starter = root + "/product", outside = root + "/outside";
        // An empty link name means that the starter's place is itself the link. For "sample" the
        // link is product/files/license.txt, for "place" it is product.
        std::string link = *c.link ? starter + "/" + c.link : starter;
        // Makes the folder that will hold the link, and the outside folder, but not the target in
        // it. The paths reach the shell unquoted, so they must hold no spaces or characters
        // special to it.
        ASSERT_EQ(system(("mkdir -p " + link.substr(0, link.rfind('/')) + " " + outside).c_str()), 0);
        // The link dangles on purpose: a check that follows links would find nothing there, and a
        // plain write would then create the target outside.
        ASSERT_EQ(symlink((outside + "/target").c_str(), link.c_str()), 0) << link;
        ToolRun run = Mksetup({"--new", starter});
        std::string refusal = c.refusal;
        // Each refusal has the placeholder once, so a single replacement of its 2 characters does.
        refusal.replace(refusal.find("$S"), 2, starter);
        EXPECT_EQ(run.code, 1) << c.what;
        EXPECT_EQ(run.err, refusal + "\n");
        EXPECT_FALSE(support::Exists(outside + "/target")) << c.what;
        // Even when only a later file is blocked, as in "sample", the readme must not be left
        // behind.
        EXPECT_FALSE(support::Exists(starter + "/files/readme.txt")) << c.what;
    }

    // A file size limit lets the samples be written and stops the manifest: the
    // samples and the folders made for them go again.
    std::string starter = dir + "/limited/product";
    // Ignoring XFSZ, which lasts across exec, makes a write past the limit fail with an error; by
    // default the signal would kill mksetup before it could clean up. The two arguments after the
    // script become $0 and $1, so the paths need no quoting of their own. The manifest must stay
    // larger than the limit of one block and each sample within it.
    std::vector<std::string> argv = {"/bin/sh", "-c", "trap '' XFSZ; ulimit -f 1; exec \"$0\" --new \"$1\"",
                                     support::BuilderProgram(), starter};
    std::string out, err;
    EXPECT_EQ(support::RunTool(argv, &out, &err), 1);
    // The end of the message is the system's text for EFBIG, so the check expects an English or C
    // locale.
    EXPECT_EQ(err, starter + "/app.ini: cannot write the file: File too large\n");
    EXPECT_FALSE(support::Exists(starter)) << "the folders made for it go too";
    EXPECT_TRUE(support::Exists(dir)) << "what was there stays";
}

}  // namespace
