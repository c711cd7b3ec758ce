// The plain zlib loop the benchmarks measure setup against: one entry's stream
// read in WORK_CHUNK pieces, inflated into WORK_CHUNK pieces and written to a
// host file, with the CRC-32 of the output in place of the stream's own check
// value when asked for.
#ifndef BENCH_PLAIN_INFLATE_H
#define BENCH_PLAIN_INFLATE_H

#include <zlib.h>

#include "archive/setup_context.h"

// Inflates entry index of the setup file open as in into out. Returns false
// when the output's CRC-32 was asked for and differs from the entry's.
bool PlainInflateEntry(int in, int out, LONG index, unsigned char *input, unsigned char *output, bool withCrc);

#endif
