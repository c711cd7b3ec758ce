// Setup's log writer, driven in this process on a test desktop: a setup file of
// the first format gives the log of every release before folders came, line for
// line; one of the second format names its files by their full paths and the
// folders that the run created. The real uninstaller then takes what the writer
// wrote away again.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "archive/archive.h"
#include "archive/entry_record_file.h"
#include "archive/install_records.h"
#include "archive/setup_context.h"
#include "install/install.h"
#include "tests/support/host_files.h"
#include "tests/unsetup/uninstall_support.h"
#include "w32test.h"

namespace {

struct PlannedFile {
    const char *name;  // below its directory
    LONG destination;
    const char *title;
};

class LogWriter : public testing::Test {
protected:
    void SetUp() override {
        unsetuptest::WriteShellState(sandbox);
        sandbox.Write("c/WINDOWS/WIN.INI", "[windows]\r\nload=\r\n");
        sandbox.MakeDir("c/WINDOWS/SYSTEM");
        sandbox.MakeDir("c/TEMP");
        before = unsetuptest::StateOf(sandbox);
        w32test::LoadDesktop("[desktop]\ndrive C = c\n", sandbox.Root());
        ResetSetupContext();
        lstrcpyA(ctx.productName, "Sample Product");
        lstrcpyA(ctx.groupName, "Sample Group");
        lstrcpyA(ctx.windowsDir, "C:\\WINDOWS");
        lstrcpyA(ctx.systemDir, "C:\\WINDOWS\\SYSTEM");
        lstrcpyA(ctx.appDir, "C:\\APP");
        sandbox.MakeDir("c/APP");
    }
    void TearDown() override { w32test::ResetDesktop(); }

    // One run of the writer as the copy pass calls it: the head, each folder the
    // run creates before its file's line, the group, the end.
    void WriteRun(int format, const std::vector<PlannedFile> &files, const std::vector<std::string> &createdFolders) {
        archiveReader.contents.format = format;
        ASSERT_TRUE(AllocateInstallPlan((LONG)files.size()));
        ctx.itemCount = (LONG)files.size();
        for (size_t i = 0; i < files.size(); i++) {
            lstrcpyA(ctx.items[i].fileName, files[i].name);
            ctx.items[i].destination = files[i].destination;
            lstrcpyA(ctx.items[i].itemTitle, files[i].title);
        }
        ASSERT_TRUE(BeginCopy());
        for (const std::string &folder : createdFolders) LogCreatedFolder(folder.c_str());
        for (size_t i = 0; i < files.size(); i++) LogInstalledFile((LONG)i);
        LogGroup();
        CloseUninstallLog();
    }

