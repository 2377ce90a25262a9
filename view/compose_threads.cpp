#include "view/compose_threads.h"

#if defined(__linux__)
#include <sched.h>
#endif

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace dovavev::view {

namespace {

// The parts of one call, and what became of them.
struct Group {
    const std::function<void(int)>* work = nullptr;
    std::atomic<int> left{0};
    std::exception_ptr failed;
    std::mutex failing;
};

struct Part {
    Group* group = nullptr;
    int index = 0;
};

// Threads that wait for parts and run them, started as they are first needed and kept.
class Pool {
  public:
    ~Pool() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            ending_ = true;
        }
        ready_.notify_all();
        for (std::thread& thread : threads_) thread.join();
    }

    void Run(int parts, const std::function<void(int)>& work, int threads) {
        Group group;
        group.work = &work;
        group.left = parts;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            while (static_cast<int>(threads_.size()) < threads - 1)
                threads_.emplace_back([this] { Serve(); });
            for (int index = 1; index < parts; ++index) parts_.push_back({&group, index});
        }
        ready_.notify_all();
        RunPart({&group, 0});
        // While its parts are drawn elsewhere, this thread draws whatever waits, its own or not.
        std::unique_lock<std::mutex> lock(mutex_);
        while (group.left > 0) {
            if (!parts_.empty()) {
                const Part part = parts_.front();
                parts_.pop_front();
                lock.unlock();
                RunPart(part);
                lock.lock();
            } else {
                done_.wait(lock);
            }
        }
        if (group.failed) std::rethrow_exception(group.failed);
    }

  private:
    void Serve() {
        std::unique_lock<std::mutex> lock(mutex_);
        while (true) {
            ready_.wait(lock, [this] { return ending_ || !parts_.empty(); });
            if (parts_.empty()) return;  // ending, nothing left
            const Part part = parts_.front();
            parts_.pop_front();
            lock.unlock();
            RunPart(part);
            lock.lock();
        }
    }

    void RunPart(const Part& part) {
        try {
            (*part.group->work)(part.index);
        } catch (...) {
            const std::lock_guard<std::mutex> lock(part.group->failing);
            if (!part.group->failed) part.group->failed = std::current_exception();
        }
        if (--part.group->left == 0) {
            // Under the lock, so that a waiter between its test and its wait is not missed.
            const std::lock_guard<std::mutex> lock(mutex_);
            done_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable ready_;
    std::condition_variable done_;
    std::deque<Part> parts_;
    std::vector<std::thread> threads_;
    bool ending_ = false;
};

Pool& ThePool() {
    static Pool pool;
    return pool;
}

// The cores this process may run on: those its affinity allows, where the system says.
int Cores() {
#if defined(__linux__)
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) return std::max(1, CPU_COUNT(&allowed));
#endif
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

std::atomic<int>& Threads() {
    static std::atomic<int> threads{Cores()};
    return threads;
}

}  // namespace

int ComposerThreads() { return Threads(); }

void SetComposerThreads(int threads) { Threads() = std::max(1, threads); }

void InParallel(int parts, const std::function<void(int part)>& work) {
    const int threads = ComposerThreads();
    if (threads <= 1 || parts <= 1) {
        for (int part = 0; part < parts; ++part) work(part);
        return;
    }
    ThePool().Run(parts, work, threads);
}

void InBands(int rows, const std::function<void(int first, int end)>& draw) {
    // Bands of at least 16 rows; a few a thread, so that one slow band is not waited for long.
    const int bands = std::clamp(rows / 16, 1, 3 * ComposerThreads());
    InParallel(bands, [&](int band) {
        draw(static_cast<int>(std::int64_t{rows} * band / bands),
             static_cast<int>(std::int64_t{rows} * (band + 1) / bands));
    });
}

}  // namespace dovavev::view
