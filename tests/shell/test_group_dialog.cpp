// The group dialog MYGRPSEL opened by CMD_GROUP: its texts for group and folder
// shells, the sorted list from the default name and the shell's reply, and what
// Setup, Skip and Cancel leave behind.
#include "archive/setup_context.h"
#include "driver/command_handlers.h"
#include "resources/resource.h"
#include "shell/shell.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <string>
#include <vector>

#include "tests/support/host_files.h"
#include "tests/support/recorded.h"
#include "w32test.h"

namespace {

// Hands every message to the default procedure, so a setup command posted to this window does
// nothing even when dispatched; tests read such commands from the queue instead.
LRESULT CALLBACK TestMainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

// The dialog code works on the global ctx, so each test starts from a reset context and an empty
// directory of its own. Tests that open several dialogs in a loop repeat the shell and desktop
// teardown themselves between cases.
class GroupDialog : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSetupContext();
        sandbox = support::NewDirectory("groupdialog");
    }
    // Closes a log that a test left open, as when an assertion ends it before Log() is called;
    // Log() nulls the pointer, so the file is not closed twice.
    void TearDown() override {
        if (ctx.logFile) fclose(ctx.logFile);
        ctx.logFile = NULL;
        DisconnectShell();
        w32test::ResetDesktop();
    }

    // A desktop, a main window to own the dialog, and the dialog opened as
    // CMD_GROUP opens it.
    HWND Open(const std::string &shell, const std::string &user = "", int windowsClass = 4) {
        // The section headers are joined on directly, so a non-empty shell argument must end in a
        // newline, or "[user]" would run into its last line.
        w32test::LoadDesktop("[desktop]\ndrive C = c\n[shell]\n" + shell + "[user]\n" + user, sandbox);
        WNDCLASSA wc = {};
        wc.lpfnWndProc = TestMainProc;
        wc.lpszClassName = "TESTMAIN";
        RegisterClassA(&wc);
        ctx.mainWindow = CreateWindowExA(0, "TESTMAIN", "main", WS_POPUP, 0, 0, 640, 480, NULL, NULL, NULL, NULL);
        ctx.screenWidth = 640;
        ctx.screenHeight = 480;
        // Everything the dialog takes from ctx has to be in place before OnGroupCommand, which
        // opens it at once.
        ctx.windowsClass = windowsClass;
        lstrcpyA(ctx.productName, "Sample Product");
        lstrcpyA(ctx.groupName, "Sample Group");
        OnGroupCommand();
        return ctx.currentDialog;
    }

    static std::string Text(HWND dialog, int id) {
        char text[256] = "";
        GetDlgItemTextA(dialog, id, text, sizeof text);
        return text;
    }

    // Returns the names in the combo box's own order, so comparing with an expected vector checks
    // the sorting as well as the contents.
    static std::vector<std::string> ListNames(HWND dialog) {
        std::vector<std::string> names;
        LRESULT count = SendDlgItemMessageA(dialog, IDC_GRP_NAME, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; i++) {
            char name[256] = "";
            // CB_GETLBTEXT is given no buffer size: an entry may have at most 255 characters plus
            // its terminator to fit here.
            SendDlgItemMessageA(dialog, IDC_GRP_NAME, CB_GETLBTEXT, (WPARAM)i, (LPARAM)name);
            names.push_back(name);
        }
        return names;
    }

    // The setup commands posted to the main window so far.
    static std::vector<WPARAM> PostedCommands() {
        // PM_REMOVE takes the commands off the queue, so a second call returns only those posted
        // since the first.
        std::vector<WPARAM> commands;
        MSG msg;
        while (PeekMessageA(&msg, ctx.mainWindow, WM_COMMAND, WM_COMMAND, PM_REMOVE)) commands.push_back(msg.wParam);
        return commands;
    }

    // Call this after Open, which sets up drive C on the sandbox's "c" directory; Log() reads the
    // same file back through its host path.
    void OpenLog() { ctx.logFile = fopen("C:\\ZLINSTAL.LOG", "a"); }
    std::string Log() {
        // Closing flushes the buffered text, without which the read below could miss the last
        // lines.
        if (ctx.logFile) fclose(ctx.logFile);
        ctx.logFile = NULL;
        return support::ReadFile(sandbox + "/c/ZLINSTAL.LOG");
    }

    std::string sandbox;
};

