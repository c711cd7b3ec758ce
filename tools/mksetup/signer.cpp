// Signs a build's programs through osslsigncode: the arguments for a PEM
// certificate and key or a PKCS#12 file, the password by its file, and a signed
// copy that takes the image's name only when the signer succeeded.
#include "tools/mksetup/signer.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace mksetup {

namespace {

// PrepareSigning comes first and hands back the signer's path, which SignImage then takes for an
// image, so a missing program or an unreadable file is found before the signer runs. SignImage
// builds the arguments, runs the signer to its end and moves the copy over the image. Both return
// false with a message in *error on failure and leave *error alone on success.
const char SignerName[] = "osslsigncode";

bool Readable(const std::string &path)
{
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    std::fclose(file);
    return true;
}

std::vector<std::string> SignerArguments(const SigningOptions &options, const std::string &signer,
                                         const std::string &in, const std::string &out)
{
    std::vector<std::string> argv = { signer, "sign" };
    // A PKCS#12 file wins when a certificate and key are given as well.
    if (!options.pkcs12.empty())
        argv.insert(argv.end(), { "-pkcs12", options.pkcs12 });
    else
        argv.insert(argv.end(), { "-certs", options.certificate, "-key", options.key });
    if (!options.passwordFile.empty())
        argv.insert(argv.end(), { "-readpass", options.passwordFile });
    argv.insert(argv.end(), { "-h", "sha256" });
    if (!options.name.empty())
        argv.insert(argv.end(), { "-n", options.name });
    if (!options.url.empty())
        argv.insert(argv.end(), { "-i", options.url });
    if (!options.timestamp.empty())
        argv.insert(argv.end(), { "-ts", options.timestamp });
    argv.insert(argv.end(), { "-in", in, "-out", out });
    return argv;
}

}  // namespace

std::string FindProgram(const std::string &name)
{
    const char *path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "";
    size_t start = 0;
    // With ':' as separator, "/a::/b" gives "/a", "" and "/b" as start goes 0, 3, 4. The last
    // entry has no separator, so end becomes 6 and start 7, past the size, which ends the loop.
    while (start < folders.size()) {
        size_t end = folders.find(PathListSeparator, start);
        if (end == std::string::npos)
            end = folders.size();
        std::string folder = folders.substr(start, end - start);
        start = end + 1;
        // The empty check must come first: the Windows ProgramInFolder looks at the folder's last
        // character.
        if (!folder.empty() && IsProgramFile(ProgramInFolder(folder, name)))
            return ProgramInFolder(folder, name);
    }
    return "";
}

bool PrepareSigning(const SigningOptions &options, std::string *signer, std::string *error)
{
    *signer = FindProgram(SignerName);
    if (signer->empty()) {
        *error = std::string("mksetup: cannot sign: ") + SignerName +
                 " is not on the PATH (on Debian and Ubuntu: apt install osslsigncode)";
        return false;
    }
    // An empty path is an option not given and is passed over.
    for (const std::string *file : { &options.certificate, &options.key, &options.pkcs12, &options.passwordFile }) {
        if (!file->empty() && !Readable(*file)) {
            *error = *file + ": cannot read the file for signing";
            return false;
        }
    }
    return true;
}

std::string SignedCopyOf(const std::string &path)
{
    return path + ".signing";
}

bool SignImage(const SigningOptions &options, const std::string &signer, const std::string &path,
               const std::string &what, std::string *error)
{
    std::string signedPath = SignedCopyOf(path);
    std::remove(signedPath.c_str());  // the signer writes no file that is there
    int status = RunProgram(SignerArguments(options, signer, path, signedPath));
    std::error_code renamed;
    // The copy lies beside the image, so the rename stays within one folder, and a failed signer
    // leaves the image as it was.
    if (status == 0)
        std::filesystem::rename(signedPath, path, renamed);
    if (status == 0 && !renamed)
        return true;
    // Reached when the signer or the rename failed; a partial copy must not stay behind.
    std::remove(signedPath.c_str());
    if (status != 0)
        *error = path + ": " + SignerName + " could not sign " + what +
                 (status < 0 ? " (it did not start)" : " (exit status " + std::to_string(status) + ")");
    else
        *error = path + ": cannot write the signed " + what;
    return false;
}

}  // namespace mksetup
