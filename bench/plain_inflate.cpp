/*
 * Decompresses one archive entry between two descriptors; the caller owns both and supplies two
 * buffers of at least WORK_CHUNK bytes.
 */
#include "bench/plain_inflate.h"

#include <unistd.h>

#include <cstring>

#include "archive/archive.h"
#include "archive/format.h"

bool PlainInflateEntry(int in, int out, LONG index, unsigned char *input, unsigned char *output, bool withCrc)
{
    lseek(in, EntryDataOffset(index), SEEK_SET);
    z_stream stream;
    std::memset(&stream, 0, sizeof stream);
    inflateInit(&stream);
    uint64_t remaining = ArchiveEntryAt(index)->compressedSize;
    uLong crc = crc32(0L, Z_NULL, 0);
    int status = Z_OK;
    while (status == Z_OK) {
        // Input is refilled only once inflate has used it all, and no read asks for bytes past the
        // entry: WORK_CHUNK + 10 compressed bytes mean requests for WORK_CHUNK, then 10.
        if (stream.avail_in == 0 && remaining > 0) {
            ssize_t got = read(in, input, remaining < WORK_CHUNK ? (size_t)remaining : WORK_CHUNK);
            remaining -= (uint64_t)got;
            stream.next_in = input;
            stream.avail_in = (uInt)got;
        }
        stream.next_out = output;
        stream.avail_out = WORK_CHUNK;
        status = inflate(&stream, Z_NO_FLUSH);
        // Only the bytes this pass produced count, not the whole buffer.
        if (withCrc)
            crc = crc32(crc, output, WORK_CHUNK - stream.avail_out);
        if (write(out, output, WORK_CHUNK - stream.avail_out) < 0)
            status = Z_ERRNO;
    }
    inflateEnd(&stream);
    return !withCrc || crc == ArchiveEntryAt(index)->crc;
}
