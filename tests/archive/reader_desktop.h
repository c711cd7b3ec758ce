// A test desktop for the product side of the archive: drive C holds the Windows
// directories, drive D the setup file that the tests build with mksetup, and
// the scripted user acknowledges every message box. A window of the test stands
// in for the current dialog and records the WM_COMMAND notifications it gets.
#ifndef TESTS_ARCHIVE_READER_DESKTOP_H
#define TESTS_ARCHIVE_READER_DESKTOP_H

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "archive/archive.h"
#include "archive/setup_context.h"
#include "tests/archive/setup_fixture.h"
#include "tests/support/host_files.h"
#include "tests/support/setup_file.h"

struct MessageBoxSeen {
    std::string title;
    std::string text;
    std::string style;
    std::string owner;
};

class ReaderDesktop : public ::testing::Test {
public:
    // The WM_COMMAND notifications the dialog window got: (command, lParam).
    static std::vector<std::pair<int, long>> &Notifications();

protected:
    void SetUp() override;
    void TearDown() override;

    // Loads the desktop, with extra lines for its [faults] section.
    void LoadDesktop(const std::string &faults = "");
    // Builds D:\SETUP.EXE from a [Files] section (the sources are written into
    // the sandbox first by the test) and returns its bytes.
    std::string BuildSetup(const std::string &files, const std::string &setupExtra = "");
    // A source file for BuildSetup.
    void Source(const std::string &name, const std::string &content);
    // Replaces D:\SETUP.EXE.
    void WriteSetup(const std::string &bytes);
    std::string HostPath(const std::string &relative) const { return sandbox + "/" + relative; }

    std::vector<MessageBoxSeen> Boxes() const;

    std::string sandbox;
    HWND dialog = NULL;
};

#endif
