// mksetup --new DIR: a commented manifest and the sample files it names, so
// that a new packager starts from a manifest that builds at once.
#include <filesystem>
#include <fstream>

#include "tools/mksetup/mksetup.h"

namespace mksetup {

namespace {

// The last three lines name the other files of StarterFiles, with paths relative to the manifest,
// so a sample renamed here must be renamed there too. They carry a fixed date and time, which
// keeps the installed files' times independent of when the starter was written. The limits quoted
// in the comments are plain text and do not follow a changed constant.
const char StarterManifest[] = "; A starter manifest written by mksetup --new. Build the setup file with\n"
                               ";     mksetup app.ini -o SETUP.EXE\n"
                               "; Paths are relative to this file. The file is UTF-8 (a byte-order mark and\n"
                               "; CR LF line ends are fine); the setup file keeps its texts in Windows-1252,\n"
                               "; so a character outside that code page is refused. Lines starting with ';'\n"
                               "; or '#' are comments.\n"
                               "\n"
                               "[Setup]\n"
                               "; The product's name, in window titles and messages (1 to 39 characters).\n"
                               "ProductName = My Application 1.0\n"
                               "; The Program Manager group (folder) offered for the program items.\n"
                               "GroupName = My Application\n"
                               "; The product's INI file in the Windows directory (31 characters at most).\n"
                               "IniFile = MYAPP.INI\n"
                               "; The application directory offered to the user (95 characters at most).\n"
                               "DefaultDir = C:\\MYAPP\n"
                               "; A WAV file played while setup starts (optional):\n"
                               "; Sound = start.wav\n"
                               "\n"
                               "[Files]\n"
                               "; One line per file, at most 24, installed in this order:\n"
                               ";   source        the file to store\n"
                               ";   destination   windows, system or app (the application directory)\n"
                               ";   package       common, 16 (16-bit Windows only) or 32 (32-bit only)\n"
                               ";   role          file, readme (offered at the end) or license (to accept first)\n"
                               ";   title         the title of a Program Manager item for the file, empty for none\n"
                               "; then, optionally, the date and time the installed file gets\n"
                               "; (YYYY-MM-DD HH:MM:SS; without it the source's own) and name=NAME, the 8.3\n"
                               "; name to install it as (without it the source's name).\n"
                               ";\n"
                               "; Add your program, for example:\n"
                               "; files/myapp.exe,  app,      32,      file,    \"My Application\"\n"
                               "files/readme.txt,   app,      common,  readme,  \"Read Me\",  2000-01-01 12:00:00\n"
                               "files/license.txt,  app,      common,  license, ,           2000-01-01 12:00:00\n"
                               "files/myapp.ini,    windows,  common,  file,    ,           2000-01-01 12:00:00\n";

struct StarterFile {
    const char *path;  // relative to the starter's directory
    // Written up to its terminating zero, so a text cannot hold a zero byte.
    const char *text;
};

// Table order is the order of writing and of the paths in *written. The samples end their lines
// with CR LF and the manifest with LF alone; both reach the disk as they stand here.
const StarterFile StarterFiles[] = {
    { "app.ini", StarterManifest },
    { "files/readme.txt", "My Application 1.0\r\n\r\n"
                          "Thank you for installing My Application. This file is offered for\r\n"
                          "reading at the end of the installation.\r\n" },
    { "files/license.txt", "My Application 1.0 - License Agreement\r\n\r\n"
                           "Replace this text with your product's license. Setup shows it before\r\n"
                           "anything is installed, and installs only after the user accepts it.\r\n" },
    { "files/myapp.ini", "[Main]\r\nWelcome=1\r\n" },
};

}  // namespace

// Works in two passes over the table, first looking for files in the way, then writing. A failure
// in the second pass leaves the files written so far in place, and *written names them; a second
// try in the same directory is then refused by the first pass. Paths are appended to *written
// without clearing it.
bool WriteStarter(const std::string &dir, std::vector<std::string> *written, std::string *error)
{
    namespace fs = std::filesystem;
    // This pass has to end before the first write. If only files/myapp.ini, the last in the table,
    // were there, a single loop would write three files before refusing.
    for (const StarterFile &file : StarterFiles) {
        std::string path = dir + "/" + file.path;
        std::error_code status;
        // With an error code given, exists does not throw; a path that cannot be looked at counts
        // as absent and is left to the second pass.
        if (fs::exists(path, status)) {
            *error = path + ": already there; mksetup --new writes only into a new or empty place";
            return false;
        }
    }
    for (const StarterFile &file : StarterFiles) {
        std::string path = dir + "/" + file.path;
        std::error_code status;
        // Makes dir itself for app.ini and dir/files for the samples. A directory that is already
        // there is no error and leaves status clear.
        fs::create_directories(fs::path(path).parent_path(), status);
        // Binary mode keeps Windows from turning each LF into CR LF, which would make CR CR LF of
        // the samples' line ends.
        std::ofstream out(path, std::ios::binary);
        out << file.text;
        // Closing flushes the buffer, so a full disk may show only here; that is why the stream is
        // tested afterwards. A stream that never opened fails the same test.
        out.close();
        if (status || !out) {
            *error = path + ": cannot write the file";
            return false;
        }
        written->push_back(path);
    }
    return true;
}

}  // namespace mksetup
