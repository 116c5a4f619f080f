#include "platform/side_processors.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/ending_signals.h"

namespace orvante {

namespace {

// The processors the process may run on: those its affinity allows (a
// container or taskset may allow fewer than the host has).
int UsableProcessors() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0) return CPU_COUNT(&allowed);
    return static_cast<int>(std::thread::hardware_concurrency());
}

}  // namespace

SideProcessors::SideProcessors() : workers_(std::clamp(UsableProcessors() - 1, 0, kMostWorkers)) {}

void SideProcessors::SetWorkers(int workers) {
    workers_ = std::clamp(workers, 0, kMostWorkers);
}

bool SideProcessors::RunHere(int64_t count, int caller,
                             const std::function<void(int64_t, int)>& run,
                             const std::function<bool(int64_t)>& take) {
    for (int64_t job = 0; job < count; ++job) {
        run(job, caller);
        if (!take(job)) return false;
    }
    return true;
}

bool SideProcessors::RunInOrder(int64_t count, int64_t ahead,
                                const std::function<void(int64_t, int)>& run,
                                const std::function<bool(int64_t)>& take) const {
    if (count <= 0) return true;
    ahead = std::max<int64_t>(ahead, 1);
    if (workers_ == 0) return RunHere(count, 0, run, take);

    std::mutex mutex;
    std::condition_variable changed;
    int64_t nextJob = 0;   // the next job a worker starts
    int64_t nextTake = 0;  // the next job the caller takes
    bool stop = false;
    std::exception_ptr failure;
    // Which of the jobs in the window have finished, by job % ahead.
    std::vector<char> done(static_cast<size_t>(ahead), 0);

    // Whether a job may start: one is left, within the window.
    const auto canStart = [&] { return nextJob < count && nextJob < nextTake + ahead; };
    // Runs the next job as worker, the lock held before and after; false
    // when the job failed (the run then stops).
    const auto runNext = [&](std::unique_lock<std::mutex>& lock, int worker) {
        const int64_t job = nextJob++;
        lock.unlock();
        try {
            run(job, worker);
        } catch (...) {
            lock.lock();
            if (!failure) failure = std::current_exception();
            stop = true;
            changed.notify_all();
            return false;
        }
        lock.lock();
        done[static_cast<size_t>(job % ahead)] = 1;
        changed.notify_all();
        return true;
    };
    const auto work = [&](int worker) {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [&] { return stop || nextJob >= count || canStart(); });
            if (stop || nextJob >= count || !runNext(lock, worker)) return;
        }
    };
    std::vector<std::thread> threads;
    const auto started = static_cast<int>(std::min<int64_t>(workers_, count));
    threads.reserve(static_cast<size_t>(started));
    {
        // The workers take no signals: the program's own processor hears
        // them, as it would with no workers at all. Only a worker's own
        // failure is its, so that the handlers still see it.
        sigset_t all, before;
        sigfillset(&all);
        for (const int own : kFailureSignals)
            sigdelset(&all, own);
        ::pthread_sigmask(SIG_BLOCK, &all, &before);
        // A host that lends fewer than asked for (no thread to be had) is
        // served by those it lends.
        try {
            for (int w = 0; w < started; ++w)
                threads.emplace_back(work, w);
        } catch (const std::system_error&) {
        }
        ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    }
    if (threads.empty()) return RunHere(count, workers_, run, take);

    bool finished = true;
    {
        std::unique_lock lock(mutex);
        while (nextTake < count) {
            const auto slot = static_cast<size_t>(nextTake % ahead);
            // While the job to take next runs, the caller runs one too, when
            // one is waiting to start within the window.
            changed.wait(lock, [&] { return stop || done[slot] != 0 || canStart(); });
            if (stop) break;
            if (done[slot] == 0) {
                if (!runNext(lock, workers_)) break;
                continue;
            }
            lock.unlock();
            bool go = false;
            try {
                go = take(nextTake);
            } catch (...) {
                lock.lock();
                if (!failure) failure = std::current_exception();
                stop = true;
                break;
            }
            lock.lock();
            done[slot] = 0;
            ++nextTake;
            if (!go) {
                stop = true;
                finished = false;
                break;
            }
            changed.notify_all();
        }
        stop = true;
        changed.notify_all();
    }
    for (std::thread& t : threads)
        t.join();
    if (failure) std::rethrow_exception(failure);
    return finished;
}

}  // namespace orvante
