// The layer's DDEML and the desktop's shell at its other end: the group reply, the
// command language, the state file, the [shell] faults, timeouts, the shell's
// close-down as the client's callback sees it, and ShellExecuteA.
#include <windows.h>
#include <ddeml.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "w32test.h"

namespace {

std::vector<UINT> callbackTypes;

HDDEDATA CALLBACK RecordingCallback(UINT type, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR) {
    callbackTypes.push_back(type);
    return 0;
}

class DesktopShell : public ::testing::Test {
protected:
    void SetUp() override {
        sandbox = w32test::NewSandbox("shell");
        callbackTypes.clear();
    }
    void TearDown() override { w32test::ResetDesktop(); }

    void Load(const std::string &shellSection) {
        instance = 0;
        callbackTypes.clear();
        w32test::LoadDesktop("[desktop]\ndrive C = c\n[shell]\n" + shellSection, sandbox);
    }

    // The next case of a table: a new desktop in a new sandbox.
    void LoadFresh(const std::string &shellSection) {
        w32test::ResetDesktop();
        sandbox = w32test::NewSandbox("shell");
        Load(shellSection);
    }

    // A client instance connected to PROGMAN.
    void Connect(DWORD flags = APPCMD_CLIENTONLY) {
        ASSERT_EQ(DdeInitializeA(&instance, RecordingCallback, flags, 0), (UINT)DMLERR_NO_ERROR);
        progman = DdeCreateStringHandleA(instance, "PROGMAN", CP_WINANSI);
        conversation = DdeConnect(instance, progman, progman, NULL);
        ASSERT_NE(conversation, (HCONV)0);
    }

    // The reply to "Groups" as bytes, the terminating zero included; "<none>" when
    // the request failed.
    std::string RequestGroups(DWORD timeout = 10000) {
        HSZ item = DdeCreateStringHandleA(instance, "Groups", CP_WINANSI);
        HDDEDATA reply = DdeClientTransaction(NULL, 0, conversation, item, CF_TEXT, XTYP_REQUEST, timeout, NULL);
        if (!reply) return "<none>";
        DWORD size = 0;
        LPBYTE bytes = DdeAccessData(reply, &size);
        std::string text((const char *)bytes, size);
        DdeUnaccessData(reply);
        DdeFreeDataHandle(reply);
        return text;
    }

    bool Execute(const std::string &command, DWORD timeout = 10000) {
        return DdeClientTransaction((LPBYTE)command.c_str(), (DWORD)command.size() + 1, conversation, 0, CF_TEXT,
                                    XTYP_EXECUTE, timeout, NULL) != 0;
    }

    // The state file without its comment line.
    std::string State() {
        std::string text = w32test::ReadHostFile(sandbox + "/shell.txt");
        size_t comment = text.find('\n');
        return text.compare(0, 1, ";") == 0 ? text.substr(comment + 1) : text;
    }

    std::string sandbox;
    DWORD instance = 0;
    HSZ progman = 0;
    HCONV conversation = 0;
};

struct ReplyCase {
    const char *shell;
    std::string reply;
};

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

TEST_F(DesktopShell, OtherItemsAndFormatsAreNotProcessed) {
    Load("groups = Main\n");
    Connect();
    HSZ other = DdeCreateStringHandleA(instance, "Main", CP_WINANSI);
    EXPECT_EQ(DdeClientTransaction(NULL, 0, conversation, other, CF_TEXT, XTYP_REQUEST, 10000, NULL), (HDDEDATA)0);
    EXPECT_EQ(DdeGetLastError(instance), (UINT)DMLERR_NOTPROCESSED);
    HSZ groups = DdeCreateStringHandleA(instance, "GROUPS", CP_WINANSI);
    EXPECT_EQ(DdeClientTransaction(NULL, 0, conversation, groups, 2, XTYP_REQUEST, 10000, NULL), (HDDEDATA)0);
    EXPECT_NE(DdeClientTransaction(NULL, 0, conversation, groups, CF_TEXT, XTYP_REQUEST, 10000, NULL), (HDDEDATA)0);
}

struct CommandCase {
    const char *commands;
    bool accepted;
    const char *state;  // the state file afterwards, without its comment line
};

TEST_F(DesktopShell, CommandLanguage) {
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
        {"[Frobnicate(1)]", false, "group \"Main\"\n"},
        {"[CreateGroup(\"T\")", false, "group \"Main\"\n"},
        {"CreateGroup(T)", false, "group \"Main\"\n"},
        {"[CreateGroup(a\"b)]", false, "group \"Main\"\n"},
        {"[CreateGroup(\"T\nU\")]", false, "group \"Main\"\n"},
        {"", false, "group \"Main\"\n"},
    };
    for (const CommandCase &c : cases) {
        SCOPED_TRACE(c.commands);
        LoadFresh("groups = Main\n");
        Connect();
        EXPECT_EQ(Execute(c.commands), c.accepted);
        EXPECT_EQ(DdeGetLastError(instance), c.accepted ? (UINT)DMLERR_NO_ERROR : (UINT)DMLERR_NOTPROCESSED);
        EXPECT_EQ(State(), c.state);
    }
}

