// The layer's DDEML, with the desktop's shell as its server: starting it, string
// and data handles per instance, timeouts and the modal loop of a slow
// transaction, the callback and its filters, and the transcript of every call.
#include "shell_conversation.h"
#include "tests/support/recorded.h"

namespace {

using Ddeml = DesktopShell;

TEST_F(Ddeml, AbsentShellRefusesTheConnection) {
    Load("service = absent\n");
    ASSERT_EQ(DdeInitializeA(&instance, RecordingCallback, APPCMD_CLIENTONLY, 0), (UINT)DMLERR_NO_ERROR);
    HSZ name = DdeCreateStringHandleA(instance, "PROGMAN", CP_WINANSI);
    // Reading the error also clears it, so the second DdeGetLastError below reports none.
    EXPECT_EQ(DdeConnect(instance, name, name, NULL), (HCONV)0);
    EXPECT_EQ(DdeGetLastError(instance), (UINT)DMLERR_NO_CONV_ESTABLISHED);
    EXPECT_EQ(DdeGetLastError(instance), (UINT)DMLERR_NO_ERROR);
    // The length counts the terminating zero: 16 characters plus 1. With no conversation handle,
    // the transaction fails at once.
    EXPECT_EQ(DdeClientTransaction((LPBYTE) "[ExitProgman(1)]", 17, 0, 0, CF_TEXT, XTYP_EXECUTE, 10000, NULL),
              (HDDEDATA)0);
}

TEST_F(Ddeml, DdemlRefusesToStartAsOftenAsTheDesktopSays) {
    Load("ddeml refuses = 2\n");
    for (int attempt = 1; attempt <= 2; attempt++) {
        EXPECT_EQ(DdeInitializeA(&instance, RecordingCallback, APPCMD_CLIENTONLY, 0), (UINT)DMLERR_SYS_ERROR);
        // A refusal must leave the instance at 0, because DdeInitializeA takes a nonzero value as
        // an existing instance to change. The third attempt passes the same variable again.
        EXPECT_EQ(instance, 0u);
    }
    EXPECT_EQ(DdeInitializeA(&instance, RecordingCallback, APPCMD_CLIENTONLY, 0), (UINT)DMLERR_NO_ERROR);
    EXPECT_NE(instance, 0u);

    LoadFresh("ddeml refuses = always\n");
    for (int attempt = 1; attempt <= 5; attempt++)
        EXPECT_EQ(DdeInitializeA(&instance, RecordingCallback, APPCMD_CLIENTONLY, 0), (UINT)DMLERR_SYS_ERROR);
}

// One delay setting and what a single transaction makes of it. execute chooses between a command
// and a request, which report different timeout errors; waited is the expected advance of the tick
// count in milliseconds.
struct DelayCase {
    const char *shell;
    bool execute;
    bool succeeds;
    UINT error;
    DWORD waited;
};

TEST_F(Ddeml, SlowShellAnswersWithinTheTimeoutOrTheCallFails) {
    // A delay of 12000 exceeds the timeout, so the call gives up after 10000, not 12000. A delay
    // of exactly 10000 still counts as answered. The unit may be left out.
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
        // Exact equality works because the ticks come from the desktop's simulated clock, which
        // the wait moves forward.
        EXPECT_EQ(GetTickCount() - before, c.waited);
        EXPECT_EQ(ok, c.succeeds);
        EXPECT_EQ(DdeGetLastError(instance), c.error);
    }
}

// A message handled in the modal loop of a slow transaction cannot start another.
HCONV nestedConversation;
// Starts nonzero so that the 0 expected later proves the nested call was made and refused.
HDDEDATA nestedResult = (HDDEDATA)1;

// Runs while the outer transaction waits and tries a second one on the same conversation. The
// length 21 is the 20 characters of the command plus its zero byte.
LRESULT CALLBACK NestingWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_USER) return DefWindowProcA(window, message, wParam, lParam);
    nestedResult = DdeClientTransaction((LPBYTE) "[CreateGroup(Inner)]", 21, nestedConversation, 0, CF_TEXT,
                                        XTYP_EXECUTE, 10000, NULL);
    return 0;
}

TEST_F(Ddeml, ModalLoopHandlesMessagesButNoSecondTransaction) {
    // Without a delay there would be no waiting period in which the posted message has to be
    // handled.
    Load("delay = 100 ms\n");
    Connect();
    WNDCLASSA wc = {};
    wc.lpfnWndProc = NestingWindowProc;
    wc.lpszClassName = "NESTING";
    RegisterClassA(&wc);
    HWND window = CreateWindowExA(0, "NESTING", "", WS_POPUP, 0, 0, 10, 10, NULL, NULL, NULL, NULL);
    // The window procedure cannot reach the fixture's members, so the handle is passed through a
    // file-level variable, set before the message can be dispatched.
    nestedConversation = conversation;
    // Posted, not sent: SendMessageA would run the procedure right here, before the outer
    // transaction has begun.
    PostMessageA(window, WM_USER, 0, 0);
    EXPECT_TRUE(Execute("[CreateGroup(Outer)]"));
    EXPECT_EQ(nestedResult, (HDDEDATA)0);
    // The outer command succeeded, yet the error left by the refused inner one can still be read.
    // The state holds Outer alone, so Inner did not reach the shell.
    EXPECT_EQ(DdeGetLastError(instance), (UINT)DMLERR_REENTRANCY);
    EXPECT_EQ(State(), "group \"Outer\"\n");
    DestroyWindow(window);
}

