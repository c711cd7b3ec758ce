// The registry functions on the desktop's registry: keys, values and their types,
// sizes, rights and the administrator, deleted keys and keys with subkeys, the
// registry's REGEDIT4 text from the desktop file and after the calls, and faults.
#include <gtest/gtest.h>

#include <windows.h>

#include "tests/support/host_files.h"
#include "w32test.h"

namespace {

// The tests call the Windows registry functions in this process against a simulated desktop, and
// check both the returned codes and the REGEDIT4 text the desktop saves. Load must come before the
// first registry call, since it chooses the Windows version, the user's rights, the starting text
// and the faults. The saved text lives in the test's sandbox and outlasts a reload, so a second
// Load in one test stands for a later process that finds the earlier one's keys. A test that needs
// an empty registry again has to remove that state itself.
const char kNt[] = "version setup = 0x00000004\n";      // Windows NT 4.0
const char kWin95[] = "version setup = 0xC0000A04\n";  // the 95 family

class Registry : public ::testing::Test {
protected:
    void SetUp() override { sandbox = support::NewDirectory("registry"); }
    void TearDown() override { w32test::ResetDesktop(); }
    // The added text follows the [desktop] header, so its lines belong to that section until it
    // opens one of its own, such as [faults]. The reset first lets a test load several times,
    // while the sandbox keeps its files.
    void Load(const std::string &more) {
        w32test::ResetDesktop();
        w32test::LoadDesktop("[desktop]\ndrive C = c\n" + more, sandbox);
    }
    std::string Saved() { return support::ReadFile(sandbox + "/.w32-state/registry.reg"); }
    // Returns NULL when the call is expected to fail and sets no handle. A handle that was opened
    // is the caller's to close.
    HKEY Create(HKEY root, const char *path, REGSAM access, LONG expected = ERROR_SUCCESS) {
        HKEY key = NULL;
        DWORD disposition = 0;
        EXPECT_EQ(expected, RegCreateKeyExA(root, path, 0, NULL, REG_OPTION_NON_VOLATILE, access, NULL, &key,
                                            &disposition))
            << path;
        return key;
    }
    // The size counts the ending zero, as REG_SZ data does: "twelve chars" is stored as 13 bytes.
    void SetText(HKEY key, const char *name, const char *text, LONG expected = ERROR_SUCCESS) {
        EXPECT_EQ(expected, RegSetValueExA(key, name, 0, REG_SZ, (const BYTE *)text, lstrlenA(text) + 1)) << name;
    }
    std::string sandbox;
};

TEST_F(Registry, KeepsKeysAndValuesAsRegeditText) {
    Load(kNt);
    HKEY key = NULL;
    DWORD disposition = 0;
    // One call makes the missing parents too, which is why the saved text has sections for
    // Software and Sample.
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Sample\\Uninstall", 0, NULL, 0,
                                             KEY_ALL_ACCESS, NULL, &key, &disposition));
    EXPECT_EQ((DWORD)REG_CREATED_NEW_KEY, disposition);
    SetText(key, "DisplayName", "Sample \"Quoted\" C:\\APP");
    DWORD size = 0x1234;
    EXPECT_EQ(ERROR_SUCCESS, RegSetValueExA(key, "EstimatedSize", 0, REG_DWORD, (const BYTE *)&size, 4));
    // A NULL name means the key's default value, which REGEDIT4 writes as @.
    EXPECT_EQ(ERROR_SUCCESS, RegSetValueExA(key, NULL, 0, REG_BINARY, (const BYTE *)"\x01\xff", 2));
    // The four bytes are the three characters and the ending zero, hence 25,58,25,00 in the text.
    EXPECT_EQ(ERROR_SUCCESS, RegSetValueExA(key, "Path", 0, REG_EXPAND_SZ, (const BYTE *)"%X%", 4));
    SetText(key, "displayname", "Sample");  // the same value, without regard to case
    EXPECT_EQ(ERROR_SUCCESS, RegCloseKey(key));
    // Key names also match without regard to case. The saved text below keeps the spelling from
    // the first creation.
    HKEY again = Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\sample\\UNINSTALL", KEY_READ);
    EXPECT_EQ(ERROR_SUCCESS, RegCloseKey(again));
    // The exact comparison pins the order as well: values stand in the order they were first set,
    // and the second write to DisplayName changes its data but neither its place nor its spelling.
    EXPECT_EQ(Saved(),
              "REGEDIT4\r\n\r\n"
              "[HKEY_LOCAL_MACHINE\\Software]\r\n\r\n"
              "[HKEY_LOCAL_MACHINE\\Software\\Sample]\r\n\r\n"
              "[HKEY_LOCAL_MACHINE\\Software\\Sample\\Uninstall]\r\n"
              "\"DisplayName\"=\"Sample\"\r\n"
              "\"EstimatedSize\"=dword:00001234\r\n"
              "@=hex:01,ff\r\n"
              "\"Path\"=hex(2):25,58,25,00\r\n\r\n");
}

