// A signed product from start to end: mksetup signs the uninstaller's image and
// the setup file, setup installs from the signed file, the installed uninstaller
// still carries a signature that holds, and the uninstaller finds its record of
// the entries before that signature, so the product goes without a question.
// The program images are PE images that the signer takes; the host's setup
// reads the signed file as its own program file (D:\SETUP.EXE).
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/host_files.h"
#include "tests/support/signing.h"
#include "tests/unsetup/uninstall_support.h"

namespace {

using namespace unsetuptest;

// Builds the shared product with mksetup signing it, and installs it from the
// signed file; the test fails when either does not succeed.
void InstallSigned(const support::Sandbox &sandbox, const support::Product &product) {
    for (const support::ProductFile &file : product.files) sandbox.Write("src/" + file.name, file.content);
    sandbox.Write("src/manifest.ini", support::ManifestOf(product));
    sandbox.Write("src/program.exe", support::PeImage(3, 0x271FA));
    sandbox.Write("src/unsetup.exe", support::PeImage(0));
    const support::Identity &identity = support::TestIdentity();
    std::string built;
    ASSERT_EQ(support::RunTool({support::BuilderProgram(), sandbox.Host("src/manifest.ini"), "--program",
                                sandbox.Host("src/program.exe"), "--probe", support::ProbeProgram(), "--uninstaller",
                                sandbox.Host("src/unsetup.exe"), "--sign-cert", identity.certificate, "--sign-key",
                                identity.key, "-o", sandbox.Host("d/SETUP.EXE")},
                               &built),
              0)
        << built;
    std::string verified;
    EXPECT_EQ(support::VerifySignature(sandbox.Host("d/SETUP.EXE"), &verified), 0) << verified;

    support::UsualPath path;
    path.group = "click 1";
    support::RunResult install = sandbox.RunProgram(support::SetupProgram(), "", support::UsualDesktop(path));
    ASSERT_EQ(install.transcript.ExitCode(), 0) << install.errors << install.transcript.Dump();
    ASSERT_NE(install.transcript.FirstBox("Setup Completed"), nullptr) << install.transcript.Dump();
    EXPECT_EQ(sandbox.Read("c/APP/SAMPLE.EXE"), "MZ sample program\n");
    EXPECT_EQ(support::VerifySignature(sandbox.Host("c/APP/UNSETUP.EXE"), &verified), 0) << verified;
    EXPECT_NE(support::PeFieldsOf(sandbox.Read("c/APP/UNSETUP.EXE")).tableSize, 0u);
}

support::Product SignedProduct() {
    support::Product product = SharedProduct();
    product.uninstaller = true;
    return product;
}

TEST(SignedRoundTrip, InstallsFromASignedSetupFileAndTheUninstallerRemovesIt) {
    support::Sandbox sandbox;
    sandbox.Write("c/WINDOWS/WIN.INI", "[windows]\r\nload=\r\n");
    WriteShellState(sandbox);
    DesktopState before = StateOf(sandbox);
    InstallSigned(sandbox, SignedProduct());

    support::RunResult removal = RunUninstall(sandbox, UninstallDesktop());
    EXPECT_EQ(removal.transcript.ExitCode("setup"), 0) << removal.errors << removal.transcript.Dump();
    // Without the record every file would be taken for changed since the install.
    EXPECT_EQ(BoxText(removal, "Uninstall Problem"), "");
    EXPECT_EQ(BoxText(removal, "Uninstall Completed"), SignedProduct().productName + " was removed.");
    EXPECT_EQ(Differences(before, StateOf(sandbox)), "");
}

// A record that cannot be read behind the signature is no record: each file is
// asked about (nothing tells whether it changed), and kept.
TEST(SignedRoundTrip, AnUnreadableSignedUninstallerAsksBeforeItRemovesAnything) {
    support::Sandbox sandbox;
    WriteShellState(sandbox);
    InstallSigned(sandbox, SignedProduct());

    support::RunResult removal = RunUninstall(sandbox, UninstallDesktop({"on box \"Uninstall Problem\" : answer NO"},
                                                                        {"read C:\\APP\\UNSETUP.EXE after 12 = fail"}));
    std::vector<std::string> asked;
    for (const support::Event *box : removal.transcript.All("box"))
        if (box->Text("title") == "Uninstall Problem") asked.push_back(box->Text("text"));
    EXPECT_NE(std::find(asked.begin(), asked.end(),
                        "C:\\APP\\SAMPLE.EXE\nUninstall cannot tell whether it has changed since it was "
                        "installed.\nRemove it anyway?"),
              asked.end())
        << removal.transcript.Dump();
    EXPECT_EQ(sandbox.Read("c/APP/SAMPLE.EXE"), "MZ sample program\n");
    EXPECT_EQ(sandbox.Read("c/APP/SAMPLE.HLP"), "sample help\n");
}

}  // namespace
