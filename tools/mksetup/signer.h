// Signing a build's programs with osslsigncode, the platform's code signer on
// Linux: the uninstaller's image before it is packed, and the setup file last.
// The key's password goes to the signer only in its file, never on a command line.
#ifndef MKSETUP_SIGNER_H
#define MKSETUP_SIGNER_H

#include <string>
#include <vector>

namespace mksetup {

// The signing options of a build; no signing when neither a certificate nor a
// PKCS#12 file is given.
struct SigningOptions {
    std::string certificate, key;  // PEM files
    std::string pkcs12;            // or one PKCS#12 file
    std::string passwordFile;      // the key's password, in a file of its own
    std::string name, url;         // the signed program's description and its web address
    std::string timestamp;         // an RFC 3161 time-stamp server
    bool Wanted() const
    {
        return !certificate.empty() || !pkcs12.empty();
    }
};

// Finds the signer and checks that the files it is to read can be read, before
// anything is built; false with *error saying what is missing.
bool PrepareSigning(const SigningOptions &options, std::string *signer, std::string *error);

// Signs the PE image at path in place, through its signed copy; false with
// *error naming what was to be signed.
bool SignImage(const SigningOptions &options, const std::string &signer, const std::string &path,
               const std::string &what, std::string *error);

// Where the signer writes the signed copy of path: path + ".signing".
std::string SignedCopyOf(const std::string &path);

// The program of that name in the PATH's folders; "" when there is none. An
// empty entry, which would name the current folder, is passed over, so that no
// program left there is run in the signer's place.
std::string FindProgram(const std::string &name);

// The platform's part: how the PATH separates its folders, the file of a
// program in a folder, whether a file is a program that can be started, and a
// run of a program to its end with its standard output discarded: its exit
// code, or -1 when it could not be started.
extern const char PathListSeparator;
std::string ProgramInFolder(const std::string &folder, const std::string &name);
bool IsProgramFile(const std::string &path);
int RunProgram(const std::vector<std::string> &argv);

}  // namespace mksetup

#endif
