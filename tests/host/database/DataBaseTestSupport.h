// Small persistent test objects and a change recorder shared by the database tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/DataBase.h"
#include "host/IDataBase.h"
#include "host/IQRStream.h"
#include "host/InterfacePtr.h"
#include "host/QRString.h"
#include "host/WideString.h"
#include "kernel/Kernel.h"

namespace dbtest {

// One value of every kind a ReadWrite streams.
class ITestRecord : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{71001};
  struct Values {
    int32 number = 0;
    bool16 flag = kFalse;
    double real = 0.0;
    std::string text;
    UID ref;
    friend bool operator==(const Values&, const Values&) = default;
  };
  virtual Values Get() const = 0;
  // Marks the record dirty, then stores.
  virtual void Set(const Values& v) = 0;
};

// A list of other objects of the same database.
class ITestList : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{71002};
  virtual UIDList Get() const = 0;
  virtual void Set(const UIDList& list) = 0;
};

// The host's two string types.
class ITestStrings : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{71003};
  virtual QRString GetText() const = 0;
  virtual WideString GetWide() const = 0;
  virtual void Set(const QRString& text, const WideString& wide) = 0;
};

constexpr ImplementationID kTestRecordImpl{71101};
// A record read with this number changes it to the next one while it is read.
constexpr int32 kOutdatedNumber = 1000;
constexpr ImplementationID kTestListImpl{71102};
constexpr ImplementationID kTestStringsImpl{71103};
// A record boss (record, list and strings) and a root class with a record only.
constexpr ClassID kTestRecordBoss{71201};
constexpr ClassID kTestRootBoss{71202};
constexpr ClassID kUndefinedBoss{71299};

// A string in the test record's stream form: int32 byte count, the UTF-8 bytes.
void XferText(IQRStream* s, std::string& text);

// A session with the test classes defined.
class DataBaseTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(fSession.status().ok()) << fSession.status().message; }

  // A fresh database whose root is a kTestRootBoss.
  std::unique_ptr<hostdb::DataBase> NewDataBase(std::string name = "test");
  static ITestRecord::Values RecordOf(IDataBase* db, UID uid);
  static void SetRecord(IDataBase* db, UID uid, const ITestRecord::Values& v);

 private:
  hostkernel::ScopedSession fSession;
};

// Collects what a database records while a command would run.
class FakeRecorder : public IDBChangeRecorder {
 public:
  struct BeforeImage {
    UID uid;
    ImplementationID impl;
    std::vector<uint8> image;
  };
  std::vector<BeforeImage> images;
  std::vector<UID> created;
  std::vector<std::pair<UID, IDataBase::Snapshot>> deleted;

  void RecordBeforeImage(IDataBase*, UID uid, ImplementationID impl, std::vector<uint8> image) override {
    images.push_back({uid, impl, std::move(image)});
  }
  void RecordCreate(IDataBase*, UID uid) override { created.push_back(uid); }
  void RecordDelete(IDataBase*, UID uid, IDataBase::Snapshot snapshot) override {
    deleted.emplace_back(uid, std::move(snapshot));
  }
};

}  // namespace dbtest
