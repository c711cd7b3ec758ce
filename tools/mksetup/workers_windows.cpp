// The jobs on the platform's threads (the Windows toolchain's runtime has no
// standard threads).
#include <windows.h>

#include <vector>

#include "tools/mksetup/workers.h"

namespace mksetup {

namespace {

// One instance, on the stack of RunJobs, is shared by the threads; next and stopped are changed
// only through the Interlocked functions.
struct Jobs {
    size_t count;
    const std::function<bool(size_t)> *job;
    volatile LONG next;
    volatile LONG stopped;
};

DWORD WINAPI Work(LPVOID parameter)
{
    Jobs *jobs = (Jobs *)parameter;
    for (;;) {
        // InterlockedIncrement returns the new value, so the first caller gets 1 and takes job 0.
        size_t i = (size_t)(InterlockedIncrement(&jobs->next) - 1);
        if (jobs->stopped || i >= jobs->count)
            return 0;
        if (!(*jobs->job)(i))
            InterlockedExchange(&jobs->stopped, 1);
    }
}

unsigned Cores()
{
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwNumberOfProcessors > 0 ? (unsigned)info.dwNumberOfProcessors : 1;
}

}  // namespace

void RunJobs(size_t count, unsigned threads, const std::function<bool(size_t)> &job, const std::function<void()> &tick)
{
    Jobs jobs = { count, &job, 0, 0 };
    size_t workers = threads != 0 ? threads : Cores();
    if (workers > count)
        workers = count;
    // At most MAXIMUM_WAIT_OBJECTS threads can be waited for at once.
    if (workers > MAXIMUM_WAIT_OBJECTS)
        workers = MAXIMUM_WAIT_OBJECTS;
    std::vector<HANDLE> pool;
    for (size_t w = 0; w < workers; w++) {
        // A thread that cannot be created is left out, and the others take its share of the jobs.
        HANDLE thread = CreateThread(NULL, 0, Work, &jobs, 0, NULL);
        if (thread != NULL)
            pool.push_back(thread);
    }
    // Without a single thread the calling one runs the jobs itself, and tick comes only once, at
    // the end.
    if (pool.empty())
        Work(&jobs);
    // Waits for all the threads together; the timeout of 100 ms sets the pace of tick.
    while (!pool.empty() && WaitForMultipleObjects((DWORD)pool.size(), pool.data(), TRUE, 100) == WAIT_TIMEOUT)
        tick();
    for (HANDLE thread : pool)
        CloseHandle(thread);
    tick();
}

}  // namespace mksetup
