// The test objects' implementations and their definitions, applied at every session start.
#include "DataBaseTestSupport.h"

#include "host/HostIDs.h"

namespace dbtest {

// The same code serves both directions: the count starts as the size of the text, which a writing
// stream emits and a reading stream replaces. "first" is written as 5, 0, 0, 0 and then its five
// bytes.
void XferText(IQRStream* s, std::string& text) {
  int32 count = int32(text.size());
  if (!s->XferCount(count, 1, "text bytes")) return;
  if (s->IsWriting()) {
    s->XferBytes(text.data(), text.size());
    return;
  }
  // Reading fills a separate buffer, so a stream that fails midway leaves the caller's text as it
  // was.
  std::string read(static_cast<size_t>(count), '\0');
  s->XferBytes(read.data(), read.size());
  if (s->IsOk()) text = std::move(read);
}

namespace {

class TestRecord : public CQRUnknown<ITestRecord> {
 public:
  using CQRUnknown::CQRUnknown;
  Values Get() const override { return fValues; }
  void Set(const Values& v) override {
    // Must precede the assignment: the before-image is taken from the values still held here, and
    // taken later it would restore the new ones.
    PreDirty();
    fValues = v;
  }
  // The order of these calls is the stored layout, which the tests compare byte for byte: 4 + 2 +
  // 8 bytes, the counted text, then 4 for the reference, so 27 with the text "first".
  void ReadWrite(IQRStream* s, ImplementationID) {
    s->XferInt32(fValues.number);
    s->XferBool16(fValues.flag);
    s->XferReal(fValues.real);
    XferText(s, fValues.text);
    s->XferReference(fValues.ref);
    // Data brought up to date while it is read marks itself changed, as some stored options do.
    if (s->IsReading() && s->IsOk() && fValues.number == kOutdatedNumber) {
      PreDirty();
      fValues.number = kOutdatedNumber + 1;
    }
  }

 private:
  Values fValues;
};

class TestList : public CQRUnknown<ITestList> {
 public:
  using CQRUnknown::CQRUnknown;
  UIDList Get() const override { return fList; }
  void Set(const UIDList& list) override {
    PreDirty();
    fList = list;
  }
  void ReadWrite(IQRStream* s, ImplementationID) { fList.ReadWriteXferObject(s); }

 private:
  UIDList fList;
};

class TestStrings : public CQRUnknown<ITestStrings> {
 public:
  using CQRUnknown::CQRUnknown;
  QRString GetText() const override { return fText; }
  WideString GetWide() const override { return fWide; }
  void Set(const QRString& text, const WideString& wide) override {
    // One call covers both strings, since they are streamed together as one implementation's
    // image.
    PreDirty();
    fText = text;
    fWide = wide;
  }
  void ReadWrite(IQRStream* s, ImplementationID) {
    fText.ReadWrite(s);
    fWide.ReadWrite(s);
  }

 private:
  QRString fText;
  WideString fWide;
};

void DefineTestClasses(hostkernel::DefinitionSet& set) {
  set.implementations.push_back(hostkernel::MakeHostImplementation<TestRecord>(kTestRecordImpl, "TestRecord"));
  set.implementations.push_back(hostkernel::MakeHostImplementation<TestList>(kTestListImpl, "TestList"));
  set.implementations.push_back(hostkernel::MakeHostImplementation<TestStrings>(kTestStringsImpl, "TestStrings"));
  // A snapshot of this boss is expected to list its images in the order given here: record, list,
  // strings.
  set.classes.push_back({kTestRecordBoss,
                         "kTestRecordBoss",
                         {},
                         {{ITestRecord::kDefaultIID, kTestRecordImpl},
                          {ITestList::kDefaultIID, kTestListImpl},
                          {ITestStrings::kDefaultIID, kTestStringsImpl}}});
  // Without a list here, asking the root for ITestList gives nil, and stored list bytes count as
  // foreign to it.
  set.classes.push_back({kTestRootBoss, "kTestRootBoss", {}, {{ITestRecord::kDefaultIID, kTestRecordImpl}}});
  // The session workspace carries a record too, so that the session database has something to keep.
  set.addIns.push_back({hostkernel::ClassRef(kWorkspaceBoss), {{ITestRecord::kDefaultIID, kTestRecordImpl}}});
}

const hostkernel::HostDefinitions gTestDefinitions{"zz_databasetest", &DefineTestClasses};

}  // namespace

std::unique_ptr<hostdb::DataBase> DataBaseTest::NewDataBase(std::string name) {
  hostdb::DBStatus status;
  auto db = hostdb::DataBase::Create(kTestRootBoss, std::move(name), &status);
  // EXPECT, because ASSERT cannot be used in a function that returns a value; after a failure the
  // caller gets the null pointer.
  EXPECT_TRUE(db) << status.message;
  return db;
}

ITestRecord::Values DataBaseTest::RecordOf(IDataBase* db, UID uid) {
  InterfacePtr<ITestRecord> r(static_cast<ITestRecord*>(db->Instantiate(uid, ITestRecord::kDefaultIID)));
  EXPECT_TRUE(r) << "no record at UID " << uid.Get();
  return r ? r->Get() : ITestRecord::Values{};
}

void DataBaseTest::SetRecord(IDataBase* db, UID uid, const ITestRecord::Values& v) {
  InterfacePtr<ITestRecord> r(static_cast<ITestRecord*>(db->Instantiate(uid, ITestRecord::kDefaultIID)));
  // A failure here leaves only this helper, and the calling test runs on.
  ASSERT_TRUE(r) << "no record at UID " << uid.Get();
  r->Set(v);
}

}  // namespace dbtest
