// The archive format's rules, shared by the reader and mksetup: scrambling and
// the key stream, the little-endian records, the checks of every name and text an
// archive may hold, and the authentication of a whole setup file.
#include "archive/format.h"

#include <stdlib.h>
#include <string.h>
#include <zlib.h>

#include "archive/format2.h"

// Turns a setup file's bytes into a checked ArchiveContents, and holds the encoders that produce
// such bytes. AuthenticateArchive leads: it picks a format from the file's end, folds the bytes
// before the trailer into a CRC-32, and only after a match loads the header and table, places the
// streams and checks names and texts. All reading goes through the caller's ArchiveSource, whose
// position carries over from step to step, so the order of seeks and reads matters. The steps also
// share one work buffer, and each overwrites what the last one left there.
const uint32_t TrailerMask = 0x5A3C96E1u;

// Used one byte at a time and begun again after its last byte. Writer and reader must hold the
// same table: a changed byte would make the headers and tables of existing archives decode
// differently.
const unsigned char KeySequence[KEY_SEQUENCE_LENGTH] = {
    0x9B, 0x1E, 0xDE, 0xC9, 0xD9, 0x7F, 0xEA, 0x37, 0x5F, 0x00, 0x59, 0x25, 0x72, 0xD5, 0xF8, 0xE3, 0x58, 0x97, 0x6D,
    0xD2, 0x41, 0x25, 0xC7, 0xE4, 0x29, 0x34, 0x64, 0xFD, 0x17, 0x7D, 0x54, 0xD1, 0x84, 0x15, 0x6D, 0x69, 0xC2, 0x6D,
    0x6A, 0xC9, 0xBE, 0x2B, 0xA4, 0x49, 0x20, 0xBF, 0xC4, 0xC4, 0x93, 0x42, 0x2F, 0xFA, 0xC3, 0x68, 0x4F, 0x83, 0x35,
    0xA1, 0x73, 0x1C, 0xFB, 0x6E, 0xED, 0x31, 0x23, 0x67, 0xCC, 0x9F, 0xEF, 0x3C, 0x96, 0x3E, 0x22, 0x3C, 0x62, 0x9A,
    0x5B, 0x21, 0x94, 0x1C, 0xBA, 0xD7, 0x4F, 0x9C, 0xFE, 0x26, 0x53, 0x7D, 0x2A, 0xA2, 0x40, 0xE8, 0x30, 0x25, 0xCE,
    0x61, 0x8E, 0xD0, 0xBB, 0xD2, 0xE3, 0x34, 0x93, 0x0C, 0xFF, 0xF9, 0x8B, 0xB3, 0x77, 0xA9, 0x68, 0xF2, 0xA8, 0xFC,
    0x8A, 0x22, 0xDF, 0xD8, 0xC9, 0xBB, 0xBF, 0x33, 0x15, 0x6D, 0x24, 0xC4, 0x07, 0xDF, 0x95, 0x9D, 0xA8, 0xDA, 0xCB,
    0x20, 0x01, 0x9F, 0xFC, 0x18, 0x0E, 0x17, 0x78, 0x77, 0x84, 0x81, 0xD1, 0x3A, 0xA0, 0x0A, 0xA2, 0x4C, 0xB2, 0x3A,
    0xD8, 0x44, 0xAF, 0x0F, 0x4D, 0x0F, 0x9F, 0x66, 0xA2, 0x51, 0xBE, 0x13, 0x8E, 0x50, 0xC2, 0x34, 0xBB, 0x1A, 0xB4,
    0x67, 0x26, 0x73, 0x15, 0x4D, 0xD7, 0x28, 0xBE, 0xA1, 0x91, 0x38, 0x74, 0x0A, 0x95, 0x6F, 0xC9, 0x4B, 0x50, 0xDC,
    0x65, 0xC1, 0x34, 0x9F, 0xF2, 0x0F, 0x61, 0xC4, 0x82, 0x28, 0x98, 0xDD, 0xD9, 0xAE, 0x5A, 0xEA, 0x6E, 0xF0, 0x2C,
    0xE4, 0x3C, 0x95, 0x8E, 0xA7, 0x6E, 0xE5, 0x17, 0xEE, 0x89, 0x85, 0xD9, 0x9E, 0xCF, 0x1E, 0x52, 0x93, 0x74, 0xED,
    0x3C, 0x0B, 0xAF, 0x10, 0x0F, 0x09, 0x3C, 0xEE, 0x54, 0x2E, 0xCE, 0x16, 0xD8, 0xE3, 0x1F, 0x6B, 0xD0, 0x24, 0x02,
    0xC4, 0x6B, 0x81, 0x62, 0xD5, 0x21, 0x05, 0xCA, 0xBD, 0x87, 0x96, 0xCB, 0x61, 0x4F, 0x8C, 0x6A, 0xE1, 0x37, 0x81,
    0xA9, 0xD3, 0x67, 0x80, 0x79, 0x13, 0x5C, 0x71, 0x7D, 0x4D, 0xD1, 0xFF, 0xE7, 0x5B, 0x5C, 0x06, 0xA5, 0x52, 0x25,
    0x81, 0xBC, 0x82, 0x29, 0xC4, 0x03, 0x4A, 0x84, 0x5E, 0x22, 0x53, 0x97, 0xEB, 0x05, 0x76, 0x6A, 0x32, 0xDC, 0x67,
    0x99, 0x10, 0x22, 0x52, 0x40, 0xAB, 0x53, 0x6B, 0x03, 0xEF, 0x97, 0xBB, 0x8D, 0x4F, 0xF1, 0x31, 0x7A, 0xDC, 0x4A,
    0xEC, 0x3B, 0x2D, 0xE6, 0xFE, 0x8A, 0x35, 0x34, 0x78, 0x1F, 0xC8, 0x90, 0x0F, 0x47, 0xE3, 0xBE, 0x8E, 0xE5, 0x0B,
    0x71, 0x17, 0xB9, 0x3E, 0x36, 0x04, 0x86, 0xA0, 0xF1, 0xBD, 0xF1, 0x39, 0xCB, 0x5F, 0x2C, 0xF9, 0xDA, 0x30, 0xA1,
    0x63, 0x78, 0x30, 0x38, 0xBF, 0x17, 0x54, 0xB8, 0x9D, 0x80, 0xBF, 0xD5, 0xDD, 0x69, 0x39, 0x17, 0x9C, 0x1F, 0x7D,
    0x92, 0x84, 0x35, 0x21, 0x69, 0x19, 0xDB, 0x36, 0x11, 0xA8, 0x3E, 0x94, 0x38, 0x88, 0x8F, 0x8E, 0x1D, 0x83, 0xA9,
    0x1D, 0x48, 0x9D, 0x99, 0x29, 0xFC, 0xD6, 0x4F, 0xBE, 0x04, 0x22, 0x3E, 0x60, 0xEB, 0xF4, 0x7C, 0x0A, 0xEB, 0xB6,
    0x96, 0x52, 0xE4, 0x5D, 0x1D, 0x56, 0x02, 0x50, 0xD3, 0x75, 0x75, 0xDD, 0x72, 0x8F, 0xD4, 0xE5, 0x94, 0xE9, 0xC3,
    0x10, 0x47, 0x6B, 0xFC, 0xEC, 0x85, 0x44, 0xDD, 0x69, 0x6E, 0x2A, 0x5A, 0xEE, 0x88, 0x86, 0xC0, 0x7B, 0x3A, 0xB2,
    0x0D, 0x1D, 0x82, 0x8B, 0x30, 0x51, 0xAD, 0x82, 0x0E, 0x45, 0xBF, 0x3B, 0x9F, 0x58, 0x49, 0x00, 0xA9, 0x97, 0x4D,
    0x93, 0x7C, 0xFC, 0x04, 0xDC, 0xFF, 0xD9, 0x9C, 0x8B, 0xB7, 0x6F, 0x6F, 0xB1, 0x6B, 0xFB, 0xB6, 0x28, 0x42, 0x61,
    0x6C, 0x99, 0x35, 0x9B, 0x89, 0x91, 0x55, 0x27, 0xED, 0xFC, 0x42, 0x1F, 0x13, 0x65, 0xF5, 0xED, 0x2F, 0x38, 0x28,
    0x08, 0xF6, 0x75, 0xD4, 0x07, 0x79, 0x49, 0xFB, 0x82, 0x84, 0x28, 0x27, 0x1F, 0x1C, 0xA6, 0xBF, 0x1D, 0xB7, 0xDF,
    0x5B, 0x8E, 0x34, 0x90, 0xBF, 0x98, 0x08, 0xEE, 0x83, 0xFC, 0x4D, 0x15, 0xBF, 0xD7, 0x3C, 0x9A, 0x9A, 0x90, 0xC3,
    0x10, 0x2D, 0x41, 0x22, 0x5F, 0x5E, 0xFB, 0xBC, 0xC7, 0x4F, 0x51, 0x99, 0x77, 0xA2, 0xD0, 0x69, 0xD9, 0x90, 0x60,
    0xF3, 0xF9, 0xC5, 0xD1, 0x48, 0x66, 0xA9, 0x47, 0xC4, 0xF5, 0xA7, 0xD9, 0xFF, 0x66, 0x54, 0xC9, 0xB0, 0xBA, 0x4C,
    0x04, 0x96, 0xF9, 0x1C, 0x01, 0xD4, 0xED, 0x55, 0x14, 0x87, 0x8E, 0xC4, 0x0C, 0x7B, 0x77, 0xA7, 0xD6, 0xCC, 0x9A,
    0x54, 0x39, 0xAA, 0xC3, 0xC4, 0x5D, 0x21, 0xD4, 0x32, 0xE5, 0x2E, 0x1C, 0xDA, 0x04, 0xDE, 0xB0, 0xD5, 0x6D, 0x8D,
    0x2E, 0x4D, 0xD6, 0x25, 0xA8, 0x62, 0xAB, 0x21, 0x49, 0xE7, 0xCA, 0xB3, 0x05, 0x63, 0x15, 0xAC, 0xA1, 0x1F, 0x95,
    0x02, 0x1F, 0x3C, 0xBB, 0xB9, 0x48, 0xFB, 0x5A, 0xEF, 0x48, 0xDD, 0x51, 0xAE, 0xC9, 0xB3, 0x76, 0xF2, 0x6D, 0x8E,
    0x37, 0x8F, 0xC8, 0x7E, 0xEB, 0x7A, 0x7B, 0x9E, 0x14, 0xC8, 0xC0, 0x02, 0x51, 0x45, 0xCB, 0x62, 0xBC, 0xD2, 0x5E,
    0x4E, 0x14, 0x1B, 0xD3, 0x92, 0xE7, 0xDD, 0xC7, 0xBB, 0xE8, 0xFD, 0x89, 0x4F, 0xE5, 0xFC, 0x4A, 0x57, 0x8F, 0xC4,
    0xBE, 0x89, 0xFA, 0x83, 0xE4, 0xD4, 0xB6, 0xEB, 0xE0, 0xA5, 0xC7, 0x3D, 0x98, 0xFE, 0xF0, 0xB4, 0x55, 0xFB, 0x35,
    0x88, 0x50, 0x1C, 0x36, 0x04, 0xF3, 0x6E, 0xA6, 0x4E, 0xE5, 0x23, 0xBC, 0xF9, 0x7A, 0x38, 0xAF, 0x1E, 0x73, 0xE8,
    0x44, 0x18, 0x6D, 0xC5, 0x62, 0xB3, 0x60, 0x06, 0x04, 0x90, 0x8D, 0x47, 0xC4, 0x3B, 0x90, 0x1C, 0xDE, 0x69, 0xA5,
    0x3F, 0x8A, 0x02, 0xE8, 0x0F, 0x56, 0x1B, 0xD5, 0x16, 0x2C, 0xB8, 0x31, 0xB7, 0x77, 0x13, 0xA4, 0xF5, 0xCB, 0xC4,
    0x75, 0x03, 0xAC, 0xAA, 0xE9, 0xA0, 0x37, 0x99, 0x22, 0xE1, 0xD6, 0xED, 0x9C, 0x04, 0x9C, 0x95, 0xAB, 0xD7, 0x72,
    0xF1, 0x63, 0x0B, 0x8F, 0xD9, 0x5E, 0x6F, 0xF8, 0x67, 0xA8, 0x3F, 0x77, 0x48, 0x2A, 0xE0, 0x39, 0xFD, 0x12, 0xBE,
    0xA9, 0xA0, 0x8C, 0xF5, 0xA5, 0x3C, 0x8D, 0x00, 0x83, 0xA4, 0x82, 0xCE, 0x25, 0x20, 0xEA, 0x5B, 0xDE, 0x84, 0x5B,
    0x41, 0x18, 0x5B, 0x72, 0xBC, 0xA0, 0x96, 0x11, 0x9D, 0x5D, 0x01, 0x34, 0x0D, 0x36, 0x45, 0x28, 0xCB, 0xDF, 0xDB,
    0x02, 0x11, 0xE8, 0x48, 0x9A, 0xE0, 0x2E, 0xB6, 0xD6, 0x66, 0x44, 0xFA, 0x50, 0xE4, 0x5D, 0xDD, 0x28, 0x16, 0x2F,
    0x2E, 0x04, 0x01, 0xAE, 0xC2, 0x36, 0x8B, 0x06, 0x4A, 0xCF, 0x6D, 0xEC, 0xB5, 0xC7, 0x51, 0x73, 0x13, 0x01, 0x99,
    0xCA, 0x57, 0x16, 0xE3, 0xEA, 0x55, 0xE6, 0x66, 0xE0, 0x9F, 0x8F, 0x2D, 0x3C, 0xF0, 0x21, 0x9C, 0xE4, 0x0F, 0xC7,
    0x1C, 0x09, 0x7A, 0xEB, 0x94, 0xE3, 0xA9, 0x47, 0x2B, 0xB8, 0xE8, 0xF3, 0x35, 0x85, 0xE7, 0xFF, 0x1A, 0x8E, 0x92,
    0x46, 0xD4, 0x11, 0xF9, 0x2A, 0x88, 0xD9, 0x9A, 0xAF, 0xC5, 0xAA, 0x51, 0x82, 0x8F, 0x09, 0x78, 0x39, 0x84, 0x56,
    0xA9, 0x63, 0xB2, 0x94, 0x66, 0x4D, 0x30, 0x4E, 0x44, 0x30, 0xC3, 0x27, 0x8E, 0x89, 0x3A, 0xD7, 0xD2, 0xE2, 0xC6,
    0x8C, 0x3A, 0xFD, 0x71, 0x67, 0xB6, 0xBF, 0x5B, 0x6D, 0x7A, 0x0F, 0x5E, 0x7C, 0x75, 0x7B, 0x97, 0xCF, 0x44, 0xA7,
    0xAB, 0x49, 0xF9, 0x82, 0x7D, 0x6D, 0x6A, 0xD5, 0x89, 0x52, 0x03, 0x4D, 0xE3, 0x51, 0x7D, 0x69, 0x5C, 0xE6, 0x42,
    0x8A, 0x78, 0xCE, 0xF8, 0x42, 0x6D, 0x4D, 0x4F, 0x25, 0x66, 0x79, 0xB2, 0xEE,
};

