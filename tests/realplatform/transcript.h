// The run's transcript in the simulated desktop's form: one JSON object per line,
// with the milliseconds since the scripted user started, "proc" and "ev" first.
#ifndef REALPLATFORM_TRANSCRIPT_H
#define REALPLATFORM_TRANSCRIPT_H

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

// A field's name and its value written as JSON (a quoted text or a number).
typedef std::pair<std::string, std::string> JsonField;
JsonField Text(const char *name, const std::string &value);
JsonField Number(const char *name, long long value);

struct Transcript {
    FILE *file;
    std::string directory;  // where snapshots go
};

bool OpenTranscript(Transcript *t, const char *path);
void Record(Transcript *t, const char *event, const std::vector<JsonField> &fields);

#endif
