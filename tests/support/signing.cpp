// Signing in tests: the identity made by openssl, and runs of the signer and of
// openssl (see signing.h).
#include "tests/support/signing.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "tests/support/host_files.h"
#include "tests/support/setup_file.h"

namespace support {

namespace {

// The name openssl gives a certificate's field, without its "subject=" start.
std::string OpensslName(const std::string &certificate, const std::string &field) {
    std::string output;
    // RFC2253 puts the last part of the name first, so the test subject reads CN=Test
    // Publisher,OU=Builds,O=Example\, Ltd,C=DE.
    RunTool({ToolOnPath("openssl"), "x509", "-in", certificate, "-noout", "-" + field, "-nameopt", "RFC2253"}, &output);
    std::string prefix = field + "=";
    if (output.compare(0, prefix.size(), prefix) == 0) output = output.substr(prefix.size());
    while (!output.empty() && (output.back() == '\n' || output.back() == ' ')) output.pop_back();
    return output;
}

}  // namespace

// Tries the PATH entries in order and gives the first executable match. For "/bin:/usr/bin" (13
// characters) start goes 0, 5, 14, and 14 ends the loop.
std::string ToolOnPath(const std::string &name) {
    const char *path = std::getenv("PATH");
    std::string directories = path ? path : "";
    size_t start = 0;
    while (start <= directories.size()) {
        size_t colon = directories.find(':', start);
        if (colon == std::string::npos) colon = directories.size();
        std::string candidate = directories.substr(start, colon - start) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        start = colon + 1;
    }
    // ADD_FAILURE marks the test failed but does not stop it, so a path is still returned; running
    // it makes RunTool give 127.
    ADD_FAILURE() << name << " is not on the PATH (./run installs it)";
    return "/nonexistent/" + name;
}

const Identity &TestIdentity() {
    // The lambda runs once, at the first call, so the key is generated a single time and signing
    // and verifying share one certificate.
    static const Identity identity = [] {
        Identity made;
        std::string dir = NewDirectory("identity");
        made.certificate = dir + "/cert.pem";
        made.key = dir + "/key.pem";
        made.pkcs12 = dir + "/identity.p12";
        made.passwordFile = dir + "/password.txt";
        made.password = "pkcs12 secret 4711";
        // openssl reads the password as the file's first line, so the newline is not part of it.
        WriteFile(made.passwordFile, made.password + "\n");
        std::string openssl = ToolOnPath("openssl"), output;
        // EXPECT and not ASSERT, because ASSERT returns without a value and the lambda must return
        // an Identity. With -nodes the key is unencrypted and openssl asks for no passphrase.
        EXPECT_EQ(
            RunTool({openssl, "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", made.key, "-out",
                     made.certificate, "-days", "30", "-subj", "/C=DE/O=Example\\, Ltd/OU=Builds/CN=Test Publisher"},
                    &output),
            0)
            << output;
        // Needs the certificate and key that the step above wrote.
        EXPECT_EQ(RunTool({openssl, "pkcs12", "-export", "-in", made.certificate, "-inkey", made.key, "-out",
                           made.pkcs12, "-passout", "file:" + made.passwordFile},
                          &output),
                  0)
            << output;
        made.subject = OpensslName(made.certificate, "subject");
        made.issuer = OpensslName(made.certificate, "issuer");
        return made;
    }();
    return identity;
}

int Osslsigncode(const std::vector<std::string> &arguments, std::string *output) {
    std::vector<std::string> argv = {ToolOnPath("osslsigncode")};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return RunTool(argv, output);
}

int VerifySignature(const std::string &path, std::string *output) {
    // The certificate is self-signed, so it serves as its own trust anchor.
    return Osslsigncode({"verify", "-CAfile", TestIdentity().certificate, "-in", path}, output);
}

}  // namespace support
