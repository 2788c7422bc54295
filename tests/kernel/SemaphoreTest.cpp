/*
 * Checks counting semaphores across threads: waking, deletion, timeouts, ordering and bad
 * arguments. A negative count is the number of units that waiting threads still lack, and
 * CountReaches polls it so that a test acts only once its threads are really blocked. Results come
 * back through atomics or are read after a join.
 */
#include <OS.h>

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace
{

// Waits until the semaphore's count reaches expected, that is until the waiting threads
// have really started waiting; false if that never happens.
bool CountReaches(sem_id sem, int32 expected)
{
    // Gives up after 10000 sleeps of 1000 microseconds, which is at least ten seconds.
    for (int i = 0; i < 10000; i++) {
        int32 count;
        if (get_sem_count(sem, &count) == B_OK && count == expected)
            return true;
        snooze(1000);
    }
    return false;
}

TEST(Semaphore, ReleaseWakesAWaiter)
{
    sem_id sem = create_sem(0, "release");
    ASSERT_GT(sem, 0);
    std::atomic<status_t> result = B_ERROR;
    std::thread waiter([&] { result = acquire_sem(sem); });
    // Without this wait the release could come first, and the test would pass without waking
    // anyone.
    ASSERT_TRUE(CountReaches(sem, -1));
    EXPECT_EQ(release_sem(sem), B_OK);
    waiter.join();
    EXPECT_EQ(result, B_OK);
    int32 count;
    ASSERT_EQ(get_sem_count(sem, &count), B_OK);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(delete_sem(sem), B_OK);
}

TEST(Semaphore, DeleteWakesEveryWaiterWithAnError)
{
    sem_id sem = create_sem(0, "delete");
    constexpr int kWaiters = 4;
    std::atomic<int> badIds = 0;
    std::vector<std::thread> waiters;
    for (int i = 0; i < kWaiters; i++) {
        // The index is captured by value because the loop changes it while the threads start. Odd
        // waiters use a timeout of a minute, so both ways of waiting are tested.
        waiters.emplace_back([&, i] {
            status_t status = i % 2 == 0 ? acquire_sem(sem)
                                         : acquire_sem_etc(sem, 1, B_RELATIVE_TIMEOUT, 60000000);
            if (status == B_BAD_SEM_ID)
                badIds++;
        });
    }
    ASSERT_TRUE(CountReaches(sem, -kWaiters));
    EXPECT_EQ(delete_sem(sem), B_OK);
    for (std::thread& waiter : waiters)
        waiter.join();
    // A waiter that timed out instead would return another status and not be counted.
    EXPECT_EQ(badIds, kWaiters);

    int32 count;
    EXPECT_EQ(acquire_sem(sem), B_BAD_SEM_ID);
    EXPECT_EQ(release_sem(sem), B_BAD_SEM_ID);
    EXPECT_EQ(get_sem_count(sem, &count), B_BAD_SEM_ID);
    EXPECT_EQ(delete_sem(sem), B_BAD_SEM_ID);
    sem_id next = create_sem(0, "next");
    EXPECT_GT(next, sem) << "ids are never reused";
    delete_sem(next);
}

TEST(Semaphore, TimeoutForms)
{
    sem_id sem = create_sem(0, "timeout");
    bigtime_t start = system_time();
    EXPECT_EQ(acquire_sem_etc(sem, 1, B_RELATIVE_TIMEOUT, 20000), B_TIMED_OUT);
    // Times are in microseconds, so the wait must last at least 20 milliseconds.
    EXPECT_GE(system_time() - start, 20000);
    EXPECT_EQ(acquire_sem_etc(sem, 1, B_ABSOLUTE_TIMEOUT, system_time() + 10000), B_TIMED_OUT);
    // A deadline already past counts as a timeout, whereas a relative timeout of zero reports that
    // the call would block.
    EXPECT_EQ(acquire_sem_etc(sem, 1, B_ABSOLUTE_TIMEOUT, 0), B_TIMED_OUT);
    EXPECT_EQ(acquire_sem_etc(sem, 1, B_RELATIVE_TIMEOUT, 0), B_WOULD_BLOCK);
    // A waiter that gave up is no longer counted.
    int32 count;
    ASSERT_EQ(get_sem_count(sem, &count), B_OK);
    EXPECT_EQ(count, 0);

    ASSERT_EQ(release_sem(sem), B_OK);
    EXPECT_EQ(acquire_sem_etc(sem, 1, B_RELATIVE_TIMEOUT, 0), B_OK);
    ASSERT_EQ(release_sem(sem), B_OK);
    // The unit released just before is free, so even an endless timeout returns at once.
    EXPECT_EQ(acquire_sem_etc(sem, 1, B_RELATIVE_TIMEOUT, B_INFINITE_TIMEOUT), B_OK);
    delete_sem(sem);
}

TEST(Semaphore, CountsAreTakenWholeAndInArrivalOrder)
{
    sem_id sem = create_sem(1, "counts");
    std::atomic<int> order = 0;
    std::atomic<int> bigAt = 0;
    std::atomic<int> smallAt = 0;
    // Timeouts, so that a wrong order fails the test rather than hanging it.
    constexpr bigtime_t kPatience = 10000000;
    std::thread big([&] {
        EXPECT_EQ(acquire_sem_etc(sem, 3, B_RELATIVE_TIMEOUT, kPatience), B_OK);
        bigAt = ++order;
    });
    // One unit is there and three are wanted: 1 - 3 = -2.
    ASSERT_TRUE(CountReaches(sem, -2));
    std::thread small([&] {
        EXPECT_EQ(acquire_sem_etc(sem, 1, B_RELATIVE_TIMEOUT, kPatience), B_OK);
        smallAt = ++order;
    });
    // One unit is free, yet the small request waits behind the big one.
    ASSERT_TRUE(CountReaches(sem, -3));
    // Two more units complete the three that the big request needs. The count rises from -3 to -1,
    // which is the small request still waiting.
    ASSERT_EQ(release_sem_etc(sem, 2, 0), B_OK);
    big.join();
    EXPECT_TRUE(CountReaches(sem, -1));
    // The small request takes one of these two units, so the count ends at 1.
    ASSERT_EQ(release_sem_etc(sem, 2, B_DO_NOT_RESCHEDULE), B_OK);
    small.join();
    EXPECT_EQ(bigAt, 1);
    EXPECT_EQ(smallAt, 2);
    EXPECT_TRUE(CountReaches(sem, 1));
    delete_sem(sem);
}

TEST(Semaphore, BadArguments)
{
    sem_id sem = create_sem(0, nullptr);
    ASSERT_GT(sem, 0);
    EXPECT_EQ(create_sem(-1, "negative"), B_BAD_VALUE);
    EXPECT_EQ(acquire_sem_etc(sem, 0, 0, 0), B_BAD_VALUE);
    EXPECT_EQ(acquire_sem_etc(sem, 1, B_RELATIVE_TIMEOUT | B_ABSOLUTE_TIMEOUT, 0), B_BAD_VALUE);
    EXPECT_EQ(release_sem_etc(sem, 0, 0), B_BAD_VALUE);
    EXPECT_EQ(get_sem_count(sem, nullptr), B_BAD_VALUE);
    // Fills the count to its maximum, so that a single further release must be refused.
    ASSERT_EQ(release_sem_etc(sem, INT32_MAX, 0), B_OK);
    EXPECT_EQ(release_sem(sem), B_BAD_VALUE) << "the count would overflow";
    EXPECT_EQ(acquire_sem(0), B_BAD_SEM_ID);
    EXPECT_EQ(acquire_sem(-5), B_BAD_SEM_ID);
    delete_sem(sem);
}

} // namespace
