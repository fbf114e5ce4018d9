// The declaration of the plug-in's start-up and shut-down service.
#include <gtest/gtest.h>

#include "PlugInTestSession.h"
#include "ServiceTestSupport.h"
#include "plugin/PreflightIDs.h"

namespace {

// Checks the declaration as the lookup by service ID and boss reports it, then asks the session's
// registry for that boss's provider, since a correct declaration alone does not show that the boss
// carries the interface.
TEST(PreflightStartupServiceTest, DeclaresService263WithTheStartupShutdownBeside) {
  // Service 263 is named "PreflightStartupService", policy 2, and its boss carries IStartupShutdownService.
  preflighttest::PlugInTestSession session;
  ASSERT_TRUE(session.status().ok()) << session.status().message;
  const auto s = preflighttest::QueryDeclaredService(ServiceID{263}, kPreflightStartupServiceBoss);
  ASSERT_TRUE(s.found);
  EXPECT_EQ(s.name, "PreflightStartupService");
  EXPECT_EQ(s.id, ServiceID{263});
  EXPECT_EQ(int(s.policy), 2);
  EXPECT_FALSE(s.isDefault);
  EXPECT_EQ(s.instantiation, 0);

  InterfacePtr<IServiceRegistry> registry(GetExecutionContextSession(), kServiceRegistryIID);
  ASSERT_TRUE(registry);
  // The cast is unchecked, so the interface ID passed in the query must stay the one belonging to
  // the type cast to.
  InterfacePtr<IStartupShutdownService> startup(
      static_cast<IStartupShutdownService*>(registry->QueryServiceProviderByClassID(
          kStartupShutdownService, kPreflightStartupServiceBoss, IStartupShutdownService::kDefaultIID)));
  EXPECT_TRUE(startup);
}

}  // namespace
