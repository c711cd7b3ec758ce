// An entry's zlib stream made of fixed-size blocks that are compressed apart, so
// that one large file keeps every thread busy and no thread holds more than a
// block. Each block is raw deflate at level 9, primed with the 32 KB of the source
// before it as its dictionary (so that no match across the boundary is lost) and
// ended on a byte boundary; the last one ends the deflate data. The zlib header,
// the blocks in order and the adler32 of the whole source make one stream, the
// same bytes on any number of threads.
#ifndef MKSETUP_BLOCKS_H
#define MKSETUP_BLOCKS_H

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace mksetup {

const uint32_t BlockSize = 512 * 1024;
const uint32_t DictionarySize = 32 * 1024;  // deflate's window
// The blocks that are being compressed or wait to be written, at most: with what
// each holds (its source with the dictionary, its output and a deflate state of
// 256 KB) they stay well within the builder's 64 MB.
const size_t BlocksInFlight = 24;
const size_t DeflateStateBytes = 256 * 1024;
static_assert(BlocksInFlight * (DictionarySize + 2 * (size_t)BlockSize + DeflateStateBytes) <= 48u * 1024 * 1024,
              "the blocks in flight must leave room in 64 MB for the rest of the build");

struct BlockPlan {
    size_t entry;     // index in the table
    uint64_t offset;  // in the source
    uint32_t length;
    bool first, last;
    bool sizeKnown;  // false: the source's size could not be found, and the block cannot be read
};

// The blocks of entries of those sizes (-1 for unknown), in table order; an empty
// source has one empty block.
std::vector<BlockPlan> PlanBlocks(const std::vector<int64_t> &sizes);

struct CompressedBlock {
    bool readable = false;
    std::vector<unsigned char> bytes;  // raw deflate data
    uLong crc = 0;                     // CRC-32 and adler32 of the block's source bytes
    uLong adler = 0;
};

// Reads the block with the dictionary before it and compresses it.
CompressedBlock CompressBlock(const std::string &path, const BlockPlan &plan);

// zlib's header for level 9 with a 32 KB window, and its trailer: the adler32 of
// the whole source, most significant byte first.
const unsigned char StreamHeader[2] = { 0x78, 0xDA };
void EncodeStreamTrailer(uLong adler, unsigned char out[4]);

}  // namespace mksetup

#endif
