// The implementation registry: the first record of an ID stays, incomplete records are refused, and
// the listing tells names, plug-ins and persistence.
#include "KernelTestSupport.h"
#include "host/Session.h"
#include "kernel/ImplementationRegistry.h"

namespace kerneltest {
namespace {

using hostkernel::ImplementationRecord;
using hostkernel::ImplementationRegistry;
using hostkernel::MakeHostImplementation;

TEST(ImplementationRegistryTest, ADuplicateIDIsRefusedAndTheFirstRecordStays) {
  // The second record of an ID is refused with a message naming both owners; bosses keep the first.
  ImplementationRegistry registry;
  ImplementationRecord first = MakeHostImplementation<TestTag<1>>(kTestTagOneImpl, "first");
  first.plugin = PluginID{80385};
  ASSERT_TRUE(registry.Add(first, nullptr).ok());
  ImplementationRecord second = MakeHostImplementation<TestTag<2>>(kTestTagOneImpl, "second");
  hostkernel::Status s = registry.Add(second, nullptr);
  EXPECT_EQ(s.code, kInvalidParameterError);
  EXPECT_EQ(s.message,
            "implementation 9070103 of the host refused: the ID is already registered by plug-in 80385");
  ASSERT_NE(registry.Find(kTestTagOneImpl), nullptr);
  EXPECT_EQ(registry.Find(kTestTagOneImpl)->record.name, "first");
  EXPECT_EQ(registry.Find(kTestTagOneImpl)->record.create, first.create);
}

TEST(ImplementationRegistryTest, IncompleteRecordsAreRefused) {
  // Without create, destroy or size the host could not build the object; ID 0 names nothing.
  struct Case {
    const char* what;
    void (*spoil)(ImplementationRecord&);
    const char* message;
  };
  const Case cases[] = {
      {"no create", [](ImplementationRecord& r) { r.create = nullptr; },
       "implementation 9070101 of the host refused: its create, destroy or size function is missing"},
      {"no destroy", [](ImplementationRecord& r) { r.destroy = nullptr; },
       "implementation 9070101 of the host refused: its create, destroy or size function is missing"},
      {"no size", [](ImplementationRecord& r) { r.size = nullptr; },
       "implementation 9070101 of the host refused: its create, destroy or size function is missing"},
      {"ID 0", [](ImplementationRecord& r) { r.id = kInvalidImpl; },
       "implementation 0 of the host refused: ID 0 is not an implementation ID"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ImplementationRegistry registry;
    ImplementationRecord r = MakeHostImplementation<TestValue>(kTestValueImpl, "v");
    c.spoil(r);
    EXPECT_EQ(registry.Add(r, nullptr).message, c.message);
    EXPECT_TRUE(registry.List().empty());
  }
}

TEST(ImplementationRegistryTest, TheListingIsByIDWithNamesAndPersistentMarks) {
  // Sorted by ID whatever the registration order; only records with ReadWrite are persistent.
  ImplementationRegistry registry;
  ASSERT_TRUE(
      registry.Add(MakeHostImplementation<TestPersist>(kTestPersistImpl, "kTestPersistImpl"), nullptr).ok());
  ImplementationRecord plugged = MakeHostImplementation<TestValue>(kTestValueImpl, "");
  plugged.plugin = PluginID{80385};
  ASSERT_TRUE(registry.Add(plugged, nullptr).ok());
  registry.SetName(kTestValueImpl, "kTestValueImpl");
  std::vector<hostkernel::ImplementationInfo> list = registry.List();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].id, kTestValueImpl);
  EXPECT_EQ(list[0].name, "kTestValueImpl");
  EXPECT_EQ(list[0].plugin, PluginID{80385});
  EXPECT_FALSE(list[0].persistent);
  EXPECT_EQ(list[1].id, kTestPersistImpl);
  EXPECT_EQ(list[1].plugin, kInvalidPlugin);
  EXPECT_TRUE(list[1].persistent);
}

TEST(ImplementationRegistryTest, TheSessionRegistryKeepsTheFirstOfADuplicate) {
  // Through the session: a duplicate is refused and bosses are built from the first record.
  hostkernel::ScopedSession session;
  ASSERT_TRUE(
      hostkernel::RegisterImplementation(MakeHostImplementation<TestTag<1>>(kTestTagOneImpl, "")).ok());
  EXPECT_FALSE(
      hostkernel::RegisterImplementation(MakeHostImplementation<TestTag<2>>(kTestTagOneImpl, "")).ok());
  hostkernel::DefinitionSet set;
  set.source = "test";
  set.classes.push_back({ClassID{9070601}, "kTagBoss", {}, {{ITestTag::kDefaultIID, kTestTagOneImpl}}});
  ASSERT_TRUE(hostkernel::ApplyDefinitions(std::move(set)).ok());
  InterfacePtr<ITestTag> tag(static_cast<ITestTag*>(CreateObject(ClassID{9070601}, ITestTag::kDefaultIID)));
  ASSERT_TRUE(tag);
  EXPECT_EQ(tag->Tag(), 1);
}

}  // namespace
}  // namespace kerneltest
