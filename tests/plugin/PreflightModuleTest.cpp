// The built plug-in module as the host loads it: its one entry, its registrations and its Load.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "host/Binder.h"
#include "kernel/Kernel.h"
#include "plugin/ImplementationTable.h"

namespace {

namespace fs = std::filesystem;

fs::path ModulePath() { return fs::path(QUILL_PLUGIN_DIR) / "libpreflight.so"; }

class PreflightModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ZIBTesting::Reset();
    ASSERT_TRUE(fSession.status().ok()) << fSession.status().message;
    ASSERT_TRUE(fs::exists(ModulePath())) << ModulePath();
  }
  void TearDown() override { ZIBTesting::Reset(); }

  hostkernel::ScopedSession fSession{hostkernel::ScopedSession::Startup::kLeaveOpen};
};

TEST_F(PreflightModuleTest, LoadsUnderItsIDWithTheFramesImplementations) {
  // The host loads the module: plug-in 80385, the frame's implementations registered under it, and
  // start-up then runs the start-up services.
  const hostkernel::LoadResult loaded = hostkernel::LoadPlugIn(ModulePath());
  ASSERT_TRUE(loaded.status.ok()) << loaded.status.message;
  EXPECT_EQ(loaded.plugin, PluginID{80385});
  EXPECT_TRUE(ZIBClientIsStarted());

  std::set<uint32> registered;
  for (const auto& impl : hostkernel::ListImplementations())
    if (impl.plugin == PluginID{80385}) registered.insert(impl.id.Get());
  for (uint32 id : {80425u, 80442u, 80443u, 80444u, 80614u, 80615u, 80616u, 80617u, 80618u, 80619u, 80620u})
    EXPECT_TRUE(registered.contains(id)) << id;
  EXPECT_TRUE(hostkernel::FinishStartup().ok());
}

TEST_F(PreflightModuleTest, EveryRegistrationMatchesTheImplementationTable) {
  // Across all subsystems in the module: each registered ID is a row of the table, any name the
  // definition files give it is the row's, and it has readWrite exactly when the row is persistent.
  const hostkernel::LoadResult loaded = hostkernel::LoadPlugIn(ModulePath());
  ASSERT_TRUE(loaded.status.ok()) << loaded.status.message;
  int32 count = 0;
  for (const auto& impl : hostkernel::ListImplementations()) {
    if (impl.plugin != PluginID{80385}) continue;
    ++count;
    const preflight::ImplementationTableRow* row = preflight::FindImplementationRow(impl.id);
    ASSERT_NE(row, nullptr) << impl.id.Get();
    // quill lists an unnamed implementation as "?"; a name given must be the row's.
    if (!impl.name.empty()) {
      EXPECT_EQ(impl.name, row->name) << impl.id.Get();
    }
    EXPECT_EQ(impl.persistent, row->persistence == preflight::Persistence::kPersistent) << row->name;
  }
  EXPECT_GE(count, 11);
}

TEST_F(PreflightModuleTest, LoadFailsWithoutTheBinderEntryAndLeavesTheSessionAsItWas) {
  // No procedure-lookup entry: Load answers false, the host refuses the plug-in, nothing of it stays
  // registered and the binder client is stopped again.
  ZIBTesting::SetNilEntry(true);
  const hostkernel::LoadResult loaded = hostkernel::LoadPlugIn(ModulePath());
  EXPECT_FALSE(loaded.status.ok());
  EXPECT_NE(loaded.status.message.find("Load failed"), std::string::npos) << loaded.status.message;
  for (const auto& impl : hostkernel::ListImplementations())
    EXPECT_NE(impl.plugin, PluginID{80385}) << impl.id.Get();
  EXPECT_FALSE(ZIBClientIsStarted());
}

}  // namespace
