// Signed setup files: mksetup signing through osslsigncode (the uninstaller's
// image first, the setup file last, the password only in its file), --list
// naming the signers, and the reader's verdict on files signed and changed
// every way a publisher or a damage would. The certificate is made by openssl
// when the test runs.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "archive/format.h"
#include "archive/format2.h"
#include "tests/support/cases.h"
#include "tests/support/host_files.h"
#include "tests/support/setup_file.h"
#include "tests/support/signing.h"
#include "tools/mksetup/mksetup.h"

namespace {

// The refusal cases compare mksetup's whole error output with the path, a colon and this text, so
// the line break inside it counts as much as the words.
const char CorruptText[] = "SETUP file has errors and may be corrupted.\nDO NOT USE THIS FILE.";

using support::ToolRun;

// A product, its stubs (PE images that the signer takes) and builds of it.
class Signing : public ::testing::Test {
public:
    // Writes every file that BuildLine names. The program and the uninstaller are PE images
    // because the signer has to parse what it signs; the probe is only packed, so plain text will
    // do. The sizes matter too: the case that changes an archive byte counts on the 5 given to
    // PeImage here and on the probe's text.
    void SetUp() override {
        dir = support::NewDirectory("signing");
        support::WriteFile(dir + "/a.txt", "alpha\n");
        support::WriteFile(dir + "/app.ini",
                           "[Setup]\nProductName = Signed Product\nGroupName = Tests\nIniFile = SIGNED.INI\n"
                           "DefaultDir = C:\\SIGNED\n[Files]\na.txt, app, 32, file, \"A\", 1996-05-17 14:30:00\n");
        support::WriteFile(dir + "/program.exe", support::PeImage(5, 0x271FA));
        support::WriteFile(dir + "/probe.img", "probe image");
        support::WriteFile(dir + "/unsetup.exe", support::PeImage(0));
    }
    // The output is a bare name inside dir, and the extra options go last. The line is returned
    // rather than run so that BuildWith can put an env command in front of it.
    std::vector<std::string> BuildLine(const std::string &output, const std::vector<std::string> &extra = {}) {
        std::vector<std::string> argv = {support::BuilderProgram(),
                                         dir + "/app.ini",
                                         "--program",
                                         dir + "/program.exe",
                                         "--probe",
                                         dir + "/probe.img",
                                         "--uninstaller",
                                         dir + "/unsetup.exe",
                                         "-o",
                                         dir + "/" + output};
        argv.insert(argv.end(), extra.begin(), extra.end());
        return argv;
    }
    // Uses EXPECT because gtest's ASSERT macros need a function that returns void. A failed build
    // is therefore reported and the path returned all the same, and the caller carries on with it.
    std::string Build(const std::string &output, const std::vector<std::string> &extra = {}) {
        ToolRun run = support::RunToolApart(BuildLine(output, extra));
        EXPECT_EQ(run.code, 0) << run.out << run.err;
        return dir + "/" + output;
    }
    // The certificate and its key as two files. The name holds a space on purpose: it must reach
    // the signer as one argument.
    std::vector<std::string> PemSigning() const {
        const support::Identity &identity = support::TestIdentity();
        return {"--sign-cert", identity.certificate, "--sign-key", identity.key,
                "--sign-name", "Signed Product",     "--sign-url", "https://example.com/signed"};
    }
    // Passes the path of the password's file, not the password, so the secret stands on no command
    // line.
    std::vector<std::string> Pkcs12Signing() const {
        const support::Identity &identity = support::TestIdentity();
        return {"--sign-pkcs12", identity.pkcs12, "--sign-password-file", identity.passwordFile};
    }
    // The files beside the outputs: nothing but what the test put there and the outputs.
    std::vector<std::string> Leftovers() const {
        // Looks for the suffixes anywhere in a name, since they can be stacked, as in
        // OUT.EXE.uninstaller.signing. The leading dot keeps the fixture's own files, such as
        // unsetup.exe and signer.log, out of the result.
        std::vector<std::string> left;
        for (const std::string &name : support::ListDirectory(dir))
            if (name.find(".part") != std::string::npos || name.find(".signing") != std::string::npos ||
                name.find(".uninstaller") != std::string::npos)
                left.push_back(name);
        return left;
    }
    std::string dir;
};

// ---- Every way a setup file may come to be signed, or damaged once it is -------------

struct SignedCase {
    const char *what;
    // A function rather than a path, because the cases are listed before a test has its fixture.
    // It runs inside the test, with that test's own directory.
    std::function<std::string(Signing *)> make;  // the setup file's path
    int listed;                                  // mksetup --list's exit code
    // Looked at only when the file is listed; the refused cases leave it at 0.
    size_t signers;                              // the signatures it names
};
// gtest prints the case through this in its messages; without it the struct would appear as raw
// bytes.
std::ostream &operator<<(std::ostream &out, const SignedCase &c) { return out << c.what; }

// Rewrites the whole file, so a change may alter its length as well as its bytes.
void Damage(const std::string &path, const std::function<void(std::string *)> &change) {
    std::string bytes = support::ReadFile(path);
    change(&bytes);
    support::WriteFile(path, bytes);
}

// The cases outlive this function, so those that build on the two helper lambdas capture them by
// value; a reference would dangle by the time the test runs.
std::vector<SignedCase> SignedCases() {
    auto signedByMksetup = [](Signing *t) { return t->Build("SIGNED.EXE", t->PemSigning()); };
    // Builds without signing options and then calls osslsigncode directly, as a publisher with a
    // separate signing step would. The signed copy gets another name and PLAIN.EXE stays as it
    // was.
    auto signedAfterwards = [](Signing *t) {
        std::string plain = t->Build("PLAIN.EXE"), output;
        const support::Identity &identity = support::TestIdentity();
        EXPECT_EQ(support::Osslsigncode({"sign", "-certs", identity.certificate, "-key", identity.key, "-in", plain,
                                         "-out", t->dir + "/AFTER.EXE"},
                                        &output),
                  0)
            << output;
        return t->dir + "/AFTER.EXE";
    };
    return {
        {"unsigned", [](Signing *t) { return t->Build("PLAIN.EXE"); }, 0, 0},
        {"signed by mksetup", signedByMksetup, 0, 1},
        {"signed by mksetup with a PKCS12 file and its password",
         [](Signing *t) { return t->Build("P12.EXE", t->Pkcs12Signing()); }, 0, 1},
        {"signed by osslsigncode after mksetup", signedAfterwards, 0, 1},
        {"of the second format, signed by mksetup",
         [](Signing *t) {
             std::vector<std::string> line = t->PemSigning();
             line.insert(line.end(), {"--format", "2"});
             // A signed file of the first format would pass every later check of this case just as
             // well, so the trailer's magic is looked for to prove that the option took effect.
             std::string path = t->Build("SECOND.EXE", line), bytes = support::ReadFile(path);
             EXPECT_NE(bytes.find(FORMAT2_MAGIC), std::string::npos) << "the second format's trailer";
             return path;
         },
         0, 1},
        {"signed twice",
         [signedByMksetup](Signing *t) {
             // With -nest osslsigncode adds a signature beside the first instead of replacing it.
             // Both are made with the same identity, so the listing has to name the same signer
             // twice.
             std::string once = signedByMksetup(t), output;
             const support::Identity &identity = support::TestIdentity();
             EXPECT_EQ(support::Osslsigncode({"sign", "-nest", "-h", "sha1", "-pkcs12", identity.pkcs12, "-readpass",
                                              identity.passwordFile, "-in", once, "-out", t->dir + "/TWICE.EXE"},
                                             &output),
                       0)
                 << output;
             return t->dir + "/TWICE.EXE";
         },
         0, 2},
        {"signed, then a byte of the archive changed",
         [signedByMksetup](Signing *t) {
             std::string path = signedByMksetup(t);
             // Offset 1032 is 1024, plus the 5 given to PeImage for program.exe, plus 3: the "b"
             // of "probe image", which becomes "r" (0x62 ^ 0x10 = 0x72). A change to the stub in
             // SetUp has to be followed here.
             Damage(path, [](std::string *bytes) { (*bytes)[1024 + 5 + 3] ^= 0x10; });  // in the probe image
             return path;
         },
         1, 0},
        {"signed, then bytes appended",
         [signedAfterwards](Signing *t) {
             std::string path = signedAfterwards(t);
             // The header still gives the table's old offset and size, so the file now runs 8
             // bytes past the table's end.
             Damage(path, [](std::string *bytes) { *bytes += std::string(8, '\0'); });
             return path;
         },
         1, 0},
        {"a certificate entry past the end",
         [signedByMksetup](Signing *t) {
             std::string path = signedByMksetup(t);
             Damage(path, [](std::string *bytes) {
                 // The size field of the certificate table's entry: 132 bytes into a PE32 optional
                 // header (96 before the directories, 4 entries of 8, then 4 for the offset),
                 // which starts at 88 in these images. With 8 more, the table claims to end 8
                 // bytes behind the file's end.
                 unsigned char *size = (unsigned char *)&(*bytes)[88 + 132];
                 PutLE32(size, GetLE32(size) + 8);
             });
             return path;
         },
         1, 0},
    };
}

// The fixture is derived from Signing, not from TestWithParam, so the parameter comes in through
// its interface class.
class SignedFiles : public Signing, public ::testing::WithParamInterface<SignedCase> {};

// Makes the file, lists it as text and as JSON, and compares both with what the PE header and the
// certificate say. A refused file must give the same exit code in both forms, with the message
// alone in the text form.
TEST_P(SignedFiles, AreListedWithTheirSignersOrRefused) {
    const SignedCase &c = GetParam();
    std::string path = c.make(this);
    ToolRun text = support::RunToolApart({support::BuilderProgram(), "--list", path});
    ToolRun json = support::RunToolApart({support::BuilderProgram(), "--list", "--json", path});
    EXPECT_EQ(text.code, c.listed) << text.err;
    EXPECT_EQ(json.code, c.listed) << json.err;
    if (c.listed != 0) {
        EXPECT_EQ(text.err, path + ": " + CorruptText + "\n");
        EXPECT_EQ(text.out, "");
        return;
    }
    const support::Identity &identity = support::TestIdentity();
    // Quotes a name for JSON by doubling its backslashes. The step of 2 passes the inserted one
    // and the original: in a\b the find stops at 1, the insert gives a\\b, and the search goes on
    // at 3. A step of 1 would find the same backslash again without end.
    auto Quoted = [](std::string text) {
        for (size_t at = 0; (at = text.find('\\', at)) != std::string::npos; at += 2) text.insert(at, "\\");
        return "\"" + text + "\"";
    };
    std::string signerLines, signerJson;
    // All signatures in these cases come from the one test identity, so the expected text is the
    // same block once per signer, with a comma between the JSON objects.
    for (size_t i = 0; i < c.signers; i++) {
        signerLines += "signed by:     " + identity.subject + "\nissued by:     " + identity.issuer + "\n";
        signerJson += std::string(i ? ", " : "") + "{\"subject\": " + Quoted(identity.subject) +
                      ", \"issuer\": " + Quoted(identity.issuer) + "}";
    }
    // The expected offset and size are read from the file's own header, so they need no update
    // when the stubs or the archive change length.
    support::PeFields fields = support::PeFieldsOf(support::ReadFile(path));
    if (c.signers == 0) {
        EXPECT_NE(text.out.find("\nsignature:     none\n"), std::string::npos) << text.out;
        EXPECT_NE(json.out.find("\n  \"signature\": null,\n"), std::string::npos) << json.out;
        EXPECT_EQ(fields.checksum, 0u);
        return;
    }
    std::string table = std::to_string(fields.tableOffset) + ", " + std::to_string(fields.tableSize) + " bytes";
    EXPECT_NE(text.out.find("\nsignature:     certificate table at " + table + "\n" + signerLines), std::string::npos)
        << text.out;
    EXPECT_NE(json.out.find("\n  \"signature\": {\"offset\": " + std::to_string(fields.tableOffset) + ", \"size\": " +
                            std::to_string(fields.tableSize) + ", \"signers\": [" + signerJson + "]},\n"),
              std::string::npos)
        << json.out;
    // The listing shows only that the names were found. This check asks whether the signature fits
    // the file, so a build that changed bytes after signing would fail here.
    std::string verified;
    EXPECT_EQ(support::VerifySignature(path, &verified), 0) << verified;
}

INSTANTIATE_TEST_SUITE_P(Signatures, SignedFiles, ::testing::ValuesIn(SignedCases()), support::NameFromWhat());

// The names come from the certificate as openssl reads it: RFC 4514 order and escapes.
TEST_F(Signing, TheSignersNamesAreTheCertificatesOwn) {
    const support::Identity &identity = support::TestIdentity();
    // The comma inside the organisation's name is escaped with a backslash, which tells it from
    // the commas between the parts. This backslash is also what gives Quoted something to double.
    EXPECT_EQ(identity.subject, "CN=Test Publisher,OU=Builds,O=Example\\, Ltd,C=DE");
    // The test certificate is self-signed, so the issuer is the subject.
    EXPECT_EQ(identity.issuer, identity.subject);
}

// The table comes from the file unchecked: cut short or changed anywhere, it
// names its signer or none, and is never read beyond its end.
TEST_F(Signing, ADamagedTableNamesItsSignerOrNone) {
    std::string path = Build("SIGNED.EXE", PemSigning());
    std::string bytes = support::ReadFile(path);
    support::PeFields fields = support::PeFieldsOf(bytes);
    // The table must be the last thing in the file, because the copy below takes everything from
    // its offset to the end.
    ASSERT_EQ((size_t)fields.tableOffset + fields.tableSize, bytes.size());
    std::vector<unsigned char> table(bytes.begin() + fields.tableOffset, bytes.end());
    ASSERT_EQ(mksetup::TableSigners(table).size(), 1u);
    EXPECT_EQ(mksetup::TableSigners(table)[0].subject, support::TestIdentity().subject);
    // The signature's DER element, behind the certificate's 8-byte header.
    ASSERT_EQ(table[8], 0x30);
    // 0x30 is a DER sequence and 0x82 says that its length follows in two bytes. The sum below
    // holds for this form only, hence the ASSERT.
    ASSERT_EQ(table[9], 0x82);
    // 8 bytes of certificate header, 4 of tag and length, then the content, whose length is
    // big-endian. Length bytes 05 10 would mean 1296, so an end at 1308. What follows in the table
    // is padding.
    size_t signatureEnd = 8 + 4 + (table[10] << 8 | table[11]);
    // The full length is left out, so in the first check the certificate's header always promises
    // more bytes than the cut has, and no signer may be named.
    for (size_t length = 0; length < table.size(); length++) {
        std::vector<unsigned char> cut(table.begin(), table.begin() + length);
        EXPECT_TRUE(mksetup::TableSigners(cut).empty()) << length;
        // The same, with the certificate's length saying where the cut is.
        if (length < 8) continue;
        // Now the header agrees with the cut, and the DER length inside is the only sign that
        // something is missing. From signatureEnd on only padding is lost, so the signer must be
        // named again. Lengths below 8 are skipped above because they hold no whole header to
        // patch.
        PutLE32(cut.data(), (uint32_t)length);
        EXPECT_EQ(mksetup::TableSigners(cut).size(), length < signatureEnd ? 0u : 1u) << length;
    }
    for (size_t at = 0; at < table.size(); at++) {
        std::vector<unsigned char> changed = table;
        // Flipping all eight bits guarantees a different value at each position. Either result is
        // accepted, since a change may miss what the names are read from; a second signer is not.
        changed[at] ^= 0xFF;
        EXPECT_LE(mksetup::TableSigners(changed).size(), 1u) << at;
    }
}

// The manifest for winget names the file that users download: the signed one.
TEST_F(Signing, TheWingetManifestHashesTheSignedFile) {
    std::vector<std::string> options = PemSigning();
    options.insert(options.end(), {"--winget", dir + "/winget"});
    std::string path = Build("SIGNED.EXE", options);
    std::string digest;
    ASSERT_EQ(support::RunTool({support::ToolOnPath("openssl"), "dgst", "-sha256", "-r", path}, &digest), 0);
    // With -r openssl prints the digest first and the file's name after it. A SHA-256 digest is 64
    // hex digits.
    digest = digest.substr(0, 64);
    // The manifest has the digest in capitals while openssl prints small letters. The cast is
    // needed because toupper is undefined for negative char values.
    for (char &c : digest) c = (char)toupper((unsigned char)c);
    std::string installer = support::ReadFile(dir + "/winget/SignedProduct.SignedProduct.installer.yaml");
    EXPECT_NE(installer.find("InstallerSha256: " + digest + "\n"), std::string::npos) << installer;
    // Without this the test would also pass for a build that was never signed, whose hash matches
    // just as well.
    EXPECT_NE(support::PeFieldsOf(support::ReadFile(path)).tableSize, 0u);
}

// ---- The signer as mksetup runs it ---------------------------------------------------

// A stand-in for osslsigncode on the PATH: it records its command line and
// signs by copying, or fails when told to.
class StandInSigner : public Signing {
protected:
    void SetUp() override {
        // Must come first: it makes dir, on which the paths below are built.
        Signing::SetUp();
        bin = dir + "/bin";
        // The script logs before it looks for the "fail" file, so failed calls are recorded too.
        // The log joins the arguments with spaces, which is why the expected lines show a name of
        // two words without quotes. The loop picks out the values of -in and -out and skips the
        // rest.
        support::WriteFile(
            bin + "/osslsigncode",
            "#!/bin/sh\n"
            "echo \"$@\" >> \"" +
                dir +
                "/signer.log\"\n"
                "[ -e \"" +
                dir +
                "/fail\" ] && { echo 'signer: cannot sign' >&2; exit 3; }\n"
                "while [ $# -gt 0 ]; do case $1 in -in) in=$2; shift;; -out) out=$2; shift;; esac; shift; done\n"
                "cp \"$in\" \"$out\"\n");
        // Without the execute bit the script could not be run as a program.
        chmod((bin + "/osslsigncode").c_str(), 0755);
    }
    // mksetup with that PATH, run in the directory `from` when one is given.
    ToolRun BuildWith(const std::string &path, const std::vector<std::string> &extra, const std::string &from = "") {
        std::vector<std::string> argv = {"/usr/bin/env", "PATH=" + path};
        // env takes its options before the assignments, so -C and the directory go in directly
        // behind the program's name, ahead of PATH=.
        if (!from.empty()) argv.insert(argv.begin() + 1, {"-C", from});
        std::vector<std::string> line = BuildLine("OUT.EXE", extra);
        argv.insert(argv.end(), line.begin(), line.end());
        return support::RunToolApart(argv);
    }
    std::string bin;
};

TEST_F(StandInSigner, SignsTheUninstallerFirstAndTheSetupFileLastWithThePasswordInItsFile) {
    ToolRun run = BuildWith(bin + ":/usr/bin:/bin", Pkcs12Signing());
    ASSERT_EQ(run.code, 0) << run.err;
    const support::Identity &identity = support::TestIdentity();
    std::string log = support::ReadFile(dir + "/signer.log");
    std::string uninstaller = dir + "/OUT.EXE.uninstaller", part = dir + "/OUT.EXE.part";
    // The whole log is compared, so it proves exactly two calls in this order. The uninstaller has
    // to be signed before it is packed, and the setup file after its last byte is written, or its
    // signature would not cover the contents.
    EXPECT_EQ(log, "sign -pkcs12 " + identity.pkcs12 + " -readpass " + identity.passwordFile + " -h sha256 -in " +
                       uninstaller + " -out " + uninstaller + ".signing\n" + "sign -pkcs12 " + identity.pkcs12 +
                       " -readpass " + identity.passwordFile + " -h sha256 -in " + part + " -out " + part +
                       ".signing\n");
    EXPECT_EQ(log.find(identity.password), std::string::npos);
    EXPECT_EQ((run.out + run.err).find(identity.password), std::string::npos);
    EXPECT_TRUE(Leftovers().empty());
}

TEST_F(StandInSigner, PassesTheDescriptionTheAddressAndTheTimeStampServer) {
    std::vector<std::string> options = PemSigning();
    options.insert(options.end(), {"--timestamp", "http://timestamp.example.com"});
    ToolRun run = BuildWith(bin + ":/usr/bin:/bin", options);
    ASSERT_EQ(run.code, 0) << run.err;
    const support::Identity &identity = support::TestIdentity();
    std::string part = dir + "/OUT.EXE.part";
    std::string log = support::ReadFile(dir + "/signer.log");
    // Only the setup file's call is looked for here; the order of the two calls is the previous
    // test's matter.
    EXPECT_NE(log.find("sign -certs " + identity.certificate + " -key " + identity.key +
                       " -h sha256 -n Signed Product -i https://example.com/signed -ts http://timestamp.example.com "
                       "-in " +
                       part + " -out " + part + ".signing\n"),
              std::string::npos)
        << log;
}

TEST_F(StandInSigner, AFailedSignatureLeavesNoSetupFile) {
    // Stands for the result of an earlier run, which a failed one must not touch.
    support::WriteFile(dir + "/OUT.EXE", "an earlier build");
    support::WriteFile(dir + "/fail", "");
    ToolRun run = BuildWith(bin + ":/usr/bin:/bin", PemSigning());
    EXPECT_EQ(run.code, 1);
    // The signer's own words come through ahead of mksetup's line. The uninstaller is named
    // because it is signed first, and the 3 is the script's exit status.
    EXPECT_EQ(run.err, "signer: cannot sign\n" + dir +
                           "/OUT.EXE.uninstaller: osslsigncode could not sign the uninstaller (exit status 3)\n");
    EXPECT_EQ(support::ReadFile(dir + "/OUT.EXE"), "an earlier build");
    EXPECT_TRUE(Leftovers().empty());
}

TEST_F(StandInSigner, WithoutTheSignerNothingIsBuilt) {
    // An empty entry of the PATH is no name for the current directory.
    for (const std::string &from : {std::string(), bin}) {
        ToolRun run = BuildWith(from.empty() ? dir + "/empty" : ":", PemSigning(), from);
        EXPECT_EQ(run.code, 1) << from;
        EXPECT_EQ(run.err,
                  "mksetup: cannot sign: osslsigncode is not on the PATH (on Debian and Ubuntu: apt install "
                  "osslsigncode)\n");
        EXPECT_FALSE(support::Exists(dir + "/OUT.EXE"));
        EXPECT_TRUE(Leftovers().empty());
    }
    // Here the signer can be found and the PKCS12 file is what is missing. That no log exists
    // shows that mksetup noticed before it ran the signer.
    ToolRun unreadable = BuildWith(bin, {"--sign-pkcs12", dir + "/missing.p12"});
    EXPECT_EQ(unreadable.code, 1);
    EXPECT_EQ(unreadable.err, dir + "/missing.p12: cannot read the file for signing\n");
    EXPECT_FALSE(support::Exists(dir + "/signer.log"));
}

}  // namespace
