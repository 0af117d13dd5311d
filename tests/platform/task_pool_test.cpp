/*
 * Checks that a pool runs submitted tasks on its workers, and that a task still queued when the
 * pool goes away drops its reply, which then answers with an error.
 */
#include "platform/task_pool.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>

#include "platform/shell.hpp"

using namespace velmora;

TEST(TaskPool, RunsEveryTaskOnItsWorkers) {
    TaskPool pool("test-pool", 3);
    std::mutex mutex;
    std::condition_variable done;
    int count = 0;
    for (int i = 0; i < 20; ++i) {
        pool.submit([&] {
            std::lock_guard lock(mutex);
            ++count;
            done.notify_all();
        });
    }
    std::unique_lock lock(mutex);
    EXPECT_TRUE(done.wait_for(lock, std::chrono::seconds(10), [&] { return count == 20; }));
}

TEST(TaskPool, QueuedTaskDroppedByAStoppedPoolRejectsItsReply) {
    std::promise<void> release;
    auto released = release.get_future().share();
    std::promise<std::pair<bool, std::string>> answer;
    {
        TaskPool pool("test-drop", 1);
        std::promise<void> started;
        // released is captured by value because this task still waits on it after the block, and
        // the pool with it, has ended.
        pool.submit([&started, released] {
            started.set_value();
            released.wait();
        });
        started.get_future().wait();  // the only worker is busy, so the next task stays queued
        auto reply = std::make_shared<Reply>(
            Reply([&answer](bool ok, std::string text) { answer.set_value({ok, std::move(text)}); }));
        // Resolving here would make ok true, so false shows that the task never ran.
        pool.submit([reply] { reply->resolve(nullptr); });
    }
    release.set_value();
    auto [ok, text] = answer.get_future().get();
    EXPECT_FALSE(ok);
    // The inner quotes belong to the expected text, which is a JSON string.
    EXPECT_EQ(text, R"("the command was dropped without an answer")");
}
