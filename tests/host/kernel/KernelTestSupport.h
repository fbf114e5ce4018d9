// Small interfaces, implementations and a fake database shared by the kernel tests.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "TestInterfaces.h"
#include "host/IQRStream.h"
#include "host/IQRUnknown.h"
#include "host/InterfacePtr.h"
#include "kernel/BossInternals.h"
#include "kernel/Kernel.h"

namespace hostkernel {
// Readable test output for class listings.
inline void PrintTo(const InterfaceEntry& e, std::ostream* os) {
  *os << "{iid " << e.iid.Get() << ", impl " << e.impl.Get() << "}";
}
}  // namespace hostkernel

namespace kerneltest {

constexpr ImplementationID kTestValueImpl{9070101};
constexpr ImplementationID kTestTwiceImpl{9070102};
constexpr ImplementationID kTestTagOneImpl{9070103};
constexpr ImplementationID kTestTagTwoImpl{9070104};
constexpr ImplementationID kTestPersistImpl{9070105};
constexpr ImplementationID kTestQueryOnDestroyImpl{9070106};
constexpr ImplementationID kTestOffsetValueImpl{9070120};

// How often the test implementations were built and destroyed.
struct Counts {
  int built = 0;
  int destroyed = 0;
};
Counts& ValueCounts();

class TestValue : public CQRUnknown<ITestValue> {
 public:
  explicit TestValue(IQRBoss* boss) : CQRUnknown(boss) { ++ValueCounts().built; }
  ~TestValue() { ++ValueCounts().destroyed; }
  int32 GetValue() const override { return fValue; }
  void SetValue(int32 v) override { fValue = v; }

 private:
  int32 fValue = 21;
};

class TestTwice : public CQRUnknown<ITestTwice> {
 public:
  using CQRUnknown::CQRUnknown;
  int32 Twice() const override {
    InterfacePtr<ITestValue> value(this);
    return value ? 2 * value->GetValue() : -1;
  }
};

template <int32 N>
class TestTag : public CQRUnknown<ITestTag> {
 public:
  using CQRUnknown::CQRUnknown;
  int32 Tag() const override { return N; }
};

// A persistent value: SetValue marks it dirty first, as persistent setters do.
class TestPersist : public CQRUnknown<ITestValue> {
 public:
  using CQRUnknown::CQRUnknown;
  int32 GetValue() const override { return fValue; }
  void SetValue(int32 v) override {
    PreDirty();
    fValue = v;
  }
  void ReadWrite(IQRStream* s, ImplementationID) { s->XferInt32(fValue); }

 private:
  int32 fValue = 0;
};

// Its destructor asks its boss for ITestValue, as implementations that detach from a sibling do.
class TestQueryOnDestroy : public CQRUnknown<ITestTag> {
 public:
  using CQRUnknown::CQRUnknown;
  ~TestQueryOnDestroy() {
    InterfacePtr<ITestValue> sibling(this);
    SiblingSeenAtDestroy() = sibling ? sibling->GetValue() : -1;
  }
  int32 Tag() const override { return 3; }
  static int32& SiblingSeenAtDestroy() {
    static int32 seen = 0;
    return seen;
  }
};

// A value whose interface does not start where its memory does: a base class comes before it, as
// with implementations that derive from more than the host's base.
struct Preamble {
  virtual ~Preamble() = default;
  int64 preamble = 1;
};
class TestOffsetValue : public Preamble, public CQRUnknown<ITestValue> {
 public:
  explicit TestOffsetValue(IQRBoss* boss) : CQRUnknown(boss) { ++ValueCounts().built; }
  ~TestOffsetValue() override { ++ValueCounts().destroyed; }
  int32 GetValue() const override { return fValue + int32(preamble) - 1; }
  void SetValue(int32 v) override { fValue = v; }

 private:
  int32 fValue = 5;
};

// The records of the implementations above, in one set with the given source name.
hostkernel::DefinitionSet TestImplementations(std::string source = "test implementations");

// A database that records the PreDirty notes it gets; everything else answers neutrally.
class FakeDataBase : public IDataBaseInternal {
 public:
  struct Note {
    UID uid;
    ImplementationID impl;
    friend bool operator==(const Note&, const Note&) = default;
  };
  std::vector<Note> notes;

  void NotePreDirty(UID uid, ImplementationID impl) override { notes.push_back({uid, impl}); }
  UID GetRootUID() const override { return kInvalidUID; }
  ClassID GetRootClass() const override { return kInvalidClass; }
  bool IsValidUID(UID) const override { return false; }
  ClassID GetClass(UID) const override { return kInvalidClass; }
  IQRUnknown* Instantiate(UID, IID) override { return nullptr; }
  UID NewUID(ClassID) override { return kInvalidUID; }
  void DeleteUID(UID) override {}
  std::vector<UID> GetAllUIDs() const override { return {}; }
  QLFile GetSysFile() const override { return {}; }
  void SetSysFile(const QLFile&) override {}
  std::string GetName() const override { return "fake"; }
  bool IsModified() const override { return false; }
  ErrorCode SaveToFile(const QLFile&) override { return kFailure; }
  std::string GetLastErrorMessage() const override { return {}; }
  void BeginTransaction() override {}
  void EndTransaction() override {}
  void AbortTransaction() override {}
  bool IsInTransaction() const override { return false; }
  IDBChangeRecorder* GetChangeRecorder() const override { return nullptr; }
  void SetChangeRecorder(IDBChangeRecorder*) override {}
  void RestoreImage(UID, ImplementationID, const std::vector<uint8>&) override {}
  std::vector<uint8> CaptureImage(UID, ImplementationID) override { return {}; }
  Snapshot CaptureSnapshot(UID) override { return {}; }
  void Resurrect(UID, const Snapshot&) override {}
};

}  // namespace kerneltest
