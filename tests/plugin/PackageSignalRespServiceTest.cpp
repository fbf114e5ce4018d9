// The six package-signal service declarations.
#include <gtest/gtest.h>

#include "PlugInTestSession.h"
#include "ServiceTestSupport.h"

namespace {

TEST(PackageSignalRespServiceTest, EachSignalIsDeclaredUnderItsOwnID) {
  // One provider per package signal, named "PackageSignalRespService", with the host's defaults.
  preflighttest::PlugInTestSession session;
  ASSERT_TRUE(session.status().ok()) << session.status().message;
  const uint32 signals[] = {0x13A01, 0x13A02, 0x13A03, 0x13A04, 0x13A0B, 0x13A0C};
  for (uint32 signal : signals) {
    const auto s = preflighttest::QueryDeclaredService(ServiceID{signal});
    ASSERT_TRUE(s.found) << signal;
    EXPECT_EQ(s.name, "PackageSignalRespService");
    EXPECT_EQ(s.id, ServiceID{signal});
    EXPECT_EQ(s.outID, ServiceID{signal});
    EXPECT_EQ(s.policy, ThreadingPolicy::kMainThreadOnly) << signal;
    EXPECT_FALSE(s.isDefault);
    EXPECT_EQ(s.instantiation, 0);
    EXPECT_FALSE(s.multipleIDs);
    EXPECT_EQ(s.ids, std::vector<ServiceID>{ServiceID{signal}});
  }
}

TEST(PackageSignalRespServiceTest, InstructionsSignalsHaveNoDeclaration) {
  // The instructions writer's signals 0x13A05 to 0x13A08 are not declared.
  preflighttest::PlugInTestSession session;
  ASSERT_TRUE(session.status().ok()) << session.status().message;
  for (uint32 signal : {0x13A05u, 0x13A06u, 0x13A07u, 0x13A08u})
    EXPECT_FALSE(preflighttest::QueryDeclaredService(ServiceID{signal}).found) << signal;
}

}  // namespace
