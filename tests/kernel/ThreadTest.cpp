/*
 * Checks the life of a kernel thread from spawning to the wait that collects its status. RunJob is
 * the shared thread body: it notes its own id in a Job, may block on a gate, and returns a fixed
 * status. The Job lives on the test's stack, so each test waits for the thread before returning.
 */
#include <OS.h>

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace
{

struct Job {
    std::atomic<bool> ran = false;
    std::atomic<thread_id> seenId = 0;
    // Negative means no gate, and the job then runs straight through.
    sem_id gate = -1;
};

status_t RunJob(void* data)
{
    auto* job = static_cast<Job*>(data);
    job->seenId = find_thread(nullptr);
    if (job->gate >= 0)
        acquire_sem(job->gate);
    job->ran = true;
    return 1234;
}

TEST(Thread, SpawnedSuspendedThenRunsAndReturnsItsStatus)
{
    Job job;
    thread_id thread = spawn_thread(RunJob, "job", B_NORMAL_PRIORITY, &job);
    ASSERT_GT(thread, 0);
    // Gives a thread that wrongly started by itself 20 milliseconds to show it.
    snooze(20000);
    EXPECT_FALSE(job.ran) << "ran before resume_thread";
    ASSERT_EQ(resume_thread(thread), B_OK);
    EXPECT_EQ(resume_thread(thread), B_NOT_ALLOWED);
    status_t result = B_ERROR;
    ASSERT_EQ(wait_for_thread(thread, &result), B_OK);
    EXPECT_EQ(result, 1234);
    EXPECT_TRUE(job.ran);
    EXPECT_EQ(job.seenId, thread);
    // The first wait used up the id, so a second one no longer finds the thread.
    EXPECT_EQ(wait_for_thread(thread, &result), B_BAD_THREAD_ID);
}

TEST(Thread, WaitingStartsASuspendedThread)
{
    Job job;
    thread_id thread = spawn_thread(RunJob, "never resumed", B_NORMAL_PRIORITY, &job);
    status_t result = B_ERROR;
    ASSERT_EQ(wait_for_thread(thread, &result), B_OK);
    EXPECT_EQ(result, 1234);
}

TEST(Thread, EveryThreadHasAStableIdOfItsOwn)
{
    thread_id self = find_thread(nullptr);
    EXPECT_GT(self, 0);
    EXPECT_EQ(find_thread(nullptr), self);
    thread_id other = 0;
    // A thread that was not made by spawn_thread gets an id too.
    std::thread([&] { other = find_thread(nullptr); }).join();
    EXPECT_GT(other, 0);
    EXPECT_NE(other, self);
    EXPECT_EQ(wait_for_thread(self, nullptr), B_NOT_ALLOWED);
}

TEST(Thread, FoundByNameWhileAlive)
{
    Job job;
    // The gate keeps the thread alive, so its name can be looked up without a race.
    job.gate = create_sem(0, "gate");
    thread_id thread = spawn_thread(RunJob, "named job", B_DISPLAY_PRIORITY, &job);
    ASSERT_EQ(resume_thread(thread), B_OK);
    EXPECT_EQ(find_thread("named job"), thread);
    EXPECT_EQ(find_thread("nobody"), B_NAME_NOT_FOUND);
    release_sem(job.gate);
    ASSERT_EQ(wait_for_thread(thread, nullptr), B_OK);
    EXPECT_EQ(find_thread("named job"), B_NAME_NOT_FOUND);
    delete_sem(job.gate);
}

TEST(Thread, BadArguments)
{
    EXPECT_EQ(spawn_thread(nullptr, "none", B_NORMAL_PRIORITY, nullptr), B_BAD_VALUE);
    EXPECT_EQ(resume_thread(-1), B_BAD_THREAD_ID);
    EXPECT_EQ(wait_for_thread(999999, nullptr), B_BAD_THREAD_ID);
}

} // namespace
