// setup's side of the shell conversation against the desktop's shell: starting
// DDEML with its Abort/Retry/Ignore question, the connection, the group list, the
// program-item commands in their order, and the end of the conversation.
#include "archive/setup_context.h"
#include "shell/shell.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/gone_window.h"
#include "tests/support/host_files.h"
#include "tests/support/recorded.h"
#include "w32test.h"

namespace {

class ShellClient : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSetupContext();
        sandbox = support::NewDirectory("shellclient");
    }
    void TearDown() override {
        // The conversation ends while the desktop that carries it is still loaded. Some tests have
        // already called DisconnectShell themselves, so it has to bear a second call.
        DisconnectShell();
        w32test::ResetDesktop();
    }

    // Both arguments are pasted in as whole lines, so each must be empty or end in a line break;
    // otherwise "[user]" would become part of the last shell line.
    void Load(const std::string &shell, const std::string &user = "") {
        w32test::LoadDesktop("[desktop]\ndrive C = c\n[shell]\n" + shell + "[user]\n" + user, sandbox);
    }

    static constexpr LONG PlanRoom = 8;
    void AddItem(const char *targetPath, const char *title) {
        if (!ctx.items) {
            ASSERT_TRUE(AllocateInstallPlan(PlanRoom));
        }
        ASSERT_LT(ctx.itemCount, PlanRoom);
        InstallItem &item = ctx.items[ctx.itemCount++];
        lstrcpynA(item.targetPath, targetPath, PATH_CHARS);
        lstrcpynA(item.itemTitle, title, ITEM_TITLE_CHARS);
    }

    static std::vector<support::Event> DdeOfType(const char *type) {
        std::vector<support::Event> found;
        for (const support::Event &e : support::RecordedEvents("dde"))
            if (e.Text("type") == type) found.push_back(e);
        return found;
    }
    static std::vector<std::string> Commands() { return support::Recorded().ShellCommands(); }

    // The exit code of a pending end request, or -1 when none was made.
    static int QuitCode() {
        MSG msg;
        // PeekMessageA returns at once on an empty queue, where GetMessageA would wait. Messages
        // ahead of WM_QUIT are dispatched, and WM_QUIT itself is taken out, so one case's end
        // request is not seen by the next.
        while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) return (int)msg.wParam;
            DispatchMessageA(&msg);
        }
        return -1;
    }

    std::string GroupListText() {
        if (!ctx.groupList) return "<none>";
        // The length comes from GlobalSize and not from the first zero byte, so the zeros at the
        // end of the list are compared too.
        std::string text((const char *)GlobalLock(ctx.groupList), GlobalSize(ctx.groupList));
        GlobalUnlock(ctx.groupList);
        return text;
    }

    std::string sandbox;
};

TEST_F(ShellClient, CallbackAcknowledgesAdviseDataOnly) {
    const UINT types[] = {XTYP_XACT_COMPLETE, XTYP_REGISTER, XTYP_DISCONNECT,
                          XTYP_UNREGISTER,    XTYP_ERROR,    XTYP_REQUEST};
    EXPECT_EQ(ShellDdeCallback(XTYP_ADVDATA, CF_TEXT, 0, 0, 0, 0, 0, 0), (HDDEDATA)DDE_FACK);
    for (UINT type : types) EXPECT_EQ(ShellDdeCallback(type, 0, 0, 0, 0, 0, 0, 0), (HDDEDATA)0) << type;
}

