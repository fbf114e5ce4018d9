// Copying objects between databases: new UIDs, references among the copies remapped.
#include "database/DataBaseCopy.h"

#include "DataBaseTestSupport.h"

namespace dbtest {
namespace {

class DataBaseCopyTest : public DataBaseTest {
 protected:
  void SetUp() override {
    DataBaseTest::SetUp();
    from = NewDataBase("from");
    to = NewDataBase("to");
    // UIDs 2, 3, 4 in `from`; 2 in `to`, so that copies land on other numbers.
    a = from->NewUID(kTestRecordBoss);
    b = from->NewUID(kTestRecordBoss);
    outside = from->NewUID(kTestRecordBoss);
    to->NewUID(kTestRecordBoss);
    SetRecord(from.get(), a, {1, kTrue, 1.5, "a", b});
    SetRecord(from.get(), b, {2, kFalse, 2.5, "b", a});
    SetRecord(from.get(), outside, {3, kTrue, 3.5, "outside", a});
    UIDList list;
    list.Append(b);
    list.Append(outside);
    list.Append(a);
    InterfacePtr<ITestList>(static_cast<ITestList*>(from->Instantiate(a, ITestList::kDefaultIID)))->Set(list);
  }
  UIDList ListAt(IDataBase* db, UID uid) {
    InterfacePtr<ITestList> l(static_cast<ITestList*>(db->Instantiate(uid, ITestList::kDefaultIID)));
    return l ? l->Get() : UIDList();
  }

  std::unique_ptr<hostdb::DataBase> from, to;
  UID a, b, outside;
};

TEST_F(DataBaseCopyTest, ReferencesAmongTheCopiedObjectsNameTheCopies) {
  // a and b point at each other; their copies point at each other's copy, and a reference to an
  // object left behind names nothing in the other database. The originals are unchanged.
  std::map<UID, UID> map;
  ASSERT_TRUE(hostdb::CopyObjects(from.get(), {a, b}, to.get(), &map).ok());
  EXPECT_EQ(map, (std::map<UID, UID>{{a, UID(3)}, {b, UID(4)}}));
  EXPECT_EQ(RecordOf(to.get(), UID(3)), (ITestRecord::Values{1, kTrue, 1.5, "a", UID(4)}));
  EXPECT_EQ(RecordOf(to.get(), UID(4)), (ITestRecord::Values{2, kFalse, 2.5, "b", UID(3)}));
  UIDList copied;
  copied.Append(UID(4));
  copied.Append(UID(3));
  EXPECT_EQ(ListAt(to.get(), UID(3)), copied);
  EXPECT_EQ(RecordOf(from.get(), a), (ITestRecord::Values{1, kTrue, 1.5, "a", b}));
  EXPECT_TRUE(to->IsModified());
}

TEST_F(DataBaseCopyTest, AReferenceOutsideTheCopiedSetIsKeptInsideOneDataBase) {
  // Copied alone into another database the reference goes; into its own database it still names a.
  std::map<UID, UID> map;
  ASSERT_TRUE(hostdb::CopyObjects(from.get(), {outside}, to.get(), &map).ok());
  EXPECT_EQ(RecordOf(to.get(), map.at(outside)).ref, kInvalidUID);
  map.clear();
  ASSERT_TRUE(hostdb::CopyObjects(from.get(), {outside, outside}, from.get(), &map).ok());
  EXPECT_EQ(map, (std::map<UID, UID>{{outside, UID(5)}}));
  EXPECT_EQ(RecordOf(from.get(), UID(5)), (ITestRecord::Values{3, kTrue, 3.5, "outside", a}));
}

TEST_F(DataBaseCopyTest, AnUnknownUIDCopiesNothing) {
  // One bad UID refuses the whole copy.
  const auto before = to->GetAllUIDs();
  const hostdb::DBStatus status = hostdb::CopyObjects(from.get(), {a, UID(99)}, to.get());
  EXPECT_EQ(status.code, kInvalidParameterError);
  EXPECT_EQ(status.message, "from: cannot copy UID 99: no such object");
  EXPECT_EQ(to->GetAllUIDs(), before);
}

TEST_F(DataBaseCopyTest, TheCopyIsRecordedAsCreatesForUndo) {
  // While a recorder is installed the new UIDs are reported as created.
  FakeRecorder recorder;
  to->SetChangeRecorder(&recorder);
  ASSERT_TRUE(hostdb::CopyObjects(from.get(), {a, b}, to.get()).ok());
  EXPECT_EQ(recorder.created, (std::vector<UID>{UID(3), UID(4)}));
}

}  // namespace
}  // namespace dbtest