struct TextCase {
    int windowsClass;
    const char *caption;
    const char *line1;
    const char *label;
};

TEST_F(GroupDialog, SpeaksOfGroupsUpToClassThreeAndOfFoldersAbove) {
    // Classes 3 and 4 sit on either side of the change in wording; 1 and 5 lie further out on each
    // side.
    const TextCase cases[] = {
        {1, "Windows Group Setup", "Select the group into which", "&Windows Group Name"},
        {3, "Windows Group Setup", "Select the group into which", "&Windows Group Name"},
        {4, "Windows Folder Setup", "Select the folder into which", "&Windows Folder Name"},
        {5, "Windows Folder Setup", "Select the folder into which", "&Windows Folder Name"},
    };
    for (const TextCase &c : cases) {
        SCOPED_TRACE(c.windowsClass);
        HWND dialog = Open("", "", c.windowsClass);
        ASSERT_NE(dialog, (HWND)0);
        char caption[64] = "";
        GetWindowTextA(dialog, caption, sizeof caption);
        EXPECT_STREQ(caption, c.caption);
        EXPECT_EQ(Text(dialog, IDC_GRP_LINE1), c.line1);
        EXPECT_EQ(Text(dialog, IDC_GRP_LABEL), c.label);
        EXPECT_EQ(Text(dialog, IDC_GRP_PRODUCT), "Sample Product");
        EXPECT_EQ(Text(dialog, IDC_GRP_LINE3), "shortcuts will be installed");
        EXPECT_EQ(Text(dialog, IDC_GRP_NAME), "Sample Group");
        EXPECT_TRUE(IsWindowVisible(dialog));
        DestroyWindow(dialog);
        DisconnectShell();
        w32test::ResetDesktop();
    }
}

struct ListCase {
    const char *shell;
    std::vector<std::string> names;
};

TEST_F(GroupDialog, ListsTheDefaultNameAmongTheShellsGroupsSorted) {
    // In the replies an empty line ends the list, so "Main" after it is dropped, while a lone \n
    // or \r separates names just as \r\n does. Sorting ignores case: "alpha" precedes "Beta",
    // though 'B' has the lower byte value. The default name is added even if the shell already has
    // it, hence the duplicate.
    const ListCase cases[] = {
        {"groups = Games, Accessories, StartUp\n", {"Accessories", "Games", "Sample Group", "StartUp"}},
        {"groups reply = \"Games\\r\\n\\r\\nAccessories\\r\\nMain\"\n", {"Accessories", "Games", "Sample Group"}},
        {"groups reply = \"Zeta\\nalpha\\rBeta\\r\\n\"\n", {"alpha", "Beta", "Sample Group", "Zeta"}},
        {"groups = Sample Group\n", {"Sample Group", "Sample Group"}},
        {"service = absent\n", {"Sample Group"}},
    };
    for (const ListCase &c : cases) {
        SCOPED_TRACE(c.shell);
        // A new directory for each case keeps files written for one shell away from the next.
        sandbox = support::NewDirectory("groupdialog");
        HWND dialog = Open(c.shell, "on box \"Setup Error\" : answer OK\n");
        ASSERT_NE(dialog, (HWND)0);
        EXPECT_EQ(ListNames(dialog), c.names);
        DestroyWindow(dialog);
        DisconnectShell();
        w32test::ResetDesktop();
    }
}

TEST_F(GroupDialog, OverlongShellGroupNameIsCutToTheBuffer) {
    HWND dialog = Open("groups = " + std::string(300, 'L') + ", Main\n");
    std::vector<std::string> names = ListNames(dialog);
    // The third entry is the default "Sample Group", which sorts after "Main". The 300 characters
    // are cut to 255, which with the terminator fill 256 bytes.
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0], std::string(255, 'L'));
    EXPECT_EQ(names[1], "Main");
}