TEST_F(Registry, StartsFromTheDesktopsTextAndSharesItWithTheNextProcess) {
    // The text covers what the reader must cope with: a comment, escaped quotes, hex bytes
    // continued on the next line after a backslash, and a default value of 0x2a, which is 42.
    support::WriteFile(sandbox + "/start.reg",
                       "REGEDIT4\r\n\r\n; a comment\r\n[HKEY_CURRENT_USER\\Software\\Old]\r\n"
                       "\"Name\"=\"old \\\"one\\\"\"\r\n\"Bytes\"=hex:01,02,\\\r\n  03\r\n@=dword:0000002a\r\n");
    // The transcript goes into this directory, and the registry's text is expected there too,
    // equal to the saved state.
    support::MakeDirs(sandbox + "/out");
    Load(std::string(kNt) + "registry = start.reg\ntranscript = out/run.jsonl\n");
    HKEY key = NULL;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Old", 0, KEY_ALL_ACCESS, &key));
    char text[32];
    DWORD type = 0, size = sizeof text;
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExA(key, "Name", NULL, &type, (BYTE *)text, &size));
    EXPECT_EQ((DWORD)REG_SZ, type);
    EXPECT_STREQ("old \"one\"", text);
    // Nine characters once the escapes are resolved, and the ending zero.
    EXPECT_EQ(10u, size);
    // The size is both input and output: the last query left 10 in it, so it must be set to the
    // buffer's room again.
    size = sizeof text;
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExA(key, "Bytes", NULL, &type, (BYTE *)text, &size));
    EXPECT_EQ(std::string("\x01\x02\x03", 3), std::string(text, size));
    EXPECT_EQ(ERROR_SUCCESS, RegDeleteValueA(key, "Bytes"));
    RegCloseKey(key);
    // Another process of the desktop sees what this one left.
    Load(std::string(kNt) + "registry = start.reg\ntranscript = out/run.jsonl\n");
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Old", 0, KEY_READ, &key));
    DWORD number = 0;
    size = sizeof number;
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExA(key, NULL, NULL, &type, (BYTE *)&number, &size));
    EXPECT_EQ(42u, number);
    // The desktop names start.reg again, and that file still has Bytes. Its absence shows that the
    // saved state takes precedence over the starting text.
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegQueryValueExA(key, "Bytes", NULL, &type, NULL, &size));
    RegCloseKey(key);
    EXPECT_EQ(support::ReadFile(sandbox + "/out/registry.reg"), Saved());
    EXPECT_EQ(Saved(), "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software]\r\n\r\n[HKEY_CURRENT_USER\\Software\\Old]\r\n"
                       "\"Name\"=\"old \\\"one\\\"\"\r\n@=dword:0000002a\r\n\r\n");
}

TEST_F(Registry, QueriesGiveSizesAndAskForRoom) {
    Load(kNt);
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Sizes", KEY_ALL_ACCESS);
    SetText(key, "Text", "twelve chars");
    DWORD type = 0, size = 0;
    // With no buffer the query succeeds and only reports the size.
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExA(key, "Text", NULL, &type, NULL, &size));
    EXPECT_EQ(13u, size);
    char small[4] = "abc";
    size = sizeof small;
    // A buffer that is too small gets no partial data: the needed size is reported and the old
    // contents stay.
    EXPECT_EQ(ERROR_MORE_DATA, RegQueryValueExA(key, "Text", NULL, &type, (BYTE *)small, &size));
    EXPECT_EQ(13u, size);
    EXPECT_STREQ("abc", small);
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegQueryValueExA(key, "None", NULL, &type, NULL, &size));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegDeleteValueA(key, "None"));
    HKEY missing = NULL;
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Nothing", 0, KEY_READ, &missing));
    // A leading backslash makes the path malformed, which is a different error from a key that is
    // not there.
    EXPECT_EQ(ERROR_BAD_PATHNAME, RegOpenKeyExA(HKEY_CURRENT_USER, "\\Software", 0, KEY_READ, &missing));
    RegCloseKey(key);
    EXPECT_EQ(ERROR_INVALID_HANDLE, RegCloseKey(key));
}

