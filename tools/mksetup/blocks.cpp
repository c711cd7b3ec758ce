// The blocks of an entry's stream: how a source is cut, and one block compressed.
#include "tools/mksetup/blocks.h"

#include <fstream>

namespace mksetup {

std::vector<BlockPlan> PlanBlocks(const std::vector<int64_t> &sizes)
{
    std::vector<BlockPlan> plan;
    for (size_t entry = 0; entry < sizes.size(); entry++) {
        uint64_t size = sizes[entry] < 0 ? 0 : (uint64_t)sizes[entry];
        uint64_t offset = 0;
        do {
            uint64_t left = size - offset;
            uint32_t length = left < BlockSize ? (uint32_t)left : BlockSize;
            plan.push_back({ entry, offset, length, offset == 0, offset + length == size, sizes[entry] >= 0 });
            offset += length;
        } while (offset < size);
    }
    return plan;
}

namespace {

// The block's source bytes with up to a dictionary's worth before them; false when
// the source cannot be read whole (it is gone, or shorter than it was).
// A stream seeks with 64-bit offsets on every host, where fseek's long may have 32 bits.
bool ReadBlock(const std::string &path, const BlockPlan &plan, uint32_t primed, std::vector<unsigned char> *input)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    input->resize((size_t)primed + plan.length);
    file.seekg((std::streamoff)(plan.offset - primed));
    file.read((char *)input->data(), (std::streamsize)input->size());
    return file && (size_t)file.gcount() == input->size();
}

// Deflates the input into block->bytes: to the end of the deflate data for the
// last block, else to a byte boundary (a sync flush), growing the output as needed.
bool Deflate(z_stream *stream, bool last, std::vector<unsigned char> *bytes)
{
    int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
    bytes->resize(deflateBound(stream, stream->avail_in) + 16);
    stream->next_out = bytes->data();
    stream->avail_out = (uInt)bytes->size();
    for (;;) {
        int status = deflate(stream, flush);
        if (status == Z_STREAM_ERROR)
            return false;
        if (last ? status == Z_STREAM_END : stream->avail_out != 0)
            break;
        size_t used = bytes->size() - stream->avail_out;
        bytes->resize(bytes->size() * 2);
        stream->next_out = bytes->data() + used;
        stream->avail_out = (uInt)(bytes->size() - used);
    }
    bytes->resize(bytes->size() - stream->avail_out);
    return true;
}

}  // namespace

CompressedBlock CompressBlock(const std::string &path, const BlockPlan &plan)
{
    CompressedBlock block;
    uint32_t primed = plan.offset < DictionarySize ? (uint32_t)plan.offset : DictionarySize;
    std::vector<unsigned char> input;
    if (!plan.sizeKnown || !ReadBlock(path, plan, primed, &input))
        return block;
    const unsigned char *source = input.data() + primed;
    z_stream stream = {};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return block;
    bool compressed = primed == 0 || deflateSetDictionary(&stream, input.data(), primed) == Z_OK;
    stream.next_in = (Bytef *)source;
    stream.avail_in = plan.length;
    compressed = compressed && Deflate(&stream, plan.last, &block.bytes);
    deflateEnd(&stream);
    if (!compressed)
        return block;
    block.crc = crc32(crc32(0L, Z_NULL, 0), source, plan.length);
    block.adler = adler32(adler32(0L, Z_NULL, 0), source, plan.length);
    block.readable = true;
    return block;
}

void EncodeStreamTrailer(uLong adler, unsigned char out[4])
{
    for (int i = 0; i < 4; i++)
        out[i] = (unsigned char)(adler >> (24 - 8 * i));
}

}  // namespace mksetup
