// The run log and the unattended answers, on a test desktop: each step one line
// whatever the names in it hold, a write that fails ends the log and nothing
// else, and the questions of an unattended run are answered without a box.
#include <gtest/gtest.h>
#include <windows.h>

#include <regex>

#include "archive/exit_codes.h"
#include "archive/setup_context.h"
#include "driver/command_line.h"
#include "driver/run_mode.h"
#include "tests/support/host_files.h"
#include "tests/support/recorded.h"
#include "w32test.h"

namespace {

// Drives the run log, the unattended answers, the exit codes and the command line reader through
// the shared setup context. Each test starts with an empty sandbox as drive C; those that need a
// failing disk call Load again with a [faults] section before they open the log. Lines reads the
// finished file back and also checks that nothing in it lies outside a well-formed line. TearDown
// closes the log while the desktop it was opened on is still loaded.
class RunLog : public ::testing::Test {
protected:
    void SetUp() override { Load(""); }
    // Runs once from SetUp and again in tests that want faults. It takes a new directory each
    // time, so no log of an earlier round is found, and resets the context so that no failure or
    // switch carries over.
    void Load(const std::string &more) {
        w32test::ResetDesktop();
        sandbox = support::NewDirectory("runlog");
        w32test::LoadDesktop("[desktop]\ndrive C = c\n" + more, sandbox);
        ResetSetupContext();
    }
    void TearDown() override {
        CloseRunLog();
        w32test::ResetDesktop();
    }
    // The log's lines without their time stamps.
    std::vector<std::string> Lines() {
        std::vector<std::string> lines;
        std::string text = support::ReadFile(sandbox + "/c/RUN.LOG");
        // Group 1 is the 23-character time stamp, group 2 the text, which may hold neither CR nor
        // LF.
        static const std::regex line(R"((\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}) ([^\r\n]*)\r\n)");
        for (std::sregex_iterator at(text.begin(), text.end(), line), end; at != end; ++at)
            lines.push_back((*at)[2]);
        // The search silently skips what does not match, so the lengths are added up as a check:
        // 24 for stamp and blank, the text, 2 for CR LF. Any stray byte makes the sum differ from
        // the file's size.
        size_t whole = 0;
        for (const std::string &l : lines) whole += 24 + l.size() + 2;
        EXPECT_EQ(whole, text.size()) << "text outside the lines: " << text;
        return lines;
    }
    std::string sandbox;
};

TEST_F(RunLog, NoNameMakesALineOfItsOwn) {
    ASSERT_TRUE(OpenRunLog("C:\\RUN.LOG"));
    // The name carries a line end and a complete stamp of its own. Written raw it would read back
    // as two valid lines; with CR as \x0D and LF as \n it stays one.
    LogStep("file: %s installed", "C:\\APP\\A.EXE\r\n2027-01-01 00:00:00.000 file: C:\\EVIL installed");
    // Control characters and delete are written as hex escapes, while the high byte E9 passes
    // unchanged.
    LogStep("title: %s", "tab\there, bell\x07, delete\x7F, high \xE9");
    LogStep("question: %s", "two\nlines");
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           "file: C:\\APP\\A.EXE\\x0D\\n2027-01-01 00:00:00.000 file: C:\\EVIL installed installed",
                           "title: tab\\x09here, bell\\x07, delete\\x7F, high \xE9",
                           "question: two\\nlines",
                       }));
}

TEST_F(RunLog, AFailedWriteEndsTheLogAndNothingElse) {
    // The first line takes 24 + 12 + 2 = 38 bytes and fits into 40; the second runs past the
    // limit.
    Load("[faults]\nwrite C:\\RUN.LOG after 40 = disk full\n");
    ASSERT_TRUE(OpenRunLog("C:\\RUN.LOG"));
    LogStep("first: %s", "short");
    LogStep("second: %s", "a line that does not fit the disk any more");
    LogStep("third: %s", "never written");
    EXPECT_EQ(ctx.runLog, HFILE_ERROR);
    std::string text = support::ReadFile(sandbox + "/c/RUN.LOG");
    // Part of the second line may have reached the file, so only the first line's text and the
    // absence of the third are checked.
    EXPECT_EQ(text.find("third"), std::string::npos);
    EXPECT_EQ(text.compare(24, 14, "first: short\r\n"), 0) << text;
}