TEST_F(GroupDialog, UnreachableShellStillShowsTheDialogAndEndsTheRun) {
    HWND dialog = Open("service = absent\n", "on box \"Setup Error\" \"Cannot connect\" : answer OK\n");
    ASSERT_NE(dialog, (HWND)0);
    EXPECT_TRUE(IsWindowVisible(dialog));
    EXPECT_TRUE(ctx.aborting);
    // The end request waits behind the dialog's painting.
    MSG msg;
    // -1 means no WM_QUIT yet. Other messages must be dispatched, not just removed: WM_PAINT keeps
    // coming back until the window has been painted, and would hold up the quit message.
    int quitCode = -1;
    while (quitCode < 0 && PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT)
            quitCode = (int)msg.wParam;
        else
            DispatchMessageA(&msg);
    }
    EXPECT_EQ(quitCode, 1);
}

TEST_F(GroupDialog, SetupStoresAtMost38CharactersAndLogsTheGroupWithUnderscores) {
    HWND dialog = Open("groups = Main\n");
    OpenLog();
    // 13 characters with the trailing blank plus 32 make 45; the cut to 38 leaves 25 of the x's,
    // the number the log line below expects.
    std::string typed = "My Own Group " + std::string(32, 'x');
    ASSERT_EQ(typed.size(), 45u);
    SetDlgItemTextA(dialog, IDC_GRP_NAME, typed.c_str());
    // SendMessageA returns only after the dialog has handled the click, so the results can be
    // checked straight away.
    SendMessageA(dialog, WM_COMMAND, IDOK, 0);
    EXPECT_STREQ(ctx.groupName, typed.substr(0, 38).c_str());
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_FALSE(ctx.skipProgramItems);
    EXPECT_EQ(PostedCommands(), (std::vector<WPARAM>{CMD_NEXT_ITEM}));
    // Only the log line gets underscores; ctx.groupName keeps its blanks.
    EXPECT_EQ(Log(), "GROUP My_Own_Group_" + std::string(25, 'x') + "\r\n");
}

TEST_F(GroupDialog, SkipMakesNoItemsAndWritesNoGroupLine) {
    HWND dialog = Open("groups = Main\n");
    OpenLog();
    SendMessageA(dialog, WM_COMMAND, IDC_SKIP, 0);
    EXPECT_TRUE(ctx.skipProgramItems);
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_STREQ(ctx.groupName, "Sample Group");
    EXPECT_EQ(PostedCommands(), (std::vector<WPARAM>{CMD_NEXT_ITEM}));
    // The log was open during the click, so its being empty shows that Skip wrote nothing, not
    // that there was nowhere to write.
    EXPECT_EQ(Log(), "");
}

TEST_F(GroupDialog, NameThatWouldBreakACommandIsRefusedAndTheDialogStays) {
    // Quotes and brackets would break a command; the rest no folder can hold.
    const char *names[] = {"Bad \"Name\"", "[Group", "Group]", "Sample: Editor/2", "A\\B", "Why?", "Star*", "<a>", "a|b"};
    for (const char *name : names) {
        SCOPED_TRACE(name);
        HWND dialog = Open("groups = Main\n", "on box \"Setup Problem\" : answer OK\n", 3);
        SetDlgItemTextA(dialog, IDC_GRP_NAME, name);
        SendMessageA(dialog, WM_COMMAND, IDOK, 0);
        std::vector<support::Event> boxes = support::RecordedEvents("box");
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].Text("text"), "Group names cannot contain \\ / : * ? \" < > | [ or ]");
        EXPECT_TRUE(IsWindow(dialog));
        EXPECT_STREQ(ctx.groupName, "Sample Group");
        EXPECT_TRUE(PostedCommands().empty());
        DestroyWindow(dialog);
        DisconnectShell();
        w32test::ResetDesktop();
    }
}

TEST_F(GroupDialog, CancelAsksFirstAndAbortsOnlyOnYes) {
    // The #1 and #2 rules answer the first and second query differently, so one dialog goes
    // through both outcomes.
    HWND dialog = Open("groups = Main\n",
                       "on box \"Cancel Setup Query\" #1 : answer NO\n"
                       "on box \"Cancel Setup Query\" #2 : answer YES\n"
                       "on box \"Setup Failed\" : answer OK\n");
    SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(IsWindow(dialog));
    EXPECT_FALSE(ctx.aborting);
    SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_TRUE(ctx.aborting);
    // The queue was not read after the first Cancel, so a single CMD_QUIT here also proves that
    // answering NO posted nothing.
    EXPECT_EQ(PostedCommands(), (std::vector<WPARAM>{CMD_QUIT}));
}

}  // namespace
