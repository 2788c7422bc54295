/*
 * Checks the message loop of a BLooper: order, locking, quitting and handlers. RecordingLooper
 * notes each message on the loop's thread and then releases a semaphore, which the test acquires
 * with a timeout before it looks at the results. The test takes the looper's lock to read those
 * results while the loop is running. Destruction is reported through variables outside the object,
 * since the looper deletes itself.
 */
#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <AppDefs.h>
#include <Looper.h>
#include <Message.h>
#include <OS.h>

namespace
{

enum : uint32 {
    kFirst = 0x31737421,
    kSecond = 0x326e6421,
    kQuitNow = 0x71756974,
    kSync = 0x73796e63,
    kForHandler = 0x68616e64,
};

// Records what it handles and reports its own destruction.
class RecordingLooper : public BLooper
{
public:
    RecordingLooper(std::atomic<bool>* destroyed, sem_id handled)
        : BLooper("recording"), fDestroyed(destroyed), fHandled(handled)
    {
    }
    ~RecordingLooper() override
    {
        // The id is stored before the flag is set, so a test that sees the flag can read the id.
        destroyedOnThread = find_thread(nullptr);
        *fDestroyed = true;
    }

    void MessageReceived(BMessage* message) override
    {
        whats.push_back(message->what);
        lockedWhileHandling = IsLocked();
        if (message->what == kQuitNow)
            Quit();
        // Runs even after Quit above, so a Quit from the loop's own thread must return with the
        // looper still alive until this handler ends.
        release_sem(fHandled);
    }
    bool QuitRequested() override
    {
        // Does not release the semaphore, so a test that needs to know this ran posts another
        // message behind it.
        quitRequestedCalls++;
        return allowQuit;
    }

    std::vector<uint32> whats;
    bool lockedWhileHandling = false;
    bool allowQuit = true;
    int quitRequestedCalls = 0;
    // Static, because it is read after the looper has been deleted.
    static inline thread_id destroyedOnThread = -1;

private:
    std::atomic<bool>* fDestroyed;
    sem_id fHandled;
};

class LooperTest : public ::testing::Test
{
protected:
    void SetUp() override { handled = create_sem(0, "handled"); }
    void TearDown() override { delete_sem(handled); }

    sem_id handled = -1;
    std::atomic<bool> destroyed{false};
};

TEST_F(LooperTest, PostedMessagesArriveInOrderWithTheLockHeld)
{
    auto* looper = new RecordingLooper(&destroyed, handled);
    BMessage message(kFirst);
    message.AddInt32("n", 1);
    // Messages posted before Run stay queued until the loop starts.
    ASSERT_EQ(looper->PostMessage(&message), B_OK);
    ASSERT_EQ(looper->PostMessage(kSecond), B_OK);
    thread_id thread = looper->Run();
    EXPECT_GE(thread, 0);
    // Takes two units, one for each message, and gives up after five seconds.
    ASSERT_EQ(acquire_sem_etc(handled, 2, B_RELATIVE_TIMEOUT, 5000000), B_OK);
    ASSERT_TRUE(looper->Lock());
    EXPECT_EQ(looper->whats, (std::vector<uint32>{kFirst, kSecond}));
    EXPECT_TRUE(looper->lockedWhileHandling);
    looper->Quit();
    // No polling is needed: Quit from another thread returns only after the loop's thread has
    // deleted the looper.
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(RecordingLooper::destroyedOnThread, thread);
}

TEST_F(LooperTest, LockIsRecursivePerThreadAndExclusive)
{
    BLooper looper;
    ASSERT_TRUE(looper.Lock());
    ASSERT_TRUE(looper.Lock());
    EXPECT_EQ(looper.CountLocks(), 2);
    EXPECT_EQ(looper.LockingThread(), find_thread(nullptr));

    status_t other = B_OK;
    // The lock is recursive for its owner only, so another thread gives up after 20 milliseconds.
    std::thread([&] { other = looper.LockWithTimeout(20000); }).join();
    EXPECT_EQ(other, B_TIMED_OUT);

    looper.Unlock();
    // Two locks need two unlocks, so the first one leaves the looper locked.
    EXPECT_TRUE(looper.IsLocked());
    looper.Unlock();
    EXPECT_FALSE(looper.IsLocked());
    std::thread([&] {
        other = looper.LockWithTimeout(1000000);
        looper.Unlock();
    }).join();
    EXPECT_EQ(other, B_OK);
}

TEST_F(LooperTest, QuitFromTheLoopsOwnThreadDeletesTheLooper)
{
    auto* looper = new RecordingLooper(&destroyed, handled);
    thread_id thread = looper->Run();
    looper->PostMessage(kQuitNow);
    ASSERT_EQ(acquire_sem_etc(handled, 1, B_RELATIVE_TIMEOUT, 5000000), B_OK);
    // The semaphore is released before the looper is deleted, so the flag is polled for at least
    // half a second before giving up.
    for (int i = 0; i < 500 && !destroyed; i++)
        snooze(1000);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(RecordingLooper::destroyedOnThread, thread);
}

TEST_F(LooperTest, QuitRequestedDecidesWhetherTheLooperQuits)
{
    auto* looper = new RecordingLooper(&destroyed, handled);
    looper->allowQuit = false;
    looper->Run();
    looper->PostMessage(B_QUIT_REQUESTED);
    // Queued behind the quit request, so once it is handled the refusal has already happened.
    looper->PostMessage(kSync);
    ASSERT_EQ(acquire_sem_etc(handled, 1, B_RELATIVE_TIMEOUT, 5000000), B_OK);
    ASSERT_TRUE(looper->Lock());
    EXPECT_EQ(looper->quitRequestedCalls, 1);
    EXPECT_FALSE(destroyed);
    looper->allowQuit = true;
    // The loop needs the lock to handle the next request.
    looper->Unlock();

    looper->PostMessage(B_QUIT_REQUESTED);
    for (int i = 0; i < 500 && !destroyed; i++)
        snooze(1000);
    EXPECT_TRUE(destroyed);
}

TEST_F(LooperTest, HandlersGetTheirMessagesAndForgetTheLooperWhenRemoved)
{
    class Counter : public BHandler
    {
    public:
        void MessageReceived(BMessage*) override { count++; }
        int count = 0;
    };
    auto* looper = new RecordingLooper(&destroyed, handled);
    Counter counter;
    Counter stranger;
    looper->AddHandler(&counter);
    EXPECT_EQ(counter.Looper(), looper);
    BMessage message(kForHandler);
    // The stranger was never added to this looper, so the post is refused and nothing is queued.
    EXPECT_EQ(looper->PostMessage(&message, &stranger), B_MISMATCHED_VALUES);
    EXPECT_EQ(looper->PostMessage(nullptr), B_BAD_VALUE);
    looper->PostMessage(&message, &counter);
    // The counter does not release the semaphore. This message to the looper itself shows that the
    // one before it was delivered.
    looper->PostMessage(kSync);
    looper->Run();
    ASSERT_EQ(acquire_sem_etc(handled, 1, B_RELATIVE_TIMEOUT, 5000000), B_OK);
    ASSERT_TRUE(looper->Lock());
    EXPECT_EQ(counter.count, 1);
    // The counter lives on the stack, so it is taken out before the looper is deleted.
    EXPECT_TRUE(looper->RemoveHandler(&counter));
    EXPECT_EQ(counter.Looper(), nullptr);
    looper->Quit();
}

} // namespace
