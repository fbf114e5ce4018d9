// Factory records: the functions the template makes and the list the records build.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "host/IQRStream.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"

namespace {

class ITestThing : public IQRUnknown {
 public:
  virtual int32 Value() const = 0;
};

int gDestroyed = 0;
int gStreamed = 0;

class TestThing : public CQRUnknown<ITestThing> {
 public:
  explicit TestThing(IQRBoss* boss) : CQRUnknown(boss) {}
  ~TestThing() { ++gDestroyed; }
  int32 Value() const override { return fValue; }
  void ReadWrite(IQRStream* /*stream*/, ImplementationID impl) { gStreamed = int(impl.Get()); }

 private:
  int32 fValue = 42;
};

using Functions = preflight::ImplementationFunctions<TestThing>;

TEST(ImplementationFactoryTest, CreateBuildsInHostMemoryAndDestroyOnlyRunsTheDestructor) {
  // create constructs in the given memory; destroy runs the destructor and leaves the memory.
  alignas(TestThing) unsigned char memory[sizeof(TestThing)];
  ASSERT_EQ(Functions::Size(), uint32(sizeof(TestThing)));
  IQRUnknown* object = Functions::Create(memory, nullptr);
  ASSERT_EQ(static_cast<void*>(static_cast<TestThing*>(object)), static_cast<void*>(memory));
  EXPECT_EQ(static_cast<TestThing*>(object)->Value(), 42);
  gDestroyed = 0;
  Functions::Destroy(object);
  EXPECT_EQ(gDestroyed, 1);
}

TEST(ImplementationFactoryTest, CreateWithNilMemoryAnswersNil) {
  // Nil memory constructs nothing.
  EXPECT_EQ(Functions::Create(nullptr, nullptr), nullptr);
}

TEST(ImplementationFactoryTest, ReadWritePassesTheImplementationID) {
  // The readWrite routine reaches the object's own ReadWrite with the ID it was given.
  alignas(TestThing) unsigned char memory[sizeof(TestThing)];
  IQRUnknown* object = Functions::Create(memory, nullptr);
  gStreamed = 0;
  Functions::ReadWrite(object, nullptr, ImplementationID{80555});
  EXPECT_EQ(gStreamed, 80555);
  Functions::Destroy(object);
}

std::vector<uint32> ListedIDs() {
  std::vector<uint32> ids;
  for (auto* r = preflight::ImplementationFactoryListHead(); r; r = r->next)
    ids.push_back(r->implementationID);
  return ids;
}

TEST(ImplementationFactoryTest, ListHoldsRecordsInReverseConstructionOrder) {
  // Records of one file are built top to bottom and pushed at the head, so the last one comes first.
  const std::vector<uint32> ids = ListedIDs();
  auto position = [&ids](ImplementationID id) {
    return std::find(ids.begin(), ids.end(), id.Get()) - ids.begin();
  };
  ASSERT_LT(position(kBeforePackageDocumentRespServiceImpl), std::ptrdiff_t(ids.size()));
  EXPECT_LT(position(kAfterPackageBookDocumentRespServiceImpl),
            position(kBeforePackageDocumentRespServiceImpl));
  EXPECT_LT(position(kAfterPackageDocumentRespServiceImpl), position(kBeforePackageDocumentRespServiceImpl));
}

TEST(ImplementationFactoryTest, RecordsCarryFunctionsAndNilReservedWords) {
  // Every record has create, destroy and size, two nil reserved words, and makes nothing in nil memory.
  for (auto* r = preflight::ImplementationFactoryListHead(); r; r = r->next) {
    EXPECT_NE(r->create, nullptr) << r->implementationID;
    EXPECT_NE(r->destroy, nullptr) << r->implementationID;
    EXPECT_NE(r->size, nullptr) << r->implementationID;
    EXPECT_EQ(r->reserved1, nullptr);
    EXPECT_EQ(r->reserved2, nullptr);
    EXPECT_EQ(r->create(nullptr, nullptr), nullptr) << r->implementationID;
  }
}

}  // namespace
