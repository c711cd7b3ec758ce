// What the benchmarks share: timing, peak memory and generated source files.
#ifndef BENCH_SUPPORT_H
#define BENCH_SUPPORT_H

#include <chrono>
#include <cstdint>
#include <string>

const uint64_t MiB = 1024 * 1024;

// A new empty directory under the system's temporary directory for a run's files.
std::string NewWorkDirectory(const std::string &tag);

double Seconds(std::chrono::steady_clock::time_point since);
// The process's peak resident memory so far.
long PeakKiB();
// The machine's load over the last minute (other builds share it), -1 unknown.
double LoadAverage();
// Writes size bytes produced chunk by chunk, so that generating the sources needs
// no memory of their size. Noise does not compress; the text, words of a
// vocabulary of 4096 made of random syllables with numbers among them,
// compresses about threefold, as program files and documents do. The seed picks
// the sequence.
void WriteGenerated(const std::string &path, uint64_t size, bool noise, uint32_t seed);

#endif
