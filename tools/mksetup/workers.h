// Runs independent jobs on several threads and hands their results over in order,
// while the calling thread keeps a progress display going.
#ifndef MKSETUP_WORKERS_H
#define MKSETUP_WORKERS_H

#include <cstddef>
#include <functional>

namespace mksetup {

// Runs work(i) for every i below count on up to threads threads (0: one per core),
// handing the jobs out in increasing order, with at most window of them begun and
// not yet delivered, so that what the jobs hold stays bounded. The calling thread
// calls deliver(i) for each i in increasing order once work(i) has ended. A
// deliver that returns false stops the handing out: the jobs already begun finish,
// and none is delivered after it. While it waits, the calling thread calls tick()
// about ten times a second, and once more at the end.
void RunOrderedJobs(size_t count, unsigned threads, size_t window, const std::function<void(size_t)> &work,
                    const std::function<bool(size_t)> &deliver, const std::function<void()> &tick);

}  // namespace mksetup

#endif
