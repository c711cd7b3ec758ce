// The desktop's shell at the other end of the layer's DDEML: the group reply, the
// command language, the state file, the [shell] faults and the shell's close-down
// on ExitProgman.
#include "shell_conversation.h"

namespace {

// Talks to the simulated program manager as a DDE client and checks what it answers and what it
// keeps. A test loads a [shell] setup, connects, then sends requests or bracketed command strings
// and compares the reply bytes, the DDE error or the state file. Commands act on groups and items
// that the state file carries from one run to the next, so cases that need the groups of their own
// setup begin with LoadFresh. The replies are held as std::string because they contain zero bytes.
struct ReplyCase {
    const char *shell;
    std::string reply;
};

// The lengths are spelt out because a std::string built from a plain literal stops at the first
// zero byte. Accessories, Games, two line breaks and the zero make 11 + 2 + 5 + 2 + 1 = 21;
// without the final line break it is 19. With no groups the reply is the zero byte alone, and
// "groups reply" is sent as given, blank line included.
TEST_F(DesktopShell, GroupsReplyHasOneNamePerLineAndAZeroByte) {
    const ReplyCase cases[] = {
        {"groups = Accessories, Games\n", std::string("Accessories\r\nGames\r\n\0", 21)},
        {"groups = Accessories, Games\nfinal line break = no\n", std::string("Accessories\r\nGames\0", 19)},
        {"", std::string("\0", 1)},
        {"groups reply = \"Main\\r\\n\\r\\nGames\"\n", std::string("Main\r\n\r\nGames\0", 14)},
    };
    for (const ReplyCase &c : cases) {
        SCOPED_TRACE(c.shell);
        LoadFresh(c.shell);
        Connect();
        EXPECT_EQ(RequestGroups(), c.reply);
    }
}

// A group's name as the item gives the group's line and one line per item.
TEST_F(DesktopShell, AGroupsNameGivesItsItems) {
    Load("groups = Main, Empty\n");
    Connect();
    const char add[] = "[ShowGroup(Main,1)][AddItem(\"C:\\APP\\A.EXE /x\",\"App A\")][AddItem(C:\\B.EXE,B)]";
    // An execute transaction carries its commands as data and takes no item, hence the 0. The size
    // includes the closing zero of the string.
    ASSERT_NE(DdeClientTransaction((LPBYTE)add, sizeof add, conversation, 0, CF_TEXT, XTYP_EXECUTE, 10000, NULL),
              (HDDEDATA)0);
    // The group is asked for as "main" and answers with its own spelling. Its line carries the
    // item count, 2 here and 0 for Empty. In an item's line the command keeps its argument, while
    // the later path has it removed: "C:\APP\A.EXE /x" becomes C:\APP\A.EXE.
    const struct {
        const char *group;
        const char *reply;
    } cases[] = {
        {"main",
         "\"Main\",C:\\WINDOWS\\MAIN.GRP,2,1\r\n\"App A\",\"C:\\APP\\A.EXE /x\",,C:\\APP\\A.EXE,16,16,0,0,0\r\n"
         "\"B\",\"C:\\B.EXE\",,C:\\B.EXE,91,16,0,0,0\r\n"},
        {"Empty", "\"Empty\",C:\\WINDOWS\\EMPTY.GRP,0,1\r\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.group);
        HSZ item = DdeCreateStringHandleA(instance, c.group, CP_WINANSI);
        HDDEDATA reply = DdeClientTransaction(NULL, 0, conversation, item, CF_TEXT, XTYP_REQUEST, 10000, NULL);
        ASSERT_NE(reply, (HDDEDATA)0);
        DWORD size = 0;
        LPBYTE bytes = DdeAccessData(reply, &size);
        EXPECT_EQ(std::string((const char *)bytes, size), std::string(c.reply) + std::string(1, '\0'));
        // The bytes may be read only between access and unaccess, and the client has to free the
        // handle that a request returned.
        DdeUnaccessData(reply);
        DdeFreeDataHandle(reply);
    }
}

TEST_F(DesktopShell, OtherItemsAndFormatsAreNotProcessed) {
    Load("groups = Main\n");
    Connect();
    HSZ other = DdeCreateStringHandleA(instance, "Other", CP_WINANSI);
    EXPECT_EQ(DdeClientTransaction(NULL, 0, conversation, other, CF_TEXT, XTYP_REQUEST, 10000, NULL), (HDDEDATA)0);
    EXPECT_EQ(DdeGetLastError(instance), (UINT)DMLERR_NOTPROCESSED);
    HSZ groups = DdeCreateStringHandleA(instance, "GROUPS", CP_WINANSI);
    EXPECT_EQ(DdeClientTransaction(NULL, 0, conversation, groups, 2, XTYP_REQUEST, 10000, NULL), (HDDEDATA)0);
    // The same item handle now works with CF_TEXT. So it was the format that was refused before,
    // not the capitals in "GROUPS", and a refusal leaves the conversation usable.
    EXPECT_NE(DdeClientTransaction(NULL, 0, conversation, groups, CF_TEXT, XTYP_REQUEST, 10000, NULL), (HDDEDATA)0);
}

// The verdict covers the whole string, so a refused string may still have changed the state
// through its earlier commands.
struct CommandCase {
    const char *commands;
    bool accepted;
    const char *state;  // the state file afterwards, without its comment line
};

TEST_F(DesktopShell, CommandLanguage) {
    // AddItem goes to the group last created or shown and fails when none was, even though Main
    // exists. Creating a group that exists selects it under its old spelling. ReplaceItem removes
    // an item and keeps its place for the next AddItem, so C lands before B. An item without a
    // name takes the file's name without extension, as calc does.
    const CommandCase cases[] = {
        {"[CreateGroup(\"My Apps\")][ShowGroup(\"My Apps\",1)][AddItem(\"C:\\APP\\A.EXE\",\"App, (One)\")]", true,
         "group \"Main\"\ngroup \"My Apps\"\nitem \"My Apps\" \"App, (One)\" \"C:\\APP\\A.EXE\"\n"},
        {" [CreateGroup( Tools )]\r\n [AddItem(c:\\t\\calc.exe)] ", true,
         "group \"Main\"\ngroup \"Tools\"\nitem \"Tools\" \"calc\" \"c:\\t\\calc.exe\"\n"},
        {"[CreateGroup(main)][AddItem(x.exe,X)]", true, "group \"Main\"\nitem \"Main\" \"X\" \"x.exe\"\n"},
        {"[CreateGroup(T)][AddItem(a.exe,A)][AddItem(b.exe,B)][ReplaceItem(A)][AddItem(c.exe,C)]", true,
         "group \"Main\"\ngroup \"T\"\nitem \"T\" \"C\" \"c.exe\"\nitem \"T\" \"B\" \"b.exe\"\n"},
        {"[CreateGroup(T)][AddItem(a.exe,A)][DeleteItem(a)]", true, "group \"Main\"\ngroup \"T\"\n"},
        {"[CreateGroup(T)][DeleteGroup(Main)][ExitProgman(1)][Reload()]", true, "group \"T\"\n"},
        // The commands before a failing one stay done.
        {"[CreateGroup(T)][DeleteItem(Nothing)][CreateGroup(U)]", false, "group \"Main\"\ngroup \"T\"\n"},
        {"[AddItem(a.exe,A)]", false, "group \"Main\"\n"},
        {"[ShowGroup(Nowhere,1)]", false, "group \"Main\"\n"},
        {"[ShowGroup(Main,9)]", false, "group \"Main\"\n"},
        {"[CreateGroup(\"\")]", false, "group \"Main\"\n"},
        // A group is a folder on a shell of folders: no name a folder cannot hold.
        {"[CreateGroup(\"Sample: Editor/2\")]", false, "group \"Main\"\n"},
        {"[CreateGroup(\"A\\\\B\")]", false, "group \"Main\"\n"},
        {"[CreateGroup(\"Why?\")]", false, "group \"Main\"\n"},
        {"[Frobnicate(1)]", false, "group \"Main\"\n"},
        {"[CreateGroup(\"T\")", false, "group \"Main\"\n"},
        {"CreateGroup(T)", false, "group \"Main\"\n"},
        {"[CreateGroup(a\"b)]", false, "group \"Main\"\n"},
        {"[CreateGroup(\"T\nU\")]", false, "group \"Main\"\n"},
        {"", false, "group \"Main\"\n"},
    };
    for (const CommandCase &c : cases) {
        SCOPED_TRACE(c.commands);
        // A state file left by the case before would take the place of the groups line, so this
        // has to start clean.
        LoadFresh("groups = Main\n");
        Connect();
        EXPECT_EQ(Execute(c.commands), c.accepted);
        // DdeGetLastError clears the error as it returns it, so it is read once, straight after
        // the command.
        EXPECT_EQ(DdeGetLastError(instance), c.accepted ? (UINT)DMLERR_NO_ERROR : (UINT)DMLERR_NOTPROCESSED);
        EXPECT_EQ(State(), c.state);
    }
}

TEST_F(DesktopShell, StateFileOutlivesTheRunAndReplacesTheInitialGroups) {
    Load("groups = Main, Games\n");
    Connect();
    ASSERT_TRUE(Execute("[CreateGroup(\"New One\")][AddItem(\"C:\\N\\N.EXE\",\"N\")][DeleteGroup(Games)]"));

    // This ends the first run. The state file stays in the host directory, so the second run shows
    // Main and New One, and its own "groups = Other" has no effect.
    w32test::ResetDesktop();
    Load("groups = Other\n");
    Connect();
    EXPECT_EQ(RequestGroups(), std::string("Main\r\nNew One\r\n\0", 16));
    ASSERT_TRUE(Execute("[ShowGroup(\"new one\",1)][DeleteItem(N)]"));
    EXPECT_EQ(State(), "group \"Main\"\ngroup \"New One\"\n");
}

TEST_F(DesktopShell, CommandsFailWhereTheDesktopSaysSo) {
    Load("groups = Main\nfail AddItem = 2\nfail ShowGroup = always\n");
    Connect();
    EXPECT_FALSE(Execute("[ShowGroup(Main,1)]"));
    EXPECT_FALSE(Execute("[ShowGroup(Main,1)]"));
    // AddItem calls are counted over the whole run, not per string: A is the first, B the second
    // and refused, C the third and accepted. Main stays the selected group between the strings.
    EXPECT_TRUE(Execute("[CreateGroup(Main)][AddItem(a.exe,A)]"));
    EXPECT_FALSE(Execute("[AddItem(b.exe,B)]"));
    EXPECT_TRUE(Execute("[AddItem(c.exe,C)]"));
    EXPECT_EQ(State(), "group \"Main\"\nitem \"Main\" \"A\" \"a.exe\"\nitem \"Main\" \"C\" \"c.exe\"\n");
}

TEST_F(DesktopShell, ShellThatClosesOnExitProgmanEndsTheConversation) {
    Load("exit on ExitProgman = yes\n");
    Connect();
    EXPECT_TRUE(Execute("[ExitProgman(1)]"));
    // The command itself still succeeds; only then do the disconnect and the unregister arrive, in
    // that order. Afterwards the conversation is gone, so a further command and DdeDisconnect both
    // fail.
    EXPECT_EQ(callbackTypes, (std::vector<UINT>{XTYP_DISCONNECT, XTYP_UNREGISTER}));
    EXPECT_FALSE(Execute("[CreateGroup(T)]"));
    EXPECT_EQ(DdeGetLastError(instance), (UINT)DMLERR_NO_CONV_ESTABLISHED);
    EXPECT_FALSE(DdeDisconnect(conversation));
    // It does not come back in this run.
    EXPECT_EQ(DdeConnect(instance, progman, progman, NULL), (HCONV)0);
    EXPECT_TRUE(DdeUninitialize(instance));
}

}  // namespace
