// mksetup --new DIR: a commented manifest and the sample files it names, so
// that a new packager starts from a manifest that builds at once.
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "tools/mksetup/mksetup.h"
#include "tools/mksetup/new_file.h"

namespace mksetup {

namespace {

// Puts a fixed table of small text files into a directory, or reports why it cannot. WriteStarter
// first has InTheWay look at the targets without changing anything, then walks the table from its
// end, letting MakeFolders create the folders and WriteNewFile the file. Both passes take their
// folders from FoldersOf, outermost first, so that a folder is checked or made before what lies in
// it. The Made object collects what was created, and its Undo takes that back at the first
// failure. The helpers return their error as text, where an empty string means success.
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
                               "; One line per source, installed in this order:\n"
                               ";   source        the file to store; files/*.dll for the files that match,\n"
                               ";                 files/help/ for a folder with its whole tree\n"
                               ";   destination   windows, system or app (the application directory);\n"
                               ";                 app\\Help for a folder below it\n"
                               ";   package       32, common or 16. Setup installs the 32-bit package (32) with\n"
                               ";                 the common files on every Windows it supports, so a setup\n"
                               ";                 file needs at least one file of package 32; the 16-bit\n"
                               ";                 package (16) is for setup files of 16-bit Windows\n"
                               ";   role          file, readme (offered at the end) or license (to accept first)\n"
                               ";   title         the title of a Program Manager item for the file, empty for none\n"
                               "; then, optionally, the date and time the installed file gets\n"
                               "; (YYYY-MM-DD HH:MM:SS; without it the source's own) and name=NAME, the\n"
                               "; name to install one file as (without it the source's name).\n"
                               "; At most 24 entries with 8.3 names and no folders keep the setup file in the\n"
                               "; first format; more, long names or folders make it of the second.\n"
                               ";\n"
                               "; Add your program, for example:\n"
                               "; files/myapp.exe,  app,      32,      file,    \"My Application\"\n"
                               "files/readme.txt,   app,      32,      readme,  \"Read Me\",  2000-01-01 12:00:00\n"
                               "files/license.txt,  app,      common,  license, ,           2000-01-01 12:00:00\n"
                               "files/myapp.ini,    windows,  32,      file,    ,           2000-01-01 12:00:00\n";

struct StarterFile {
    const char *path;  // relative to the starter's directory
    const char *text;
};

// The manifest must stay first, since WriteStarter handles the first entry last. The other paths
// are those that the manifest's [Files] lines name, so a sample renamed, added or dropped here
// needs the same change there. The number of entries is taken with sizeof and follows by itself.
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

namespace {

// The folders that hold path: dir's missing parents (the outermost first), dir,
// and the folders below dir down to path's own.
std::vector<std::filesystem::path> FoldersOf(const std::string &dir, const std::string &path)
{
    namespace fs = std::filesystem;
    // With dir "a/b", neither folder there yet, and path "a/b/files/readme.txt", the result is
    // "a", "a/b", "a/b/files". Once "a" exists, the list starts at "a/b".
    std::vector<fs::path> folders;
    std::error_code status;
    // The climb ends at the first parent that exists, at an empty path (dir is relative) or at a
    // root, which is its own parent and would otherwise keep the loop going. symlink_status looks
    // at the name itself, so a link that points nowhere counts as existing.
    for (fs::path folder = fs::path(dir).parent_path();
         !folder.empty() && !fs::exists(fs::symlink_status(folder, status)) && folder != folder.parent_path();
         folder = folder.parent_path())
        folders.insert(folders.begin(), folder);
    // Goes in whether or not it exists: InTheWay has to check it, and MakeFolders accepts a
    // directory that is already there.
    folders.push_back(dir);
    std::vector<fs::path> below;
    // Climbs from the innermost folder, hence the insertion at the front. For "a/b/app.ini" in
    // "a/b" the parent is dir itself and nothing is added.
    for (fs::path folder = fs::path(path).parent_path(); !folder.empty() && folder != fs::path(dir);
         folder = folder.parent_path())
        below.insert(below.begin(), folder);
    folders.insert(folders.end(), below.begin(), below.end());
    return folders;
}

// What stands in the way of the starter's files: a link anywhere the starter
// writes, a file where a folder must be, or a file it would write over; "" when
// nothing does.
std::string InTheWay(const std::string &dir)
{
    namespace fs = std::filesystem;
    std::error_code status;
    for (const StarterFile &file : StarterFiles) {
        std::string path = dir + "/" + file.path;
        for (const fs::path &folder : FoldersOf(dir, path)) {
            fs::file_status found = fs::symlink_status(folder, status);
            // Tested before the directory check: found describes the link and not its target, so a
            // link to a directory would otherwise be reported as "not a directory".
            if (fs::is_symlink(found))
                return folder.string() + ": a symbolic link; mksetup --new follows none";
            // A missing folder passes, because MakeFolders will create it.
            if (fs::exists(found) && !fs::is_directory(found))
                return folder.string() + ": not a directory";
        }
        if (fs::exists(fs::symlink_status(path, status)))
            return path + ": already there; mksetup --new writes only into a new or empty place";
    }
    return "";
}

// What the starter made so far, removed again when it cannot make the rest.
struct Made {
    std::vector<std::string> files;
    // In the order of creation, and only folders that this run made, so that Undo leaves those
    // that were there before.
    std::vector<std::filesystem::path> folders;

