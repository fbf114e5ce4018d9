// The declaration of the preflight start-up signal.
#include <gtest/gtest.h>

#include "PlugInTestSession.h"
#include "ServiceTestSupport.h"

namespace {

TEST(PreflightStartupSignalRespServiceTest, DeclaresTheStartupSignalForAnyThread) {
  // Service 80397 is named "PreflightStartupSignalRespService" with threading policy 2.
  preflighttest::PlugInTestSession session;
  ASSERT_TRUE(session.status().ok()) << session.status().message;
  const auto s = preflighttest::QueryDeclaredService(ServiceID{80397});
  ASSERT_TRUE(s.found);
  EXPECT_EQ(s.name, "PreflightStartupSignalRespService");
  EXPECT_EQ(s.id, ServiceID{80397});
  EXPECT_EQ(s.outID, ServiceID{80397});
  EXPECT_EQ(int(s.policy), 2);
  EXPECT_FALSE(s.isDefault);
  EXPECT_EQ(s.instantiation, 0);
  EXPECT_EQ(s.ids, std::vector<ServiceID>{ServiceID{80397}});
}

}  // namespace
