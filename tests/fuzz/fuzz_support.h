// What the fuzz targets check of every setup file and manifest they are given:
// the three readers (the authentication on memory, mksetup --list, and setup's
// own open and install table) agree; every target path is a directory plus a
// plain name; a good extraction equals an independent inflate of the same
// bytes; every manifest that is accepted builds a file that the reader accepts.
// A property that does not hold stops the run with its name, and libFuzzer keeps
// the input that broke it.
#ifndef TESTS_FUZZ_FUZZ_SUPPORT_H
#define TESTS_FUZZ_FUZZ_SUPPORT_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "archive/format.h"

namespace fuzz {

void Require(bool holds, const char *property);

// AuthenticateArchive over bytes in memory.
int AuthenticateInMemory(const std::string &bytes, ArchiveContents *contents);

// The plain form that the forging targets mutate: a setup file whose header and
// table are not scrambled and whose trailer words are plain. Forge scrambles
// them and gives the file its length and a correct CRC, so that a mutation gets
// past the CRC; Unforge turns a setup file into that form (for the seeds). A
// plain form that ends in the second format's magic is of the second format: its
// directory unscrambled and its trailer's numbers plain.
std::string Forge(const std::string &plain);
std::string Unforge(const std::string &setupFile);

// Runs the three readers over bytes and checks that they agree and that every
// item of setup's install table and its INI file has a directory plus a plain
// name for its path. Returns the verdict; on ARCHIVE_AUTHENTIC contents holds
// the header and table and setup's archive stays open for CheckExtractions.
// Whatever the verdict, the caller gives contents back with
// ReleaseArchiveContents.
int CheckReaders(const std::string &bytes, ArchiveContents *contents);
// Extracts every entry of the open archive whose declared size is at most a
// megabyte, with setup's ExtractEntry into a file and into a text, and checks
// both against an independent inflate of the entry's bytes.
void CheckExtractions(const std::string &bytes, const ArchiveContents &contents);

// A directory of this process for the targets' files, removed at exit.
const std::string &WorkDirectory();

// What an inflate of an entry's bytes gives, written apart from setup's
// extraction: good when the stream ends within the bytes, yields no more than
// the declared size, and its CRC-32 is the entry's.
struct Inflated {
    bool good;
    std::string data;
};
Inflated InflateIndependently(const std::string &stream, const ArchiveEntry &entry);

// The sources that the seed manifests name (a.txt, b.dll, readme.txt,
// license.txt, start.wav, sub/c.dat), the program images program.img and
// probe.img, written into dir.
void WriteSampleSources(const std::string &dir);
// Builds a setup file with mksetup's own routines from a manifest text, in
// WorkDirectory()/build with the sample sources and program.img, or with
// programImage when one is given: its bytes, or "" with *error when mksetup
// refuses.
std::string BuildSetup(const std::string &manifestText, std::string *error, const std::string &programImage = "");

}  // namespace fuzz

#endif