TEST_F(ShellClient, ConnectsAndCopiesTheGroupListWithAZeroAfterIt) {
    // The reply is 13 characters: 4 for Main, two line breaks of 2 each and 5 for Games. Two zeros
    // make 15, a length the expected string must state because a plain literal would stop at the
    // first zero.
    Load("groups reply = \"Main\\r\\n\\r\\nGames\"\nfinal line break = no\n");
    ConnectShell();
    EXPECT_NE(ctx.ddeInstance, 0u);
    EXPECT_NE(ctx.ddeConversation, (HCONV)0);
    EXPECT_FALSE(ctx.aborting);
    // The shell's bytes (their own zero included) and one more zero.
    EXPECT_EQ(GroupListText(), std::string("Main\r\n\r\nGames\0\0", 15));
    std::vector<support::Event> connect = DdeOfType("connect");
    ASSERT_EQ(connect.size(), 1u);
    EXPECT_EQ(connect[0].Text("service"), "PROGMAN");
    EXPECT_EQ(connect[0].Text("topic"), "PROGMAN");
    std::vector<support::Event> request = DdeOfType("request");
    ASSERT_EQ(request.size(), 1u);
    EXPECT_EQ(request[0].Text("item"), "Groups");
    EXPECT_EQ(request[0].Text("format"), std::to_string(CF_TEXT));
    EXPECT_EQ(request[0].Text("timeout"), "10000");
    EXPECT_EQ(QuitCode(), -1);
}

TEST_F(ShellClient, SecondConnectSendsNoSecondRequest) {
    Load("groups = Main\n");
    ConnectShell();
    // An equal handle alone would not prove that the list was kept, since a freed handle's value
    // can come back. The counts of one initialize and one request settle it.
    HGLOBAL first = ctx.groupList;
    ConnectShell();
    EXPECT_EQ(ctx.groupList, first);
    EXPECT_EQ(DdeOfType("initialize").size(), 1u);
    EXPECT_EQ(DdeOfType("request").size(), 1u);
}

TEST_F(ShellClient, UnreachableShellEndsTheRunWithCodeOne) {
    // DDEML itself starts here and only the service is absent, so the instance is nonzero while
    // the conversation stays zero.
    Load("service = absent\n", "on box \"Setup Error\" \"Cannot connect to Windows shell\" : answer OK\n");
    ConnectShell();
    std::vector<support::Event> boxes = support::RecordedEvents("box");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text("text"), "Cannot connect to Windows shell");
    EXPECT_EQ(boxes[0].Text("style"), std::to_string(MB_ICONEXCLAMATION | MB_OK));
    EXPECT_NE(ctx.ddeInstance, 0u);
    EXPECT_EQ(ctx.ddeConversation, (HCONV)0);
    EXPECT_TRUE(ctx.aborting);
    EXPECT_EQ(ctx.groupList, (HGLOBAL)0);
    EXPECT_TRUE(DdeOfType("request").empty());
    EXPECT_EQ(QuitCode(), 1);
}

// One row of the question's outcomes. A quitCode of -1 means that no end was requested, and
// connected covers the instance, the group list and the single connect together.
struct RefusalCase {
    const char *refusals;
    const char *answer;
    size_t boxes;
    int quitCode;
    bool skip;
    bool connected;
};

TEST_F(ShellClient, DdemlThatWillNotStartAsksAbortRetryIgnore) {
    // Each refused start shows one box. With two refusals and RETRY the first two starts fail and
    // the third succeeds, hence 2 boxes and a connection; IGNORE goes on without one and sets
    // skipProgramItems.
    const RefusalCase cases[] = {
        {"1", "ABORT", 1, 1, false, false},
        {"2", "RETRY", 2, -1, false, true},
        {"always", "IGNORE", 1, -1, true, false},
    };
    for (const RefusalCase &c : cases) {
        SCOPED_TRACE(c.answer);
        // SetUp runs once for the whole loop, so the flags that the case before may have set are
        // cleared here.
        ctx.aborting = FALSE;
        ctx.skipProgramItems = FALSE;
        Load(std::string("groups = Main\nddeml refuses = ") + c.refusals + "\n",
             std::string("on box \"Setup Error\" \"Cannot setup files in Windows\" : answer ") + c.answer + "\n");
        ConnectShell();
        std::vector<support::Event> boxes = support::RecordedEvents("box");
        ASSERT_EQ(boxes.size(), c.boxes);
        EXPECT_EQ(boxes[0].Text("text"), "Cannot setup files in Windows\nFiles are otherwise installed");
        EXPECT_EQ(boxes[0].Text("style"), std::to_string(MB_ICONEXCLAMATION | MB_ABORTRETRYIGNORE));
        EXPECT_EQ(QuitCode(), c.quitCode);
        EXPECT_EQ(ctx.aborting != FALSE, c.quitCode == 1);
        EXPECT_EQ(ctx.skipProgramItems != FALSE, c.skip);
        EXPECT_EQ(ctx.ddeInstance != 0, c.connected);
        EXPECT_EQ(ctx.groupList != NULL, c.connected);
        EXPECT_EQ(DdeOfType("connect").size(), c.connected ? 1u : 0u);
        // TearDown comes only after the last case, so each case ends its conversation and drops
        // its desktop before the next Load.
        DisconnectShell();
        w32test::ResetDesktop();
    }
}

