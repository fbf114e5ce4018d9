// The class registry: resolution order with parents and add-ins, host definitions applied together,
// and the all-or-nothing application of several sets.
#include "KernelTestSupport.h"
#include "host/HostIDs.h"
#include "kernel/ClassRegistry.h"

namespace kerneltest {
namespace {

using hostkernel::ClassRef;
using hostkernel::ClassRegistry;
using hostkernel::DefinitionSet;
using hostkernel::ImplementationRegistry;
using hostkernel::InterfaceEntry;

constexpr ClassID kRoot{9070501};
constexpr ClassID kMiddle{9070502};
constexpr ClassID kLeaf{9070503};

// Registries holding the test implementations, as a session would.
struct Registries {
  ClassRegistry classes;
  ImplementationRegistry impls;
  Registries() { EXPECT_TRUE(ClassRegistry::Apply({TestImplementations()}, classes, impls).ok()); }
};

TEST(ClassRegistryTest, ThreeGenerationsResolveParentFirstWithOverridesInPlace) {
  // A grandchild sees the root's pairs first, each replaced where a later generation overrides it,
  // then the new pairs of each generation, then the add-ins.
  Registries r;
  DefinitionSet set;
  set.source = "three generations";
  set.classes.push_back(
      {kLeaf, "kLeaf", ClassRef(kMiddle), {{IID{9070003}, kTestTagTwoImpl}, {IID{9070008}, kTestValueImpl}}});
  set.classes.push_back(
      {kMiddle, "kMiddle", ClassRef(std::string("kRoot")), {{IID{9070002}, kTestTwiceImpl}}});
  set.classes.push_back(
      {kRoot, "kRoot", {}, {{IID{9070001}, kTestValueImpl}, {IID{9070003}, kTestTagOneImpl}}});
  set.addIns.push_back({kMiddle, {{IID{9070007}, kTestPersistImpl}}});
  hostkernel::Status s = ClassRegistry::Apply({std::move(set)}, r.classes, r.impls);
  ASSERT_TRUE(s.ok()) << s.message;

  const std::vector<InterfaceEntry> leaf = {
      {IID{9070001}, kTestValueImpl},   {IID{9070003}, kTestTagTwoImpl}, {IID{9070002}, kTestTwiceImpl},
      {IID{9070007}, kTestPersistImpl}, {IID{9070008}, kTestValueImpl},
  };
  EXPECT_EQ(r.classes.Resolve(kLeaf), leaf);
  const std::vector<InterfaceEntry> middle = {
      {IID{9070001}, kTestValueImpl},
      {IID{9070003}, kTestTagOneImpl},
      {IID{9070002}, kTestTwiceImpl},
      {IID{9070007}, kTestPersistImpl},
  };
  EXPECT_EQ(r.classes.Resolve(kMiddle), middle);
  EXPECT_TRUE(r.classes.Resolve(ClassID{79999}).empty());
}

TEST(ClassRegistryTest, AnAddInOntoAParentReachesChildrenUnlessTheyOverride) {
  // An add-in put onto a parent after its child was defined shows in the child too.
  Registries r;
  DefinitionSet first;
  first.source = "first";
  first.classes.push_back({kRoot, "kRoot", {}, {{IID{9070001}, kTestValueImpl}}});
  first.classes.push_back({kMiddle, "kMiddle", ClassRef(kRoot), {{IID{9070003}, kTestTagTwoImpl}}});
  ASSERT_TRUE(ClassRegistry::Apply({std::move(first)}, r.classes, r.impls).ok());
  DefinitionSet second;
  second.source = "second";
  second.addIns.push_back({kRoot, {{IID{9070003}, kTestTagOneImpl}, {IID{9070002}, kTestTwiceImpl}}});
  hostkernel::Status s = ClassRegistry::Apply({std::move(second)}, r.classes, r.impls);
  ASSERT_TRUE(s.ok()) << s.message;
  const std::vector<InterfaceEntry> middle = {
      {IID{9070001}, kTestValueImpl}, {IID{9070003}, kTestTagTwoImpl}, {IID{9070002}, kTestTwiceImpl}};
  EXPECT_EQ(r.classes.Resolve(kMiddle), middle);
}

TEST(ClassRegistryTest, SetsAreAppliedTogetherOrNotAtAll) {
  // An add-in may name a class of a later set; one refused set leaves every set unapplied.
  Registries r;
  DefinitionSet addIn;
  addIn.source = "add-in first";
  addIn.addIns.push_back({ClassRef(std::string("kRoot")), {{IID{9070002}, kTestTwiceImpl}}});
  DefinitionSet root;
  root.source = "root second";
  root.classes.push_back({kRoot, "kRoot", {}, {{IID{9070001}, kTestValueImpl}}});
  DefinitionSet broken;
  broken.source = "broken third";
  broken.classes.push_back({kLeaf, "kLeaf", {}, {{IID{9070001}, ImplementationID{9070999}}}});

  hostkernel::Status s = ClassRegistry::Apply({addIn, root, broken}, r.classes, r.impls);
  EXPECT_EQ(s.message,
            "broken third: class 9070503 \"kLeaf\": interface 9070001 names unknown implementation 9070999 "
            "(registered by no plug-in and not by the host)");
  EXPECT_FALSE(r.classes.Contains(kRoot));

  s = ClassRegistry::Apply({addIn, root}, r.classes, r.impls);
  ASSERT_TRUE(s.ok()) << s.message;
  const std::vector<InterfaceEntry> both = {{IID{9070001}, kTestValueImpl}, {IID{9070002}, kTestTwiceImpl}};
  EXPECT_EQ(r.classes.Resolve(kRoot), both);
}

TEST(ClassRegistryTest, ImplementationsOfARefusedSetAreNotKept) {
  // Records that come with a refused set are dropped with it.
  ClassRegistry classes;
  ImplementationRegistry impls;
  DefinitionSet set = TestImplementations("area");
  set.classes.push_back({kRoot, "kRoot", ClassRef(ClassID{79999}), {}});
  hostkernel::Status s = ClassRegistry::Apply({std::move(set)}, classes, impls);
  EXPECT_EQ(s.message, "area: class 9070501 \"kRoot\": unknown parent class 79999");
  EXPECT_FALSE(impls.Contains(kTestValueImpl));
}

}  // namespace
}  // namespace kerneltest