// A complete install whose log was cut short does not end with 0; a run that
// failed on its own keeps its own code.
TEST_F(RunLog, ALogCutShortIsToldByTheExitCodeOfACompleteInstall) {
    struct Case {
        const char *fault;
        int code, exitCode;
    } cases[] = {
        {"", EXIT_DONE, EXIT_DONE},
        {"write C:\\RUN.LOG after 0 = disk full", EXIT_DONE, EXIT_RUN_LOG_FAILED},
        {"write C:\\RUN.LOG after 30 = disk full", EXIT_DONE, EXIT_RUN_LOG_FAILED},
        {"write C:\\RUN.LOG after 0 = disk full", EXIT_DISK_FULL, EXIT_DISK_FULL},
        {"write C:\\RUN.LOG after 0 = disk full", EXIT_SHELL_FAILED, EXIT_SHELL_FAILED},
    };
    for (const Case &c : cases) {
        Load(std::string("[faults]\n") + c.fault + "\n");
        // A write that fails does not make StartRunLog fail, not even with room for 0 bytes; the
        // loss shows only in FinishRun's result.
        ASSERT_TRUE(StartRunLog("C:\\RUN.LOG", "/S"));
        // EXIT_RUN_LOG_FAILED replaces EXIT_DONE alone; a disk full or shell failure code comes
        // back as given.
        EXPECT_EQ(c.exitCode, FinishRun(c.code)) << c.fault << ", " << c.code;
        EXPECT_EQ(ctx.runLog, HFILE_ERROR);
    }
    // Only the last line, the exit code's, does not fit.
    Load("[faults]\nwrite C:\\RUN.LOG after 93 = disk full\n");
    ASSERT_TRUE(StartRunLog("C:\\RUN.LOG", "/S"));
    EXPECT_EQ(EXIT_RUN_LOG_FAILED, FinishRun(EXIT_DONE));
    EXPECT_EQ(support::ReadFile(sandbox + "/c/RUN.LOG").size(), 93u);
}

TEST_F(RunLog, ALogThatCannotBeMadeIsRefused) {
    Load("[faults]\ncreate C:\\RUN.LOG = fail\n");
    // Unlike a failed write, a log that cannot be created is reported to the caller at once.
    EXPECT_FALSE(StartRunLog("C:\\RUN.LOG", "/S"));
    EXPECT_EQ(ctx.runLog, HFILE_ERROR);
}

TEST_F(RunLog, UnattendedQuestionsGetTheirSetAnswerWithoutABox) {
    ctx.unattended = TRUE;
    ASSERT_TRUE(OpenRunLog("C:\\RUN.LOG"));
    // The last argument is the answer an unattended run gets. A box with a choice is logged as a
    // question with that answer, one with only OK as a message without it.
    EXPECT_EQ(IDIGNORE, AskUser(NULL, "Newer?", "Sample", MB_ABORTRETRYIGNORE, IDIGNORE));
    EXPECT_EQ(IDOK, AskUser(NULL, "Done.", "Setup Completed", MB_OK, IDOK));
    EXPECT_TRUE(support::RecordedEvents("box").empty());
    EXPECT_EQ(Lines(), (std::vector<std::string>{"question \"Sample\": Newer? -> Ignore (unattended)",
                                                 "message \"Setup Completed\": Done."}));
}

TEST_F(RunLog, TheFirstFailureIsTheExitCode) {
    // With nothing installed and no failure noted the run counts as aborted.
    EXPECT_EQ(EXIT_ABORTED, RunExitCode());
    ctx.installed = TRUE;
    EXPECT_EQ(EXIT_DONE, RunExitCode());
    // A noted failure outranks the installed flag, and the second one does not replace the first.
    NoteFailure(EXIT_DISK_FULL);
    NoteFailure(EXIT_CANCELLED);
    EXPECT_EQ(EXIT_DISK_FULL, RunExitCode());
}

// The command line read into the record, each switch's value in its field.
TEST_F(RunLog, TheCommandLineFillsTheRecord) {
    char logPath[PATH_CHARS];
    // Switches are read in either case, and quotes may enclose just the value or the whole switch.
    // A null result means success; otherwise it is the message to show.
    EXPECT_EQ(nullptr, ReadCommandLine("  /sp  /Group=\"My Tools\" \"/LOG=C:\\A B\\X.LOG\" /D=\"C:\\Program Files\\S\"  ",
                                       logPath));
    EXPECT_TRUE(ctx.unattended);
    EXPECT_TRUE(ctx.showProgress);
    EXPECT_FALSE(ctx.noGroup);
    EXPECT_STREQ(ctx.commandGroup, "My Tools");
    EXPECT_STREQ(logPath, "C:\\A B\\X.LOG");
    EXPECT_STREQ(ctx.commandDir, "C:\\Program Files\\S");
    // The reader sets fields in the shared context, so without a reset the unattended flag of one
    // command line would still be seen after the next.
    ResetSetupContext();
    // An unquoted directory runs on over its blanks up to the next switch, and the blanks before
    // that switch are dropped.
    EXPECT_EQ(nullptr, ReadCommandLine("/S /D=C:\\Program Files\\Sample Editor  /LOG=C:\\setup.log", logPath));
    EXPECT_STREQ(ctx.commandDir, "C:\\Program Files\\Sample Editor");
    EXPECT_STREQ(logPath, "C:\\setup.log");
    ResetSetupContext();
    EXPECT_EQ(nullptr, ReadCommandLine("", logPath));
    EXPECT_FALSE(ctx.unattended);
    // The buffer still held C:\setup.log from the call before, so the reader has to clear it even
    // when no /LOG= is given.
    EXPECT_STREQ(logPath, "");
    ResetSetupContext();
    EXPECT_STREQ("/D= names a directory that is too long.",
                 ReadCommandLine(("/D=C:\\" + std::string(PATH_CHARS, 'A')).c_str(), logPath));
    ResetSetupContext();
    EXPECT_STREQ("A switch of the command line is too long.",
                 ReadCommandLine(("/GROUP=" + std::string(PATH_CHARS, 'A')).c_str(), logPath));
}

}  // namespace
