// The uninstaller entry: mksetup puts the uninstaller's image into every setup
// file as one more ordinary entry, with a record of the other entries behind the
// image (their sizes and times), so that the uninstaller can tell a file that
// was changed since the install from the one that setup put there.
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "archive/format.h"
#include "archive/install_records.h"
#include "tools/mksetup/mksetup.h"

namespace mksetup {

namespace {

// Leaves *size and *modified untouched on failure, so the caller's starting values stand. The time
// is in whole seconds since 1970.
bool FileSize(const std::string &path, uint64_t *size, int64_t *modified)
{
    struct stat status;
    if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    *size = (uint64_t)status.st_size;
    *modified = (int64_t)status.st_mtime;
    return true;
}

std::string EntryRecordText(const Manifest &manifest)
{
    std::ostringstream text;
    text << "PRODUCT " << manifest.productName << "\n";
    text << "KEY " << manifest.productKey << "\nVERSION " << manifest.version << "\nPUBLISHER " << manifest.publisher
         << "\n";
    for (const ManifestEntry &entry : manifest.entries) {
        uint64_t size = 0;
        int64_t modified = 0;
        FileSize(entry.source, &size, &modified);
        text << "ENTRY " << entry.destination << " " << size << " " << entry.dosDate << " " << entry.dosTime << " "
             << entry.fileName << "\n";
    }
    return text.str();
}

// Lays out the image, the text and a tail of fixed size that holds the text's length. The reader
// starts from the end: behind an image of 50000 bytes with 300 bytes of text, it steps back over
// the tail and 300 bytes more to offset 50000.
bool WriteRecordedImage(const std::string &image, const std::string &text, const std::string &path)
{
    std::ifstream in(image, std::ios::binary);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!in || !out)
        return false;
    out << in.rdbuf();
    unsigned char tail[ENTRY_RECORD_TAIL_SIZE];
    EncodeEntryRecordTail((uint32_t)text.size(), tail);
    out.write(text.data(), (std::streamsize)text.size());
    out.write((const char *)tail, sizeof tail);
    // Closed before the test, so that a failed flush counts as a failed write.
    out.close();
    return !in.bad() && out.good();
}

}  // namespace

bool AddUninstaller(Manifest *manifest, const std::string &uninstallerImage, const std::string &recordedImage,
                    std::string *error)
{
    std::string where = manifest->path + ":" + std::to_string(manifest->setupLine) + ": ";
    for (const ManifestEntry &entry : manifest->entries) {
        if (entry.destination == 2 && FoldedName(entry.fileName) == UNINSTALLER_FILE_NAME) {
            *error = manifest->path + ":" + std::to_string(entry.line) + ": " + UNINSTALLER_FILE_NAME +
                     " is the uninstaller's name (set Uninstaller = no to leave it out)";
            return false;
        }
    }
    std::string text = EntryRecordText(*manifest);
    uint64_t size = 0;
    int64_t modified = 0;
    if (!FileSize(uninstallerImage, &size, &modified)) {
        *error = uninstallerImage + ": cannot read the uninstaller image";
        return false;
    }
    if (text.size() > ENTRY_RECORD_MAX_TEXT) {
        *error = where + "the uninstaller's record of the entries is too long";
        return false;
    }
    if (!WriteRecordedImage(uninstallerImage, text, recordedImage)) {
        *error = recordedImage + ": cannot write the uninstaller entry";
        std::remove(recordedImage.c_str());
        return false;
    }
    ManifestEntry entry;
    entry.source = recordedImage;
    entry.fileName = UNINSTALLER_FILE_NAME;
    entry.destination = 2;
    entry.package = 0;
    entry.role = 0;
    entry.title = manifest->uninstallTitle;
    entry.line = manifest->setupLine;
    UnixTimeToDos(modified, &entry.dosDate, &entry.dosTime);
    // First, so that whatever a run installs before it is cancelled can be removed.
    manifest->entries.insert(manifest->entries.begin(), entry);
    manifest->uninstallerImage = uninstallerImage;
    return true;
}

}  // namespace mksetup
