#include "core/ParallelParts.h"

#include "core/HugePages.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace {

const int kMostParts = 16;

int hardwareThreads()
{
    return std::clamp(int(std::thread::hardware_concurrency()), 1, kMostParts);
}

// One run's parts, taken one at a time by its caller and the crew.
struct PartsJob
{
    const std::function<void(int)>* work;
    int parts;
    int taken = 1; // part 0 is the caller's
    int finished = 0;
    std::condition_variable allFinished;
};

// The threads that take the runs' parts. Made once and never torn down:
// threads that wait at exit hold nothing, and a crew destroyed at exit
// could be asked for by another static's destructor.
class PartsCrew
{
public:
    static PartsCrew& instance()
    {
        static PartsCrew* crew = new PartsCrew(hardwareThreads() - 1);
        return *crew;
    }

    void run(PartsJob& job) noexcept
    {
        std::unique_lock<std::mutex> lock(mutex_);
        open_.push_back(&job);
        lock.unlock();
        for (int part = 1; part < job.parts; ++part)
            wake_.notify_one();
        (*job.work)(0);
        lock.lock();
        ++job.finished;
        // Parts the crew has not come to yet are the caller's.
        while (job.taken < job.parts) {
            const int part = takeFrom_(job);
            lock.unlock();
            (*job.work)(part);
            lock.lock();
            ++job.finished;
        }
        job.allFinished.wait(lock, [&job] { return job.finished == job.parts; });
    }

private:
    explicit PartsCrew(int threads)
    {
        for (int t = 0; t < threads; ++t)
            std::thread([this] { serve_(); }).detach();
    }

    // Under the lock: the job's next part, the job closed when it has no more.
    int takeFrom_(PartsJob& job)
    {
        const int part = job.taken++;
        if (job.taken == job.parts)
            open_.erase(std::find(open_.begin(), open_.end(), &job));
        return part;
    }

    void serve_()
    {
        HugePages::adviseThreadHeap();
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return !open_.empty(); });
            PartsJob& job = *open_.front();
            const int part = takeFrom_(job);
            lock.unlock();
            (*job.work)(part);
            lock.lock();
            // Told under the lock: the caller cannot return, and the job
            // go, before this thread is done with it.
            if (++job.finished == job.parts)
                job.allFinished.notify_one();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<PartsJob*> open_; // jobs with parts nobody has taken
};

} // namespace

int ParallelParts::partsFor(long long items, long long perPart)
{
    const long long worth = perPart > 0 ? items / perPart : items;
    return int(std::clamp<long long>(worth, 1, hardwareThreads()));
}

void ParallelParts::run(int parts, const std::function<void(int)>& work)
{
    if (parts <= 1) {
        if (parts == 1)
            work(0);
        return;
    }
    PartsJob job{&work, parts};
    PartsCrew::instance().run(job);
}

long long ParallelParts::partBegin(long long items, int parts, int part)
{
    return parts <= 0 ? 0 : items * part / parts;
}
