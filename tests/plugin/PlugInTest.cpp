// The plug-in base: its ID, its resource file and the registration of every factory record.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "PlugInTestSession.h"
#include "kernel/Kernel.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/ImplementationTable.h"
#include "plugin/PlugIn.h"
#include "plugin/PreflightIDs.h"

namespace {

TEST(PlugInTest, PluginIDIsInvalidUntilTheHostSetsIt) {
  // A fresh plug-in object answers kInvalidPlugin, then the ID it was given.
  PlugIn plugIn;
  PluginID id{7};
  plugIn.GetPluginID(&id);
  EXPECT_EQ(id, kInvalidPlugin);
  plugIn.SetPluginID(kVeluPluginID);
  plugIn.GetPluginID(&id);
  EXPECT_EQ(id, PluginID{80385});
}

TEST(PlugInTest, FixedAnswersOfTheHostQueries) {
  // Load and Unload of the base answer true; the plug-in stays loaded and has boss definitions.
  PlugIn plugIn;
  EXPECT_EQ(plugIn.Load(), kTrue);
  EXPECT_EQ(plugIn.Unload(), kTrue);
  EXPECT_EQ(plugIn.CanUnload(), kFalse);
  EXPECT_EQ(plugIn.HasBossDefinitions(), kTrue);
}

TEST(PlugInTest, ResourceFileIsTheFileHoldingThePlugInCode) {
  // The recorded file is the absolute path of the file that holds the plug-in code (here the test).
  PlugIn plugIn;
  QLFile file;
  plugIn.GetResourceFile(&file);
  ASSERT_FALSE(file.IsEmpty());
  EXPECT_TRUE(file.GetPath().is_absolute());
  EXPECT_TRUE(std::filesystem::equivalent(file.GetPath(), "/proc/self/exe"));
}

TEST(PlugInTest, RegistrationWithoutASessionDoesNothing) {
  // No session: nothing to register with, and nothing breaks.
  ASSERT_FALSE(hostkernel::IsSessionRunning());
  PlugIn plugIn;
  PluginID id = kVeluPluginID;
  plugIn.RegisterImplementations(id);
  EXPECT_TRUE(hostkernel::ListImplementations().empty());
}

class PlugInRegistrationTest : public ::testing::Test {
 protected:
  preflighttest::PlugInTestSession fSession{hostkernel::ScopedSession::Startup::kLeaveOpen};

  std::map<uint32, hostkernel::ImplementationInfo> Registered() const {
    std::map<uint32, hostkernel::ImplementationInfo> out;
    for (const auto& impl : hostkernel::ListImplementations())
      if (impl.plugin == kVeluPluginID) out.emplace(impl.id.Get(), impl);
    return out;
  }
};

TEST_F(PlugInRegistrationTest, RegistersEveryFactoryRecordOnceUnderThePlugInsID) {
  // Every record of the list reaches the session under the plug-in's ID, each once, and the frame's
  // start-up, idle, error-string and signal-service implementations are among them.
  ASSERT_TRUE(fSession.status().ok()) << fSession.status().message;
  std::vector<uint32> listed;
  for (auto* r = preflight::ImplementationFactoryListHead(); r; r = r->next)
    listed.push_back(r->implementationID);
  const std::set<uint32> unique(listed.begin(), listed.end());
  EXPECT_EQ(unique.size(), listed.size());

  std::set<uint32> registered;
  for (const auto& [id, info] : Registered()) registered.insert(id);
  EXPECT_EQ(registered, unique);
  for (uint32 id : {80425u, 80442u, 80443u, 80444u, 80614u, 80615u, 80616u, 80617u, 80618u, 80619u, 80620u})
    EXPECT_TRUE(registered.contains(id)) << id;
}

TEST_F(PlugInRegistrationTest, EveryRegistrationMatchesItsTableRow) {
  // Each registered ID has a row; readWrite is present exactly on the rows marked persistent, and a
  // name the boss definitions give is the row's name.
  ASSERT_TRUE(fSession.status().ok()) << fSession.status().message;
  for (const auto& [id, info] : Registered()) {
    const preflight::ImplementationTableRow* row = preflight::FindImplementationRow(ImplementationID{id});
    ASSERT_NE(row, nullptr) << id;
    EXPECT_EQ(info.persistent, row->persistence == preflight::Persistence::kPersistent) << row->name;
    // Names come from the definition files; this session reads only the frame's.
    if (!info.name.empty()) {
      EXPECT_EQ(info.name, row->name) << id;
    }
  }
  for (auto* r = preflight::ImplementationFactoryListHead(); r; r = r->next) {
    const preflight::ImplementationTableRow* row =
        preflight::FindImplementationRow(ImplementationID{r->implementationID});
    ASSERT_NE(row, nullptr) << r->implementationID;
    EXPECT_EQ(r->readWrite != nullptr, row->persistence == preflight::Persistence::kPersistent) << row->name;
  }
}

TEST_F(PlugInRegistrationTest, BossDefinitionsNameImplementationsByTheirRowNames) {
  // The frame's definition file gives the plug-in's ID and names each implementation as the table does.
  hostkernel::DefinitionSet set;
  ASSERT_TRUE(hostkernel::ReadBossDefinitionsFile(preflighttest::PlugInBossDefinitionsFile(), &set).ok());
  EXPECT_EQ(set.plugin, PluginID{80385});
  for (const auto& [id, name] : set.implementationNames) {
    const preflight::ImplementationTableRow* row = preflight::FindImplementationRow(id);
    ASSERT_NE(row, nullptr) << name;
    EXPECT_EQ(row->name, name);
  }
}

}  // namespace
