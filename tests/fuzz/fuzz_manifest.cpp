// Manifests: every refusal names the manifest and is one printable line; every
// manifest that is accepted and names only the sample sources builds a setup
// file that all three readers accept, holding what the manifest said.
#include <filesystem>

#include "tests/fuzz/fuzz_support.h"
#include "tools/mksetup/mksetup.h"
#include "tests/support/host_files.h"

namespace {

// Made once per process, on the first call, so the samples are written a single time and later
// inputs reuse them. The path is canonical because InsideSources compares it as a prefix with
// resolved paths; a symbolic link left in it would make every source look outside.
const std::string &SourceDirectory() {
    static const std::string dir = [] {
        std::string made = fuzz::WorkDirectory() + "/sources";
        fuzz::WriteSampleSources(made);
        return std::filesystem::canonical(made).string();
    }();
    return dir;
}

// Sources outside the directory of samples (absolute paths, "..") are not built:
// the target reads no other file of the machine.
bool InsideSources(const std::string &path) {
    // weakly_canonical resolves links and ".." even when the end of the path does not exist, so a
    // missing source still gets an answer. A path that cannot be resolved counts as outside.
    std::error_code error;
    std::string resolved = std::filesystem::weakly_canonical(path, error).string();
    return !error && resolved.compare(0, SourceDirectory().size() + 1, SourceDirectory() + "/") == 0;
}

// A line feed is below 0x20, so this also proves that the message is one line. Bytes from 0x80 up
// pass.
bool Printable(const std::string &message) {
    for (unsigned char c : message)
        if (c < 0x20 || c == 0x7F) return false;
    return true;
}

std::string Field(const char *field, uint32_t width) { return std::string(field, FieldLength(field, width)); }

void CheckBuiltFile(const mksetup::Manifest &manifest, const std::string &bytes) {
    ArchiveContents contents;
    fuzz::Require(fuzz::CheckReaders(bytes, &contents) == ARCHIVE_AUTHENTIC,
                  "every accepted manifest builds a file that the readers accept");
    const ArchiveHeader &header = contents.header;
    fuzz::Require(Field(header.productName, HEADER_NAME_WIDTH) == manifest.productName &&
                      Field(header.groupName, HEADER_NAME_WIDTH) == manifest.groupName &&
                      Field(header.iniFileName, HEADER_NAME_WIDTH) == manifest.iniFile &&
                      Field(header.defaultAppDir, HEADER_DIR_WIDTH) == manifest.defaultDir,
                  "the header holds the manifest's texts whole");
    // Checked before the loop, which indexes the table by the manifest's count.
    fuzz::Require(header.entryCount == (int32_t)manifest.entries.size(), "the table holds every line of [Files]");
    for (size_t i = 0; i < manifest.entries.size(); i++) {
        const ArchiveEntry &entry = contents.entries[i];
        const mksetup::ManifestEntry &line = manifest.entries[i];
        fuzz::Require(Field(entry.fileName, ENTRY_PATH_CHARS) == line.fileName &&
                          Field(entry.itemTitle, ENTRY_ITEM_TITLE_WIDTH) == line.title &&
                          entry.destination == line.destination && entry.package == line.package &&
                          entry.role == line.role,
                      "each entry holds its manifest line");
    }
    // Works on the archive that CheckReaders left open, and reads contents, so the release comes
    // last.
    fuzz::CheckExtractions(bytes, contents);
    ReleaseArchiveContents(&contents);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string path = SourceDirectory() + "/manifest.ini";
    support::WriteFile(path, std::string((const char *)data, size));
    mksetup::Manifest manifest;
    std::string error;
    if (!mksetup::ReadManifest(path, &manifest, &error)) {
        fuzz::Require(error.compare(0, path.size() + 1, path + ":") == 0, "a refusal names the manifest");
        fuzz::Require(Printable(error), "a refusal is one printable line");
        return 0;
    }
    // A manifest without a sound has no path to test; an empty one would fail the prefix test and
    // reject the whole manifest.
    bool inside = manifest.sound.empty() || InsideSources(manifest.sound);
    for (const mksetup::ManifestEntry &entry : manifest.entries) inside = inside && InsideSources(entry.source);
    if (!inside) return 0;
    std::string output = SourceDirectory() + "/OUT.EXE";
    if (!mksetup::WriteSetupFile(manifest, SourceDirectory() + "/program.img", SourceDirectory() + "/probe.img", output,
                                 &error)) {
        // OUT.EXE lies among the sources and stays there from earlier inputs, so a manifest can
        // name it as a source. That is the one refusal allowed here.
        fuzz::Require(error.find("would overwrite its input") != std::string::npos,
                      "an accepted manifest builds unless its output is one of its inputs");
        return 0;
    }
    CheckBuiltFile(manifest, support::ReadFile(output));
    return 0;
}