// The question's box cannot be shown (its owner, the main window, is gone) and
// answers 0: that ends the run as Abort does, instead of retrying for ever.
TEST_F(ShellClient, DdemlThatWillNotStartEndsTheRunWhenNoBoxCanAsk) {
    Load("groups = Main\nddeml refuses = always\n");
    ctx.mainWindow = support::GoneWindow();
    ConnectShell();
    std::vector<support::Event> boxes = support::RecordedEvents("box");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text("closed"), "invalid owner");
    EXPECT_EQ(QuitCode(), 1);
    EXPECT_TRUE(ctx.aborting);
    EXPECT_EQ(ctx.ddeInstance, 0u);
}

TEST_F(ShellClient, NoTitledItemSendsNoCommandAtAll) {
    Load("groups = Main\n");
    ConnectShell();
    // A NULL group name is the closing call. While groupPending is still 1 no group was made, so
    // it succeeds without sending ExitProgman.
    EXPECT_EQ(AddProgramItem(NULL, 0), 1);
    EXPECT_TRUE(Commands().empty());
    EXPECT_EQ(ctx.groupPending, 1);
}

TEST_F(ShellClient, TwoTitledItemsGoOutInTheirOrderAndLandInTheShell) {
    Load("groups = Main\n");
    lstrcpyA(ctx.groupName, "My Product");
    AddItem("C:\\MYAPP\\MYAPP.EXE", "My App");
    AddItem("C:\\MYAPP\\README.TXT", "Read Me");
    ConnectShell();
    // The first call finds the group pending and sends CreateGroup and ShowGroup ahead of its
    // item; the second sends only its DeleteItem and AddItem. With the closing ExitProgman that
    // makes 4 + 2 + 1 = 7 commands.
    EXPECT_EQ(AddProgramItem(ctx.groupName, 0), 1);
    EXPECT_EQ(ctx.groupPending, 0);
    EXPECT_EQ(AddProgramItem(ctx.groupName, 1), 1);
    EXPECT_EQ(AddProgramItem(NULL, 0), 1);
    EXPECT_EQ(Commands(), (std::vector<std::string>{
                              "[CreateGroup(\"My Product\")]",
                              "[ShowGroup(\"My Product\",1)]",
                              "[DeleteItem(\"My App\")]",
                              "[AddItem(\"C:\\MYAPP\\MYAPP.EXE\",\"My App\")]",
                              "[DeleteItem(\"Read Me\")]",
                              "[AddItem(\"C:\\MYAPP\\README.TXT\",\"Read Me\")]",
                              "[ExitProgman(1)]",
                          }));
    for (const support::Event &e : DdeOfType("execute")) {
        EXPECT_EQ(e.Text("format"), std::to_string(CF_TEXT)) << e.line;
        EXPECT_EQ(e.Text("timeout"), "10000") << e.line;
    }
    // The shell's own state is compared as well, which shows that the commands were understood and
    // not merely sent.
    EXPECT_EQ(support::ReadFile(sandbox + "/shell.txt"),
              "; The groups and program items of the desktop's shell.\n"
              "group \"Main\"\n"
              "group \"My Product\"\n"
              "item \"My Product\" \"My App\" \"C:\\MYAPP\\MYAPP.EXE\"\n"
              "item \"My Product\" \"Read Me\" \"C:\\MYAPP\\README.TXT\"\n");
}

