// The session: start, its bosses and interfaces, the execution context, shut-down and a fresh start.
#include "KernelTestSupport.h"
#include "host/HostIDs.h"
#include "host/IPlugInRegistry.h"
#include "host/IServiceRegistry.h"
#include "host/Session.h"
#include "kernel/Boss.h"

namespace kerneltest {
namespace {

TEST(SessionTest, TheExecutionContextSessionExistsOnlyWhileASessionRuns) {
  // Nil before the start and after the shut-down; the session boss has its three interfaces.
  EXPECT_EQ(GetExecutionContextSession(), nullptr);
  {
    hostkernel::ScopedSession session;
    ASSERT_TRUE(session.status().ok()) << session.status().message;
    ISession* s = GetExecutionContextSession();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(GetClass(s), kSessionBoss);
    InterfacePtr<IPlugInRegistry> registry(s, kPlugInRegistryIID);
    InterfacePtr<IServiceRegistry> services(s, kServiceRegistryIID);
    EXPECT_TRUE(registry);
    EXPECT_TRUE(services);

    InterfacePtr<IQRUnknown> workspace(s->QueryWorkspace());
    InterfacePtr<IQRUnknown> app(s->QueryApplication());
    EXPECT_EQ(GetClass(workspace), kWorkspaceBoss);
    EXPECT_EQ(GetClass(app), kApplicationBoss);
    // In no database unless the database area's hooks put it in the session database.
    EXPECT_EQ(s->GetWorkspaceDataBase(), GetDataBase(workspace));
  }
  EXPECT_EQ(GetExecutionContextSession(), nullptr);
}

TEST(SessionTest, ShutDownReleasesEveryBossAndAFreshSessionStartsClean) {
  // After shut-down no boss of the session is left, and definitions of the last session are gone.
  const int32 before = hostkernel::Boss::LiveBossCount();
  constexpr ClassID kTemporaryBoss{9070301};
  {
    hostkernel::ScopedSession session;
    hostkernel::DefinitionSet set = TestImplementations();
    set.classes.push_back(
        {kTemporaryBoss, "kTemporaryBoss", {}, {{ITestValue::kDefaultIID, kTestValueImpl}}});
    ASSERT_TRUE(hostkernel::ApplyDefinitions(std::move(set)).ok());
    EXPECT_TRUE(hostkernel::IsClassDefined(kTemporaryBoss));
  }
  EXPECT_EQ(hostkernel::Boss::LiveBossCount(), before);
  hostkernel::ScopedSession again;
  ASSERT_TRUE(again.status().ok());
  EXPECT_FALSE(hostkernel::IsClassDefined(kTemporaryBoss));
  EXPECT_TRUE(hostkernel::IsClassDefined(kSessionBoss));
}

TEST(SessionTest, OnlyOneSessionRunsAtATime) {
  // A second start is refused with a message; the running session is untouched.
  hostkernel::ScopedSession session;
  ISession* s = GetExecutionContextSession();
  hostkernel::Status second = hostkernel::StartSession();
  EXPECT_FALSE(second.ok());
  EXPECT_EQ(second.message, "a session is already running");
  EXPECT_EQ(GetExecutionContextSession(), s);
  {
    hostkernel::ScopedSession nested;
    EXPECT_FALSE(nested.status().ok());
  }
  // The refused holder leaves the running session alone.
  EXPECT_EQ(GetExecutionContextSession(), s);
}

TEST(SessionTest, BossesMadeAtStartGetTheAddInsDefinedLater) {
  // The session and utilities bosses exist before any plug-in: interfaces added onto their classes
  // afterwards are built on first query, once, and reached like the others.
  hostkernel::ScopedSession session;
  EXPECT_EQ(UtilsBoss::QueryUtils(ITestTag::kDefaultIID), nullptr);
  hostkernel::DefinitionSet set = TestImplementations();
  set.addIns.push_back({kUtilsBoss, {{ITestTag::kDefaultIID, kTestTagTwoImpl}}});
  set.addIns.push_back({kSessionBoss, {{ITestValue::kDefaultIID, kTestValueImpl}}});
  ValueCounts() = {};
  ASSERT_TRUE(hostkernel::ApplyDefinitions(std::move(set)).ok());

  InterfacePtr<ITestTag> tag(static_cast<ITestTag*>(UtilsBoss::QueryUtils(ITestTag::kDefaultIID)));
  ASSERT_TRUE(tag);
  EXPECT_EQ(tag->Tag(), 2);
  EXPECT_EQ(GetClass(tag), kUtilsBoss);

  InterfacePtr<ITestValue> v1(GetExecutionContextSession(), ITestValue::kDefaultIID);
  InterfacePtr<ITestValue> v2(GetExecutionContextSession(), ITestValue::kDefaultIID);
  ASSERT_TRUE(v1);
  EXPECT_EQ(v1.get(), v2.get());
  EXPECT_EQ(ValueCounts().built, 1);
  InterfacePtr<ISession> back(v1.get(), ISession::kDefaultIID);
  EXPECT_EQ(back.get(), GetExecutionContextSession());
}

TEST(SessionTest, WorkspaceHooksMakeAndCloseTheWorkspace) {
  // The open hook's workspace is the session's; the close hook sees it at shut-down.
  int closed = 0;
  IQRUnknown* seen = nullptr;
  const hostkernel::WorkspaceHooks installed = hostkernel::GetWorkspaceHooks();
  hostkernel::SetWorkspaceHooks({[] { return CreateObject(kWorkspaceBoss, kBossInfoIID); },
                                 [&](IQRUnknown* ws) {
                                   ++closed;
                                   seen = ws;
                                 }});
  IQRUnknown* used = nullptr;
  {
    hostkernel::ScopedSession session;
    InterfacePtr<IQRUnknown> ws(GetExecutionContextSession()->QueryWorkspace());
    used = ws.get();
    EXPECT_EQ(GetClass(ws), kWorkspaceBoss);
    EXPECT_EQ(GetDataBase(ws), nullptr);
  }
  hostkernel::SetWorkspaceHooks(installed);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(seen, used);
}

}  // namespace
}  // namespace kerneltest