// Exchanges each even bit with the odd bit above it, so 0x01 becomes 0x02 and 0x02 becomes 0x01.
// It is its own inverse, which lets both directions of the scrambling use it, and it moves no bit
// out of its byte, so a byte value stays one.
uint32_t SwapBitPairs(uint32_t value)
{
    return ((value & 0x55555555u) << 1) | ((value >> 1) & 0x55555555u);
}

// Undoes ScrambleWord's steps in reverse order, the mask first and then the swap. A plain 1 is
// swapped to 2 and stored as 0x5A3C96E3; here the mask brings back 2 and the swap 1.
uint32_t UnscrambleWord(uint32_t stored)
{
    return SwapBitPairs(stored ^ TrailerMask);
}

uint32_t ScrambleWord(uint32_t plain)
{
    return SwapBitPairs(plain) ^ TrailerMask;
}

// Position and left always add up to KEY_SEQUENCE_LENGTH. Writer and reader must reset at the same
// byte of the data, or everything behind that byte comes out wrong.
void ResetKeyStream(KeyStream *keys)
{
    keys->position = 0;
    keys->left = KEY_SEQUENCE_LENGTH;
}

// Goes back to the start as soon as the last key byte is taken, so position is a valid index at
// every call. The stream must have been reset before its first use: in a zeroed one, left would
// step past 0 without meeting the test, and position would run off the table.
static unsigned char NextKeyByte(KeyStream *keys)
{
    unsigned char key = KeySequence[keys->position];
    keys->position++;
    keys->left--;
    if (keys->left == 0)
        ResetKeyStream(keys);
    return key;
}

