// The interface binder and its client: starting with good and broken lookup entries, stopping, and
// interface tables through the client.
#include "host/Binder.h"

#include <gtest/gtest.h>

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

}  // namespace
