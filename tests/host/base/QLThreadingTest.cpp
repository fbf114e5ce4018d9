// QLThreading: the main-thread mark and thread-local slots with their defaults.
#include "host/QLThreading.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace QLThreading;

TEST(QLThreadingTest, MainThreadIsTheMarkedOne) {
  // The thread that marks itself is the main thread; another thread is not.
  MarkMainThread();
  EXPECT_TRUE(IsMainThreadDomain());
  bool otherIsMain = true;
  std::thread([&] { otherIsMain = IsMainThreadDomain(); }).join();
  EXPECT_FALSE(otherIsMain);
}

TEST(QLThreadingTest, SlotsReadTheirDefaultUntilSetPerThread) {
  // A slot reads the key's default on every thread until that thread sets it.
  const ThreadLocalKey key = PublicThreadLocalStorageAllocKey(1);
  ASSERT_NE(key, kInvalidThreadLocalKey);
  EXPECT_EQ(PublicThreadLocalStorageGetValue(key), 1);
  EXPECT_TRUE(PublicThreadLocalStorageSetValue(key, 0));
  EXPECT_EQ(PublicThreadLocalStorageGetValue(key), 0);
  ThreadLocalValue seen = -1;
  std::thread([&] {
    seen = PublicThreadLocalStorageGetValue(key);
    PublicThreadLocalStorageSetValue(key, 42);
  }).join();
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(PublicThreadLocalStorageGetValue(key), 0);
  PublicThreadLocalStorageRealeaseKey(key);
}

TEST(QLThreadingTest, ReleasedKeysAreDeadAndReuseStartsFresh) {
  // After release a key reads 0 and cannot be set; a reused number shows its new default.
  const ThreadLocalKey key = PublicThreadLocalStorageAllocKey(5);
  PublicThreadLocalStorageSetValue(key, 9);
  PublicThreadLocalStorageRealeaseKey(key);
  EXPECT_EQ(PublicThreadLocalStorageGetValue(key), 0);
  EXPECT_FALSE(PublicThreadLocalStorageSetValue(key, 3));
  const ThreadLocalKey again = PublicThreadLocalStorageAllocKey(7);
  EXPECT_EQ(again, key);
  EXPECT_EQ(PublicThreadLocalStorageGetValue(again), 7);
  PublicThreadLocalStorageRealeaseKey(again);
  PublicThreadLocalStorageRealeaseKey(kInvalidThreadLocalKey);
  EXPECT_EQ(PublicThreadLocalStorageGetValue(kInvalidThreadLocalKey), 0);
}

TEST(QLThreadingTest, KeysAreDistinct) {
  // Two live keys keep their own values.
  const ThreadLocalKey a = PublicThreadLocalStorageAllocKey(1);
  const ThreadLocalKey b = PublicThreadLocalStorageAllocKey(2);
  EXPECT_NE(a, b);
  PublicThreadLocalStorageSetValue(a, 10);
  EXPECT_EQ(PublicThreadLocalStorageGetValue(b), 2);
  PublicThreadLocalStorageRealeaseKey(a);
  PublicThreadLocalStorageRealeaseKey(b);
}

}  // namespace
