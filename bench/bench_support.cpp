/*
 * Times runs, reads peak memory and load, and makes scratch directories and source files; the
 * functions share no state, and the same size, kind and seed give the same bytes.
 */
#include "bench/bench_support.h"

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

long PeakKiB()
{
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives this in KiB; it is a high-water mark, so a later reading includes earlier peaks.
    return usage.ru_maxrss;
}

double LoadAverage()
{
    double load[1] = { 0 };
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

void WriteGenerated(const std::string &path, uint64_t size, bool noise, uint32_t seed)
{
    static const char *const syllables[16] = { "ka", "to",  "ri", "sen", "mo", "lu", "pre", "di",
                                               "an", "vel", "o",  "str", "ig", "na", "es",  "ur" };
    std::FILE *file = std::fopen(path.c_str(), "wb");
    std::vector<unsigned char> chunk(MiB);
    uint32_t state = seed;
    for (uint64_t written = 0; written < size; written += chunk.size()) {
        size_t at = 0;
        while (at < chunk.size()) {
            // The product wraps at 32 bits. The low bits of such a generator repeat soonest, so
            // noise takes the top byte and words the top 12 bits.
            state = state * 1664525u + 1013904223u;
            if (noise) {
                chunk[at++] = (unsigned char)(state >> 24);
                continue;
            }
            char word[32];
            // A pick of 0x210 gives syllables 0, 1 and 2: "katori".
            uint32_t pick = state >> 20;  // one of 4096 words of three syllables
            int length = std::snprintf(word, sizeof word, "%s%s%s", syllables[pick & 15], syllables[(pick >> 4) & 15],
                                       syllables[(pick >> 8) & 15]);
            if ((state & 0xF0) == 0)
                length = std::snprintf(word, sizeof word, "%u", (unsigned)(state >> 8) % 100000);
            for (int i = 0; i < length && at < chunk.size(); i++)
                chunk[at++] = (unsigned char)word[i];
            if (at < chunk.size())
                chunk[at++] = (state >> 4) % 11 == 0 ? '\n' : ' ';
        }
        // Chunks are filled whole and the last is cut here: for 2.5 MiB the third writes 0.5 MiB.
        size_t count = size - written < chunk.size() ? (size_t)(size - written) : chunk.size();
        std::fwrite(chunk.data(), 1, count, file);
    }
    std::fclose(file);
}

std::string NewWorkDirectory(const std::string &tag)
{
    // Not getenv: in a program of the desktop the layer answers it from the desktop.
    const char *tmp = secure_getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + tag + "-XXXXXX";
    // mkdtemp replaces the Xs in place, so it needs a writable, null-terminated copy.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!mkdtemp(name.data())) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    return name.data();
}
