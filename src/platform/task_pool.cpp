/*
 * Runs queued closures on detached workers that share the queue, its lock and the stop flag
 * through a reference-counted state, so a worker can safely outlast the pool object. Submitting
 * wakes one worker; destroying the pool wakes them all to see the flag.
 */
#include "platform/task_pool.hpp"

#include <pthread.h>

#include <algorithm>
#include <memory>

namespace velmora {

TaskPool::TaskPool(std::string name, std::size_t threads) : state_(std::make_shared<State>()) {
    for (std::size_t i = 0; i < std::max<std::size_t>(threads, 1); ++i) {
        std::thread worker([state = state_] { work(state); });
        // The index is cut first: a stem of 15 bytes or more gives all its threads the same name.
        std::string thread_name = (name + "-" + std::to_string(i)).substr(0, 15);
        pthread_setname_np(worker.native_handle(), thread_name.c_str());
        worker.detach();
    }
}

TaskPool::~TaskPool() {
    // Outlives the lock below, so the destructors of dropped tasks run without the mutex held.
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(state_->mutex);
        state_->stopped = true;
        dropped.swap(state_->queue);
    }
    state_->ready.notify_all();
}

void TaskPool::submit(std::function<void()> task) {
    {
        std::lock_guard lock(state_->mutex);
        if (state_->stopped) return;
        state_->queue.push_back(std::move(task));
    }
    state_->ready.notify_one();
}

void TaskPool::work(const std::shared_ptr<State>& state) {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(state->mutex);
            state->ready.wait(lock, [&] { return state->stopped || !state->queue.empty(); });
            if (state->stopped) return;
            task = std::move(state->queue.front());
            state->queue.pop_front();
        }
        // Runs unlocked so that other workers can take tasks meanwhile. An exception that escapes
        // the task terminates the process.
        task();
    }
}

TaskPool& async_command_pool() {
    static TaskPool* pool = new TaskPool("cmd-async", 4);
    return *pool;
}

TaskPool& blocking_work_pool() {
    static TaskPool* pool = new TaskPool("cmd-blocking", 4);
    return *pool;
}

}  // namespace velmora
