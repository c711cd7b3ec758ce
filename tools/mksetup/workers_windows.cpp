// The jobs on the platform's threads (the Windows toolchain's runtime has no
// standard threads).
#include <windows.h>

#include <vector>

#include "tools/mksetup/workers.h"

namespace mksetup {

namespace {

struct Pipeline {
    size_t count;
    const std::function<void(size_t)> *work;
    volatile LONG next;
    volatile LONG stopped;
    HANDLE slots;  // a semaphore: the jobs that may begin before the next delivery
    HANDLE ended;  // an auto-reset event, set as each job ends
    std::vector<LONG> done;
};

DWORD WINAPI Work(LPVOID parameter)
{
    Pipeline *pipeline = (Pipeline *)parameter;
    for (;;) {
        WaitForSingleObject(pipeline->slots, INFINITE);
        size_t i = (size_t)(InterlockedIncrement(&pipeline->next) - 1);
        if (pipeline->stopped || i >= pipeline->count) {
            // The slot goes on to the next worker that waits, which leaves too.
            ReleaseSemaphore(pipeline->slots, 1, NULL);
            return 0;
        }
        (*pipeline->work)(i);
        InterlockedExchange(&pipeline->done[i], 1);
        SetEvent(pipeline->ended);
    }
}

unsigned Cores()
{
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwNumberOfProcessors > 0 ? (unsigned)info.dwNumberOfProcessors : 1;
}

}  // namespace

void RunOrderedJobs(size_t count, unsigned threads, size_t window, const std::function<void(size_t)> &work,
                    const std::function<bool(size_t)> &deliver, const std::function<void()> &tick)
{
    Pipeline pipeline;
    pipeline.count = count;
    pipeline.work = &work;
    pipeline.next = 0;
    pipeline.stopped = 0;
    pipeline.slots = CreateSemaphoreA(NULL, (LONG)window, 0x7FFFFFFF, NULL);
    pipeline.ended = CreateEventA(NULL, FALSE, FALSE, NULL);
    pipeline.done.assign(count, 0);
    size_t workers = threads != 0 ? threads : Cores();
    if (workers > window)
        workers = window;
    if (workers > count)
        workers = count;
    // At most MAXIMUM_WAIT_OBJECTS threads can be waited for at once.
    if (workers > MAXIMUM_WAIT_OBJECTS)
        workers = MAXIMUM_WAIT_OBJECTS;
    std::vector<HANDLE> pool;
    for (size_t w = 0; pipeline.slots != NULL && pipeline.ended != NULL && w < workers; w++) {
        HANDLE thread = CreateThread(NULL, 0, Work, &pipeline, 0, NULL);
        if (thread != NULL)
            pool.push_back(thread);
    }
    for (size_t d = 0; d < count && !pipeline.stopped;) {
        if (pool.empty()) {
            work(d);
        } else if (InterlockedCompareExchange(&pipeline.done[d], 0, 0) == 0) {
            if (WaitForSingleObject(pipeline.ended, 100) == WAIT_TIMEOUT)
                tick();
            continue;
        }
        if (!deliver(d))
            InterlockedExchange(&pipeline.stopped, 1);
        d++;
        if (!pool.empty())
            ReleaseSemaphore(pipeline.slots, 1, NULL);
    }
    if (!pool.empty()) {
        ReleaseSemaphore(pipeline.slots, 1, NULL);
        WaitForMultipleObjects((DWORD)pool.size(), pool.data(), TRUE, INFINITE);
    }
    for (HANDLE thread : pool)
        CloseHandle(thread);
    if (pipeline.slots != NULL)
        CloseHandle(pipeline.slots);
    if (pipeline.ended != NULL)
        CloseHandle(pipeline.ended);
    tick();
}

}  // namespace mksetup
