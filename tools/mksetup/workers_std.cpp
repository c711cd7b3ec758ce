// The jobs on the standard library's threads.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "tools/mksetup/workers.h"

namespace mksetup {

void RunJobs(size_t count, unsigned threads, const std::function<bool(size_t)> &job, const std::function<void()> &tick)
{
    unsigned cores = threads != 0 ? threads : std::max(1u, std::thread::hardware_concurrency());
    size_t workers = std::min<size_t>(cores, count);
    // running holds the full number before a thread starts; counted up by the threads themselves,
    // it could read 0 below while jobs were still to come.
    std::atomic<size_t> next(0), running(workers);
    std::atomic<bool> stopped(false);
    auto work = [&]() {
        // Each next++ gives a different index, so no job runs twice.
        for (size_t i; !stopped && (i = next++) < count;) {
            if (!job(i))
                stopped = true;
        }
        running--;
    };
    std::vector<std::thread> pool;
    for (size_t w = 0; w < workers; w++)
        pool.emplace_back(work);
    while (running > 0) {
        tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // The threads use this function's locals by reference, so they must end before it returns.
    for (std::thread &thread : pool)
        thread.join();
    tick();
}

}  // namespace mksetup