TEST_F(DesktopShell, StateFileOutlivesTheRunAndReplacesTheInitialGroups) {
    Load("groups = Main, Games\n");
    Connect();
    ASSERT_TRUE(Execute("[CreateGroup(\"New One\")][AddItem(\"C:\\N\\N.EXE\",\"N\")][DeleteGroup(Games)]"));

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
    EXPECT_TRUE(Execute("[CreateGroup(Main)][AddItem(a.exe,A)]"));
    EXPECT_FALSE(Execute("[AddItem(b.exe,B)]"));
    EXPECT_TRUE(Execute("[AddItem(c.exe,C)]"));
    EXPECT_EQ(State(), "group \"Main\"\nitem \"Main\" \"A\" \"a.exe\"\nitem \"Main\" \"C\" \"c.exe\"\n");
}

TEST_F(DesktopShell, AbsentShellRefusesTheConnection) {
    Load("service = absent\n");
    ASSERT_EQ(DdeInitializeA(&instance, RecordingCallback, APPCMD_CLIENTONLY, 0), (UINT)DMLERR_NO_ERROR);
    HSZ name = DdeCreateStringHandleA(instance, "PROGMAN", CP_WINANSI);
    EXPECT_EQ(DdeConnect(instance, name, name, NULL), (HCONV)0);
    EXPECT_EQ(DdeGetLastError(instance), (UINT)DMLERR_NO_CONV_ESTABLISHED);
    EXPECT_EQ(DdeGetLastError(instance), (UINT)DMLERR_NO_ERROR);
    EXPECT_EQ(DdeClientTransaction((LPBYTE) "[ExitProgman(1)]", 17, 0, 0, CF_TEXT, XTYP_EXECUTE, 10000, NULL),
              (HDDEDATA)0);
}

TEST_F(DesktopShell, DdemlRefusesToStartAsOftenAsTheDesktopSays) {
    Load("ddeml refuses = 2\n");
    for (int attempt = 1; attempt <= 2; attempt++) {
        EXPECT_EQ(DdeInitializeA(&instance, RecordingCallback, APPCMD_CLIENTONLY, 0), (UINT)DMLERR_SYS_ERROR);
        EXPECT_EQ(instance, 0u);
    }
    EXPECT_EQ(DdeInitializeA(&instance, RecordingCallback, APPCMD_CLIENTONLY, 0), (UINT)DMLERR_NO_ERROR);
    EXPECT_NE(instance, 0u);

    LoadFresh("ddeml refuses = always\n");
    for (int attempt = 1; attempt <= 5; attempt++)
        EXPECT_EQ(DdeInitializeA(&instance, RecordingCallback, APPCMD_CLIENTONLY, 0), (UINT)DMLERR_SYS_ERROR);
}

struct DelayCase {
    const char *shell;
    bool execute;
    bool succeeds;
    UINT error;
    DWORD waited;
};