// The mask comes off before the bits are swapped, the reverse of ScrambleByte. With a key byte of
// 0x0F, a plain 0x01 is stored as 0x02 ^ 0x0F = 0x0D, and here 0x0D ^ 0x0F = 0x02 is swapped back
// to 0x01. Each call uses up one key byte.
unsigned char UnscrambleByte(KeyStream *keys, unsigned char stored)
{
    unsigned char key = NextKeyByte(keys);
    return (unsigned char)SwapBitPairs((unsigned char)(stored ^ key));
}

unsigned char ScrambleByte(KeyStream *keys, unsigned char plain)
{
    unsigned char key = NextKeyByte(keys);
    return (unsigned char)((unsigned char)SwapBitPairs(plain) ^ key);
}

// Works in place and goes on from where the stream stands, so two calls of 10 bytes give the same
// as one of 20. Running it twice over the same bytes does not restore them.
void UnscrambleBytes(KeyStream *keys, unsigned char *bytes, uint32_t count)
{
    for (uint32_t i = 0; i < count; i++)
        bytes[i] = UnscrambleByte(keys, bytes[i]);
}

void ScrambleBytes(KeyStream *keys, unsigned char *bytes, uint32_t count)
{
    for (uint32_t i = 0; i < count; i++)
        bytes[i] = ScrambleByte(keys, bytes[i]);
}

// Built byte by byte, so the record needs no alignment and the machine's byte order plays no part:
// the bytes 34 12 give 0x1234.
uint16_t GetLE16(const unsigned char *bytes)
{
    return (uint16_t)(bytes[0] | (bytes[1] << 8));
}

uint32_t GetLE32(const unsigned char *bytes)
{
    // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would be
    // shifted into the sign bit.
    return (uint32_t)bytes[0] | ((uint32_t)bytes[1] << 8) | ((uint32_t)bytes[2] << 16) | ((uint32_t)bytes[3] << 24);
}

void PutLE16(unsigned char *bytes, uint16_t value)
{
    bytes[0] = (unsigned char)value;
    bytes[1] = (unsigned char)(value >> 8);
}

void PutLE32(unsigned char *bytes, uint32_t value)
{
    bytes[0] = (unsigned char)value;
    bytes[1] = (unsigned char)(value >> 8);
    bytes[2] = (unsigned char)(value >> 16);
    bytes[3] = (unsigned char)(value >> 24);
}

// Any 16 bytes decode to some trailer, so the fields mean nothing until the caller has compared
// the length and the CRC with the file.
void DecodeTrailer(const unsigned char *stored, ArchiveTrailer *trailer)
{
    trailer->probeOffset = UnscrambleWord(GetLE32(stored + TRAILER_PROBE_OFFSET));
    trailer->headerOffset = UnscrambleWord(GetLE32(stored + TRAILER_HEADER_OFFSET));
    trailer->fileLength = UnscrambleWord(GetLE32(stored + TRAILER_FILE_LENGTH));
    trailer->fileCrc = UnscrambleWord(GetLE32(stored + TRAILER_FILE_CRC));
}

void EncodeTrailer(const ArchiveTrailer *trailer, unsigned char *stored)
{
    PutLE32(stored + TRAILER_PROBE_OFFSET, ScrambleWord(trailer->probeOffset));
    PutLE32(stored + TRAILER_HEADER_OFFSET, ScrambleWord(trailer->headerOffset));
    PutLE32(stored + TRAILER_FILE_LENGTH, ScrambleWord(trailer->fileLength));
    PutLE32(stored + TRAILER_FILE_CRC, ScrambleWord(trailer->fileCrc));
}

