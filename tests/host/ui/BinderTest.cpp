// The interface binder and its client: starting with good and broken lookup entries, stopping, and
// interface tables through the client.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "host/Binder.h"

namespace {

class BinderTest : public ::testing::Test {
 protected:
  BinderTest() { ZIBTesting::Reset(); }
  ~BinderTest() override { ZIBTesting::Reset(); }
};

TEST_F(BinderTest, TheClientStartsWithTheGraphicsUsersEntryAndASecondStartSucceeds) {
  // Started with the real entry; a second start answers true; stop ends it and a second stop is harmless.
  ZIBProcLookup entry = GRUser::Instance()->GetZIBProcLookup();
  ASSERT_NE(entry, nullptr);
  EXPECT_TRUE(ZIBClientStartup(entry));
  EXPECT_TRUE(ZIBClientIsStarted());
  EXPECT_TRUE(ZIBClientStartup(entry));
  ZIBClientTerminate();
  EXPECT_FALSE(ZIBClientIsStarted());
  ZIBClientTerminate();
  EXPECT_FALSE(ZIBClientIsStarted());
}

TEST_F(BinderTest, StoppingBeforeStartingDoesNothing) {
  // Terminate on a client never started leaves it stopped and a later start still works.
  ZIBClientTerminate();
  EXPECT_FALSE(ZIBClientIsStarted());
  EXPECT_TRUE(ZIBClientStartup(GRUser::Instance()->GetZIBProcLookup()));
}

TEST_F(BinderTest, ABrokenEntryLeavesTheClientStopped) {
  // Table: what the entry misses -> the start fails and the client stays stopped.
  const char* missing[] = {kZIBGetInterfaceProc, kZIBGetUnregisterCountProc, kZIBGetBinderVersionProc,
                           kZIBCoreInterface};
  for (const char* name : missing) {
    ZIBTesting::Reset();
    ZIBTesting::HideProcedure(name);
    EXPECT_FALSE(ZIBClientStartup(GRUser::Instance()->GetZIBProcLookup())) << name;
    EXPECT_FALSE(ZIBClientIsStarted()) << name;
  }
  ZIBTesting::Reset();
  ZIBTesting::SetNilEntry(true);
  EXPECT_EQ(GRUser::Instance()->GetZIBProcLookup(), nullptr);
  EXPECT_FALSE(ZIBClientStartup(GRUser::Instance()->GetZIBProcLookup()));
  EXPECT_FALSE(ZIBClientStartup(nullptr));
}

TEST_F(BinderTest, TheClientFindsRegisteredTablesAndForgetsUnregisteredOnes) {
  // A registered table is found by name and version; after it is unregistered the client answers nil
  // although it had cached it; a stopped client answers nil.
  static const int table = 42;
  ASSERT_TRUE(ZIBClientStartup(GRUser::Instance()->GetZIBProcLookup()));
  EXPECT_EQ(ZIBClientGetInterface("QGMTestPaths", 2), nullptr);
  ASSERT_TRUE(ZIBRegisterInterface("QGMTestPaths", 2, &table));
  EXPECT_EQ(ZIBClientGetInterface("QGMTestPaths", 2), &table);
  EXPECT_EQ(ZIBClientGetInterface("QGMTestPaths", 1), nullptr);
  ZIBUnregisterInterface("QGMTestPaths", 2);
  EXPECT_EQ(ZIBClientGetInterface("QGMTestPaths", 2), nullptr);
  auto core = static_cast<const ZIBCoreTable*>(ZIBClientGetInterface(kZIBCoreInterface, kZIBCoreVersion));
  ASSERT_NE(core, nullptr);
  EXPECT_EQ(core->version, kZIBCoreVersion);
  EXPECT_FALSE(ZIBRegisterInterface(nullptr, 1, &table));
  EXPECT_FALSE(ZIBRegisterInterface("QGMTestPaths", 1, nullptr));
  ZIBClientTerminate();
  EXPECT_EQ(ZIBClientGetInterface(kZIBCoreInterface, kZIBCoreVersion), nullptr);
}

TEST_F(BinderTest, TablesRegisteredReplacedOrUnregisteredAfterALookUpAreSeen) {
  // Each step changes the binder after the client has looked the name up (and cached what it
  // found); the next look-up answers the binder's current table.
  static const int first = 1, second = 2, other = 3;
  ASSERT_TRUE(ZIBClientStartup(GRUser::Instance()->GetZIBProcLookup()));
  const struct {
    const char* step;
    void (*change)();
    const void* paths2;
    const void* paths3;
  } steps[] = {
      {"nothing registered", [] {}, nullptr, nullptr},
      {"registered after a miss", [] { ZIBRegisterInterface("QGMTestPaths", 2, &first); }, &first, nullptr},
      {"replaced", [] { ZIBRegisterInterface("QGMTestPaths", 2, &second); }, &second, nullptr},
      {"another version registered", [] { ZIBRegisterInterface("QGMTestPaths", 3, &other); }, &second,
       &other},
      {"one version unregistered", [] { ZIBUnregisterInterface("QGMTestPaths", 2); }, nullptr, &other},
      {"registered again", [] { ZIBRegisterInterface("QGMTestPaths", 2, &first); }, &first, &other},
      {"unregistered twice",
       [] {
         ZIBUnregisterInterface("QGMTestPaths", 2);
         ZIBUnregisterInterface("QGMTestPaths", 2);
       },
       nullptr, &other},
  };
  for (const auto& s : steps) {
    s.change();
    for (int round = 0; round < 2; ++round) {  // the second round answers from the cache
      EXPECT_EQ(ZIBClientGetInterface("QGMTestPaths", 2), s.paths2) << s.step;
      EXPECT_EQ(ZIBClientGetInterface("QGMTestPaths", 3), s.paths3) << s.step;
    }
  }
  // The name is compared by its text, not by where it lies.
  std::string name = "QGMTestPaths";
  EXPECT_EQ(ZIBClientGetInterface(name.c_str(), 3), &other);
  name = "QGMTestPathz";
  EXPECT_EQ(ZIBClientGetInterface(name.c_str(), 3), nullptr);
  // A restarted client finds what is registered now.
  ZIBClientTerminate();
  EXPECT_EQ(ZIBClientGetInterface("QGMTestPaths", 3), nullptr);
  ZIBUnregisterInterface("QGMTestPaths", 3);
  ASSERT_TRUE(ZIBClientStartup(GRUser::Instance()->GetZIBProcLookup()));
  EXPECT_EQ(ZIBClientGetInterface("QGMTestPaths", 3), nullptr);
}

TEST_F(BinderTest, ManyTablesAreCachedAndFoundAgain) {
  // More tables than the client's first cache holds: each is found, and found again after growth.
  static int tables[300];
  std::vector<std::string> names;
  for (int i = 0; i < 300; ++i) names.push_back("QGMTestTable" + std::to_string(i));
  for (int i = 0; i < 300; ++i)
    ASSERT_TRUE(ZIBRegisterInterface(names[size_t(i)].c_str(), i % 3, &tables[i]));
  ASSERT_TRUE(ZIBClientStartup(GRUser::Instance()->GetZIBProcLookup()));
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 300; ++i) {
      ASSERT_EQ(ZIBClientGetInterface(names[size_t(i)].c_str(), i % 3), &tables[i]) << names[size_t(i)];
      ASSERT_EQ(ZIBClientGetInterface(names[size_t(i)].c_str(), i % 3 + 1), nullptr) << names[size_t(i)];
    }
  }
  for (const std::string& n : names) {
    for (int v = 0; v < 3; ++v) ZIBUnregisterInterface(n.c_str(), v);
  }
  EXPECT_EQ(ZIBClientGetInterface(names[7].c_str(), 1), nullptr);
}

