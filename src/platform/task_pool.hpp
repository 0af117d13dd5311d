#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <expected>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velmora {

// A fixed set of named worker threads taking tasks first in, first out. The threads are
// detached: the process ends without joining them, so a pool that lives as long as the process
// is simply never destroyed. A pool that is destroyed stops taking tasks and lets its threads
// finish the one they run; tasks still queued are dropped (and so destroyed, which rejects any
// reply they hold).
class TaskPool {
public:
    // `name` is the stem of the thread names ("cmd-async" gives "cmd-async-0", ...); Linux keeps
    // 15 bytes of a name.
    TaskPool(std::string name, std::size_t threads);
    ~TaskPool();
    TaskPool(const TaskPool&) = delete;
    TaskPool& operator=(const TaskPool&) = delete;

    void submit(std::function<void()> task);

private:
    struct State {
        std::mutex mutex;
        std::condition_variable ready;
        std::deque<std::function<void()>> queue;
        bool stopped = false;
    };
    static void work(const std::shared_ptr<State>& state);

    std::shared_ptr<State> state_;
};

// The process-wide pools: one for asynchronous commands, one for the blocking file, process and
// network work that those commands hand off. Created on first use and never destroyed.
TaskPool& async_command_pool();
TaskPool& blocking_work_pool();

// Runs `work` on `pool` and waits for its result. The error is a text when the work threw, or
// when the pool dropped it unrun.
template <class Work>
std::expected<std::invoke_result_t<Work&>, std::string> run_and_wait(TaskPool& pool, Work work) {
    using Result = std::invoke_result_t<Work&>;
    auto promise = std::make_shared<std::promise<Result>>();
    std::future<Result> future = promise->get_future();
    // The task owns the promise alone, so that a task dropped unrun breaks it.
    pool.submit([promise = std::move(promise), work = std::move(work)]() mutable {
        try {
            promise->set_value(work());
        } catch (...) {
            promise->set_exception(std::current_exception());
        }
    });
    try {
        return future.get();
    } catch (const std::future_error&) {
        return std::unexpected(std::string("the blocking task was dropped before it ran"));
    } catch (const std::exception& e) {
        return std::unexpected("the blocking task failed: " + std::string(e.what()));
    } catch (...) {
        return std::unexpected(std::string("the blocking task failed"));
    }
}

}  // namespace velmora
