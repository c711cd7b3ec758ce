// mksetup --winget DIR: the three files of the Windows Package Manager's
// manifest for the setup file just built (version, installer, defaultLocale),
// with setup's switches, its exit codes and the product's Uninstall key.
#include <filesystem>
#include <fstream>

#include "archive/exit_codes.h"
#include "tools/mksetup/mksetup.h"

namespace mksetup {

namespace {

// Writes three YAML files that describe one setup file. WriteWingetManifest hashes the setup file,
// then builds each text from a common Head, a body of its own and a Tail that names its type. Head
// and the file names use the same identifier, which ties the three together. Texts from the
// manifest are turned into UTF-8 with AnsiToUtf8 where they may hold other than ASCII letters, and
// go through Quoted so that YAML reads them as plain strings.
const char ManifestVersion[] = "1.10.0";
const char Locale[] = "en-US";

// A part of the package's identifier: letters, digits, '-' and '_', at most 32.
std::string IdentifierPart(const std::string &text, const char *fallback)
{
    // Other characters are dropped and not replaced: "Ace Tools, Inc." becomes "AceToolsInc". A
    // text with no usable character, such as an empty one, gives the fallback, so a part is not
    // left empty.
    std::string part;
    for (char c : text)
        if (((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_') &&
            part.size() < 32)
            part += c;
    return part.empty() ? fallback : part;
}

// A YAML scalar in single quotes, in which only the quote itself is doubled.
std::string Quoted(const std::string &text)
{
    // "Bob's" becomes 'Bob''s'. Backslashes need no care, as single-quoted YAML has no escapes.
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

std::string Head(const std::string &identifier, const std::string &version, const std::string &setupFile)
{
    // Only the file's name goes into the comment, not the directory it was built in.
    return "# The package manager's manifest of " + PathAsUtf8(std::filesystem::path(setupFile).filename().string()) +
           ", written by mksetup.\nPackageIdentifier: " + Quoted(identifier) + "\nPackageVersion: " + Quoted(version) +
           "\n";
}

std::string Tail(const char *type)
{
    return std::string("ManifestType: ") + type + "\nManifestVersion: " + ManifestVersion + "\n";
}

std::string InstallerText(const Manifest &manifest, const std::string &sha256, const std::string &url)
{
    // The package manager puts the real paths in place of <INSTALLPATH> and <LOGPATH>. The
    // switches have to match those that setup accepts.
    std::string text = "InstallerType: exe\n"
                       "InstallModes:\n- interactive\n- silent\n- silentWithProgress\n"
                       "InstallerSwitches:\n"
                       "  Silent: /S\n"
                       "  SilentWithProgress: /SP\n"
                       "  InstallLocation: /D=<INSTALLPATH>\n"
                       "  Log: /LOG=\"<LOGPATH>\"\n"
                       "UpgradeBehavior: install\n"
                       "ExpectedReturnCodes:\n";
    int count = 0;
    // The rows come from the shared exit code table, so a code added there appears here without a
    // change.
    const ExitCodeRow *rows = ExitCodeTable(&count);
    for (int i = 0; i < count; i++)
        text += "- InstallerReturnCode: " + std::to_string(rows[i].code) + "\n  ReturnResponse: " + rows[i].response +
                "\n";
    text += "Installers:\n"
            "- Architecture: x86\n"
            "  InstallerUrl: " + Quoted(url) + "\n"
            "  InstallerSha256: " + sha256 + "\n"
            "  ProductCode: " + Quoted(manifest.productKey) + "\n";
    return text;
}

std::string LocaleText(const Manifest &manifest)
{
    std::string name = AnsiToUtf8(manifest.productName);
    return std::string("PackageLocale: ") + Locale + "\nPublisher: " + Quoted(AnsiToUtf8(manifest.publisher)) +
           "\nPackageName: " + Quoted(name) + "\nLicense: " + Quoted("Proprietary") +
           "\nShortDescription: " + Quoted(name) + "\n";
}

bool WriteText(const std::filesystem::path &path, const std::string &text, std::string *error)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Closed before the test, because buffered text may fail to reach the disk only now. A failed
    // open sets the stream's state too, so one test covers opening, writing and closing.
    out.close();
    if (out.good())
        return true;
    *error = PathAsUtf8(path.string()) + ": cannot write the package manager's manifest";
    return false;
}

}  // namespace

std::string WingetIdentifier(const Manifest &manifest)
{
    // An empty publisher with the key "MyApp" gives "Publisher.MyApp".
    return IdentifierPart(manifest.publisher, "Publisher") + "." + IdentifierPart(manifest.productKey, "Product");
}

bool WriteWingetManifest(const Manifest &manifest, const std::string &setupFile, const std::string &dir,
                         const std::string &url, std::string *error)
{
    std::string sha256;
    // Hashed first, so that an unreadable setup file leaves no directory or manifest behind.
    if (!FileSha256(setupFile, &sha256)) {
        *error = PathAsUtf8(setupFile) + ": cannot read the setup file for its SHA-256";
        return false;
    }
    std::error_code made;
    // The result is not looked at: when the directory cannot be made, the first WriteText fails
    // and reports it.
    std::filesystem::create_directories(dir, made);
    std::string identifier = WingetIdentifier(manifest);
    std::string version = AnsiToUtf8(manifest.version);
    std::string head = Head(identifier, version, setupFile);
    std::filesystem::path base(dir);
    // Stops at the first file that fails; those written before it stay.
    return WriteText(base / (identifier + ".yaml"),
                     head + "DefaultLocale: " + Locale + "\n" + Tail("version"), error) &&
           WriteText(base / (identifier + ".installer.yaml"), head + InstallerText(manifest, sha256, url) +
                     Tail("installer"), error) &&
           WriteText(base / (identifier + ".locale." + Locale + ".yaml"), head + LocaleText(manifest) +
                     Tail("defaultLocale"), error);
}

}  // namespace mksetup
