// mksetup --winget: the package manager's manifest of a built setup file, valid
// by the published schemas, with setup's switches, the exit-code table, the
// product's key and the setup file's SHA-256; and the product's identity keys.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "archive/exit_codes.h"
#include "tests/support/host_files.h"
#include "tests/support/setup_file.h"
#include "tools/mksetup/mksetup.h"

namespace {

const char SchemaDir[] = WINGET_SCHEMA_DIR;

// The setupLines land inside [Setup], directly before the [Files] header, so a non-empty value
// must end with a newline or the header would join its last line. An empty string leaves the
// identity to the defaults. The result is the builder's exit code.
int BuildWithWinget(const std::string &dir, const std::string &setupLines, std::vector<std::string> extra,
                    std::string *output) {
    support::WriteFile(dir + "/a.txt", "alpha\n");
    support::WriteFile(dir + "/manifest.ini", "[Setup]\nProductName = Sample Product\nGroupName = Sample\n"
                                              "DefaultDir = C:\\SAMPLE\n" +
                                                  setupLines + "[Files]\na.txt, app, 32, file, \"A\"\n");
    // Short stub texts are enough for the images, because the tests list, hash or read the built
    // setup file but do not run it.
    support::WriteFile(dir + "/program.img", "MZ image");
    support::WriteFile(dir + "/probe.img", "probe!");
    support::WriteFile(dir + "/unsetup.img", "MZ uninstaller");
    std::vector<std::string> argv = {support::BuilderProgram(), dir + "/manifest.ini", "--program",
                                     dir + "/program.img",      "--probe",           dir + "/probe.img",
                                     "--uninstaller",           dir + "/unsetup.img", "-o",
                                     dir + "/SETUP.EXE",        "--winget",           dir + "/winget"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    return support::RunTool(argv, output);
}

TEST(Winget, TheManifestIsValidAndNamesWhatADeployerNeeds) {
    struct stat status;
    // The skip comes before the build, so without the schemas the text checks further down do not
    // run either.
    if (stat(SchemaDir, &status) != 0) GTEST_SKIP() << "no schemas at " << SchemaDir;
    std::string dir = support::NewDirectory("winget");
    std::string output;
    // The publisher has blanks and apostrophes on purpose. The identifier and the file names drop
    // them, giving SampleMakersnCo, while the locale file must keep them.
    ASSERT_EQ(0, BuildWithWinget(dir, "ProductKey = SampleProduct\nVersion = 2.5.1\nPublisher = Sample Makers 'n' Co\n",
                                 {"--winget-url", "https://downloads.example.org/SETUP.EXE"}, &output))
        << output;
    output.clear();
    EXPECT_EQ(0, support::RunTool({PYTHON, TESTS_DIR "/validate_winget.py", dir + "/winget", SchemaDir,
                                   dir + "/SETUP.EXE"},
                                  &output))
        << output;
    std::string installer = support::ReadFile(dir + "/winget/SampleMakersnCo.SampleProduct.installer.yaml");
    // The newline at the end of each expected line pins the whole value: "InstallerType: exe"
    // followed by more text would not match. The position in the file is not checked.
    for (const char *line : {"PackageIdentifier: 'SampleMakersnCo.SampleProduct'\n", "PackageVersion: '2.5.1'\n",
                             "InstallerType: exe\n", "  Silent: /S\n", "  SilentWithProgress: /SP\n",
                             "  InstallLocation: /D=<INSTALLPATH>\n", "  Log: /LOG=\"<LOGPATH>\"\n",
                             "UpgradeBehavior: install\n", "- Architecture: x86\n",
                             "  InstallerUrl: 'https://downloads.example.org/SETUP.EXE'\n",
                             "  ProductCode: 'SampleProduct'\n", "ManifestType: installer\n"})
        EXPECT_NE(installer.find(line), std::string::npos) << line << installer;
    int count = 0;
    const ExitCodeRow *rows = ExitCodeTable(&count);
    // The expected rows come from the exit-code table itself, so a code added there is expected in
    // the manifest without a change here. Code and response must stand on adjacent lines.
    for (int i = 0; i < count; i++) {
        std::string row = "- InstallerReturnCode: " + std::to_string(rows[i].code) +
                          "\n  ReturnResponse: " + rows[i].response + "\n";
        EXPECT_NE(installer.find(row), std::string::npos) << row;
    }
    std::string locale = support::ReadFile(dir + "/winget/SampleMakersnCo.SampleProduct.locale.en-US.yaml");
    // YAML writes an apostrophe inside a single-quoted text as two, so 'n' becomes ''n''.
    EXPECT_NE(locale.find("Publisher: 'Sample Makers ''n'' Co'\n"), std::string::npos) << locale;
}

// --list shows the identity from the record behind the uninstaller entry.
TEST(Winget, TheListingShowsTheProductsIdentity) {
    std::string dir = support::NewDirectory("identity-list");
    std::string output;
    // Braces, a plus sign, an underscore and a two-byte UTF-8 letter check that the identity comes
    // back byte for byte.
    ASSERT_EQ(0, BuildWithWinget(dir, "ProductKey = {Sample-1}\nVersion = 3.0+b_2\nPublisher = Caf\xC3\xA9 Ltd\n", {},
                                 &output))
        << output;
    std::string listing;
    ASSERT_EQ(0, support::RunTool({support::BuilderProgram(), "--list", dir + "/SETUP.EXE"}, &listing)) << listing;
    // One search covers the whole block, so the order of the lines counts as well. The manifest
    // names one file, yet the listing counts two entries.
    EXPECT_NE(listing.find("default dir:   C:\\SAMPLE\nproduct key:   {Sample-1}\nversion:       3.0+b_2\n"
                           "publisher:     Caf\xC3\xA9 Ltd\nentries:       2\n"),
              std::string::npos)
        << listing;
    std::string json;
    ASSERT_EQ(0, support::RunTool({support::BuilderProgram(), "--list", "--json", dir + "/SETUP.EXE"}, &json)) << json;
    EXPECT_NE(json.find("  \"productKey\": \"{Sample-1}\",\n  \"version\": \"3.0+b_2\",\n  \"publisher\": \"Caf\xC3\xA9 "
                        "Ltd\",\n"),
              std::string::npos)
        << json;
}

// The SHA-256 against the values FIPS 180-4's examples give, across the
// padding's edge.
TEST(Winget, Sha256OfKnownTexts) {
    std::string dir = support::NewDirectory("sha256");
    struct Case {
        std::string text;
        // The comparison is exact, so the digits must be upper case.
        const char *hash;
    } cases[] = {
        {"", "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855"},
        {"abc", "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248D6A61D20638B8E5C026930C3E6039A33CE45964FF2167F6ECEDD419DB06C1"},
        {std::string(1000000, 'a'), "CDC76E5C9914FB9281A1C7E284D73E67F1809A48A497200E046D39CCC7112CD0"},
    };
    // Padding adds one byte and an eight-byte length to blocks of 64. The 56-byte text needs 56 +
    // 1 + 8 = 65 bytes and so spills into a second block; the million bytes fill exactly 15625
    // blocks, so their padding takes a block of its own.
    for (const Case &c : cases) {
        support::WriteFile(dir + "/text", c.text);
        std::string hash;
        ASSERT_TRUE(mksetup::FileSha256(dir + "/text", &hash));
        EXPECT_EQ(hash, c.hash) << c.text.size() << " bytes";
    }
    std::string hash;
    // A file that cannot be opened must give false, not the hash of an empty text.
    EXPECT_FALSE(mksetup::FileSha256(dir + "/none", &hash));
}

// The identity's defaults come from the product's name; they and the keys given
// reach the record behind the uninstaller.
TEST(Winget, TheDefaultsMakeAStableKeyFromTheProductsName) {
    std::string dir = support::NewDirectory("identity");
    std::string output;
    ASSERT_EQ(0, BuildWithWinget(dir, "", {}, &output)) << output;
    // Without Publisher and ProductKey both halves of the identifier come from "Sample Product"
    // with its blank dropped.
    std::string installer = support::ReadFile(dir + "/winget/SampleProduct.SampleProduct.installer.yaml");
    EXPECT_NE(installer.find("PackageVersion: '1.0'\n"), std::string::npos) << installer;
    EXPECT_NE(installer.find("  ProductCode: 'SampleProduct'\n"), std::string::npos) << installer;
    EXPECT_NE(installer.find("  InstallerUrl: 'https://example.com/SETUP.EXE'\n"), std::string::npos) << installer;
    std::string setup = support::ReadFile(dir + "/SETUP.EXE");
    output.clear();
    // This run gives no --program, --probe or --uninstaller, and still the complaint must be about
    // the address, with exit code 2.
    EXPECT_EQ(2, support::RunTool({support::BuilderProgram(), dir + "/manifest.ini", "-o", dir + "/X.EXE",
                                   "--winget-url", "ftp://example.com/X.EXE", "--winget", dir + "/w"},
                                  &output));
    EXPECT_NE(output.find("--winget-url wants an http:// or https:// address"), std::string::npos) << output;
}

}  // namespace