TEST_F(DesktopShell, SlowShellAnswersWithinTheTimeoutOrTheCallFails) {
    const DelayCase cases[] = {
        {"groups = Main\ndelay = 250 ms\n", true, true, DMLERR_NO_ERROR, 250},
        {"groups = Main\ndelay = 12000 ms\n", true, false, DMLERR_EXECACKTIMEOUT, 10000},
        {"groups = Main\ndelay = 12000\n", false, false, DMLERR_DATAACKTIMEOUT, 10000},
        {"groups = Main\ndelay = 10000 ms\n", false, true, DMLERR_NO_ERROR, 10000},
    };
    for (const DelayCase &c : cases) {
        SCOPED_TRACE(c.shell);
        LoadFresh(c.shell);
        Connect();
        DWORD before = GetTickCount();
        bool ok = c.execute ? Execute("[CreateGroup(T)]") : RequestGroups() != "<none>";
        EXPECT_EQ(GetTickCount() - before, c.waited);
        EXPECT_EQ(ok, c.succeeds);
        EXPECT_EQ(DdeGetLastError(instance), c.error);
    }
}

// A message handled in the modal loop of a slow transaction cannot start another.
HCONV nestedConversation;
HDDEDATA nestedResult = (HDDEDATA)1;

LRESULT CALLBACK NestingWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_USER) return DefWindowProcA(window, message, wParam, lParam);
    nestedResult = DdeClientTransaction((LPBYTE) "[CreateGroup(Inner)]", 21, nestedConversation, 0, CF_TEXT,
                                        XTYP_EXECUTE, 10000, NULL);
    return 0;
}

TEST_F(DesktopShell, ModalLoopHandlesMessagesButNoSecondTransaction) {
    Load("delay = 100 ms\n");
    Connect();
    WNDCLASSA wc = {};
    wc.lpfnWndProc = NestingWindowProc;
    wc.lpszClassName = "NESTING";
    RegisterClassA(&wc);
    HWND window = CreateWindowExA(0, "NESTING", "", WS_POPUP, 0, 0, 10, 10, NULL, NULL, NULL, NULL);
    nestedConversation = conversation;
    PostMessageA(window, WM_USER, 0, 0);
    EXPECT_TRUE(Execute("[CreateGroup(Outer)]"));
    EXPECT_EQ(nestedResult, (HDDEDATA)0);
    EXPECT_EQ(DdeGetLastError(instance), (UINT)DMLERR_REENTRANCY);
    EXPECT_EQ(State(), "group \"Outer\"\n");
    DestroyWindow(window);
}

TEST_F(DesktopShell, ShellThatClosesOnExitProgmanEndsTheConversation) {
    Load("exit on ExitProgman = yes\n");
    Connect();
    EXPECT_TRUE(Execute("[ExitProgman(1)]"));
    EXPECT_EQ(callbackTypes, (std::vector<UINT>{XTYP_DISCONNECT, XTYP_UNREGISTER}));
    EXPECT_FALSE(Execute("[CreateGroup(T)]"));
    EXPECT_EQ(DdeGetLastError(instance), (UINT)DMLERR_NO_CONV_ESTABLISHED);
    EXPECT_FALSE(DdeDisconnect(conversation));
    // It does not come back in this run.
    EXPECT_EQ(DdeConnect(instance, progman, progman, NULL), (HCONV)0);
    EXPECT_TRUE(DdeUninitialize(instance));
}

TEST_F(DesktopShell, CallbackFiltersAndTheDefaultShellThatStays) {
    Load("exit on ExitProgman = yes\n");
    Connect(APPCMD_CLIENTONLY | CBF_SKIP_DISCONNECTS | CBF_SKIP_UNREGISTRATIONS);
    EXPECT_TRUE(Execute("[ExitProgman(1)]"));
    EXPECT_TRUE(callbackTypes.empty());

    LoadFresh("");
    Connect();
    EXPECT_TRUE(Execute("[ExitProgman(1)]"));
    EXPECT_TRUE(Execute("[CreateGroup(T)]"));
    EXPECT_TRUE(callbackTypes.empty());
    EXPECT_TRUE(DdeDisconnect(conversation));
    EXPECT_FALSE(DdeDisconnect(conversation));
}

