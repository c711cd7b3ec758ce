// mksetup: builds a setup file (setup's program image with the archive appended)
// from a manifest, and lists a setup file after authenticating it exactly as
// setup's reader does. Portable C++ with no platform call.
#ifndef MKSETUP_MKSETUP_H
#define MKSETUP_MKSETUP_H

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

struct SignatureLayout;

namespace mksetup {

struct ManifestEntry {
    std::string source;    // path of the source file, resolved against the manifest
    // The entry's path below its destination, in the archive's code page, with a
    // backslash between its names: an 8.3 name in upper case, any other as written.
    std::string fileName;
    uint64_t sourceSize = 0;
    int destination = 2;   // 0 Windows, 1 System, 2 application directory
    int package = 0;       // 0 common, 1 16-bit only, 2 32-bit only
    int32_t role = 0;      // 1 README, 2 license, else an ordinary file
    std::string title;
    uint16_t dosDate = 0;
    uint16_t dosTime = 0;
    int line = 0;  // the manifest line of the entry
};

// What [Brand] gives: the icon and the version resource of the program images,
// and the two lines of setup's logo.
struct Brand {
    std::string icon;  // resolved path of the .ico file, "" for the stubs' own
    int iconLine = 0;
    std::string version;                 // as written: 1 to 4 numbers with dots between
    uint16_t versionParts[4] = { 0, 0, 0, 0 };
    std::string company, description, copyright;  // UTF-8
    std::string logoLines[2];                     // "" for the maker's line
    int line = 0;                        // the [Brand] line, 0 without one
    bool HasVersion() const
    {
        return !version.empty() || !company.empty() || !description.empty() || !copyright.empty();
    }
};

struct Manifest {
    std::string path;
    std::string productName;
    std::string groupName;
    std::string iniFile;
    std::string defaultDir;
    std::string sound;  // resolved path of the WAV file, empty for none
    int soundLine = 0;
    // The uninstaller entry: Uninstaller = no leaves it out; UninstallTitle is
    // its program item's title (empty for none).
    bool uninstaller = true;
    std::string uninstallTitle = "Uninstall";
    std::string uninstallerImage;  // the image the uninstaller entry was made from, "" for none
    // The registry identity: the Uninstall key's name, the version, the publisher.
    std::string productKey;
    std::string version;
    std::string publisher;
    int setupLine = 0;             // the [Setup] line, for problems of the whole product
    int filesLine = 0;             // the [Files] line, for problems of the whole table
    std::vector<ManifestEntry> entries;
    Brand brand;
};

// Where a problem of the manifest lies, "MANIFEST:LINE: ", for the message after it.
std::string At(const Manifest &manifest, int line);
// A message with its control characters written as \xNN, so that none is cut
// short at a zero or spread over lines.
std::string Printable(const std::string &text);

// sha256.cpp: the SHA-256 of a file as 64 upper-case hex digits; false when it
// cannot be read.
bool FileSha256(const std::string &path, std::string *hex);
// winget.cpp: the package manager's manifest of a built setup file, three files
// in dir (made when missing); false with the problem in *error. The package's
// identifier is the publisher's and the key's letters and digits.
std::string WingetIdentifier(const Manifest &manifest);
bool WriteWingetManifest(const Manifest &manifest, const std::string &setupFile, const std::string &dir,
                         const std::string &url, std::string *error);

// product_identity.cpp: why a ProductKey, Version or Publisher (key in lower
// case) cannot be taken, "" when it can; and the defaults of those not given.
std::string IdentityProblem(const std::string &key, const std::string &value);
void SettleIdentity(Manifest *manifest);

// Defines given on the command line: names and values, in the order given.
typedef std::vector<std::pair<std::string, std::string>> Defines;
// Adds "NAME=VALUE" to *defines; "" when it is well formed and new, else what is wrong.
std::string AddDefine(const std::string &text, Defines *defines);
// text with every ${NAME} replaced by the value of NAME; "" when each is
// defined, else what is wrong.
std::string ExpandDefines(const std::string &text, const Defines &defines, std::string *expanded);

// The names of a path between each of the separators ("a/b" gives "a" and "b",
// "" gives one empty name).
std::vector<std::string> SplitPath(const std::string &path, const char *separators);

// What a [Files] line's source names: one file; the files of a folder whose
// last name holds * or ?; or, written with a separator at its end, a folder's
// whole tree.
enum SourceKind { SOURCE_FILE, SOURCE_PATTERN, SOURCE_FOLDER };
SourceKind KindOfSource(const std::string &source);
// A file of a source, with its path below the source's folder ('/' between the
// host's names; "" for a source of one file).
struct SourceFile {
    std::string path;
    std::string relative;
};
// The files a source stands for, sorted by their relative paths name by name; ""
// or the reason there are none (a wildcard that matches nothing, a folder that
// cannot be read or holds no file).
std::string ExpandSource(const std::string &source, std::vector<SourceFile> *files);

// Reads and checks a manifest, the defines put in for ${NAME} in its lines
// (comments aside). On a refusal *error is "MANIFEST:LINE: reason" (or
// "MANIFEST: reason" when no line is to blame). The entries are in the order
// of the archive's table: the manifest's, except that the product INI file's
// entry comes before every entry of the Windows and System directories.
bool ReadManifest(const std::string &path, Manifest *manifest, std::string *error,
                  const Defines &defines = Defines());
// Whether the entry is the product INI file: the Windows directory's file named
// by IniFile (without regard to case).
bool IsProductIniEntry(const Manifest &manifest, const ManifestEntry &entry);
// A DOS 8.3 name in upper case: 1 to 8 characters, optionally a dot and 1 to 3
// more, of the letters, the digits and ! # $ % & ' ( ) - @ ^ _ { } ~ `.
bool IsDosName(const std::string &name);
// A name or path of the archive's code page as the platform compares names: its
// letters in upper case.
std::string FoldedName(const std::string &name);

// The warnings for a package that needs at least as much space as Windows 95 and
// 98 can report free (setup would always find too little there), one line each.
std::vector<std::string> SpaceWarnings(const Manifest &manifest);

// Refuses what the archive may hold but what would fail at every install: no
// entry that setup would ever install, a license longer than setup shows, a
// second license or README, or a file installed twice. *error is
// "MANIFEST:LINE: reason, and what to write instead".
bool CheckInstallable(const Manifest &manifest, std::string *error);

// Why the first archive format cannot hold the manifest's entries (more than it
// holds, a name that is not an 8.3 name, a folder, a file of 2 GiB or more),
// "MANIFEST:LINE: reason"; "" when it can.
std::string FirstFormatProblem(const Manifest &manifest);

// How far the compression of one entry has come.
struct EntryProgress {
    std::string fileName;
    uint64_t size = 0;  // of the source, 0 when unknown
    uint64_t read = 0;  // bytes of the source compressed so far
    bool done = false;
};

struct BuildOptions {
    // The archive format: 1 or 2; 0 for the first wherever it holds the manifest
    // and the file stays below 2 GiB, else the second. A manifest that the first
    // format cannot hold is refused with format 1.
    int format = 0;
    unsigned threads = 0;  // that compress the entries; 0 for one per core
    // Called on the building thread about ten times a second while the entries
    // are compressed, and once when they are.
    std::function<void(const std::vector<EntryProgress> &)> progress;
    // Called with the whole file under its temporary name before it takes the
    // output's name (the signature goes on there); false, with *error, fails the build.
    std::function<bool(const std::string &path, std::string *error)> finish;
};

// Writes program image, probe image, header, entry table, sound and entry streams
// and the trailer to output, through OUTPUT.part renamed at the end: a failed
// build leaves no output, or an earlier one as it was. An output that is one of
// the inputs is refused before anything is written. The entries are compressed
// side by side; the file is the same whatever the number of threads.
bool WriteSetupFile(const Manifest &manifest, const std::string &programImage, const std::string &probeImage,
                    const std::string &output, std::string *error, const BuildOptions &options = BuildOptions());

// The temporary name beside the output that the setup file is written under.
std::string PartPathOf(const std::string &outputPath);

// Adds the uninstaller as the first entry, an application-directory file of the
// common package: its image with the entry record of the manifest's entries
// behind it, written to recordedImage, which the entry then names. The caller
// removes recordedImage once the setup file is written.
bool AddUninstaller(Manifest *manifest, const std::string &uninstallerImage, const std::string &recordedImage,
                    std::string *error);

// One signature of a signed setup file: its signer's certificate's subject and
// issuer, as RFC 4514 names.
struct Signer {
    std::string subject, issuer;
};
// The signers of a certificate table: each entry's primary signature first,
// then those nested in it. A signer whose certificate is not in the table is
// left out.
std::vector<Signer> TableSigners(const std::vector<unsigned char> &table);
// The certificate table of a signed file, when it has one and it is of a size
// that a signature has; false otherwise.
bool ReadCertificateTable(const std::string &path, const SignatureLayout &layout, std::vector<unsigned char> *table);

enum ListingFormat { LISTING_TEXT, LISTING_JSON };

// Authenticates path and prints its layout, header and entry table to out, as
// text or as one JSON object with the same fields. On a damaged file *error is
// the reader's own message.
bool ListSetupFile(const std::string &path, ListingFormat format, std::FILE *out, std::string *error);

// The archive's 8-bit texts are Windows-1252. UTF-8 text in that code page;
// false when text is not UTF-8 or holds a character the code page does not
// have, *problem then saying which.
bool Utf8ToAnsi(const std::string &text, std::string *ansi, std::string *problem);
// An archive's text as UTF-8; a byte the code page does not define becomes U+FFFD.
std::string AnsiToUtf8(const std::string &ansi);
// UTF-8 text as UTF-16; false when it is not UTF-8.
bool Utf8ToUtf16(const std::string &text, std::u16string *wide);
// Appends a character (a code point, not a surrogate) to text in UTF-8.
void AppendUtf8(uint32_t character, std::string *text);
// UTF-16 text as UTF-8; a lone surrogate becomes U+FFFD.
std::string Utf16ToUtf8(const std::u16string &wide);
// A path of the host as UTF-8: as it is when it is UTF-8, else its bytes read in
// the archive's code page (the ANSI code page of a Windows host).
std::string PathAsUtf8(const std::string &path);

// Writes a commented manifest (dir/app.ini) and the sample files it names into
// dir, made when missing; refuses to overwrite anything. *written gets the
// paths, the manifest's first.
bool WriteStarter(const std::string &dir, std::vector<std::string> *written, std::string *error);

// A UTC time in seconds since 1970 as an MS-DOS date and time (2-second steps),
// clamped to the range the DOS form can hold (1980 to 2107).
void UnixTimeToDos(int64_t seconds, uint16_t *dosDate, uint16_t *dosTime);
// "YYYY-MM-DD HH:MM:SS" as a DOS date and time; false when it is not a valid
// time between 1980 and 2107. Odd seconds are rounded down.
bool ParseDosDateTime(const std::string &text, uint16_t *dosDate, uint16_t *dosTime);

}  // namespace mksetup

#endif
