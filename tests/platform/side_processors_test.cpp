// The host's side processors: jobs run on them side by side, their results
// are taken in order on the caller's processor, never too many ahead.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/side_processors.h"

namespace orvante::testing {
namespace {

struct JobsRun {
    std::vector<int64_t> taken;
    std::vector<int64_t> started;
    int64_t mostAhead = 0;  // the most jobs started and not yet taken
    std::vector<int> workersSeen;
};

// Runs count jobs on workers with at most ahead held, taking until stopAt.
JobsRun RunJobs(int workers, int64_t count, int64_t ahead, int64_t stopAt = -1) {
    SideProcessors processors;
    processors.SetWorkers(workers);
    JobsRun run;
    std::mutex mutex;
    std::vector<int64_t> results(static_cast<size_t>(count), -1);
    int64_t takenCount = 0;
    processors.RunInOrder(
        count, ahead,
        [&](int64_t job, int worker) {
            {
                std::lock_guard lock(mutex);
                run.started.push_back(job);
                run.workersSeen.push_back(worker);
                run.mostAhead = std::max(run.mostAhead, job + 1 - takenCount);
            }
            // Later jobs finish sooner, so that they wait to be taken.
            std::this_thread::sleep_for(std::chrono::microseconds((count - job) % 7 * 50));
            results[static_cast<size_t>(job)] = job * job;
        },
        [&](int64_t job) {
            EXPECT_EQ(results[static_cast<size_t>(job)], job * job) << "taken before it ran";
            std::lock_guard lock(mutex);
            run.taken.push_back(job);
            ++takenCount;
            return job != stopAt;
        });
    return run;
}

TEST(SideProcessors, TakesEveryJobInOrderAndHoldsNoMoreThanAhead) {
    for (const int workers : {0, 1, 3, 6}) {
        SCOPED_TRACE(workers);
        const JobsRun run = RunJobs(workers, 200, 5);
        std::vector<int64_t> all(200);
        for (int64_t k = 0; k < 200; ++k)
            all[static_cast<size_t>(k)] = k;
        EXPECT_EQ(run.taken, all);
        EXPECT_EQ(run.started.size(), 200u);
        EXPECT_LE(run.mostAhead, 5);
        // The workers' numbers, and the caller's after them.
        for (const int w : run.workersSeen) {
            EXPECT_GE(w, 0);
            EXPECT_LE(w, workers);
        }
    }
}

// While the job to take next is still running, the caller runs the next
// one itself: a worker held in its job until the caller has run one is let
// go.
TEST(SideProcessors, TheCallerRunsJobsWhileItWaits) {
    SideProcessors processors;
    processors.SetWorkers(1);
    std::mutex mutex;
    std::condition_variable ran;
    int byCaller = 0;
    bool workerLetGo = true;
    processors.RunInOrder(
        6, 3,
        [&](int64_t, int worker) {
            std::unique_lock lock(mutex);
            if (worker == processors.Workers()) {
                ++byCaller;
                ran.notify_all();
            } else {
                workerLetGo = workerLetGo && ran.wait_for(lock, std::chrono::seconds(5),
                                                          [&] { return byCaller > 0; });
            }
        },
        [](int64_t) { return true; });
    EXPECT_GT(byCaller, 0);
    EXPECT_TRUE(workerLetGo);
}

TEST(SideProcessors, ATakeThatSaysStopStartsNoFurtherJob) {
    for (const int workers : {0, 4}) {
        SCOPED_TRACE(workers);
        const JobsRun run = RunJobs(workers, 1000, 4, 10);
        EXPECT_EQ(run.taken.size(), 11u);
        EXPECT_EQ(run.taken.back(), 10);
        // Only jobs within the window past the last one taken had started.
        for (const int64_t job : run.started)
            EXPECT_LT(job, 11 + 4);
    }
}

TEST(SideProcessors, AJobsExceptionReachesTheCallerOnceEveryWorkerStopped) {
    SideProcessors processors;
    processors.SetWorkers(3);
    std::atomic<int> running{0};
    std::atomic<int> most{0};
    EXPECT_THROW(processors.RunInOrder(
                     100, 6,
                     [&](int64_t job, int) {
                         most = std::max(most.load(), ++running);
                         std::this_thread::sleep_for(std::chrono::microseconds(200));
                         --running;
                         if (job == 7) throw std::runtime_error("no room");
                     },
                     [](int64_t) { return true; }),
                 std::runtime_error);
    EXPECT_EQ(running.load(), 0);
    EXPECT_LE(most.load(), 3 + 1);  // the three workers and the caller
}

// A process allowed one processor lends none, one allowed two lends one
// (asked in a child, whose affinity is its own).
TEST(SideProcessors, WorkersFollowTheProcessorsTheProcessMayUse) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    ASSERT_EQ(::sched_getaffinity(0, sizeof allowed, &allowed), 0);
    std::vector<int> cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) cpus.push_back(cpu);
    for (const size_t usable : {size_t{1}, size_t{2}}) {
        if (cpus.size() < usable) continue;
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            cpu_set_t only;
            CPU_ZERO(&only);
            for (size_t k = 0; k < usable; ++k)
                CPU_SET(cpus[k], &only);
            if (::sched_setaffinity(0, sizeof only, &only) != 0) ::_exit(100);
            ::_exit(SideProcessors().Workers());
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(usable) - 1) << usable << " allowed";
    }
}

TEST(SideProcessors, WorkersAreKeptWithinTheirLimits) {
    SideProcessors processors;
    EXPECT_GE(processors.Workers(), 0);
    EXPECT_LE(processors.Workers(), SideProcessors::kMostWorkers);
    processors.SetWorkers(100);
    EXPECT_EQ(processors.Workers(), SideProcessors::kMostWorkers);
    processors.SetWorkers(-3);
    EXPECT_EQ(processors.Workers(), 0);
}

}  // namespace
}  // namespace orvante::testing