TEST_F(DesktopShell, HandlesBelongToTheirInstance) {
    Load("groups = Main\n");
    Connect();
    // String handles compare without regard to case and are counted per instance.
    HSZ lower = DdeCreateStringHandleA(instance, "progman", CP_WINANSI);
    EXPECT_EQ(DdeCmpStringHandles(lower, progman), 0);
    char text[16];
    EXPECT_EQ(DdeQueryStringA(instance, lower, text, sizeof text, CP_WINANSI), 7u);
    EXPECT_STREQ(text, "PROGMAN");
    EXPECT_TRUE(DdeFreeStringHandle(instance, lower));
    EXPECT_TRUE(DdeFreeStringHandle(instance, progman));
    EXPECT_FALSE(DdeFreeStringHandle(instance, progman));
    EXPECT_EQ(DdeCreateStringHandleA(instance, std::string(256, 'x').c_str(), CP_WINANSI), (HSZ)0);
    EXPECT_EQ(DdeGetLastError(instance), (UINT)DMLERR_INVALIDPARAMETER);
    // A client-only instance cannot offer a service.
    EXPECT_EQ(DdeNameService(instance, progman, 0, DNS_REGISTER), (HDDEDATA)0);
    EXPECT_EQ(DdeGetLastError(instance), (UINT)DMLERR_DLL_USAGE);
    // The reply's data handle is the client's, and goes with its instance.
    HSZ item = DdeCreateStringHandleA(instance, "Groups", CP_WINANSI);
    HDDEDATA reply = DdeClientTransaction(NULL, 0, conversation, item, CF_TEXT, XTYP_REQUEST, 10000, NULL);
    ASSERT_NE(reply, (HDDEDATA)0);
    DWORD size = 0;
    EXPECT_NE(DdeAccessData(reply, &size), (LPBYTE)0);
    EXPECT_EQ(size, 7u);
    EXPECT_TRUE(DdeUninitialize(instance));
    EXPECT_EQ(DdeAccessData(reply, &size), (LPBYTE)0);
    EXPECT_FALSE(DdeFreeDataHandle(reply));
}

TEST_F(DesktopShell, TranscriptShowsEveryCallWithItsAnswer) {
    Load("groups = Main\nfail AddItem = always\n");
    Connect();
    RequestGroups();
    Execute("[CreateGroup(Main)]");
    Execute("[AddItem(a.exe,A)]");
    std::vector<std::string> lines = w32test::TranscriptEvents("dde");
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(w32test::JsonField(lines[0], "type"), "initialize");
    EXPECT_EQ(w32test::JsonField(lines[0], "flags"), "16");
    EXPECT_EQ(w32test::JsonField(lines[1], "type"), "connect");
    EXPECT_EQ(w32test::JsonField(lines[1], "service"), "PROGMAN");
    EXPECT_NE(w32test::JsonField(lines[1], "result"), "0");
    EXPECT_EQ(w32test::JsonField(lines[2], "type"), "request");
    EXPECT_EQ(w32test::JsonField(lines[2], "item"), "Groups");
    EXPECT_EQ(w32test::JsonField(lines[2], "data"), "Main\r\n");
    EXPECT_EQ(w32test::JsonField(lines[3], "command"), "[CreateGroup(Main)]");
    EXPECT_EQ(w32test::JsonField(lines[3], "result"), "1");
    EXPECT_EQ(w32test::JsonField(lines[4], "command"), "[AddItem(a.exe,A)]");
    EXPECT_EQ(w32test::JsonField(lines[4], "result"), "0");
    EXPECT_EQ(w32test::JsonField(lines[4], "error"), std::to_string(DMLERR_NOTPROCESSED));
}

TEST_F(DesktopShell, ShellExecuteOpensOnlyWhatExists) {
    Load("");
    w32test::WriteHostFile(sandbox + "/c/app/readme.txt", "read me\n");
    HINSTANCE opened = ShellExecuteA(NULL, NULL, "C:\\APP\\README.TXT", NULL, NULL, SW_SHOWMAXIMIZED);
    EXPECT_GT((uintptr_t)opened, 32u);
    EXPECT_EQ((uintptr_t)ShellExecuteA(NULL, "open", "C:\\APP\\MISSING.TXT", NULL, NULL, SW_SHOWNORMAL),
              (uintptr_t)SE_ERR_FNF);
    std::vector<std::string> lines = w32test::TranscriptEvents("shellexecute");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(w32test::JsonField(lines[0], "path"), "C:\\APP\\README.TXT");
    EXPECT_EQ(w32test::JsonField(lines[0], "verb"), "");
    EXPECT_EQ(w32test::JsonField(lines[0], "show"), std::to_string(SW_SHOWMAXIMIZED));
    EXPECT_EQ(w32test::JsonField(lines[1], "verb"), "open");
}

}  // namespace