TEST_F(BinderTest, LookUpsOnManyThreadsWhileTablesComeAndGo) {
  // Readers on several threads look up a stable table and one that another thread registers,
  // replaces and unregisters; each answer is one the binder gave, and the stable one never fails.
  static const int stable = 0, a = 1, b = 2;
  ASSERT_TRUE(ZIBRegisterInterface("QGMTestStable", 1, &stable));
  ASSERT_TRUE(ZIBClientStartup(GRUser::Instance()->GetZIBProcLookup()));
  std::atomic<bool> done{false};
  std::atomic<int> wrong{0};
  std::vector<std::thread> readers;
  for (int r = 0; r < 4; ++r) {
    readers.emplace_back([&] {
      while (!done.load()) {
        if (ZIBClientGetInterface("QGMTestStable", 1) != &stable) ++wrong;
        const void* t = ZIBClientGetInterface("QGMTestMoving", 1);
        if (t && t != &a && t != &b) ++wrong;
        if (!ZIBClientGetInterface(kZIBCoreInterface, kZIBCoreVersion)) ++wrong;
      }
    });
  }
  for (int i = 0; i < 2000; ++i) {
    ZIBRegisterInterface("QGMTestMoving", 1, &a);
    ZIBRegisterInterface("QGMTestMoving", 1, &b);
    ZIBUnregisterInterface("QGMTestMoving", 1);
  }
  ZIBRegisterInterface("QGMTestMoving", 1, &a);
  done = true;
  for (auto& t : readers) t.join();
  EXPECT_EQ(wrong.load(), 0);
  // Once the changes are over every thread sees the last one.
  EXPECT_EQ(ZIBClientGetInterface("QGMTestMoving", 1), &a);
  std::thread([&] { EXPECT_EQ(ZIBClientGetInterface("QGMTestMoving", 1), &a); }).join();
  ZIBUnregisterInterface("QGMTestMoving", 1);
  ZIBUnregisterInterface("QGMTestStable", 1);
  EXPECT_EQ(ZIBClientGetInterface("QGMTestStable", 1), nullptr);
}

}  // namespace
