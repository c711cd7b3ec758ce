// mksetup's progress on a terminal: each compressed entry on its line, and one
// running line of the totals.
#include "tools/mksetup/progress.h"

#include <memory>
#include <unistd.h>

namespace mksetup {

namespace {

const double MiB = 1024.0 * 1024.0;

struct Display {
    std::FILE *stream;
    size_t listed = 0;  // entries that have their line

    void Show(const std::vector<EntryProgress> &entries)
    {
        uint64_t total = 0, read = 0;
        size_t done = 0;
        for (const EntryProgress &entry : entries) {
            total += entry.size;
            read += entry.read;
            done += entry.done ? 1 : 0;
        }
        std::fprintf(stream, "\r\033[K");
        while (listed < entries.size() && entries[listed].done) {
            const EntryProgress &entry = entries[listed];
            std::fprintf(stream, "  %-12s %9.1f MiB\n", AnsiToUtf8(entry.fileName).c_str(), (double)entry.size / MiB);
            listed++;
        }
        int percent = total > 0 ? (int)(100 * read / total) : done == entries.size() ? 100 : 0;
        std::fprintf(stream, "  compressed %zu of %zu entries, %.1f of %.1f MiB (%d%%)", done, entries.size(),
                     (double)read / MiB, (double)total / MiB, percent);
        if (done == entries.size())
            std::fprintf(stream, "\n");
        std::fflush(stream);
    }
};

}  // namespace

bool IsTerminal(std::FILE *stream)
{
    return isatty(fileno(stream)) != 0;
}

std::function<void(const std::vector<EntryProgress> &)> TerminalProgress(std::FILE *stream)
{
    auto display = std::make_shared<Display>();
    display->stream = stream;
    return [display](const std::vector<EntryProgress> &entries) { display->Show(entries); };
}

}  // namespace mksetup