void DecodeHeader(const unsigned char *plain, ArchiveHeader *header)
{
    // The text fields are copied at their full width and may fill it without a zero, so they must
    // be measured with FieldLength and not with strlen.
    memcpy(header->productName, plain + HEADER_PRODUCT_NAME, HEADER_NAME_WIDTH);
    memcpy(header->groupName, plain + HEADER_GROUP_NAME, HEADER_NAME_WIDTH);
    memcpy(header->iniFileName, plain + HEADER_INI_FILE_NAME, HEADER_NAME_WIDTH);
    memcpy(header->defaultAppDir, plain + HEADER_DEFAULT_APP_DIR, HEADER_DIR_WIDTH);
    // Read as signed: a stored 0xFFFFFFFF becomes -1, which LoadHeader refuses along with counts
    // that are too large.
    header->entryCount = (int32_t)GetLE32(plain + HEADER_ENTRY_COUNT);
    header->soundSize = GetLE32(plain + HEADER_SOUND_SIZE);
}

void EncodeHeader(const ArchiveHeader *header, unsigned char *plain)
{
    memcpy(plain + HEADER_PRODUCT_NAME, header->productName, HEADER_NAME_WIDTH);
    memcpy(plain + HEADER_GROUP_NAME, header->groupName, HEADER_NAME_WIDTH);
    memcpy(plain + HEADER_INI_FILE_NAME, header->iniFileName, HEADER_NAME_WIDTH);
    memcpy(plain + HEADER_DEFAULT_APP_DIR, header->defaultAppDir, HEADER_DIR_WIDTH);
    PutLE32(plain + HEADER_ENTRY_COUNT, (uint32_t)header->entryCount);
    PutLE32(plain + HEADER_SOUND_SIZE, header->soundSize);
}

void DecodeEntry(const unsigned char *plain, ArchiveEntry *entry)
{
    // Clears what the record does not carry, such as dataOffset, which PlaceStreams works out
    // later from the sizes.
    memset(entry, 0, sizeof *entry);
    memcpy(entry->fileName, plain + ENTRY_FILE_NAME, ENTRY_FILE_NAME_WIDTH);
    // These two bytes are signed, so a stored 0xFF becomes -1; for the package,
    // PackageKindAcceptable then refuses it.
    entry->destination = (int8_t)plain[ENTRY_DESTINATION];
    entry->package = (int8_t)plain[ENTRY_PACKAGE];
    entry->role = (int32_t)GetLE32(plain + ENTRY_ROLE);
    entry->size = (int32_t)GetLE32(plain + ENTRY_SIZE_FIELD);
    // Kept unsigned, unlike the size above: 0x80000000 stays 2 GiB here and does not turn
    // negative.
    entry->compressedSize = GetLE32(plain + ENTRY_COMPRESSED_SIZE);
    entry->crc = GetLE32(plain + ENTRY_CRC);
    entry->dosDate = GetLE16(plain + ENTRY_DOS_DATE);
    entry->dosTime = GetLE16(plain + ENTRY_DOS_TIME);
    memcpy(entry->itemTitle, plain + ENTRY_ITEM_TITLE, ENTRY_ITEM_TITLE_WIDTH);
}

// The reserved bytes are written as zeros.
void EncodeEntry(const ArchiveEntry *entry, unsigned char *plain)
{
    memset(plain, 0, ENTRY_SIZE);
    memcpy(plain + ENTRY_FILE_NAME, entry->fileName, ENTRY_FILE_NAME_WIDTH);
    plain[ENTRY_DESTINATION] = (unsigned char)entry->destination;
    plain[ENTRY_PACKAGE] = (unsigned char)entry->package;
    PutLE32(plain + ENTRY_ROLE, (uint32_t)entry->role);
    // Both sizes are stored in 32 bits and the casts drop anything higher, so the caller must pass
    // only entries that fit.
    PutLE32(plain + ENTRY_SIZE_FIELD, (uint32_t)entry->size);
    PutLE32(plain + ENTRY_COMPRESSED_SIZE, (uint32_t)entry->compressedSize);
    PutLE32(plain + ENTRY_CRC, entry->crc);
    PutLE16(plain + ENTRY_DOS_DATE, entry->dosDate);
    PutLE16(plain + ENTRY_DOS_TIME, entry->dosTime);
    memcpy(plain + ENTRY_ITEM_TITLE, entry->itemTitle, ENTRY_ITEM_TITLE_WIDTH);
}

// Gives width when the field holds no zero, so callers take a length below width as proof that the
// text is terminated. In a field of 4, "ABCD" gives 4 and "AB" with its zero gives 2.
uint32_t FieldLength(const char *field, uint32_t width)
{
    uint32_t length = 0;
    while (length < width && field[length] != 0)
        length++;
    return length;
}

static int HoldsControlCharacter(const char *text, uint32_t length)
{
    for (uint32_t i = 0; i < length; i++) {
        // Without the cast, characters from 0x80 up could be negative where char is signed and
        // would pass for control characters.
        unsigned char c = (unsigned char)text[i];
        if (c < 0x20 || c == 0x7F)
            return 1;
    }
    return 0;
}

// characters is a zero-terminated set; a zero in the text never matches it.
static int FieldHolds(const char *field, uint32_t length, const char *characters)
{
    for (uint32_t i = 0; i < length; i++) {
        // strchr also finds the set's own terminating zero, hence the test before it.
        if (field[i] != 0 && strchr(characters, field[i]) != NULL)
            return 1;
    }
    return 0;
}

static int FieldHoldsParent(const char *field, uint32_t length)
{
    // Written as i + 1 < length because length - 1 would wrap for an empty name. Two dots in a row
    // count wherever they stand, so "a..b" is caught as well.
    for (uint32_t i = 0; i + 1 < length; i++) {
        if (field[i] == '.' && field[i + 1] == '.')
            return 1;
    }
    return 0;
}

// Changes only a to z, whatever the locale; accented letters stay as they are and so compare by
// their exact byte.
static char UpperAscii(char c)
{
    return c >= 'a' && c <= 'z' ? (char)(c - 'a' + 'A') : c;
}

// other is upper case.
static int SameNameIgnoringCase(const char *name, uint32_t length, const char *other)
{
    uint32_t i = 0;
    for (; i < length && other[i] != 0; i++) {
        if (UpperAscii(name[i]) != other[i])
            return 0;
    }
    // Both must end together: "CO" against "CON" leaves the loop without a mismatch but fails
    // here. A caller may pass a shorter length to compare a beginning only, as IsDeviceName does
    // with 3.
    return i == length && other[i] == 0;
}

