// Records of the kernel tests' implementations.
#include "KernelTestSupport.h"

namespace kerneltest {

// Gives the kernel tests one definition set with the support header's implementations, and one
// process-wide tally that TestValue and TestOffsetValue raise, which a test must reset before it
// compares numbers.
Counts& ValueCounts() {
  static Counts counts;
  return counts;
}

// The set holds no classes or add-ins; a test appends its own before it passes the set to
// ApplyDefinitions.
hostkernel::DefinitionSet TestImplementations(std::string source) {
  using hostkernel::MakeHostImplementation;
  hostkernel::DefinitionSet set;
  set.source = std::move(source);
  set.implementations.push_back(MakeHostImplementation<TestValue>(kTestValueImpl, "kTestValueImpl"));
  set.implementations.push_back(MakeHostImplementation<TestTwice>(kTestTwiceImpl, "kTestTwiceImpl"));
  set.implementations.push_back(MakeHostImplementation<TestTag<1>>(kTestTagOneImpl, "kTestTagOneImpl"));
  set.implementations.push_back(MakeHostImplementation<TestTag<2>>(kTestTagTwoImpl, "kTestTagTwoImpl"));
  set.implementations.push_back(MakeHostImplementation<TestPersist>(kTestPersistImpl, "kTestPersistImpl"));
  set.implementations.push_back(
      MakeHostImplementation<TestQueryOnDestroy>(kTestQueryOnDestroyImpl, "kTestQueryOnDestroyImpl"));
  set.implementations.push_back(
      MakeHostImplementation<TestOffsetValue>(kTestOffsetValueImpl, "kTestOffsetValueImpl"));
  return set;
}

}  // namespace kerneltest