    support::Sandbox sandbox;
    unsetuptest::DesktopState before;
};

const char kHead[] =
    "# new install run\r\nAPP Sample_Product\r\nDIR 0 C:\\WINDOWS\r\nDIR 1 C:\\WINDOWS\\SYSTEM\r\nDIR 2 C:\\APP\r\n";

TEST_F(LogWriter, WritesTheFirstFormatsLinesAsBefore) {
    lstrcpyA(ctx.iniFileName, "SAMPLE.INI");
    WriteRun(1, {{"SAMPLE.EXE", DEST_APP, "Sample Program"}, {"SHARED.DLL", DEST_SYSTEM, ""},
                 {"SAMPLE.DRV", DEST_WINDOWS, ""}},
             {});
    EXPECT_EQ(sandbox.Read("c/APP/ZLINSTAL.LOG"),
              std::string(kHead) +
                  "INIFILE SAMPLE.INI\r\nFILE 2 SAMPLE.EXE \"Sample Program\"\r\nFILE 1 SHARED.DLL \"\"\r\n"
                  "FILE 0 SAMPLE.DRV \"\"\r\nGROUP Sample_Group\r\nEND\r\n");
}

TEST_F(LogWriter, NamesTheSecondFormatsFilesByTheirFullPathsAndItsFolders) {
    WriteRun(2, {{"Docs\\English Guide\\Read me first.txt", DEST_APP, "Read Me"}, {"Tool.exe", DEST_APP, ""},
                 {"Shared Library.dll", DEST_SYSTEM, ""}, {"SAMPLE.DRV", DEST_WINDOWS, ""}},
             {"C:\\APP\\Docs", "C:\\APP\\Docs\\English Guide"});
    EXPECT_EQ(sandbox.Read("c/APP/ZLINSTAL.LOG"),
              std::string(kHead) +
                  "FOLDER C:\\APP\\Docs\r\nFOLDER C:\\APP\\Docs\\English Guide\r\n"
                  "FILE 2 C:\\APP\\Docs\\English Guide\\Read me first.txt \"Read Me\"\r\n"
                  "FILE 2 C:\\APP\\Tool.exe \"\"\r\nFILE 1 C:\\WINDOWS\\SYSTEM\\Shared Library.dll \"\"\r\n"
                  "FILE 0 C:\\WINDOWS\\SAMPLE.DRV \"\"\r\nGROUP Sample_Group\r\nEND\r\n");
}

// Two runs into one directory: the first made the folders, the second found
// them there. The uninstaller, given what the writer wrote, leaves the desktop
// as it was before the first.
TEST_F(LogWriter, WhatItWritesTheUninstallerTakesAway) {
    std::vector<PlannedFile> files = {{"Docs\\Pictures\\logo.png", DEST_APP, ""},
                                      {"Docs\\index.html", DEST_APP, "Guide"},
                                      {"Data\\table.dat", DEST_APP, ""},
                                      {"Tool.exe", DEST_APP, "Tool"}};
    WriteRun(2, files, {"C:\\APP\\Docs", "C:\\APP\\Docs\\Pictures", "C:\\APP\\Data"});
    WriteRun(2, files, {});
    for (const PlannedFile &file : files) {
        std::string relative = std::string("c/APP/") + file.name;
        for (char &c : relative)
            if (c == '\\') c = '/';
        sandbox.Write(relative, file.name);
    }
    w32test::ResetDesktop();
    support::RunResult run =
        unsetuptest::RunUninstall(sandbox, unsetuptest::UninstallDesktop({"on box \"Uninstall Problem\" : answer YES"}));
    EXPECT_EQ(unsetuptest::BoxText(run, "Uninstall Completed"), "Sample Product was removed.")
        << run.transcript.Dump();
    EXPECT_EQ(unsetuptest::Differences(before, unsetuptest::StateOf(sandbox)), "");
}

// The record behind an uninstaller of a product with hundreds of files is
// longer than setup's buffer for the product's identity: setup reads its head,
// whole lines only, and the uninstaller reads all of it.
TEST_F(LogWriter, ALongRecordGivesSetupItsHeadAndTheUninstallerAllOfIt) {
    std::string record = "PRODUCT Sample Product\nKEY SampleProduct\nVERSION 1.0\nPUBLISHER Sample\n";
    for (int i = 0; i < 500; i++)
        record += "ENTRY 2 100 8771 20480 Docs\\Chapter " + std::to_string(i) + "\\page.html\n";
    ASSERT_GT(record.size(), (size_t)ENTRY_RECORD_HEAD_TEXT);
    unsigned char tail[ENTRY_RECORD_TAIL_SIZE];
    EncodeEntryRecordTail((uint32_t)record.size(), tail);
    sandbox.Write("c/APP/UNSETUP.EXE", "MZ image" + record + std::string((const char *)tail, sizeof tail));

    static char head[ENTRY_RECORD_HEAD_TEXT + 1];
    ASSERT_TRUE(ReadEntryRecordText("C:\\APP\\UNSETUP.EXE", head, sizeof head));
    std::string text = head;
    EXPECT_EQ(record.compare(0, text.size(), text), 0);
    EXPECT_GT(text.size(), ENTRY_RECORD_HEAD_TEXT - 100u);
    EXPECT_EQ(text.back(), '\n');
    char key[PRODUCT_KEY_CHARS];
    EXPECT_TRUE(EntryRecordField(head, "KEY", key, sizeof key));
    EXPECT_STREQ(key, "SampleProduct");

    char *whole = ReadWholeEntryRecord("C:\\APP\\UNSETUP.EXE");
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(std::string(whole), record);
    GlobalFree((HGLOBAL)whole);
    EXPECT_EQ(ReadWholeEntryRecord("C:\\APP\\MISSING.EXE"), nullptr);
}

}  // namespace