// The platform opens its devices under their names with any extension, and
// with blanks after the name.
static int IsDeviceName(const char *name, uint32_t length)
{
    static const char *const devices[] = { "CON", "PRN", "AUX", "NUL", "CLOCK$" };
    uint32_t stem = 0;
    // The stem ends at the first dot and then loses its trailing blanks: "nul .tar.gz" gives "nul
    // " and then "nul", which matches. "CONSOLE.TXT" keeps its whole stem and passes.
    while (stem < length && name[stem] != '.')
        stem++;
    while (stem > 0 && name[stem - 1] == ' ')
        stem--;
    for (size_t i = 0; i < sizeof devices / sizeof devices[0]; i++) {
        if (SameNameIgnoringCase(name, stem, devices[i]))
            return 1;
    }
    // COM1 to COM9 and LPT1 to LPT9, the superscript digits of the ANSI code page too.
    if (stem != 4 || !(SameNameIgnoringCase(name, 3, "COM") || SameNameIgnoringCase(name, 3, "LPT")))
        return 0;
    // COM0 passes, since the digits begin at 1, and COM10 never gets this far, its stem being five
    // characters long.
    unsigned char digit = (unsigned char)name[3];
    return (digit >= '1' && digit <= '9') || digit == 0xB9 || digit == 0xB2 || digit == 0xB3;
}

// The shared counter file, the uninstall log and the temporary names of an install.
static int IsSetupFileName(const char *name, uint32_t length)
{
    if (SameNameIgnoringCase(name, length, "ZLASK.INI") || SameNameIgnoringCase(name, length, "ZLINSTAL.LOG"))
        return 1;
    // Ten characters of prefix and two digits: ZLINSTAL.000 to ZLINSTAL.099. Other endings, such
    // as ZLINSTAL.100, are free for an archive to use.
    return length == 12 && SameNameIgnoringCase(name, 10, "ZLINSTAL.0") && name[10] >= '0' && name[10] <= '9' &&
           name[11] >= '0' && name[11] <= '9';
}

// The platform drops a final dot or blank, so such a name would open another file.
static int NameMalformed(const char *name, uint32_t length, uint32_t longest)
{
    // The empty name must be refused first, because the next test reads the character at length -
    // 1.
    if (length == 0 || length > longest)
        return 1;
    if (name[length - 1] == '.' || name[length - 1] == ' ')
        return 1;
    return FieldHolds(name, length, "*?\"<>|[]");
}

int CheckFileName(const char *name, uint32_t length, uint32_t longest)
{
    return CheckComponentName(name, length, longest, 1);
}

// The first check that hits decides the reason: "A:B=C" is reported for its colon, and "COM1." as
// a device although it also ends in a dot. The length is tested last, so an overlong name with a
// slash is reported for the slash. An empty name falls through to NAME_MALFORMED. A nonzero
// counted also refuses the characters that would end a key or begin a comment in an INI file.
int CheckComponentName(const char *name, uint32_t length, uint32_t longest, int counted)
{
    if (HoldsControlCharacter(name, length))
        return NAME_HOLDS_CONTROL;
    if (FieldHolds(name, length, "/\\"))
        return NAME_HOLDS_SEPARATOR;
    if (FieldHolds(name, length, ":"))
        return NAME_HOLDS_COLON;
    if (FieldHoldsParent(name, length))
        return NAME_HOLDS_PARENT;
    if (counted && FieldHolds(name, length, "=;"))
        return NAME_HOLDS_INI_SYNTAX;
    if (IsDeviceName(name, length))
        return NAME_DEVICE;
    if (IsSetupFileName(name, length))
        return NAME_SETUP_FILE;
    if (NameMalformed(name, length, longest))
        return NAME_MALFORMED;
    return NAME_ACCEPTABLE;
}

int EntryFileNameProblem(const char *name, uint32_t width)
{
    uint32_t length = FieldLength(name, width);
    // A name that fills its field without a zero is malformed whatever it holds, so an accepted
    // one can be used as an ordinary C string.
    return length < width ? CheckFileName(name, length, ENTRY_FILE_NAME_MAX) : NAME_MALFORMED;
}

int EntryFileNameAcceptable(const char *name, uint32_t width)
{
    return EntryFileNameProblem(name, width) == NAME_ACCEPTABLE;
}

int IniFileNameProblem(const char *name, uint32_t length)
{
    // An empty name is accepted here, while CheckFileName alone would call it malformed: an
    // archive may go without an INI file name.
    return length == 0 ? NAME_ACCEPTABLE : CheckFileName(name, length, INI_FILE_NAME_MAX);
}

// A quote would end a quoted argument early, and the brackets enclose a command.
// ShellArgumentProblem tests for the same three characters, so the two must change together.
int BreaksShellCommand(char c)
{
    return c == '"' || c == '[' || c == ']';
}

int IsSendableToShell(const char *text)
{
    for (; *text; text++)
        if (BreaksShellCommand(*text))
            return 0;
    return 1;
}

// The quote is missing from this set because IsSendableToShell refuses it together with the
// brackets. An empty text passes both tests, so a caller that needs a name must test for that
// itself.
int IsGroupName(const char *text)
{
    for (const char *at = text; *at; at++)
        if (strchr("\\/:*?<>|", *at))
            return 0;
    return IsSendableToShell(text);
}

int CheckText(const char *text, uint32_t length, uint32_t longest)
{
    if (length > longest)
        return TEXT_TOO_LONG;
    if (HoldsControlCharacter(text, length))
        return TEXT_HOLDS_CONTROL;
    return TEXT_ACCEPTABLE;
}

// Takes a counted text that need not end in a zero, and tells a quote from a bracket so that the
// caller can name the reason. An empty text is acceptable, and so is one of exactly longest
// characters.
int ShellArgumentProblem(const char *text, uint32_t length, uint32_t longest)
{
    int problem = CheckText(text, length, longest);
    if (problem != TEXT_ACCEPTABLE)
        return problem;
    if (FieldHolds(text, length, "\""))
        return TEXT_HOLDS_QUOTE;
    if (FieldHolds(text, length, "[]"))
        return TEXT_HOLDS_BRACKET;
    return TEXT_ACCEPTABLE;
}

int DefaultDirProblem(const char *text, uint32_t length, uint32_t longest)
{
    int problem = ShellArgumentProblem(text, length, longest);
    // An empty text leaves here as acceptable, before its first character is read; a header may
    // name no default directory.
    if (problem != TEXT_ACCEPTABLE || length == 0)
        return problem;
    char drive = UpperAscii(text[0]);
    // The shortest path accepted is a drive's root such as "C:\". "C:" is too short, "D:apps"
    // lacks the backslash, and a network path beginning with two backslashes has no colon in
    // second place.
    if (length < 3 || drive < 'A' || drive > 'Z' || text[1] != ':' || text[2] != '\\')
        return TEXT_NOT_FULL_PATH;
    return TEXT_ACCEPTABLE;
}

