#include "tests/archive/setup_fixture.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tools/mksetup/mksetup.h"

namespace fixture {

// Every directory made for a test is removed when the test program ends.
static std::vector<std::string> &MadeDirectories()
{
    static std::vector<std::string> made;
    return made;
}

static void RemoveMadeDirectories()
{
    std::error_code ignored;
    for (const std::string &dir : MadeDirectories())
        std::filesystem::remove_all(dir, ignored);
}

std::string NewDirectory(const std::string &tag)
{
    if (MadeDirectories().empty())
        std::atexit(RemoveMadeDirectories);
    const char *temp = getenv("TMPDIR");
    std::string pattern = std::string(temp != nullptr ? temp : "/tmp") + "/setup-" + tag + "-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back(0);
    if (mkdtemp(name.data()) == nullptr)
        throw std::runtime_error("cannot make a directory for " + pattern);
    MadeDirectories().push_back(name.data());
    return name.data();
}

std::string ReadFile(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

void WriteFile(const std::string &path, const std::string &content)
{
    size_t slash = path.find_last_of('/');
    for (size_t at = path.find('/', 1); at != std::string::npos && at <= slash; at = path.find('/', at + 1))
        mkdir(path.substr(0, at).c_str(), 0755);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(content.data(), (std::streamsize)content.size());
    if (!file)
        throw std::runtime_error("cannot write " + path);
}

std::string BuildSetup(const std::string &dir, const std::string &manifest, const std::string &program,
                       const std::string &probe, std::string *error)
{
    WriteFile(dir + "/manifest.ini", manifest);
    WriteFile(dir + "/program.img", program);
    WriteFile(dir + "/probe.img", probe);
    mksetup::Manifest parsed;
    std::string output = dir + "/SETUP.EXE";
    if (!mksetup::ReadManifest(dir + "/manifest.ini", &parsed, error)
        || !mksetup::WriteSetupFile(parsed, dir + "/program.img", dir + "/probe.img", output, error))
        return "";
    return output;
}

std::string NoiseBytes(size_t count, unsigned seed)
{
    std::string bytes(count, 0);
    uint32_t state = seed * 2654435761u + 1;
    for (size_t i = 0; i < count; i++) {
        state = state * 1664525u + 1013904223u;
        bytes[i] = (char)(state >> 24);
    }
    return bytes;
}

uint32_t Crc(const std::string &bytes)
{
    return (uint32_t)crc32(crc32(0L, Z_NULL, 0), (const Bytef *)bytes.data(), (uInt)bytes.size());
}

Archive Decode(const std::string &bytes)
{
    Archive archive;
    archive.bytes = bytes;
    DecodeTrailer((const unsigned char *)bytes.data() + bytes.size() - TRAILER_SIZE, &archive.trailer);
    std::string header = bytes.substr(archive.trailer.headerOffset, HEADER_SIZE);
    KeyStream keys;
    ResetKeyStream(&keys);
    UnscrambleBytes(&keys, (unsigned char *)&header[0], HEADER_SIZE);
    DecodeHeader((const unsigned char *)header.data(), &archive.header);
    std::string table = bytes.substr(archive.trailer.headerOffset + HEADER_SIZE,
                                     ENTRY_SIZE * (size_t)archive.header.entryCount);
    ResetKeyStream(&keys);
    UnscrambleBytes(&keys, (unsigned char *)&table[0], (uint32_t)table.size());
    for (int32_t i = 0; i < archive.header.entryCount; i++) {
        ArchiveEntry entry;
        DecodeEntry((const unsigned char *)table.data() + ENTRY_SIZE * i, &entry);
        archive.entries.push_back(entry);
    }
    return archive;
}

std::string Encode(const Archive &archive, bool continueKeys)
{
    std::string directory(HEADER_SIZE + ENTRY_SIZE * archive.entries.size(), 0);
    unsigned char *bytes = (unsigned char *)&directory[0];
    EncodeHeader(&archive.header, bytes);
    for (size_t i = 0; i < archive.entries.size(); i++)
        EncodeEntry(&archive.entries[i], bytes + HEADER_SIZE + ENTRY_SIZE * i);
    KeyStream keys;
    ResetKeyStream(&keys);
    ScrambleBytes(&keys, bytes, HEADER_SIZE);
    if (!continueKeys)
        ResetKeyStream(&keys);
    ScrambleBytes(&keys, bytes + HEADER_SIZE, (uint32_t)(directory.size() - HEADER_SIZE));
    std::string result = archive.bytes;
    result.replace(archive.trailer.headerOffset, directory.size(), directory);
    ArchiveTrailer trailer = archive.trailer;
    trailer.fileCrc = Crc(result.substr(0, result.size() - TRAILER_SIZE));
    EncodeTrailer(&trailer, (unsigned char *)&result[result.size() - TRAILER_SIZE]);
    return result;
}

}  // namespace fixture
