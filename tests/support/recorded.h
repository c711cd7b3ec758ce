// What the test desktop of a unit test recorded so far (w32test.h), read with the
// one transcript reader. Only for tests that run on the layer in their own
// process.
#ifndef TESTS_SUPPORT_RECORDED_H
#define TESTS_SUPPORT_RECORDED_H

#include <string>
#include <vector>

#include "tests/support/transcript.h"
#include "w32test.h"

namespace support {

inline Transcript Recorded() { return ParseTranscript(w32test::TranscriptLines()); }

// The recorded events of that name, in order.
inline std::vector<Event> RecordedEvents(const std::string &name) {
    Transcript transcript = Recorded();
    std::vector<Event> found;
    for (const Event *e : transcript.All(name)) found.push_back(*e);
    return found;
}

// The recorded lines of the events of that name, in order.
inline std::vector<std::string> RecordedLines(const std::string &name) {
    std::vector<std::string> lines;
    for (const Event &e : RecordedEvents(name)) lines.push_back(e.line);
    return lines;
}

}  // namespace support

#endif
