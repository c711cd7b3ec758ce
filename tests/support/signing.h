// Signing in tests: a signing identity made by openssl when the test program
// first asks for it (no key is kept in the sources), and runs of osslsigncode and
// openssl, found on the PATH. The PE images they sign are pe_image.h's.
#ifndef TESTS_SUPPORT_SIGNING_H
#define TESTS_SUPPORT_SIGNING_H

#include <string>
#include <vector>

#include "tests/support/pe_image.h"

namespace support {

// The signing identity of the test program: a self-signed certificate and key
// (PEM), the same in a PKCS#12 file with a password, and that password in a file.
struct Identity {
    std::string certificate, key, pkcs12, passwordFile, password;
    std::string subject, issuer;  // as openssl writes them in RFC 4514 form
};
const Identity &TestIdentity();

// The program on the PATH; the test fails when it is not there.
std::string ToolOnPath(const std::string &name);
// osslsigncode with these arguments; its exit code, its output in *output.
int Osslsigncode(const std::vector<std::string> &arguments, std::string *output);
// osslsigncode verify against the test identity's certificate: 0 when the file's signatures hold.
int VerifySignature(const std::string &path, std::string *output);

}  // namespace support

#endif