// A title becomes a quoted argument of a shell command.
int ItemTitleAcceptable(const char *title, uint32_t width)
{
    uint32_t length = FieldLength(title, width);
    // The title must leave room for its zero inside the field. An empty title passes.
    return length < width && ShellArgumentProblem(title, length, ITEM_TITLE_MAX) == TEXT_ACCEPTABLE;
}

int PackageKindAcceptable(int package)
{
    return package >= 0 && package < PACKAGE_KIND_COUNT;
}

// A text field of the header, which need not hold its zero: what it holds up to
// the zero or the field's end.
static int HeaderTextAcceptable(const char *field, uint32_t width)
{
    // With the field's own width as the limit, the length can never be too long, so only control
    // characters are refused here.
    return CheckText(field, FieldLength(field, width), width) == TEXT_ACCEPTABLE;
}

int HeaderTextsAcceptable(const ArchiveHeader *header)
{
    if (!HeaderTextAcceptable(header->productName, HEADER_NAME_WIDTH) ||
        !HeaderTextAcceptable(header->groupName, HEADER_NAME_WIDTH))
        return 0;
    // The INI name and the directory are held to stricter rules than the two names above, as a
    // file name and as a quoted shell argument.
    if (IniFileNameProblem(header->iniFileName, FieldLength(header->iniFileName, HEADER_NAME_WIDTH)) != NAME_ACCEPTABLE)
        return 0;
    uint32_t dirLength = FieldLength(header->defaultAppDir, HEADER_DIR_WIDTH);
    return DefaultDirProblem(header->defaultAppDir, dirLength, HEADER_DIR_WIDTH) == TEXT_ACCEPTABLE;
}

// The count is checked before the loop, so entries needs room only for a count that has passed.
// One unacceptable entry refuses the whole archive.
int ArchiveTextsAcceptable(const ArchiveHeader *header, const ArchiveEntry *entries)
{
    if (header->entryCount < 0 || header->entryCount > MAX_ENTRIES || !HeaderTextsAcceptable(header))
        return 0;
    for (int32_t i = 0; i < header->entryCount; i++) {
        const ArchiveEntry *entry = &entries[i];
        if (!PackageKindAcceptable(entry->package))
            return 0;
        if (!EntryFileNameAcceptable(entry->fileName, ENTRY_FILE_NAME_WIDTH))
            return 0;
        if (!ItemTitleAcceptable(entry->itemTitle, ENTRY_ITEM_TITLE_WIDTH))
            return 0;
    }
    return 1;
}

// Streams carry no offsets of their own: each begins where the one before it ends, the first
// behind the sound. With an end of 1000, a sound at 300 of 100 bytes and a first stream of 500,
// that stream lies at 400 and the next at 900; a second one of 200 is refused, as only 100 bytes
// are left. On failure stop stays unset, though earlier entries may already have their offsets.
int PlaceStreams(ArchiveContents *contents, uint64_t *stop)
{
    uint64_t end = contents->streamsEnd;
    if (contents->soundOffset > end || contents->header.soundSize > end - contents->soundOffset)
        return 0;
    uint64_t at = contents->soundOffset + contents->header.soundSize;
    for (int32_t i = 0; i < contents->header.entryCount; i++) {
        ArchiveEntry *entry = &contents->entries[i];
        // Compared by subtraction, because at + compressedSize could wrap round. The difference
        // cannot wrap, since at never passes end.
        if (entry->compressedSize > end - at)
            return 0;
        entry->dataOffset = at;
        at += entry->compressedSize;
    }
    *stop = at;
    return 1;
}

// The probe lies behind the setup image and before the header, and the sound
// and the streams behind the table, before the trailer.
static int ArchiveBlocksInOrder(ArchiveContents *contents)
{
    const ArchiveTrailer *trailer = &contents->trailer;
    // An offset of 0 would put the probe on the setup image itself. Equal offsets are allowed and
    // mean an empty probe.
    if (trailer->probeOffset == 0 || trailer->probeOffset > trailer->headerOffset)
        return 0;
    // A length no greater than the trailer gives 0 and does not wrap to a huge end; PlaceStreams
    // then finds no room.
    contents->streamsEnd = trailer->fileLength > TRAILER_SIZE ? trailer->fileLength - TRAILER_SIZE : 0;
    uint64_t stop = 0;
    return PlaceStreams(contents, &stop);
}

// How a pass over the file's bytes ended. CRC_SIGNED_HEAD is no verdict on the file: it asks the
// caller to start again and read it as signed.
enum CrcPass {
    CRC_DONE,
    CRC_FAILED,      // a read error, or a CRC or length that does not match
    CRC_SIGNED_HEAD  // the first piece showed a certificate-table entry that is set
};

// Folds exactly `length` bytes from the current position into a CRC-32, in
// pieces of at most WORK_CHUNK. In a signed file the fields that the signature
// changed count as zeros; in a file taken for unsigned, the first piece is
// looked at for a certificate-table entry. An end of file stops early, and the
// partial CRC then fails the comparison. A signed file's length fits 32 bits.
static int FoldFileCrc(const ArchiveSource *source, unsigned char *buffer, uint64_t length,
                       const SignatureLayout *signature, uint32_t *crc)
{
    uLong running = crc32(0L, Z_NULL, 0);
    uint64_t remaining = length;
    while (remaining != 0) {
        uint32_t piece = remaining < WORK_CHUNK ? (uint32_t)remaining : WORK_CHUNK;
        int32_t got = source->read(source->file, buffer, piece);
        if (got < 0)
            return CRC_FAILED;
        if (got == 0)
            break;
        // The piece's offset in the file, which holds only because the source stood at the start:
        // after 32,768 of 100,000 bytes, remaining is 67,232 and position 32,768. A read that
        // returns less than asked just makes the next piece begin earlier.
        uint64_t position = length - remaining;
        SignatureLayout head;
        // The fields are cleared in the buffer before the bytes are folded, never in the file.
        // Folding first would bring the signer's values into the CRC, and no signed file would
        // match.
        if (signature->hasTable)
            ClearSignatureFields(signature, (uint32_t)position, buffer, (uint32_t)got);
        else if (position == 0 && LocateSignatureFields(buffer, (uint32_t)got, &head) && SignatureEntrySet(&head))
            return CRC_SIGNED_HEAD;
        running = crc32(running, buffer, (uInt)got);
        remaining -= (uint32_t)got;
    }
    *crc = (uint32_t)running;
    return CRC_DONE;
}

// A short read counts as a failure and is not continued, so on 0 the buffer may be partly
// overwritten.
int ReadSourceExactly(const ArchiveSource *source, unsigned char *buffer, uint32_t count)
{
    return source->read(source->file, buffer, count) == (int32_t)count;
}