    void Undo()
    {
        std::error_code ignored;
        // Files go first, then the folders from the innermost out, because remove deletes a
        // directory only when it is empty. A folder that got other content meanwhile stays.
        for (const std::string &file : files)
            std::filesystem::remove(file, ignored);
        for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder)
            std::filesystem::remove(*folder, ignored);
    }
};

// Folders made before a failure stay recorded in *made, for the caller to undo.
std::string MakeFolders(const std::string &dir, const std::string &path, Made *made)
{
    std::error_code status;
    for (const std::filesystem::path &folder : FoldersOf(dir, path)) {
        // True only when the folder was made now. False without an error means that the directory
        // was already there, as "files" is from the second sample on.
        if (std::filesystem::create_directory(folder, status))
            made->folders.push_back(folder);
        else if (status)
            return folder.string() + ": cannot make the directory: " + status.message();
    }
    return "";
}

std::string WriteNewFile(const std::string &path, const char *text)
{
    std::FILE *file = CreateNewFile(path);
    if (file == nullptr)
        return path + ": cannot write the file: " + std::strerror(errno);
    size_t length = std::strlen(text);
    bool written = std::fwrite(text, 1, length, file) == length;
    // Saved at once, because fclose may change errno.
    int reason = errno;
    // fclose writes out what is still buffered, so a full disk may show only here. When fwrite has
    // already failed, its reason is the one kept.
    if (std::fclose(file) != 0 && written) {
        written = false;
        reason = errno;
    }
    if (written)
        return "";
    // The partial file is removed here, since WriteStarter lists a path in made.files only after
    // success and Undo would miss it.
    std::remove(path.c_str());
    return path + ": cannot write the file: " + std::strerror(reason);
}

}  // namespace

// Nothing is written over and no link is followed; the files are written all or
// none, so that a failure part-way leaves the place as it was.
bool WriteStarter(const std::string &dir, std::vector<std::string> *written, std::string *error)
{
    *error = InTheWay(dir);
    if (!error->empty())
        return false;
    Made made;
    // The manifest, first in the table, is written last.
    for (size_t i = sizeof StarterFiles / sizeof StarterFiles[0]; i-- > 0;) {
        // With four entries i runs 3, 2, 1, 0, so app.ini appears only when the files it names are
        // in place.
        const StarterFile &file = StarterFiles[i];
        std::string path = dir + "/" + file.path;
        *error = MakeFolders(dir, path, &made);
        if (error->empty())
            *error = WriteNewFile(path, file.text);
        if (!error->empty()) {
            // *written is left as the caller passed it; only *error tells of the failure.
            made.Undo();
            return false;
        }
        // Inserting at the front reverses the backward walk: the caller gets the paths in table
        // order, app.ini first.
        made.files.insert(made.files.begin(), path);
    }
    *written = made.files;
    return true;
}

}  // namespace mksetup
