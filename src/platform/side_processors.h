#pragma once
#include <cstdint>
#include <functional>

namespace orvante {

// The host's processors beside the one the PC's program runs on. A PC had
// one; the port lends the program the others for work that splits into
// independent jobs, such as reading a large file a piece at a time. Jobs run
// side by side, each on one of the workers; the program takes their results
// one after the other, in the jobs' order, on its own processor, so that
// everything the PC holds is only ever touched there.
class SideProcessors {
public:
    // As many workers as the process may use processors beside the PC's,
    // at most kMostWorkers (more only contend for the memory they all read).
    SideProcessors();

    static constexpr int kMostWorkers = 6;

    // How many workers a run uses; 0 when the host has no processor to spare
    // (the program then does the work itself, as on a PC). Tests set it.
    int Workers() const { return workers_; }
    void SetWorkers(int workers);

    // Runs jobs 0 to count - 1: run(job, worker) on a worker, or on the
    // caller's processor while it waits for a job to take (worker numbers
    // 0 to Workers(), the last the caller's, so that each may keep its own
    // room); and take(job) on the caller's processor, in order, once
    // run(job) has finished. At
    // most ahead jobs past the one taken last are run or held, so that the
    // results held at any time stay few. take returning false ends the run:
    // jobs not yet started are not started. An exception thrown by a job is
    // rethrown here once every worker has stopped. False when a take ended
    // the run.
    bool RunInOrder(int64_t count, int64_t ahead, const std::function<void(int64_t, int)>& run,
                    const std::function<bool(int64_t)>& take) const;

private:
    // The jobs one after the other on the caller's processor, as worker caller.
    static bool RunHere(int64_t count, int caller, const std::function<void(int64_t, int)>& run,
                        const std::function<bool(int64_t)>& take);

    int workers_;
};

}  // namespace orvante