TEST_F(Ddeml, CallbackFiltersAndTheDefaultShellThatStays) {
    Load("exit on ExitProgman = yes\n");
    // The shell closes on this command, which without the two filter flags brings a disconnect and
    // an unregister callback.
    Connect(APPCMD_CLIENTONLY | CBF_SKIP_DISCONNECTS | CBF_SKIP_UNREGISTRATIONS);
    EXPECT_TRUE(Execute("[ExitProgman(1)]"));
    EXPECT_TRUE(callbackTypes.empty());

    // Without the exit setting the shell accepts ExitProgman and stays, so the next command on the
    // same conversation works and no callback comes.
    LoadFresh("");
    Connect();
    EXPECT_TRUE(Execute("[ExitProgman(1)]"));
    EXPECT_TRUE(Execute("[CreateGroup(T)]"));
    EXPECT_TRUE(callbackTypes.empty());
    EXPECT_TRUE(DdeDisconnect(conversation));
    // The first disconnect ended the conversation, so its handle is no longer valid.
    EXPECT_FALSE(DdeDisconnect(conversation));
}

TEST_F(Ddeml, HandlesBelongToTheirInstance) {
    Load("groups = Main\n");
    Connect();
    // String handles compare without regard to case and are counted per instance.
    HSZ lower = DdeCreateStringHandleA(instance, "progman", CP_WINANSI);
    EXPECT_EQ(DdeCmpStringHandles(lower, progman), 0);
    char text[16];
    // The equal string shares the existing one, so the query gives back the earlier spelling,
    // PROGMAN. The count of 7 leaves out the terminating zero.
    EXPECT_EQ(DdeQueryStringA(instance, lower, text, sizeof text, CP_WINANSI), 7u);
    EXPECT_STREQ(text, "PROGMAN");
    // The string was created twice in this instance, so two frees succeed and the third finds
    // nothing.
    EXPECT_TRUE(DdeFreeStringHandle(instance, lower));
    EXPECT_TRUE(DdeFreeStringHandle(instance, progman));
    EXPECT_FALSE(DdeFreeStringHandle(instance, progman));
    // A string handle holds at most 255 characters; 256 is one too many.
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
    // "Main", CR LF and the zero byte: 4 + 2 + 1.
    EXPECT_EQ(size, 7u);
    // The reply is deliberately not freed first: ending the instance must invalidate it, so both
    // later uses of the handle fail.
    EXPECT_TRUE(DdeUninitialize(instance));
    EXPECT_EQ(DdeAccessData(reply, &size), (LPBYTE)0);
    EXPECT_FALSE(DdeFreeDataHandle(reply));
}

TEST_F(Ddeml, TranscriptShowsEveryCallWithItsAnswer) {
    Load("groups = Main\nfail AddItem = always\n");
    Connect();
    RequestGroups();
    Execute("[CreateGroup(Main)]");
    Execute("[AddItem(a.exe,A)]");
    std::vector<std::string> lines = support::RecordedLines("dde");
    // One line for the start, one for the connection, one for the request and one for either
    // command.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(support::FieldOf(lines[0], "type"), "initialize");
    // APPCMD_CLIENTONLY is 0x10, recorded in decimal.
    EXPECT_EQ(support::FieldOf(lines[0], "flags"), "16");
    EXPECT_EQ(support::FieldOf(lines[1], "type"), "connect");
    EXPECT_EQ(support::FieldOf(lines[1], "service"), "PROGMAN");
    EXPECT_NE(support::FieldOf(lines[1], "result"), "0");
    EXPECT_EQ(support::FieldOf(lines[2], "type"), "request");
    EXPECT_EQ(support::FieldOf(lines[2], "item"), "Groups");
    // The recorded data ends before the zero byte that the reply itself carries.
    EXPECT_EQ(support::FieldOf(lines[2], "data"), "Main\r\n");
    EXPECT_EQ(support::FieldOf(lines[3], "command"), "[CreateGroup(Main)]");
    // Creating a group that exists already is a success; it also makes Main the current group, so
    // the AddItem after it fails because of the fault setting alone.
    EXPECT_EQ(support::FieldOf(lines[3], "result"), "1");
    EXPECT_EQ(support::FieldOf(lines[4], "command"), "[AddItem(a.exe,A)]");
    EXPECT_EQ(support::FieldOf(lines[4], "result"), "0");
    EXPECT_EQ(support::FieldOf(lines[4], "error"), std::to_string(DMLERR_NOTPROCESSED));
}

}  // namespace
