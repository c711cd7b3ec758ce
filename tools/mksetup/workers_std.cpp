// The jobs on the standard library's threads.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "tools/mksetup/workers.h"

namespace mksetup {

// Worker threads take job numbers from next under one lock, run the jobs without it and mark them
// in ended. The calling thread waits for the job at delivered, hands it over and so moves the
// window on. One condition variable carries both signals, a job ended and a place freed, hence
// notify_all.
void RunOrderedJobs(size_t count, unsigned threads, size_t window, const std::function<void(size_t)> &work,
                    const std::function<bool(size_t)> &deliver, const std::function<void()> &tick)
{
    unsigned cores = threads != 0 ? threads : std::max(1u, std::thread::hardware_concurrency());
    size_t workers = std::min<size_t>(std::min<size_t>(cores, window), count);
    std::mutex lock;
    std::condition_variable changed;
    std::vector<bool> ended(count, false);
    size_t next = 0, delivered = 0;
    bool stopped = false;
    auto worker = [&]() {
        std::unique_lock<std::mutex> held(lock);
        for (;;) {
            // With window 4 and delivered 2, jobs up to number 5 may begin.
            changed.wait(held, [&]() { return stopped || next >= count || next < delivered + window; });
            if (stopped || next >= count)
                return;
            size_t i = next++;
            held.unlock();
            work(i);
            held.lock();
            ended[i] = true;
            changed.notify_all();
        }
    };
    std::vector<std::thread> pool;
    for (size_t w = 0; w < workers; w++)
        pool.emplace_back(worker);
    std::unique_lock<std::mutex> held(lock);
    while (!stopped && delivered < count) {
        // False after 100 ms without the awaited job; tick then runs unlocked, so workers can go
        // on.
        if (!changed.wait_for(held, std::chrono::milliseconds(100), [&]() { return ended[delivered]; })) {
            held.unlock();
            tick();
            held.lock();
            continue;
        }
        held.unlock();
        bool going = deliver(delivered);
        held.lock();
        // Workers see this before taking another job; the joins below wait for those already
        // begun.
        stopped = !going;
        delivered++;
        changed.notify_all();
    }
    held.unlock();
    for (std::thread &thread : pool)
        thread.join();
    tick();
}

}  // namespace mksetup
