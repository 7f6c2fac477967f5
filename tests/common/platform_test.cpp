// The platform layer as the hosts use it, on Linux and (through the same
// file, under Wine) on Windows: the manual-reset event and its timed waits,
// a held thread that begins only when resumed, the critical section, and
// whole-file reads with their refusals.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

#include "event.h"
#include "lock.h"
#include "thread.h"
#include "tick.h"
#include "whole_file.h"

namespace {

using quill::platform::Event;
using quill::platform::Thread;
using quill::platform::wait_forever;

TEST(Platform, EventStaysSetUntilResetAndWaitsTimeOut) {
    Event event;
    ASSERT_TRUE(event.valid());
    EXPECT_FALSE(event.is_set());
    uint64_t before = quill::platform::tick_count();
    // Nothing has set the event, so a 50 ms wait must time out. Checking for at least 40 ms rather
    // than 50 leaves 10 ms of slack for the tick counter.
    EXPECT_FALSE(event.wait(50));
    EXPECT_GE(quill::platform::tick_count() - before, 40u) << "the wait took its time";
    event.set();
    EXPECT_TRUE(event.is_set());
    EXPECT_TRUE(event.wait(0));
    EXPECT_TRUE(event.wait(wait_forever)) << "a set event does not block";
    EXPECT_TRUE(event.is_set()) << "manual reset: waits do not clear it";
    event.reset();
    EXPECT_FALSE(event.wait(0));
    // An event constructed with true starts out set.
    EXPECT_TRUE(Event(true).is_set());
}

TEST(Platform, AHeldThreadBeginsOnlyWhenResumedAndSetsAnotherThreadsEvent) {
    Event started;
    Event go_on;
    Thread thread;
    // The body runs only after resume(). It signals started and then blocks on go_on, so the test
    // decides when the thread may end.
    ASSERT_TRUE(thread.create_held([&] {
        started.set();
        go_on.wait(wait_forever);
    }));
    EXPECT_TRUE(thread.exists());
    // While the object still holds a thread, a second create_held fails.
    EXPECT_FALSE(thread.create_held([] {})) << "one thread at a time";
    EXPECT_FALSE(started.wait(100)) << "held";
    thread.resume();
    EXPECT_TRUE(started.wait(5000));
    EXPECT_FALSE(thread.wait(20)) << "still running";
    go_on.set();
    EXPECT_TRUE(thread.wait(5000));
    // The wait above has already seen the thread end. join then releases it, after which exists()
    // is false and a zero wait succeeds at once.
    thread.join();
    EXPECT_FALSE(thread.exists());
    EXPECT_TRUE(thread.wait(0)) << "no thread: nothing to wait for";
}

// ran is atomic because the body writes it on the other thread. It must be 1 after the scope
// closes, so the destructor must resume the held thread and wait for it.
TEST(Platform, AThreadNeverResumedEndsWithItsOwner) {
    std::atomic<int> ran = 0;
    {
        Thread thread;
        ASSERT_TRUE(thread.create_held([&] { ++ran; }));
    }
    EXPECT_EQ(ran, 1) << "resumed and waited for by its destructor";
}

TEST(Platform, TheLockSerialisesWritersOnSeveralThreads) {
    quill::platform::Lock lock;
    long counter = 0;
    // The threads are created held and resumed together, so each one's 20000 increments contend
    // for the lock. Any lost update would leave the total below 60000.
    Thread threads[3];
    for (Thread& thread : threads)
        ASSERT_TRUE(thread.create_held([&] {
            for (int step = 0; step < 20000; ++step) {
                std::lock_guard guard(lock);
                counter = counter + 1;
            }
        }));
    for (Thread& thread : threads) thread.resume();
    for (Thread& thread : threads) thread.join();
    EXPECT_EQ(counter, 60000);
}

TEST(Platform, WholeFileReadsEveryByteAndRefusesEmptyOrMissingFiles) {
    // The length is passed explicitly because the literal holds a NUL byte, and construction from
    // a plain C string would stop at it.
    const std::string bytes("a\r\nb\0c\x82\xa0\n", 9);
    const char* name = "platform_test_file.bin";
    std::FILE* file = std::fopen(name, "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    auto whole = quill::platform::read_whole_file(name);
    ASSERT_TRUE(whole.has_value());
    EXPECT_EQ(std::string(whole->text.get(), whole->length), bytes) << "unchanged, CR LF kept";
    // One NUL byte follows the content, outside the reported length.
    EXPECT_EQ(whole->text[whole->length], '\0');

    // Reopening with "wb" truncates the file to zero bytes. An empty file then gives no value,
    // just like the missing file after remove.
    file = std::fopen(name, "wb");
    std::fclose(file);
    EXPECT_FALSE(quill::platform::read_whole_file(name).has_value()) << "empty";
    std::remove(name);
    EXPECT_FALSE(quill::platform::read_whole_file(name).has_value()) << "missing";
}

}  // namespace