// Each handle has the rights it was opened with; on Windows NT only an
// administrator changes the machine's keys, on the 95 family anybody does.
TEST_F(Registry, RightsOfTheHandleAndOfTheUser) {
    Load(std::string(kNt) + "administrator = no\n");
    // The refused call gives no handle, so there is nothing to close.
    Create(HKEY_LOCAL_MACHINE, "Software\\Denied", KEY_WRITE, ERROR_ACCESS_DENIED);
    HKEY user = Create(HKEY_CURRENT_USER, "Software\\Mine", KEY_WRITE);
    SetText(user, "A", "a");
    DWORD size = 0;
    // KEY_WRITE does not include the right to query, even for the size alone and even on the
    // handle that set the value.
    EXPECT_EQ(ERROR_ACCESS_DENIED, RegQueryValueExA(user, "A", NULL, NULL, NULL, &size));
    RegCloseKey(user);
    HKEY reader = NULL;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Mine", 0, KEY_READ, &reader));
    SetText(reader, "B", "b", ERROR_ACCESS_DENIED);
    EXPECT_EQ(ERROR_ACCESS_DENIED, RegDeleteValueA(reader, "A"));
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExA(reader, "A", NULL, NULL, NULL, &size));
    RegCloseKey(reader);
    // The empty path names the root itself. Asking for read access succeeds without an
    // administrator, even through the creating call.
    HKEY machineRead = Create(HKEY_LOCAL_MACHINE, "", KEY_READ);
    EXPECT_NE(nullptr, machineRead);
    EXPECT_EQ(Saved().find("Denied"), std::string::npos);

    // The same user without administrator rights now runs on the 95 family, where writing to the
    // machine's keys succeeds.
    Load(std::string(kWin95) + "administrator = no\n");
    HKEY machine = Create(HKEY_LOCAL_MACHINE, "Software\\Allowed", KEY_WRITE);
    SetText(machine, "A", "a");
    RegCloseKey(machine);
}

TEST_F(Registry, DeletingKeys) {
    for (bool nt : {true, false}) {
        SCOPED_TRACE(nt ? "Windows NT" : "95 family");
        // Without this the second round would start from the keys the first one saved.
        support::RemoveTree(sandbox + "/.w32-state");
        Load(nt ? kNt : kWin95);
        HKEY leaf = Create(HKEY_CURRENT_USER, "Software\\Top\\Leaf", KEY_ALL_ACCESS);
        // Top still has the subkey Leaf. Windows NT refuses to delete such a key, so the leaf has
        // to go first; the 95 family deletes the whole tree at once.
        EXPECT_EQ(nt ? ERROR_ACCESS_DENIED : ERROR_SUCCESS, RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Top"));
        if (nt) {
            EXPECT_EQ(ERROR_SUCCESS, RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Top\\Leaf"));
            EXPECT_EQ(ERROR_SUCCESS, RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Top"));
        }
        // The handle of a deleted key is still a handle, of nothing.
        SetText(leaf, "A", "a", ERROR_KEY_DELETED);
        EXPECT_EQ(ERROR_SUCCESS, RegCloseKey(leaf));
        EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Top"));
        EXPECT_EQ(ERROR_BAD_PATHNAME, RegDeleteKeyA(HKEY_CURRENT_USER, ""));
        // The parent Software stays, and the value refused on the deleted key has left no trace.
        EXPECT_EQ(Saved(), "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software]\r\n\r\n");
    }
}

TEST_F(Registry, AFaultMakesTheChosenCallFail) {
    // The word "error" with a number makes the call return that number, while "fail" gives
    // ERROR_ACCESS_DENIED, as the second half shows.
    Load(std::string(kNt) + "[faults]\nregistry RegSetValueExA = fail\nregistry RegCreateKeyExA = error 1021\n");
    Create(HKEY_CURRENT_USER, "Software\\X", KEY_ALL_ACCESS, 1021);
    // Loaded again without the fault on creating, since setting a value needs a key that opens.
    Load(std::string(kNt) + "[faults]\nregistry RegSetValueExA = fail\n");
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\X", KEY_ALL_ACCESS);
    SetText(key, "A", "a", ERROR_ACCESS_DENIED);
    RegCloseKey(key);
    EXPECT_EQ(Saved().find("\"A\""), std::string::npos);
}

TEST_F(Registry, AStartingTextThatIsNoRegistryEndsTheRun) {
    support::WriteFile(sandbox + "/bad.reg", "REGEDIT4\r\n\"Value\"=\"before any key\"\r\n");
    // The block runs in a child process, so ending the run does not end the tests. It holds both
    // the load and the first open, so the test passes whichever of them reads the text.
    EXPECT_EXIT(
        {
            Load("registry = bad.reg\n");
            HKEY key = NULL;
            RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &key);
        },
        testing::ExitedWithCode(70), "line 2: a value before the first key");
}

}  // namespace