// The last 16 bytes of the file, the first format's trailer or the end of the
// second's, the source rewound; *length is the file's length.
static int ReadLastBytes(const ArchiveSource *source, unsigned char *stored, uint64_t *length)
{
    // Seeking back from the end also gives the length: in a file of 5000 bytes the position is
    // 4984, and adding the trailer's 16 gives 5000.
    int64_t position = source->seek(source->file, -TRAILER_SIZE, 2);
    if (position < 0)
        return 0;
    if (!ReadSourceExactly(source, stored, TRAILER_SIZE))
        return 0;
    // The CRC pass begins wherever the source stands, so it must be back at the start.
    if (source->seek(source->file, 0, 0) < 0)
        return 0;
    *length = (uint64_t)position + TRAILER_SIZE;
    return 1;
}

// A signed file's trailer lies where its length field says that the file ends.
static int TrailerEndsThere(const unsigned char *stored, uint32_t end)
{
    // The test that FindOwnEnd applies to a place where the trailer may end. A match only makes
    // the bytes a candidate; the CRC still has to confirm them.
    ArchiveTrailer trailer;
    DecodeTrailer(stored, &trailer);
    return trailer.fileLength == end;
}

// The trailer of trailerSize bytes of a signed file, before the signer's padding
// and table, that isEnd accepts, into stored; the source rewound. The trailer's
// length field says where the file's own bytes end.
static int ReadSignedTail(const ArchiveSource *source, unsigned char *buffer, uint32_t trailerSize, OwnEndTest isEnd,
                          unsigned char *stored, ArchiveContents *contents)
{
    uint32_t end = 0;
    // The layout comes first because the search for the trailer needs it. It stays in
    // contents->signature, where the following CRC pass learns which fields to clear.
    return ReadSignatureLayout(source, buffer, &contents->signature) == SIGNATURE_READ &&
           FindOwnEnd(source, &contents->signature, trailerSize, isEnd, stored, &end) &&
           source->seek(source->file, 0, 0) >= 0;
}

// The CRC covers everything before the trailer of trailerSize bytes, and the file
// must end at it (a signed file at the padding, where FindOwnEnd found the
// trailer). The source stands at the start.
static int OwnBytesMatch(const ArchiveSource *source, unsigned char *buffer, uint64_t fileLength, uint32_t trailerSize,
                         uint32_t fileCrc, const SignatureLayout *signature)
{
    // A length field smaller than the trailer covers nothing, where the subtraction would
    // otherwise wrap and ask for a huge range.
    uint64_t covered = fileLength > trailerSize ? fileLength - trailerSize : 0;
    uint32_t crc = 0;
    int pass = FoldFileCrc(source, buffer, covered, signature, &crc);
    if (pass != CRC_DONE)
        return pass;
    if (crc != fileCrc)
        return CRC_FAILED;
    // An unsigned file is asked for one byte more than the trailer: getting 16 of 17 shows that
    // the file ends there, while a single appended byte gives 17 and fails. In a signed file more
    // bytes rightly follow, so only the trailer is asked for.
    uint32_t asked = signature->hasTable ? trailerSize : trailerSize + 1;
    return source->read(source->file, buffer, asked) == (int32_t)trailerSize ? CRC_DONE : CRC_FAILED;
}

static int FirstTrailerMatches(const ArchiveSource *source, unsigned char *buffer, const ArchiveContents *contents)
{
    return OwnBytesMatch(source, buffer, contents->trailer.fileLength, TRAILER_SIZE, contents->trailer.fileCrc,
                         &contents->signature);
}

int AllocateEntries(const ArchiveSource *source, ArchiveContents *contents, uint32_t count)
{
    // An archive without entries still gets room for one, so a NULL pointer can only mean that
    // memory ran out.
    uint32_t bytes = (count != 0 ? count : 1) * (uint32_t)sizeof(ArchiveEntry);
    // The release function is kept in the contents, which can outlive the source. A source must
    // give both functions or neither, or memory from one allocator would go to the other's
    // release.
    contents->releaseEntries = source->release != NULL ? source->release : free;
    contents->entries = (ArchiveEntry *)(source->allocate != NULL ? source->allocate(bytes) : malloc(bytes));
    if (contents->entries == NULL)
        return 0;
    memset(contents->entries, 0, bytes);
    return 1;
}

void ReleaseArchiveContents(ArchiveContents *contents)
{
    // The test makes a second call do nothing, and a zeroed record acceptable too. A record that
    // was never initialized must not be passed.
    if (contents->entries != NULL)
        contents->releaseEntries(contents->entries);
    contents->entries = NULL;
}

// The contents of a file taken for the second format that turned out not to be:
// as AuthenticateArchive found them at the start.
static void ForgetContents(ArchiveContents *contents)
{
    // Released before the clearing, which would lose the pointer and the release function with it.
    ReleaseArchiveContents(contents);
    memset(contents, 0, sizeof *contents);
}

static int LoadHeader(const ArchiveSource *source, unsigned char *buffer, ArchiveContents *contents)
{
    // This seek only shows that the probe's offset can be reached; the next one sets the place
    // that is read. The casts make an offset of 2 GiB or more negative, a place before the file's
    // start.
    if (source->seek(source->file, (int32_t)contents->trailer.probeOffset, 0) < 0)
        return 0;
    if (source->seek(source->file, (int32_t)contents->trailer.headerOffset, 0) < 0)
        return 0;
    if (!ReadSourceExactly(source, buffer, HEADER_SIZE))
        return 0;
    ResetKeyStream(&contents->keys);
    UnscrambleBytes(&contents->keys, buffer, HEADER_SIZE);
    DecodeHeader(buffer, &contents->header);
    // LoadEntryTable multiplies this count and reads that many bytes into the buffer, so a
    // negative or excessive one has to stop here.
    return contents->header.entryCount >= 0 && contents->header.entryCount <= MAX_ENTRIES;
}

// The key stream starts afresh at the table's first byte.
static int LoadEntryTable(const ArchiveSource *source, unsigned char *buffer, ArchiveContents *contents)
{
    uint32_t count = (uint32_t)contents->header.entryCount;
    uint32_t tableSize = ENTRY_SIZE * count;
    // Reads on from where LoadHeader stopped, right behind the header; a seek between the two
    // would load the wrong bytes.
    if (!ReadSourceExactly(source, buffer, tableSize))
        return ARCHIVE_CORRUPT;
    contents->directoryOffset = contents->trailer.headerOffset;
    // Widened before the addition, so that an offset near 4 GiB cannot wrap round.
    contents->soundOffset = (uint64_t)contents->trailer.headerOffset + HEADER_SIZE + tableSize;
    contents->probeOffset = contents->trailer.probeOffset;
    // Worked out before the two offsets have been compared; ArchiveBlocksInOrder refuses the
    // archive afterwards when the probe lies behind the header.
    contents->probeSize = contents->trailer.headerOffset - contents->trailer.probeOffset;
    if (!AllocateEntries(source, contents, count))
        return ARCHIVE_NO_MEMORY;
    ResetKeyStream(&contents->keys);
    UnscrambleBytes(&contents->keys, buffer, tableSize);
    for (uint32_t i = 0; i < count; i++)
        DecodeEntry(buffer + ENTRY_SIZE * i, &contents->entries[i]);
    return ARCHIVE_AUTHENTIC;
}

