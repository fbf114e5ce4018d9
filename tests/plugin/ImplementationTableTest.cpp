// The implementation table: every implementation class of the plug-in once, with its persistence.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "plugin/ImplementationTable.h"
#include "plugin/PreflightImplIDs.h"

namespace {

using preflight::ImplementationTable;
using preflight::Persistence;

TEST(ImplementationTableTest, HoldsEveryClassOnceInThePlugInsBlock) {
  // 179 rows with distinct IDs from 80386 to 80620.
  std::set<uint32> ids;
  for (const auto& row : ImplementationTable()) {
    EXPECT_GE(row.id.Get(), 80386u) << row.name;
    EXPECT_LE(row.id.Get(), 80620u) << row.name;
    ids.insert(row.id.Get());
  }
  EXPECT_EQ(ImplementationTable().size(), 179u);
  EXPECT_EQ(ids.size(), 179u);
}

TEST(ImplementationTableTest, EachSubsystemHasItsNumberOfClasses) {
  // 15 frame, 28 engine, 26 object-model, 75 profile and rule, 16 scripting, 17 package and 2 report classes.
  std::map<preflight::Subsystem, int> counts;
  for (const auto& row : ImplementationTable()) ++counts[row.subsystem];
  using preflight::Subsystem;
  EXPECT_EQ(counts[Subsystem::kFrame], 15);
  EXPECT_EQ(counts[Subsystem::kEngine], 28);
  EXPECT_EQ(counts[Subsystem::kObjectModels], 26);
  EXPECT_EQ(counts[Subsystem::kProfilesAndRules], 75);
  EXPECT_EQ(counts[Subsystem::kScripting], 16);
  EXPECT_EQ(counts[Subsystem::kPackage], 17);
  EXPECT_EQ(counts[Subsystem::kPackageReports], 2);
}

TEST(ImplementationTableTest, ExactlyTheElevenStreamingClassesArePersistent) {
  // CVeluPrefs, CJobTicket, the rule info, profile, profile rules, profile manager, the two script
  // objects, rule data and both option classes; PreflightBookOptions is not among them.
  const std::set<uint32> expected{80386, 80390, 80408, 80411, 80412, 80423,
                                  80435, 80452, 80454, 80555, 80570};
  std::set<uint32> persistent;
  for (const auto& row : ImplementationTable())
    if (row.persistence == Persistence::kPersistent) persistent.insert(row.id.Get());
  EXPECT_EQ(persistent, expected);
  ASSERT_NE(preflight::FindImplementationRow(kPreflightBookOptionsImpl), nullptr);
  EXPECT_EQ(preflight::FindImplementationRow(kPreflightBookOptionsImpl)->persistence, Persistence::kNone);
}

TEST(ImplementationTableTest, NamesAreTheIDConstantsNames) {
  // A row's name is its implementation ID's name: "k" + class name + "Impl".
  struct Case {
    ImplementationID id;
    const char* name;
  };
  const Case cases[] = {
      {kPreflightErrorStringServiceImpl, "kPreflightErrorStringServiceImpl"},
      {kPreflightManagerImpl, "kPreflightManagerImpl"},
      {kVeluPrefsImpl, "kVeluPrefsImpl"},
      {kPreflightReportImpl, "kPreflightReportImpl"},
      {kPreflightStartupSignalRespServiceImpl, "kPreflightStartupSignalRespServiceImpl"},
  };
  for (const Case& c : cases) {
    const auto* row = preflight::FindImplementationRow(c.id);
    ASSERT_NE(row, nullptr) << c.name;
    EXPECT_EQ(row->name, c.name);
  }
  for (const auto& row : ImplementationTable()) {
    const std::string name(row.name);
    EXPECT_TRUE(name.starts_with("k") && name.ends_with("Impl")) << name;
  }
}

TEST(ImplementationTableTest, UnknownIDHasNoRow) {
  // IDs outside the plug-in's list answer nil.
  EXPECT_EQ(preflight::FindImplementationRow(ImplementationID{80385}), nullptr);
  EXPECT_EQ(preflight::FindImplementationRow(ImplementationID{80401}), nullptr);
  EXPECT_EQ(preflight::FindImplementationRow(kInvalidImpl), nullptr);
}

}  // namespace
