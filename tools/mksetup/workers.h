// Runs independent jobs on several threads while the calling thread keeps a
// progress display going.
#ifndef MKSETUP_WORKERS_H
#define MKSETUP_WORKERS_H

#include <cstddef>
#include <functional>

namespace mksetup {

// Runs job(i) for every i below count on up to threads threads (0: one per core),
// handing the jobs out in increasing order. A job that returns false stops the
// handing out; the jobs already begun finish. While jobs run, the calling thread
// calls tick() about ten times a second, and once more at the end.
void RunJobs(size_t count, unsigned threads, const std::function<bool(size_t)> &job, const std::function<void()> &tick);

}  // namespace mksetup

#endif
