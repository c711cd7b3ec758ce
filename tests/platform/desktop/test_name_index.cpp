// Names looked up without regard to case in directories that other processes
// change: every answer is the directory's as it stands, and a missing name costs no
// reading of the directory once it is indexed.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

#include <windows.h>

#include "desktop/desktop.h"
#include "w32test.h"
#include "tests/support/host_files.h"

namespace {

// Checks that looking up Windows names in host directories stays exact while another process
// changes those directories. A test first looks up a missing name, which makes the layer index the
// directory, then lets a forked child change the files and asks again through HostPath or
// FindFirstFileA. The spelling of the answer tells the outcome: an existing file comes back as the
// host spells it, a missing one as the caller wrote it. The last tests count directory reads and
// use more directories than the index holds.
class NameIndex : public ::testing::Test {
protected:
    void SetUp() override {
        sandbox = support::NewDirectory("names");
        w32test::LoadDesktop("[desktop]\ndrive C = c\n", sandbox);
        support::WriteFile(Host("OUTER/APP/Readme.Txt"), "r");
        support::WriteFile(Host("OUTER/APP/Sub/Inner.Dat"), "i");
    }
    void TearDown() override { w32test::ResetDesktop(); }
    std::string Host(const std::string &relative) const { return sandbox + "/c/" + relative; }
    // The host path of a Windows path, relative to drive C's directory.
    std::string Found(const std::string &winPath) const {
        std::string host;
        EXPECT_TRUE(w32::HostPath(winPath, host)) << winPath;
        std::string base = sandbox + "/c/";
        // A path outside drive C's directory is returned whole, so a wrong answer shows up in the
        // failure message instead of being cut.
        return host.compare(0, base.size(), base) == 0 ? host.substr(base.size()) : host;
    }
    std::string sandbox;
};

// Runs the change in another process and waits for it to end.
void InAnotherProcess(const std::function<void()> &change) {
    // Output still buffered here would be copied into the child and could be written twice.
    fflush(nullptr);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        change();
        // Leaves without running the exit handlers and buffer flushes that the child inherited
        // from the test program.
        _exit(0);
    }
    int status = 0;
    // Waiting for the child makes sure the change is complete before the lookups that follow.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

void Touch(const std::string &path) {
    if (FILE *f = fopen(path.c_str(), "w")) fclose(f);
}

TEST_F(NameIndex, AnswersFollowChangesMadeByOtherProcesses) {
    const std::string app = Host("OUTER/APP/");
    // Each case gives one change and the answers wanted after it. "OUTER/APP/README.TXT" in
    // capitals means that the file must no longer be found, "OUTER/APP/Readme.Txt" that it must.
    const struct Case {
        const char *what;
        std::function<void()> change;
        std::vector<std::pair<const char *, const char *>> lookups;  // Windows path, host path found
    } cases[] = {
        {"a file created", [&] { Touch(app + "New.Txt"); }, {{"C:\\OUTER\\APP\\NEW.TXT", "OUTER/APP/New.Txt"}}},
        {"a directory created", [&] { mkdir((app + "NewDir").c_str(), 0755); },
         {{"C:\\OUTER\\APP\\NEWDIR\\X", "OUTER/APP/NewDir/X"}}},
        {"a file deleted", [&] { unlink((app + "Readme.Txt").c_str()); },
         {{"C:\\OUTER\\APP\\README.TXT", "OUTER/APP/README.TXT"}}},
        {"a file renamed",
         [&] { rename((app + "Readme.Txt").c_str(), (app + "Other.Txt").c_str()); },
         {{"C:\\OUTER\\APP\\README.TXT", "OUTER/APP/README.TXT"}, {"C:\\OUTER\\APP\\OTHER.TXT", "OUTER/APP/Other.Txt"}}},
        {"a file moved in and another out",
         [&] {
             rename((app + "Sub/Inner.Dat").c_str(), (app + "Inner.Dat").c_str());
             rename((app + "Readme.Txt").c_str(), (app + "Sub/Readme.Txt").c_str());
         },
         {{"C:\\OUTER\\APP\\INNER.DAT", "OUTER/APP/Inner.Dat"},
          {"C:\\OUTER\\APP\\README.TXT", "OUTER/APP/README.TXT"},
          {"C:\\OUTER\\APP\\SUB\\README.TXT", "OUTER/APP/Sub/Readme.Txt"}}},
        {"a file replaced by one spelt otherwise",
         [&] {
             // The name is the same apart from case, so an index that noted only the deletion, or
             // kept the old spelling, would give the wrong host path.
             unlink((app + "Readme.Txt").c_str());
             Touch(app + "readme.TXT");
         },
         {{"C:\\OUTER\\APP\\README.txt", "OUTER/APP/readme.TXT"}}},
        {"the directory renamed and another made in its place",
         [&] {
             // The index made before belongs to the directory that is now APP2. If it were kept
             // for the path, README.TXT would still be found in the new APP, which holds only
             // Fresh.Txt.
             rename(app.c_str(), Host("OUTER/APP2").c_str());
             mkdir(app.c_str(), 0755);
             Touch(app + "Fresh.Txt");
         },
         {{"C:\\OUTER\\APP\\FRESH.TXT", "OUTER/APP/Fresh.Txt"},
          {"C:\\OUTER\\APP\\README.TXT", "OUTER/APP/README.TXT"},
          {"C:\\OUTER\\APP2\\README.TXT", "OUTER/APP2/Readme.Txt"}}},
        {"the directory removed and made again",
         [&] {
             support::RemoveTree(app);
             mkdir(app.c_str(), 0755);
             Touch(app + "Later.Txt");
         },
         {{"C:\\OUTER\\APP\\LATER.TXT", "OUTER/APP/Later.Txt"}, {"C:\\OUTER\\APP\\README.TXT", "OUTER/APP/README.TXT"}}},
        {"its parent renamed and another made in its place",
         [&] {
             // Nothing inside APP changes here, only the name of the directory above it. Watching
             // APP alone would miss this, and the old index would answer for the new tree.
             rename(Host("OUTER").c_str(), Host("OUTER2").c_str());
             support::MakeDirs(app);
             Touch(app + "Fresh.Txt");
         },
         {{"C:\\OUTER\\APP\\FRESH.TXT", "OUTER/APP/Fresh.Txt"},
          {"C:\\OUTER\\APP\\README.TXT", "OUTER/APP/README.TXT"},
          {"C:\\OUTER2\\APP\\README.TXT", "OUTER2/APP/Readme.Txt"}}},
        {"more changes than the host queues",
         [&] {
             char name[32];
             // This makes 9000 files and deletes each again, 18000 changes in all, while nothing
             // in the test process reads the news of them. Once a queue overflows, changes are
             // lost, so the directory must be read afresh. Last.Txt comes after all of them and
             // would be missed otherwise.
             for (int i = 0; i < 9000; ++i) {
                 snprintf(name, sizeof name, "T%05d", i);
                 Touch(app + name);
                 unlink((app + name).c_str());
             }
             Touch(app + "Last.Txt");
         },
         {{"C:\\OUTER\\APP\\LAST.TXT", "OUTER/APP/Last.Txt"}, {"C:\\OUTER\\APP\\T00001", "OUTER/APP/T00001"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Earlier cases rename, move and delete parts of the tree, so it is built again; OUTER2
        // goes too, or the later rename onto it would meet a full directory.
        support::RemoveTree(Host("OUTER"));
        support::RemoveTree(Host("OUTER2"));
        support::WriteFile(Host("OUTER/APP/Readme.Txt"), "r");
        support::WriteFile(Host("OUTER/APP/Sub/Inner.Dat"), "i");
        // Misses in both directories index them before the change.
        EXPECT_EQ(Found("C:\\OUTER\\APP\\MISSING"), "OUTER/APP/MISSING");
        EXPECT_EQ(Found("C:\\OUTER\\APP\\SUB\\MISSING"), "OUTER/APP/Sub/MISSING");
        // A hit before the change shows that the file was known under its old name, so a later
        // miss is due to the change.
        EXPECT_EQ(Found("C:\\OUTER\\APP\\README.TXT"), "OUTER/APP/Readme.Txt");
        InAnotherProcess(c.change);
        for (const auto &lookup : c.lookups) EXPECT_EQ(Found(lookup.first), lookup.second) << lookup.first;
    }
}

// The names that fit a pattern, in the order FindFirstFileA gives them.
std::vector<std::string> Search(const char *pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA(pattern, &data);
    // A search without any match gives no handle, so the list is empty and there is nothing to
    // close.
    if (search == INVALID_HANDLE_VALUE) return names;
    do
        names.push_back(data.cFileName);
    while (FindNextFileA(search, &data));
    FindClose(search);
    return names;
}

TEST_F(NameIndex, SearchesFollowChangesMadeByOtherProcesses) {
    const std::string app = Host("OUTER/APP/");
    Touch(app + "ZLINSTAL.005");
    Touch(app + "ABC.TXT");
    // The miss indexes the directory, so the searches after the change start from an index that is
    // out of date.
    EXPECT_EQ(Found("C:\\OUTER\\APP\\MISSING"), "OUTER/APP/MISSING");
    EXPECT_EQ(Search("C:\\OUTER\\APP\\ZLINSTAL.0??"), (std::vector<std::string>{"ZLINSTAL.005"}));
    InAnotherProcess([&] {
        for (const char *name : {"ZLINSTAL.001", "zlinstal.000", "ZLINSTAL", "ZLINSTALX.000", "abc", "ABCD.TXT"})
            Touch(app + name);
        rename((app + "ZLINSTAL.005").c_str(), (app + "ZLINSTAL.007").c_str());
        unlink((app + "ABC.TXT").c_str());
    });
    // Results come in byte order of the host's names, capitals before small letters: ZLINSTAL.007
    // stands before zlinstal.000. A pattern ending in ".*" also takes a name without a dot, such
    // as ZLINSTAL or abc. ABC.TXT was deleted, so it appears in no list.
    const struct {
        const char *pattern;
        std::vector<std::string> names;
    } cases[] = {
        {"C:\\OUTER\\APP\\ZLINSTAL.0??", {"ZLINSTAL.001", "ZLINSTAL.007", "zlinstal.000"}},
        {"C:\\OUTER\\APP\\zlinstal.*", {"ZLINSTAL", "ZLINSTAL.001", "ZLINSTAL.007", "zlinstal.000"}},
        {"C:\\OUTER\\APP\\ABC.*", {"abc"}},
        {"C:\\OUTER\\APP\\ABC*", {"ABCD.TXT", "abc"}},
        {"C:\\OUTER\\APP\\?LINSTALX.000", {"ZLINSTALX.000"}},
        {"C:\\OUTER\\APP\\*.TXT", {"ABCD.TXT", "Readme.Txt"}},
        {"C:\\OUTER\\APP\\NONE*", {}},
    };
    for (const auto &c : cases) EXPECT_EQ(Search(c.pattern), c.names) << c.pattern;
}

TEST_F(NameIndex, AMissInAnIndexedDirectoryReadsNothing) {
    EXPECT_EQ(Found("C:\\OUTER\\APP\\NONE0"), "OUTER/APP/NONE0");
    // The count is taken after the first miss, which may read the directory to index it. The 99
    // misses that follow must leave it unchanged.
    unsigned long reads = w32::HostDirectoryReads();
    for (int i = 1; i < 100; ++i) {
        std::string name = "NONE" + std::to_string(i);
        EXPECT_EQ(Found("C:\\OUTER\\APP\\" + name), "OUTER/APP/" + name);
    }
    EXPECT_EQ(w32::HostDirectoryReads(), reads);
}

TEST_F(NameIndex, MoreDirectoriesThanAreIndexedStayExact) {
    // This must stay above the number of directories indexed at once, or the test no longer covers
    // those that lost their index.
    const int kDirectories = 40;
    // The second round repeats the lookups with a new file name in directories already seen, so
    // both first-time and returning directories are covered.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < kDirectories; ++i) {
            std::string dir = "MANY/D" + std::to_string(i);
            support::MakeDirs(Host(dir));
            EXPECT_EQ(Found("C:\\" + dir + "\\FILE" + std::to_string(round)), dir + "/FILE" + std::to_string(round));
        }
        // All 40 directories have been looked up by now, and each gets its new file in the same
        // child. In round 0 FILE0 was missing before and must now be found as File0.
        InAnotherProcess([&] {
            for (int i = 0; i < kDirectories; ++i)
                Touch(Host("MANY/D" + std::to_string(i) + "/File" + std::to_string(round)));
        });
        for (int i = 0; i < kDirectories; ++i) {
            std::string dir = "MANY/D" + std::to_string(i);
            EXPECT_EQ(Found("C:\\" + dir + "\\FILE" + std::to_string(round)), dir + "/File" + std::to_string(round));
        }
    }
}

}  // namespace