TEST_F(ShellClient, FailedShowGroupOrAddItemIsAFailure) {
    Load("fail ShowGroup = 1\nfail AddItem = 1\n");
    lstrcpyA(ctx.groupName, "G");
    AddItem("C:\\A\\A.EXE", "A");
    ConnectShell();
    EXPECT_EQ(AddProgramItem(ctx.groupName, 0), 0);
    EXPECT_EQ(ctx.groupPending, 1);
    EXPECT_EQ(AddProgramItem(ctx.groupName, 0), 0);
    EXPECT_EQ(ctx.groupPending, 0);
    EXPECT_EQ(AddProgramItem(ctx.groupName, 0), 1);
    // The first call stops after CreateGroup and the failed ShowGroup (2) and leaves the group
    // pending. The second sends both again, then DeleteItem and the failed AddItem (4). The third
    // finds the group made and sends the item's two: 8 in all.
    EXPECT_EQ(Commands().size(), 8u);
}

TEST_F(ShellClient, ItemsOutsideTheTableOrWithoutTitleSendNothingOnceTheGroupExists) {
    Load("");
    lstrcpyA(ctx.groupName, "G");
    AddItem("C:\\A\\A.EXE", "A");
    AddItem("C:\\A\\B.DLL", "");
    ConnectShell();
    ASSERT_EQ(AddProgramItem(ctx.groupName, 0), 1);
    size_t sent = Commands().size();
    const LONG indices[] = {-1, 1, 2, PlanRoom};
    for (LONG index : indices) EXPECT_EQ(AddProgramItem(ctx.groupName, index), 0) << index;
    EXPECT_EQ(Commands().size(), sent);
}

TEST_F(ShellClient, WithoutDdemlNothingIsSent) {
    Load("");
    lstrcpyA(ctx.groupName, "G");
    AddItem("C:\\A\\A.EXE", "A");
    // ConnectShell was never called, so there is no instance. Even the closing call fails here,
    // unlike the one after a connection with the group still pending.
    EXPECT_EQ(AddProgramItem(ctx.groupName, 0), 0);
    EXPECT_EQ(AddProgramItem(NULL, 0), 0);
    DisconnectShell();
    EXPECT_TRUE(support::RecordedEvents("dde").empty());
}

TEST_F(ShellClient, LongestTargetPathAndTitleGoOutWhole) {
    Load("");
    lstrcpyA(ctx.groupName, std::string(38, 'G').c_str());
    // The path has 3 + 250 + 6 = 259 characters. Its AddItem command adds 10 before it, 3 between,
    // 43 of title and 3 at the end, 318 in all, so a command buffer sized for a path alone would
    // cut it.
    std::string path = "C:\\" + std::string(250, 'D') + "\\X.EXE";
    ASSERT_EQ(path.size(), 259u);
    std::string title(43, 'T');
    AddItem(path.c_str(), title.c_str());
    ConnectShell();
    EXPECT_EQ(AddProgramItem(ctx.groupName, 0), 1);
    std::vector<std::string> commands = Commands();
    ASSERT_EQ(commands.size(), 4u);
    EXPECT_EQ(commands[0], "[CreateGroup(\"" + std::string(38, 'G') + "\")]");
    EXPECT_EQ(commands[3], "[AddItem(\"" + path + "\",\"" + title + "\")]");
}

TEST_F(ShellClient, DisconnectEndsTheConversationAndFreesTheList) {
    Load("groups = Main\n");
    ConnectShell();
    ASSERT_NE(ctx.groupList, (HGLOBAL)0);
    DisconnectShell();
    EXPECT_EQ(ctx.groupList, (HGLOBAL)0);
    std::vector<support::Event> lines = support::RecordedEvents("dde");
    // The last two events are read from the end, so the earlier connect and request lines do not
    // matter. The conversation must go before the instance, because DdeUninitialize takes its
    // conversations with it.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2].Text("type"), "disconnect");
    EXPECT_EQ(lines[lines.size() - 2].Text("result"), "1");
    EXPECT_EQ(lines.back().Text("type"), "uninitialize");
}

}  // namespace
