// Signed files for tests: the PE image, the identity made by openssl, and runs of
// the signer and of openssl (see signing.h).
#include "tests/support/signing.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "tests/support/host_files.h"
#include "tests/support/setup_file.h"

namespace support {

namespace {

void Put16(std::string *bytes, size_t at, uint16_t value) {
    (*bytes)[at] = (char)(value & 0xFF);
    (*bytes)[at + 1] = (char)(value >> 8);
}

void Put32(std::string *bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; i++) (*bytes)[at + i] = (char)(value >> (8 * i));
}

uint32_t Get32(const std::string &bytes, size_t at) {
    uint32_t value = 0;
    for (int i = 0; i < 4; i++) value |= (uint32_t)(unsigned char)bytes[at + i] << (8 * i);
    return value;
}

// The layout of PeImage: the PE signature at 64, the optional header at 88.
const size_t PeAt = 64, OptionalAt = PeAt + 24;

// The name openssl gives a certificate's field, without its "subject=" start.
std::string OpensslName(const std::string &certificate, const std::string &field) {
    std::string output;
    RunTool({ToolOnPath("openssl"), "x509", "-in", certificate, "-noout", "-" + field, "-nameopt", "RFC2253"},
            &output);
    std::string prefix = field + "=";
    if (output.compare(0, prefix.size(), prefix) == 0) output = output.substr(prefix.size());
    while (!output.empty() && (output.back() == '\n' || output.back() == ' ')) output.pop_back();
    return output;
}

}  // namespace

std::string PeImage(size_t extra, uint32_t checksum) {
    std::string image(1024, '\0');
    image[0] = 'M';
    image[1] = 'Z';
    Put32(&image, 0x3C, PeAt);
    std::memcpy(&image[PeAt], "PE\0\0", 4);
    Put16(&image, PeAt + 4, 0x14C);  // i386
    Put16(&image, PeAt + 6, 1);      // one section
    Put16(&image, PeAt + 20, 224);   // the optional header's size
    Put16(&image, PeAt + 22, 0x102);
    Put16(&image, OptionalAt, 0x10B);  // PE32
    Put32(&image, OptionalAt + 4, 0x200);
    Put32(&image, OptionalAt + 16, 0x1000);  // entry point
    Put32(&image, OptionalAt + 20, 0x1000);
    Put32(&image, OptionalAt + 24, 0x2000);
    Put32(&image, OptionalAt + 28, 0x400000);  // image base
    Put32(&image, OptionalAt + 32, 0x1000);    // section alignment
    Put32(&image, OptionalAt + 36, 0x200);     // file alignment
    Put16(&image, OptionalAt + 40, 4);
    Put16(&image, OptionalAt + 48, 4);
    Put32(&image, OptionalAt + 56, 0x2000);  // image size
    Put32(&image, OptionalAt + 60, 0x200);   // headers' size
    Put32(&image, OptionalAt + 64, checksum);
    Put16(&image, OptionalAt + 68, 2);  // a GUI program
    Put32(&image, OptionalAt + 72, 0x100000);
    Put32(&image, OptionalAt + 76, 0x1000);
    Put32(&image, OptionalAt + 80, 0x100000);
    Put32(&image, OptionalAt + 84, 0x1000);
    Put32(&image, OptionalAt + 92, 16);  // data directory entries
    size_t section = OptionalAt + 224;
    std::memcpy(&image[section], ".text", 5);
    Put32(&image, section + 8, 0x10);
    Put32(&image, section + 12, 0x1000);
    Put32(&image, section + 16, 0x200);
    Put32(&image, section + 20, 0x200);
    Put32(&image, section + 36, 0x60000020);
    image[0x200] = (char)0xC3;  // ret
    return image + std::string(extra, 'x');
}

PeFields PeFieldsOf(const std::string &image) {
    PeFields fields;
    if (image.size() < OptionalAt + 136) return fields;
    fields.checksum = Get32(image, OptionalAt + 64);
    fields.tableOffset = Get32(image, OptionalAt + 128);
    fields.tableSize = Get32(image, OptionalAt + 132);
    return fields;
}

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
    ADD_FAILURE() << name << " is not on the PATH (./run installs it)";
    return "/nonexistent/" + name;
}

const Identity &TestIdentity() {
    static const Identity identity = [] {
        Identity made;
        std::string dir = NewDirectory("identity");
        made.certificate = dir + "/cert.pem";
        made.key = dir + "/key.pem";
        made.pkcs12 = dir + "/identity.p12";
        made.passwordFile = dir + "/password.txt";
        made.password = "pkcs12 secret 4711";
        WriteFile(made.passwordFile, made.password + "\n");
        std::string openssl = ToolOnPath("openssl"), output;
        EXPECT_EQ(RunTool({openssl, "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", made.key, "-out",
                           made.certificate, "-days", "30", "-subj", "/C=DE/O=Example\\, Ltd/OU=Builds/CN=Test Publisher"},
                          &output),
                  0)
            << output;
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
    return Osslsigncode({"verify", "-CAfile", TestIdentity().certificate, "-in", path}, output);
}

}  // namespace support
