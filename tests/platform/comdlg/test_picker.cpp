// The common dialogs' directory picker, answered by the scripted user: the name
// from the file buffer in the picked directory, cancel, a pending quit request,
// and what it refuses.
#include "user_fixture.h"

#include "w32test.h"

#include <commdlg.h>

#include <cstring>
#include "tests/support/recorded.h"

namespace {

using FilePicker = UserDesktop;

OPENFILENAMEA Picker(char *file, DWORD size, const char *initial) {
    OPENFILENAMEA ofn;
    memset(&ofn, 0, sizeof ofn);
    ofn.lStructSize = OPENFILENAME_SIZE_VERSION_400A;
    ofn.lpstrFile = file;
    ofn.nMaxFile = size;
    ofn.lpstrInitialDir = initial;
    ofn.lpstrTitle = "Select Existing Directory";
    ofn.Flags = OFN_HIDEREADONLY | OFN_NOREADONLYRETURN | OFN_NOTESTFILECREATE;
    return ofn;
}

// OK takes the file name the buffer held on entry: a plain name in the picked
// directory, a full path as it stands, whatever directory is shown.
TEST_F(FilePicker, AnswersWithTheBuffersNameInThePickedDirectory) {
    struct Case {
        const char *script;
        const char *start;  // what the file buffer holds
        BOOL result;
        const char *path;
        int offset;
    } cases[] = {
        {"[user]\non picker : pick \"C:\\\\apps\"\n", "foo", TRUE, "C:\\apps\\foo", 8},
        {"[user]\non picker : pick \"c:\\\\\"\n", "foo", TRUE, "C:\\foo", 3},
        {"[user]\non picker : pick \"C:\\\\APPS\"\n", "D:\\OLD\\foo", TRUE, "D:\\OLD\\foo", 7},
        {"[user]\non picker : pick \"C:\\\\APPS\"\n", "C:\\foo", TRUE, "C:\\foo", 3},
        {"[user]\non picker : pick \"C:\\\\APPS\"\n", "\\OLD\\foo", TRUE, "C:\\OLD\\foo", 7},
        {"[user]\non picker : pick \"C:\\\\\"\n", "APPS\\foo", TRUE, "C:\\APPS\\foo", 8},
        {"[user]\non picker : wait 100 ; cancel\n", "foo", FALSE, "foo", 0},
    };
    for (const Case &c : cases) {
        w32test::ResetDesktop();
        Load(c.script);
        char file[256];
        strcpy(file, c.start);
        OPENFILENAMEA ofn = Picker(file, sizeof file, "C:\\");
        EXPECT_EQ(GetOpenFileNameA(&ofn), c.result) << c.script;
        EXPECT_STREQ(file, c.path) << c.script;
        if (c.result) {
            EXPECT_EQ(ofn.nFileOffset, c.offset) << c.script;
        }
        std::vector<std::string> pickers = support::RecordedLines("picker");
        ASSERT_EQ(pickers.size(), 1u);
        EXPECT_EQ(support::FieldOf(pickers[0], "result"), c.result ? c.path : "");
    }
}

TEST_F(FilePicker, RefusesWhatItCannotAnswer) {
    Load("[user]\non picker : pick \"C:\\\\NOWHERE\"\n");
    char file[256] = "foo";
    OPENFILENAMEA ofn = Picker(file, sizeof file, "C:\\");
    EXPECT_EXIT(GetOpenFileNameA(&ofn), ::testing::ExitedWithCode(70), "no directory C:\\\\NOWHERE");
    ofn.lStructSize = 12;
    EXPECT_FALSE(GetOpenFileNameA(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), (DWORD)CDERR_STRUCTSIZE);
    char tiny[6] = "foo";
    OPENFILENAMEA small = Picker(tiny, sizeof tiny, "C:\\");
    w32test::ResetDesktop();
    Load("[user]\non picker : pick \"C:\\\\APPS\"\n");
    EXPECT_FALSE(GetOpenFileNameA(&small));
    EXPECT_EQ(CommDlgExtendedError(), (DWORD)FNERR_BUFFERTOOSMALL);
    w32test::ResetDesktop();
    Load();
    ofn = Picker(file, sizeof file, "C:\\");
    EXPECT_EXIT(GetOpenFileNameA(&ofn), ::testing::ExitedWithCode(70), "picker \"Select Existing Directory\" is open");
}

// A quit request pending when the picker opens ends its modal loop at once: it
// returns as if cancelled, without taking the script's answer, and the request
// stays for the loop outside.
TEST_F(FilePicker, APendingQuitClosesItAtOnce) {
    Load("[user]\non picker : pick \"C:\\\\apps\"\n");
    PostQuitMessage(2);
    char file[256] = "foo";
    OPENFILENAMEA ofn = Picker(file, sizeof file, "C:\\");
    EXPECT_FALSE(GetOpenFileNameA(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_STREQ(file, "foo");
    EXPECT_TRUE(support::RecordedLines("user").empty());
    MSG m;
    EXPECT_FALSE(GetMessageA(&m, nullptr, 0, 0));
    EXPECT_EQ(m.wParam, 2u);
}

}  // namespace
