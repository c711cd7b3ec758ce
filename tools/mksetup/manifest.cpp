// The manifest: an INI-style text with a [Setup] section for the archive's header
// and a [Files] section with one line per entry (see docs/mksetup.md). Everything
// that setup's reader would refuse or its install plan cannot hold is refused
// here, naming the manifest line; what an archive may hold is decided by the
// reader's own rules (archive/format.h). The manifest is UTF-8, with or without a
// byte-order mark, with LF or CR LF line ends; its texts go into the archive in
// Windows-1252 (code_page.cpp).
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "archive/format.h"
#include "archive/format2.h"
#include "tools/mksetup/brand.h"
#include "tools/mksetup/mksetup.h"

namespace mksetup {

namespace {

struct Problem {
    std::string reason;
    int line;
};

std::string Trim(const std::string &text)
{
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "";
    size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// tolower is undefined for a negative char, so each byte of the UTF-8 text goes through unsigned
// char first.
std::string Lower(std::string text)
{
    for (char &c : text)
        c = (char)std::tolower((unsigned char)c);
    return text;
}

bool IsAbsolute(const std::string &path)
{
    return (!path.empty() && (path[0] == '/' || path[0] == '\\')) ||
           (path.size() >= 2 && std::isalpha((unsigned char)path[0]) && path[1] == ':');
}

// Keeps the trailing slash so that Resolve can simply join the two. For "proj/app.ini" and the
// source "bin/a.exe" this gives "proj/" and then "proj/bin/a.exe"; a manifest path with no
// directory gives "", which leaves the source as written.
std::string DirectoryOf(const std::string &path)
{
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

std::string BaseName(const std::string &path)
{
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Resolve(const std::string &manifestPath, const std::string &path)
{
    return IsAbsolute(path) ? path : DirectoryOf(manifestPath) + path;
}

// Splits a [Files] line at commas. A field that starts with a double quote runs
// to the next one, so a quoted title may hold commas.
bool SplitFields(const std::string &line, std::vector<std::string> *fields)
{
    size_t at = 0;
    for (;;) {
        size_t start = line.find_first_not_of(" \t", at);
        std::string field;
        size_t end;
        if (start != std::string::npos && line[start] == '"') {
            // A quoted field keeps its inner blanks and has no escape for a quote: it ends at the
            // next one. After it only blanks may come before the comma or the line's end, so
            // "Read, me" x is refused.
            size_t close = line.find('"', start + 1);
            if (close == std::string::npos)
                return false;
            field = line.substr(start + 1, close - start - 1);
            end = line.find_first_not_of(" \t", close + 1);
            if (end != std::string::npos && line[end] != ',')
                return false;
        } else {
            end = line.find(',', at);
            field = Trim(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
        }
        fields->push_back(field);
        if (end == std::string::npos)
            return true;
        // A comma at the end of the line adds one more, empty field: at is then line.size(), from
        // where substr still gives "".
        at = end + 1;
    }
}

// A kind given by its word or its number; -1 when it is neither.
int ParseKind(const std::string &text, const char *const words[], int count)
{
    // The place of a word in words is its value, so the lists must keep the order of the numbers.
    // With the package words "common", "16" and "32", both "16" and "1" give 1. The number is
    // compared as one digit, which holds for counts up to 10.
    std::string lower = Lower(text);
    for (int value = 0; value < count; value++) {
        if (lower == words[value] || lower == std::string(1, (char)('0' + value)))
            return value;
    }
    return -1;
}

bool ParseRole(const std::string &text, int32_t *role)
{
    static const char *const words[3] = { "file", "readme", "license" };
    int kind = ParseKind(text, words, (int)(sizeof words / sizeof words[0]));
    if (kind >= 0) {
        *role = kind;
        return true;
    }
    // Ten digits at most fit a long long, so stoll cannot throw; 9999999999 gets past here and is
    // refused against INT32_MAX below. Roles from 3 up are kept as plain numbers.
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    long long value = std::stoll(text);
    if (value > INT32_MAX)
        return false;
    *role = (int32_t)value;
    return true;
}

std::string Upper(std::string text)
{
    for (char &c : text)
        c = (char)std::toupper((unsigned char)c);
    return text;
}

// Characters of a DOS 8.3 name besides letters and digits.
bool IsDosNameChar(unsigned char c)
{
    // Lower case is refused, so the name must be in upper case already, as FilesLine makes it.
    return std::isupper(c) || std::isdigit(c) || std::string("!#$%&'()-@^_`{}~").find((char)c) != std::string::npos;
}

}  // namespace

bool IsDosName(const std::string &name)
{
    // The split is at the first dot and '.' is no name character, so a second dot is refused:
    // "A.B.C" has the extension "B.C", short enough but with a dot in it.
    size_t dot = name.find('.');
    std::string stem = name.substr(0, dot);
    std::string extension = dot == std::string::npos ? "" : name.substr(dot + 1);
    if (stem.empty() || stem.size() > 8 || extension.size() > 3)
        return false;
    if (dot != std::string::npos && extension.empty())
        return false;
    for (char c : stem + extension) {
        if (!IsDosNameChar((unsigned char)c))
            return false;
    }
    return true;
}

namespace {

uint32_t Length(const std::string &text)
{
    return (uint32_t)text.size();
}

// A refused name with the message of its kind, or "" when it is acceptable.
std::string NameProblemText(const std::string &what, const std::string &name, int problem)
{
    std::string quoted = what + " '" + name + "'";
    // Codes without a case here, NAME_ACCEPTABLE among them, give "", which the callers read as no
    // problem; a new code in format.h needs a case of its own to be refused.
    switch (problem) {
    case NAME_HOLDS_CONTROL: return quoted + " holds a control character";
    case NAME_HOLDS_SEPARATOR: return quoted + " holds a path separator";
    case NAME_HOLDS_COLON: return quoted + " holds a colon";
    case NAME_HOLDS_PARENT: return quoted + " holds '..'";
    case NAME_HOLDS_INI_SYNTAX: return quoted + " holds '=' or ';'";
    case NAME_DEVICE: return quoted + " is a device name";
    case NAME_SETUP_FILE: return quoted + " is one of setup's own files";
    case NAME_MALFORMED: return quoted + " is not a file name";
    }
    return "";
}

// The reason a name cannot be one name of an entry's path (what: "file name" or
// "folder name"), or "" when it can: the reader's rule for a name of the path,
// with what the platform cannot hold said plainly. A counted file's name (in the
// Windows or System directory) becomes a key of the product INI file.
std::string ComponentProblem(const std::string &what, const std::string &name, bool counted)
{
    int problem = CheckComponentName(name.data(), Length(name), ENTRY_COMPONENT_MAX, counted);
    if (problem != NAME_MALFORMED)
        return NameProblemText(what, AnsiToUtf8(name), problem);
    std::string quoted = what + " '" + AnsiToUtf8(name) + "'";
    if (name.empty())
        return "an empty " + what;
    if (name.size() > ENTRY_COMPONENT_MAX)
        return quoted + " is longer than " + std::to_string(ENTRY_COMPONENT_MAX) + " characters";
    if (name.back() == '.' || name.back() == ' ')
        return quoted + " ends in a dot or a blank";
    return quoted + " holds one of * ? \" < > | [ ]";
}

// A refused text with the message of its kind, or "" when it is acceptable.
std::string TextProblemText(const std::string &what, int problem, uint32_t longest)
{
    switch (problem) {
    case TEXT_TOO_LONG: return what + " is longer than " + std::to_string(longest) + " characters";
    case TEXT_HOLDS_CONTROL: return what + " holds a control character";
    case TEXT_HOLDS_QUOTE: return what + " holds a double quote";
    case TEXT_HOLDS_BRACKET: return what + " holds a square bracket";
    case TEXT_NOT_FULL_PATH: return what + " is not a full path (drive letter, colon, backslash)";
    }
    return "";
}

std::string IniFileProblem(const std::string &name)
{
    if (name.size() > INI_FILE_NAME_MAX)
        return TextProblemText("IniFile", TEXT_TOO_LONG, INI_FILE_NAME_MAX);
    return NameProblemText("IniFile", name, IniFileNameProblem(name.data(), (uint32_t)name.size()));
}

// Converts a text of the archive from the manifest's UTF-8 to the archive's code
// page in place; the reason when it cannot, else "".
std::string AnsiText(const std::string &what, std::string *text)
{
    // Has to come before the length checks: Windows-1252 has one byte per character, so the limits
    // then count characters, while "é" would count as two in UTF-8. On failure *text is left as it
    // was.
    std::string ansi, problem;
    if (!Utf8ToAnsi(*text, &ansi, &problem))
        return what + " holds " + problem;
    *text = ansi;
    return "";
}

bool IsTextKey(const std::string &key)
{
    return key == "productname" || key == "groupname" || key == "inifile" || key == "defaultdir" ||
           key == "uninstalltitle" || key == "productkey" || key == "version" || key == "publisher";
}

// What is wrong with a field after the title: "" for a date and time or a
// name=NAME that was not given before on the line.
std::string OptionalFieldProblem(const std::string &field, bool haveDate, bool haveName)
{
    uint16_t date, time;
    if (field.empty())
        return "an empty field after the title (remove the extra comma)";
    if (Lower(field.substr(0, 5)) == "name=")
        return haveName ? "name= is given twice" : "";
    if (!std::isdigit((unsigned char)field[0]))
        return "unknown field '" + field + "' (expected YYYY-MM-DD HH:MM:SS or name=NAME)";
    if (!ParseDosDateTime(field, &date, &time))
        return "date and time '" + field + "' is not a valid YYYY-MM-DD HH:MM:SS between 1980 and 2107";
    return haveDate ? "a second date and time '" + field + "'" : "";
}

// Checks that a source exists as a readable regular file and gives its size and
// modification time; a refusal says the system's reason.
std::string SourceProblem(const std::string &path, uint64_t *size, int64_t *modified)
{
    std::string cannot = "cannot read source file '" + path + "': ";
    struct stat status;
    if (stat(path.c_str(), &status) != 0)
        return cannot + std::strerror(errno);
    if (S_ISDIR(status.st_mode))
        return cannot + "it is a directory (write '" + path + "/' to take its whole tree)";
    if (!S_ISREG(status.st_mode))
        return cannot + "it is not a regular file";
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return cannot + std::strerror(errno);
    std::fclose(file);
    *size = (uint64_t)status.st_size;
    *modified = (int64_t)status.st_mtime;
    return "";
}

// The sound's size is a 32-bit field of the header.
std::string SoundProblem(const std::string &path)
{
    uint64_t size = 0;
    int64_t modified = 0;
    std::string problem = SourceProblem(path, &size, &modified);
    if (problem.empty() && size > (uint64_t)INT32_MAX)
        return "source file '" + path + "' is 2 GiB or larger";
    return problem;
}

// An entry's name as the archive holds it: an 8.3 name in upper case, as the
// platform's short names are (and as the first format always held them), any
// other name as written.
std::string StoredName(const std::string &name)
{
    std::string upper = Upper(name);
    return IsDosName(upper) ? upper : name;
}

// Appends names of the host (UTF-8) to the archive path *path, each checked as
// what ("file name", "folder name"); the reason when one cannot be taken.
std::string AppendNames(const std::vector<std::string> &names, const std::string &what, bool counted, std::string *path)
{
    for (std::string name : names) {
        std::string problem = AnsiText(what + " '" + name + "'", &name);
        if (problem.empty())
            problem = ComponentProblem(what, name, counted);
        if (!problem.empty())
            return problem;
        *path += (path->empty() ? "" : "\\") + name;
    }
    return "";
}

class ManifestReader {
public:
    explicit ManifestReader(Manifest *manifest) : manifest_(manifest)
    {
    }
    bool ReadLine(const std::string &text, int line, const Defines &defines, Problem *problem);
    bool Finish(Problem *problem) const;

private:
    bool SetupLine(const std::string &text, int line, Problem *problem);
    bool FilesLine(const std::string &text, int line, Problem *problem);
    bool BrandLine(const std::string &text, int line, Problem *problem);
    bool EntryOptions(const std::vector<std::string> &fields, ManifestEntry *entry, std::string *name,
                      bool *haveDate, std::string *reason);
    std::string DestinationProblem(const std::string &field, ManifestEntry *entry, std::string *folders);
    std::string AddEntry(const ManifestEntry &common, bool haveDate, const std::string &folders,
                         const SourceFile &file, const std::string &name);

    Manifest *manifest_;
    // In lower case; "" until the first header, so a text line before it is refused.
    std::string section_;
    int setupLine_ = 0;
    // Lower-case keys of all [Setup] sections together, so a key cannot be repeated in a second
    // [Setup] section either.
    std::vector<std::string> keysSeen_;
};

bool ManifestReader::ReadLine(const std::string &raw, int line, const Defines &defines, Problem *problem)
{
    std::string text = Trim(raw);
    if (text.empty() || text[0] == ';' || text[0] == '#')
        return true;
    std::string expanded;
    std::string reason = ExpandDefines(text, defines, &expanded);
    if (!reason.empty()) {
        *problem = { reason, line };
        return false;
    }
    text = Trim(expanded);
    if (text[0] == '[') {
        if (text.back() != ']') {
            *problem = { "section header without ']'", line };
            return false;
        }
        section_ = Lower(Trim(text.substr(1, text.size() - 2)));
        if (section_ == "setup") {
            setupLine_ = line;
            manifest_->setupLine = line;
        }
        if (section_ == "files")
            manifest_->filesLine = line;
        if (section_ == "brand")
            manifest_->brand.line = line;
        if (section_ != "setup" && section_ != "files" && section_ != "brand") {
            *problem = { "unknown section " + text, line };
            return false;
        }
        return true;
    }
    if (section_ == "setup")
        return SetupLine(text, line, problem);
    if (section_ == "files")
        return FilesLine(text, line, problem);
    if (section_ == "brand")
        return BrandLine(text, line, problem);
    *problem = { "line outside [Setup] and [Files]", line };
    return false;
}

bool ManifestReader::BrandLine(const std::string &text, int line, Problem *problem)
{
    size_t equals = text.find('=');
    std::string key = Trim(text.substr(0, equals));
    std::string seenKey = "brand." + Lower(key);
    std::string reason = equals == std::string::npos ? "expected KEY = VALUE" : "";
    for (const std::string &seen : keysSeen_) {
        if (reason.empty() && seen == seenKey)
            reason = key + " is given twice";
    }
    keysSeen_.push_back(seenKey);
    if (reason.empty())
    {
        std::string value = Trim(text.substr(equals + 1));
        if (Lower(key) == "icon" && !value.empty())
            value = Resolve(manifest_->path, value);
        reason = ReadBrandLine(Lower(key), value, line, &manifest_->brand);
    }
    if (!reason.empty()) {
        *problem = { reason, line };
        return false;
    }
    return true;
}

bool ManifestReader::SetupLine(const std::string &text, int line, Problem *problem)
{
    size_t equals = text.find('=');
    if (equals == std::string::npos) {
        *problem = { "expected KEY = VALUE", line };
        return false;
    }
    std::string key = Lower(Trim(text.substr(0, equals)));
    std::string value = Trim(text.substr(equals + 1));
    for (const std::string &seen : keysSeen_) {
        if (seen == key) {
            *problem = { Trim(text.substr(0, equals)) + " is given twice", line };
            return false;
        }
    }
    keysSeen_.push_back(key);
    std::string reason = IsTextKey(key) ? AnsiText(Trim(text.substr(0, equals)), &value) : "";
    if (!reason.empty()) {
        *problem = { reason, line };
        return false;
    }
    if (key == "productname") {
        manifest_->productName = value;
        reason = value.empty()
                     ? "ProductName is empty"
                     : TextProblemText("ProductName", CheckText(value.data(), Length(value), PRODUCT_NAME_MAX),
                                       PRODUCT_NAME_MAX);
    } else if (key == "groupname") {
        manifest_->groupName = value;
        reason = TextProblemText("GroupName", ShellArgumentProblem(value.data(), Length(value), GROUP_NAME_MAX),
                                 GROUP_NAME_MAX);
        // The group is a folder on newer shells, and setup's group dialog refuses such a name.
        if (reason.empty() && !IsGroupName(value.c_str()))
            reason = "GroupName holds a character that no folder name can hold (\\ / : * ? < > |)";
    } else if (key == "inifile") {
        manifest_->iniFile = value;
        reason = IniFileProblem(value);
    } else if (key == "defaultdir") {
        manifest_->defaultDir = value;
        reason = TextProblemText("DefaultDir", DefaultDirProblem(value.data(), Length(value), DEFAULT_DIR_MAX),
                                 DEFAULT_DIR_MAX);
    } else if (key == "sound") {
        manifest_->soundLine = line;
        if (!value.empty()) {
            manifest_->sound = Resolve(manifest_->path, value);
            reason = SoundProblem(manifest_->sound);
        }
    } else if (key == "uninstaller") {
        std::string answer = Lower(value);
        if (answer != "yes" && answer != "no")
            reason = "Uninstaller wants yes or no";
        manifest_->uninstaller = answer != "no";
    } else if (key == "uninstalltitle") {
        manifest_->uninstallTitle = value;
        reason = TextProblemText("UninstallTitle", ShellArgumentProblem(value.data(), Length(value), ITEM_TITLE_MAX),
                                 ITEM_TITLE_MAX);
    } else if (key == "productkey" || key == "version" || key == "publisher") {
        (key == "productkey" ? manifest_->productKey : key == "version" ? manifest_->version : manifest_->publisher) =
            value;
        reason = IdentityProblem(key, value);
    } else {
        reason = "unknown key " + Trim(text.substr(0, equals));
    }
    if (!reason.empty()) {
        *problem = { reason, line };
        return false;
    }
    return true;
}

// The fields after the title: *haveDate tells whether they give a date and time.
bool ManifestReader::EntryOptions(const std::vector<std::string> &fields, ManifestEntry *entry, std::string *name,
                                  bool *haveDate, std::string *reason)
{
    bool haveName = false;
    *haveDate = false;
    for (size_t i = 5; i < fields.size(); i++) {
        *reason = OptionalFieldProblem(fields[i], *haveDate, haveName);
        if (!reason->empty())
            return false;
        if (Lower(fields[i].substr(0, 5)) == "name=") {
            *name = Trim(fields[i].substr(5));
            haveName = true;
        } else {
            ParseDosDateTime(fields[i], &entry->dosDate, &entry->dosTime);
            *haveDate = true;
        }
    }
    if (haveName && KindOfSource(entry->source) != SOURCE_FILE)
        *reason = "name= names one file, not the files of a folder or a wildcard";
    return reason->empty();
}

// The destination field: windows, system or app, and for app the folders below
// the application directory that the line's files go into ("app\\help\\en").
std::string ManifestReader::DestinationProblem(const std::string &field, ManifestEntry *entry, std::string *folders)
{
    static const char *const destinations[DESTINATION_KIND_COUNT] = { "windows", "system", "app" };
    std::vector<std::string> names = SplitPath(field, "/\\");
    entry->destination = ParseKind(Trim(names[0]), destinations, DESTINATION_KIND_COUNT);
    if (entry->destination < 0)
        return "unknown destination kind '" + field + "' (windows, system or app, and for app folders below it)";
    if (names.size() == 1)
        return "";
    if (entry->destination != FOLDER_DESTINATION)
        return "destination '" + field + "': the Windows and System directories take no folders";
    return AppendNames(std::vector<std::string>(names.begin() + 1, names.end()), "folder name", false, folders);
}

// One entry of the line's source: its path below the destination and what its
// source file gives. Names from a folder's tree keep their folders, which the
// Windows and System directories cannot hold.
std::string ManifestReader::AddEntry(const ManifestEntry &common, bool haveDate, const std::string &folders,
                                     const SourceFile &file, const std::string &name)
{
    ManifestEntry entry = common;
    entry.source = file.path;
    entry.fileName = folders;
    std::vector<std::string> names = { name };
    if (!file.relative.empty())
        names = SplitPath(file.relative, "/");
    names.back() = StoredName(names.back());
    if (names.size() > 1 && entry.destination != FOLDER_DESTINATION)
        return "'" + file.relative + "': the Windows and System directories take no folders";
    std::string problem =
        AppendNames(std::vector<std::string>(names.begin(), names.end() - 1), "folder name", false, &entry.fileName);
    if (problem.empty())
        problem = AppendNames({ names.back() }, "file name", entry.destination != FOLDER_DESTINATION, &entry.fileName);
    if (problem.empty() && entry.fileName.size() > ENTRY_PATH_MAX)
        problem = "path '" + AnsiToUtf8(entry.fileName) + "' is longer than " + std::to_string(ENTRY_PATH_MAX) +
                  " characters";
    int64_t modified = 0;
    if (problem.empty())
        problem = SourceProblem(entry.source, &entry.sourceSize, &modified);
    if (!haveDate)
        UnixTimeToDos(modified, &entry.dosDate, &entry.dosTime);
    if (problem.empty() && manifest_->entries.size() == ARCHIVE2_MAX_ENTRIES)
        problem = "more than " + std::to_string(ARCHIVE2_MAX_ENTRIES) + " entries";
    if (problem.empty())
        manifest_->entries.push_back(entry);
    return problem;
}

bool ManifestReader::FilesLine(const std::string &text, int line, Problem *problem)
{
    static const char *const packages[PACKAGE_KIND_COUNT] = { "common", "16", "32" };
    std::vector<std::string> fields;
    if (!SplitFields(text, &fields)) {
        *problem = { "unbalanced double quote", line };
        return false;
    }
    if (fields.size() < 5 || fields[0].empty()) {
        *problem = { "expected SOURCE, DESTINATION, PACKAGE, ROLE, TITLE [, DATE TIME] [, name=NAME]", line };
        return false;
    }
    ManifestEntry entry;
    entry.line = line;
    entry.source = Resolve(manifest_->path, fields[0]);
    entry.package = ParseKind(fields[2], packages, PACKAGE_KIND_COUNT);
    entry.title = fields[4];
    std::string folders;
    std::string name = BaseName(fields[0]);
    std::string reason = DestinationProblem(fields[1], &entry, &folders);
    if (reason.empty() && !PackageKindAcceptable(entry.package))
        reason = "unknown package kind '" + fields[2] + "' (common, 16 or 32)";
    if (reason.empty() && !ParseRole(fields[3], &entry.role))
        reason = "unknown role '" + fields[3] + "' (file, readme, license or a number)";
    if (reason.empty())
        reason = AnsiText("title", &entry.title);
    if (reason.empty())
        reason = TextProblemText("title", ShellArgumentProblem(entry.title.data(), Length(entry.title), ITEM_TITLE_MAX),
                                 ITEM_TITLE_MAX);
    std::vector<SourceFile> files;
    bool haveDate = false;
    if (reason.empty() && EntryOptions(fields, &entry, &name, &haveDate, &reason))
        reason = ExpandSource(entry.source, &files);
    for (size_t i = 0; reason.empty() && i < files.size(); i++)
        reason = AddEntry(entry, haveDate, folders, files[i], name);
    if (!reason.empty()) {
        *problem = { reason, line };
        return false;
    }
    return true;
}

// Catches a manifest that has no ProductName line, or no [Setup] at all; setupLine_ is then 0 and
// the message has no line number.
bool ManifestReader::Finish(Problem *problem) const
{
    if (manifest_->productName.empty()) {
        *problem = { "[Setup] has no ProductName", setupLine_ };
        return false;
    }
    return true;
}

bool IsCountedEntry(const ManifestEntry &entry)
{
    return entry.destination == 0 || entry.destination == 1;
}

// Setup keeps the marks of the counted files in the product INI file, so the
// archive's copy of that file is installed before any file is counted: it then
// replaces a file that holds no mark of this run. The other entries keep their
// order.
void PlaceProductIniBeforeCountedEntries(Manifest *manifest)
{
    std::vector<ManifestEntry> &entries = manifest->entries;
    auto firstCounted = std::find_if(entries.begin(), entries.end(), IsCountedEntry);
    std::stable_partition(firstCounted, entries.end(),
                          [manifest](const ManifestEntry &entry) { return IsProductIniEntry(*manifest, entry); });
}

}  // namespace

std::vector<std::string> SplitPath(const std::string &path, const char *separators)
{
    std::vector<std::string> names;
    size_t start = 0;
    for (size_t at = 0; at <= path.size(); at++) {
        if (at == path.size() || (path[at] != 0 && std::strchr(separators, path[at]) != nullptr)) {
            names.push_back(path.substr(start, at - start));
            start = at + 1;
        }
    }
    return names;
}

bool IsProductIniEntry(const Manifest &manifest, const ManifestEntry &entry)
{
    return entry.destination == 0 && !manifest.iniFile.empty() &&
           FoldedName(entry.fileName) == FoldedName(manifest.iniFile);
}

// Windows-1252's letters: ASCII, the accented ones from 0xE0 (but the division
// sign), and four more with their capitals elsewhere.
std::string FoldedName(const std::string &name)
{
    std::string folded = name;
    for (char &c : folded) {
        unsigned char byte = (unsigned char)c;
        if ((byte >= 'a' && byte <= 'z') || (byte >= 0xE0 && byte <= 0xFE && byte != 0xF7))
            c = (char)(byte - 0x20);
        else if (byte == 0x9A || byte == 0x9C || byte == 0x9E)
            c = (char)(byte - 0x10);
        else if (byte == 0xFF)
            c = (char)0x9F;
    }
    return folded;
}

std::string At(const Manifest &manifest, int line)
{
    return manifest.path + ":" + std::to_string(line) + ": ";
}

std::string Printable(const std::string &text)
{
    std::string printable;
    for (char c : text) {
        unsigned char byte = (unsigned char)c;
        if (byte < 0x20 || byte == 0x7F) {
            // Room for the backslash, the x, two hex digits and the ending zero; a tab becomes
            // \x09. Bytes from 0x80 up are not escaped, so UTF-8 names stay readable.
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            printable += escape;
        } else {
            printable += c;
        }
    }
    return printable;
}

bool ReadManifest(const std::string &path, Manifest *manifest, std::string *error, const Defines &defines)
{
    *manifest = Manifest();
    manifest->path = path;
    struct stat status;
    std::ifstream file(path, std::ios::binary);
    if (stat(path.c_str(), &status) != 0 || !file) {
        *error = Printable(path + ": cannot read the manifest: " + std::strerror(errno));
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        *error = Printable(path + ": cannot read the manifest: it is not a regular file");
        return false;
    }
    ManifestReader reader(manifest);
    Problem problem;
    std::string text;
    int line = 0;
    bool good = true;
    while (good && std::getline(file, text)) {
        line++;
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        if (line == 1 && text.compare(0, 3, "\xEF\xBB\xBF") == 0)
            text.erase(0, 3);
        if (line == 1 && (text.compare(0, 2, "\xFF\xFE") == 0 || text.compare(0, 2, "\xFE\xFF") == 0)) {
            problem = { "the manifest is UTF-16; save it as UTF-8", line };
            good = false;
        } else {
            good = reader.ReadLine(text, line, defines, &problem);
        }
    }
    if (good && file.bad()) {
        problem = { "cannot read the manifest", 0 };
        good = false;
    }
    if (good)
        good = reader.Finish(&problem);
    if (good) {
        SettleIdentity(manifest);
        PlaceProductIniBeforeCountedEntries(manifest);
    }
    if (!good) {
        *error = Printable(problem.line > 0 ? path + ":" + std::to_string(problem.line) + ": " + problem.reason
                                            : path + ": " + problem.reason);
    }
    return good;
}

}  // namespace mksetup