// The first format's header and table, once its CRC has matched.
static int LoadFirstDirectory(const ArchiveSource *source, unsigned char *buffer, ArchiveContents *contents)
{
    contents->format = 1;
    contents->fileLength = contents->trailer.fileLength;
    contents->fileCrc = contents->trailer.fileCrc;
    if (!LoadHeader(source, buffer, contents))
        return ARCHIVE_CORRUPT;
    // Passed on as it is, so that a lack of memory is not reported as a damaged file. On a failure
    // the entries may already be allocated, and the caller has to release the contents.
    int check = LoadEntryTable(source, buffer, contents);
    if (check != ARCHIVE_AUTHENTIC)
        return check;
    // The blocks go first: that check also fills in streamsEnd and each entry's dataOffset.
    if (!ArchiveBlocksInOrder(contents) || !ArchiveTextsAcceptable(&contents->header, contents->entries))
        return ARCHIVE_CORRUPT;
    return ARCHIVE_AUTHENTIC;
}

// The second format's trailer in stored, and the CRC of what it covers; an
// unsigned file (length not 0) must be length bytes long.
static int SecondTrailerMatches(const ArchiveSource *source, unsigned char *buffer, const unsigned char *stored,
                                uint64_t length, const ArchiveContents *contents)
{
    ArchiveTrailer2 trailer;
    DecodeTrailer2(stored, &trailer);
    // A signed file is passed with length 0, because it goes on behind its own trailer and its
    // full length would never match.
    if (length != 0 && trailer.fileLength != length)
        return CRC_FAILED;
    return OwnBytesMatch(source, buffer, trailer.fileLength, TRAILER2_SIZE, trailer.fileCrc, &contents->signature);
}

// The file read as the second format: as it stands when its last bytes are the
// magic (magicAtEnd) and it shows no certificate-table entry, else as signed.
// ARCHIVE_CORRUPT also when it is no file of the second format.
static int AuthenticateSecondFormat(const ArchiveSource *source, unsigned char *buffer, uint64_t length,
                                    int magicAtEnd, ArchiveContents *contents)
{
    unsigned char stored[TRAILER2_SIZE];
    // Starting from this value sends a file without the magic at its end straight to the signed
    // reading below. A file with the magic gets there only when its head shows a signature; a
    // plain CRC mismatch ends as corrupt.
    int pass = CRC_SIGNED_HEAD;
    if (magicAtEnd) {
        if (length < TRAILER2_SIZE || source->seek(source->file, (int64_t)(length - TRAILER2_SIZE), 0) < 0 ||
            !ReadSourceExactly(source, stored, TRAILER2_SIZE) || source->seek(source->file, 0, 0) < 0)
            return ARCHIVE_CORRUPT;
        pass = SecondTrailerMatches(source, buffer, stored, length, contents);
    }
    if (pass == CRC_SIGNED_HEAD) {
        if (!ReadSignedTail(source, buffer, TRAILER2_SIZE, Trailer2EndsThere, stored, contents))
            return ARCHIVE_CORRUPT;
        pass = SecondTrailerMatches(source, buffer, stored, 0, contents);
    }
    if (pass != CRC_DONE)
        return ARCHIVE_CORRUPT;
    ArchiveTrailer2 trailer;
    DecodeTrailer2(stored, &trailer);
    return LoadSecondDirectory(source, buffer, &trailer, contents);
}

// A file is of the second format when its own bytes end in that format's
// trailer. Any other is read as the first format always was: as it stands when
// its last 16 bytes are a trailer that says so and it shows no certificate-table
// entry; else it must be signed, and its own bytes end before the signer's
// padding and table.
int AuthenticateArchive(const ArchiveSource *source, unsigned char *buffer, ArchiveContents *contents)
{
    // Overwrites the entries pointer without freeing it, so contents from an earlier call must be
    // released first, as OpenArchive does. The zeroed signature makes the first pass take the file
    // for unsigned.
    memset(contents, 0, sizeof *contents);
    unsigned char last[TRAILER_SIZE];
    uint64_t length = 0;
    if (!ReadLastBytes(source, last, &length))
        return ARCHIVE_UNREADABLE;
    // The magic would be the last of the 16 bytes just read, so one read serves the tests for both
    // formats.
    int magicAtEnd = IsFormat2Magic(last + TRAILER_SIZE - FORMAT2_MAGIC_SIZE);
    if (magicAtEnd) {
        int check = AuthenticateSecondFormat(source, buffer, length, 1, contents);
        // ARCHIVE_CORRUPT can simply mean "not this format", so the first format still gets its
        // turn. Success and a lack of memory are final.
        if (check != ARCHIVE_CORRUPT)
            return check;
        ForgetContents(contents);
        // The failed attempt left the source somewhere inside the file, and the first format's CRC
        // must begin at byte 0.
        if (source->seek(source->file, 0, 0) < 0)
            return ARCHIVE_UNREADABLE;
    }
    DecodeTrailer(last, &contents->trailer);
    if (contents->trailer.fileLength == length) {
        int pass = FirstTrailerMatches(source, buffer, contents);
        // Once the length field fits the file, a match or a mismatch settles it; only a head that
        // shows a signature leads on to the signed readings.
        if (pass != CRC_SIGNED_HEAD)
            return pass == CRC_DONE ? LoadFirstDirectory(source, buffer, contents) : ARCHIVE_CORRUPT;
    }
    // With the magic at the end, the second format has already been tried above, its signed form
    // included where the head called for it.
    if (!magicAtEnd) {
        int check = AuthenticateSecondFormat(source, buffer, length, 0, contents);
        if (check != ARCHIVE_CORRUPT)
            return check;
        ForgetContents(contents);
    }
    unsigned char stored[TRAILER_SIZE];
    if (!ReadSignedTail(source, buffer, TRAILER_SIZE, TrailerEndsThere, stored, contents))
        return ARCHIVE_CORRUPT;
    // Replaces what was decoded from the file's last 16 bytes, which in a signed file are not its
    // own trailer.
    DecodeTrailer(stored, &contents->trailer);
    if (FirstTrailerMatches(source, buffer, contents) != CRC_DONE)
        return ARCHIVE_CORRUPT;
    return LoadFirstDirectory(source, buffer, contents);
}

// Only ARCHIVE_UNREADABLE has words of its own; every other value gets the warning about
// corruption. A caller must therefore handle ARCHIVE_NO_MEMORY itself, as OpenArchive does. The
// texts are constants and are not to be freed.
const char *ArchiveCheckText(int check)
{
    if (check == ARCHIVE_UNREADABLE)
        return "Cannot read remainder of SETUP";
    return "SETUP file has errors and may be corrupted.\nDO NOT USE THIS FILE.";
}
