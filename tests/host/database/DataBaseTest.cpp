// The database: UIDs and classes, instantiation, PreDirty before-images and their restoring,
// create and delete records, the change-monitor disabler, and rollback transactions.
#include "database/DataBase.h"

#include "database/DataBaseFile.h"

#include "DataBaseTestSupport.h"
#include "host/Session.h"

namespace dbtest {
namespace {

const ITestRecord::Values kFirst{7, kTrue, 0.5, "first", UID(1)};
const ITestRecord::Values kSecond{-3, kFalse, 2.25, "second", UID(2)};
const ITestRecord::Values kThird{42, kTrue, -1.0, "third", kInvalidUID};

using DataBaseObjectsTest = DataBaseTest;

TEST_F(DataBaseObjectsTest, ANewDataBaseHasItsRootAtUIDOneAndHandsOutFreshUIDs) {
  // The root is UID 1 of the given class; new UIDs count up and a deleted one is never handed out again.
  auto db = NewDataBase();
  ASSERT_TRUE(db);
  EXPECT_EQ(db->GetRootUID(), UID(1));
  EXPECT_EQ(db->GetRootClass(), kTestRootBoss);
  EXPECT_EQ(db->GetClass(UID(1)), kTestRootBoss);
  EXPECT_FALSE(db->IsModified());
  const UID a = db->NewUID(kTestRecordBoss);
  const UID b = db->NewUID(kTestRecordBoss);
  EXPECT_EQ(a, UID(2));
  EXPECT_EQ(b, UID(3));
  EXPECT_TRUE(db->IsModified());
  db->DeleteUID(b);
  EXPECT_FALSE(db->IsValidUID(b));
  EXPECT_EQ(db->GetClass(b), kInvalidClass);
  EXPECT_EQ(db->NewUID(kTestRecordBoss), UID(4));
  EXPECT_EQ(db->GetAllUIDs(), (std::vector<UID>{UID(1), UID(2), UID(4)}));
}

TEST_F(DataBaseObjectsTest, ObjectsAtAnyUIDAreFoundListedInOrderAndComeAndGo) {
  // UIDs close to the others and one far beyond them (a file may name any UID) all hold their
  // objects: found, of their class, listed in ascending order, instantiated with their values;
  // removed and brought back at the same UID; new UIDs count on after the largest.
  auto db = NewDataBase();
  const UID far(2000000000);
  const std::vector<UID> uids{UID(5), far, UID(3000), UID(2)};
  for (UID u : uids) db->Resurrect(u, IDataBase::Snapshot{kTestRecordBoss, {}});
  EXPECT_EQ(db->GetAllUIDs(), (std::vector<UID>{UID(1), UID(2), UID(5), UID(3000), far}));
  for (UID u : uids) {
    EXPECT_TRUE(db->IsValidUID(u)) << u.Get();
    EXPECT_EQ(db->GetClass(u), kTestRecordBoss) << u.Get();
    SetRecord(db.get(), u, kFirst);
    EXPECT_EQ(RecordOf(db.get(), u), kFirst) << u.Get();
  }
  EXPECT_FALSE(db->IsValidUID(UID(6)));
  EXPECT_FALSE(db->IsValidUID(UID(far.Get() + 1)));
  EXPECT_EQ(db->GetUIDsOfClass(kTestRecordBoss), (std::vector<UID>{UID(2), UID(5), UID(3000), far}));
  for (UID u : {far, UID(5)}) {
    db->DeleteUID(u);
    EXPECT_FALSE(db->IsValidUID(u));
    EXPECT_EQ(db->Instantiate(u, ITestRecord::kDefaultIID), nullptr);
  }
  EXPECT_EQ(db->GetAllUIDs(), (std::vector<UID>{UID(1), UID(2), UID(3000)}));
  db->Resurrect(far, IDataBase::Snapshot{kTestRecordBoss, {}});
  EXPECT_TRUE(db->IsValidUID(far));
  EXPECT_EQ(db->NewUID(kTestRecordBoss), UID(far.Get() + 1));
  EXPECT_EQ(db->GetAllUIDs().size(), 5u);
}

TEST_F(DataBaseObjectsTest, UnknownClassesAreRefused) {
  // Neither a database nor an object can be of a class nobody defined; the refusal says which class.
  hostdb::DBStatus status;
  EXPECT_FALSE(hostdb::DataBase::Create(kUndefinedBoss, "bad", &status));
  EXPECT_EQ(status.code, kInvalidParameterError);
  EXPECT_EQ(status.message, "cannot create database \"bad\": root class 71299 is not defined");
  auto db = NewDataBase("named");
  EXPECT_EQ(db->NewUID(kUndefinedBoss), kInvalidUID);
  EXPECT_EQ(db->GetLastErrorMessage(), "named: cannot create an object of class 71299: it is not defined");
  EXPECT_EQ(db->GetAllUIDs().size(), 1u);
}

TEST_F(DataBaseObjectsTest, InstantiationGivesTheOneBossTheDataBaseKeepsAlive) {
  // The same boss answers every time, keeps its values when the caller lets go, and knows its UID;
  // unknown UIDs and missing interfaces answer nil.
  auto db = NewDataBase();
  const UID uid = db->NewUID(kTestRecordBoss);
  SetRecord(db.get(), uid, kFirst);
  InterfacePtr<ITestRecord> r(static_cast<ITestRecord*>(db->Instantiate(uid, ITestRecord::kDefaultIID)));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->Get(), kFirst);
  EXPECT_EQ(GetUID(r.get()), uid);
  EXPECT_EQ(GetDataBase(r.get()), db.get());
  InterfacePtr<ITestList> list(static_cast<ITestList*>(UIDRef(db.get(), uid).Instantiate(ITestList::kDefaultIID)));
  ASSERT_TRUE(list);
  EXPECT_EQ(InterfacePtr<ITestRecord>(list.get(), ITestRecord::kDefaultIID).get(), r.get());
  EXPECT_EQ(db->Instantiate(UID(99), ITestRecord::kDefaultIID), nullptr);
  EXPECT_EQ(db->Instantiate(db->GetRootUID(), ITestList::kDefaultIID), nullptr);
  EXPECT_EQ(UIDRef(nullptr, uid).Instantiate(ITestRecord::kDefaultIID), nullptr);
}

TEST_F(DataBaseObjectsTest, PreDirtyMarksTheDataBaseModifiedWithoutARecorder) {
  // With no recorder a change still marks the database for saving.
  auto db = hostdb::DataBase::FromStored({UID(1), kTestRootBoss, 2, {{UID(1), kTestRootBoss, {}, {}}}}, "stored");
  EXPECT_FALSE(db->IsModified());
  SetRecord(db.get(), UID(1), kFirst);
  EXPECT_TRUE(db->IsModified());
}

class DataBaseRecordingTest : public DataBaseTest {
 protected:
  void SetUp() override {
    DataBaseTest::SetUp();
    db = NewDataBase();
    uid = db->NewUID(kTestRecordBoss);
    SetRecord(db.get(), uid, kFirst);
  }
  std::unique_ptr<hostdb::DataBase> db;
  UID uid;
  FakeRecorder recorder;
};

TEST_F(DataBaseRecordingTest, TheFirstPreDirtyOfAStepHandsOverTheOldBytesAndRestoringPutsThemBack) {
  // One before-image per implementation and step, holding the bytes before the change; RestoreImage
  // of it brings the old values back.
  db->SetChangeRecorder(&recorder);
  SetRecord(db.get(), uid, kSecond);
  SetRecord(db.get(), uid, kThird);
  ASSERT_EQ(recorder.images.size(), 1u);
  EXPECT_EQ(recorder.images[0].uid, uid);
  EXPECT_EQ(recorder.images[0].impl, kTestRecordImpl);
  // 7, true, 0.5, "first", UID 1 in the record's stream form.
  const std::vector<uint8> firstBytes{7, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0xE0, 0x3F, 5, 0, 0, 0,
                                      'f', 'i', 'r', 's', 't', 1, 0, 0, 0};
  EXPECT_EQ(recorder.images[0].image, firstBytes);
  EXPECT_EQ(RecordOf(db.get(), uid), kThird);

  db->RestoreImage(uid, kTestRecordImpl, recorder.images[0].image);
  EXPECT_EQ(RecordOf(db.get(), uid), kFirst);
  EXPECT_EQ(db->CaptureImage(uid, kTestRecordImpl), firstBytes);
}

TEST_F(DataBaseRecordingTest, InstallingTheRecorderAgainStartsANewStep) {
  // A second step gets its own before-image: the bytes as the first step left them.
  db->SetChangeRecorder(&recorder);
  SetRecord(db.get(), uid, kSecond);
  db->SetChangeRecorder(&recorder);
  SetRecord(db.get(), uid, kThird);
  ASSERT_EQ(recorder.images.size(), 2u);
  db->RestoreImage(uid, kTestRecordImpl, recorder.images[1].image);
  EXPECT_EQ(RecordOf(db.get(), uid), kSecond);
  db->RestoreImage(uid, kTestRecordImpl, recorder.images[0].image);
  EXPECT_EQ(RecordOf(db.get(), uid), kFirst);
}

TEST_F(DataBaseRecordingTest, TheMonitorDisablerHidesTheRecorderWithoutStartingAStep) {
  // Inside the disabler nothing is recorded; afterwards the same step goes on (no second image).
  db->SetChangeRecorder(&recorder);
  SetRecord(db.get(), uid, kSecond);
  {
    DBChangesMonitorDisabler off(db.get());
    EXPECT_EQ(db->GetChangeRecorder(), nullptr);
    SetRecord(db.get(), uid, kThird);
  }
  EXPECT_EQ(db->GetChangeRecorder(), &recorder);
  SetRecord(db.get(), uid, kFirst);
  EXPECT_EQ(recorder.images.size(), 1u);
  DBChangesMonitorDisabler none(nullptr);
}

TEST_F(DataBaseRecordingTest, CreateAndDeleteAreRecordedAndResurrectBringsTheObjectBack) {
  // NewUID records the create, DeleteUID the delete with a full snapshot; Resurrect of that snapshot
  // brings the object back under its UID with its values. The root is never deleted.
  db->SetChangeRecorder(&recorder);
  const UID made = db->NewUID(kTestRecordBoss);
  EXPECT_EQ(recorder.created, std::vector<UID>{made});
  UIDList list;
  list.Append(made);
  InterfacePtr<ITestList>(static_cast<ITestList*>(db->Instantiate(uid, ITestList::kDefaultIID)))->Set(list);
  db->DeleteUID(uid);
  ASSERT_EQ(recorder.deleted.size(), 1u);
  EXPECT_EQ(recorder.deleted[0].first, uid);
  const IDataBase::Snapshot& snap = recorder.deleted[0].second;
  EXPECT_EQ(snap.cls, kTestRecordBoss);
  ASSERT_EQ(snap.images.size(), 3u);
  EXPECT_EQ(snap.images[0].first, kTestRecordImpl);
  EXPECT_EQ(snap.images[1].first, kTestListImpl);
  EXPECT_EQ(snap.images[2].first, kTestStringsImpl);
  EXPECT_EQ(snap.images[1].second, (std::vector<uint8>{1, 0, 0, 0, 3, 0, 0, 0}));
  EXPECT_EQ(db->Instantiate(uid, ITestRecord::kDefaultIID), nullptr);

  db->Resurrect(uid, snap);
  EXPECT_EQ(RecordOf(db.get(), uid), kFirst);
  InterfacePtr<ITestList> back(static_cast<ITestList*>(db->Instantiate(uid, ITestList::kDefaultIID)));
  EXPECT_EQ(back->Get().UIDs(), std::vector<UID>{made});
  db->Resurrect(uid, snap);  // a live UID is left alone
  EXPECT_EQ(db->GetAllUIDs().size(), 3u);

  db->DeleteUID(db->GetRootUID());
  EXPECT_TRUE(db->IsValidUID(db->GetRootUID()));
  EXPECT_EQ(recorder.deleted.size(), 1u);
}

TEST_F(DataBaseRecordingTest, ObjectsNeverInstantiatedKeepTheirStoredBytes) {
  // A restored image of an object not yet built is what it reads when it is built.
  auto stored = hostdb::DataBase::FromStored({UID(1), kTestRootBoss, 2, {{UID(1), kTestRootBoss, {}, {}}}}, "s");
  const std::vector<uint8> bytes = db->CaptureImage(uid, kTestRecordImpl);
  stored->RestoreImage(UID(1), kTestRecordImpl, bytes);
  EXPECT_EQ(stored->CaptureImage(UID(1), kTestRecordImpl), bytes);
  EXPECT_EQ(RecordOf(stored.get(), UID(1)), kFirst);
  EXPECT_TRUE(stored->GetReadProblems().empty());
}

TEST_F(DataBaseRecordingTest, AChangeMadeWhileReadingGetsTheStoredBytesAsItsBeforeImage) {
  // An object that updates itself while it reads its stored bytes hands those bytes over as the
  // before-image (its half-read state is never streamed), and the database is modified.
  const ITestRecord::Values outdated{kOutdatedNumber, kTrue, 0.5, "old", kInvalidUID};
  SetRecord(db.get(), uid, outdated);
  const std::vector<uint8> bytes = db->CaptureImage(uid, kTestRecordImpl);
  auto stored = hostdb::DataBase::FromStored(
      {UID(1), kTestRootBoss, 2, {{UID(1), kTestRootBoss, {{kTestRecordImpl, bytes}}, {}}}}, "stored");
  FakeRecorder reading;
  stored->SetChangeRecorder(&reading);
  EXPECT_EQ(RecordOf(stored.get(), UID(1)).number, kOutdatedNumber + 1);
  ASSERT_EQ(reading.images.size(), 1u);
  EXPECT_EQ(reading.images[0].image, bytes);
  EXPECT_TRUE(stored->IsModified());
}

TEST_F(DataBaseRecordingTest, BytesOfAnImplementationTheBossLacksAreKept) {
  // Stored bytes that no implementation of the boss takes stay with the object and are saved again.
  const std::vector<uint8> foreign{1, 2, 3};
  auto stored = hostdb::DataBase::FromStored(
      {UID(1), kTestRootBoss, 2, {{UID(1), kTestRootBoss, {{kTestListImpl, foreign}}, {}}}}, "stored");
  EXPECT_EQ(RecordOf(stored.get(), UID(1)), ITestRecord::Values{});
  const IDataBase::Snapshot snap = stored->CaptureSnapshot(UID(1));
  ASSERT_EQ(snap.images.size(), 2u);
  EXPECT_EQ(snap.images[1].first, kTestListImpl);
  EXPECT_EQ(snap.images[1].second, foreign);
}

class DataBaseTransactionTest : public DataBaseRecordingTest {};

TEST_F(DataBaseTransactionTest, AbortRollsBackChangesCreatesAndDeletes) {
  // Everything since Begin goes back: values, new objects, deleted objects; the modified flag too.
  ASSERT_EQ(db->SaveToFile(QLFile(std::filesystem::temp_directory_path() / "dbtest-tx.qldb")), kSuccess);
  const UID other = db->GetRootUID();
  db->BeginTransaction();
  EXPECT_TRUE(db->IsInTransaction());
  SetRecord(db.get(), uid, kSecond);
  SetRecord(db.get(), uid, kThird);
  const UID made = db->NewUID(kTestRecordBoss);
  SetRecord(db.get(), other, kThird);
  db->DeleteUID(uid);
  db->AbortTransaction();
  EXPECT_FALSE(db->IsInTransaction());
  EXPECT_FALSE(db->IsValidUID(made));
  ASSERT_TRUE(db->IsValidUID(uid));
  EXPECT_EQ(RecordOf(db.get(), uid), kFirst);
  EXPECT_EQ(RecordOf(db.get(), other), ITestRecord::Values{});
  EXPECT_FALSE(db->IsModified());
  EXPECT_EQ(db->NewUID(kTestRecordBoss), UID(made.Get() + 1));
  std::filesystem::remove(std::filesystem::temp_directory_path() / "dbtest-tx.qldb");
}

TEST_F(DataBaseTransactionTest, TheUIDsOfAClassFollowCreatesDeletesRollbackAndLoading) {
  // The per-class list stays what a walk over every object would give, whatever changed the objects.
  const QLFile file(std::filesystem::temp_directory_path() / "dbtest-classes.qldb");
  EXPECT_EQ(db->GetUIDsOfClass(kTestRootBoss), std::vector<UID>{db->GetRootUID()});
  EXPECT_EQ(db->GetUIDsOfClass(kTestRecordBoss), std::vector<UID>{uid});
  EXPECT_TRUE(db->GetUIDsOfClass(kUndefinedBoss).empty());
  const UID kept = db->NewUID(kTestRecordBoss);
  db->BeginTransaction();
  const UID made = db->NewUID(kTestRecordBoss);
  db->DeleteUID(uid);
  EXPECT_EQ(db->GetUIDsOfClass(kTestRecordBoss), (std::vector<UID>{kept, made}));
  db->AbortTransaction();
  EXPECT_EQ(db->GetUIDsOfClass(kTestRecordBoss), (std::vector<UID>{uid, kept}));
  IDataBase::Snapshot snap = db->CaptureSnapshot(kept);
  db->DeleteUID(kept);
  EXPECT_EQ(db->GetUIDsOfClass(kTestRecordBoss), std::vector<UID>{uid});
  db->Resurrect(kept, snap);
  EXPECT_EQ(db->GetUIDsOfClass(kTestRecordBoss), (std::vector<UID>{uid, kept}));

  ASSERT_EQ(db->SaveToFile(file), kSuccess);
  hostdb::DBStatus status;
  std::unique_ptr<hostdb::DataBase> loaded = hostdb::DataBase::Load(file, &status);
  ASSERT_TRUE(loaded) << status.message;
  EXPECT_EQ(loaded->GetUIDsOfClass(kTestRecordBoss), (std::vector<UID>{uid, kept}));
  EXPECT_EQ(loaded->GetUIDsOfClass(kTestRootBoss), std::vector<UID>{loaded->GetRootUID()});
  std::filesystem::remove(file.GetPath());
}

TEST_F(DataBaseTransactionTest, NestedTransactionsRollBackToTheirOwnBegin) {
  // An inner abort goes back to the inner Begin; an inner end keeps its changes for the outer abort.
  db->BeginTransaction();
  SetRecord(db.get(), uid, kSecond);
  db->BeginTransaction();
  SetRecord(db.get(), uid, kThird);
  db->AbortTransaction();
  EXPECT_EQ(RecordOf(db.get(), uid), kSecond);
  db->BeginTransaction();
  SetRecord(db.get(), uid, kThird);
  db->EndTransaction();
  EXPECT_EQ(RecordOf(db.get(), uid), kThird);
  db->AbortTransaction();
  EXPECT_EQ(RecordOf(db.get(), uid), kFirst);
  db->AbortTransaction();  // without a Begin: nothing
  db->EndTransaction();
  EXPECT_EQ(RecordOf(db.get(), uid), kFirst);
}

TEST_F(DataBaseTransactionTest, ARollbackIsNotReportedToTheRecorder) {
  // The recorder sees the changes made inside the transaction but nothing of the rollback.
  db->SetChangeRecorder(&recorder);
  db->BeginTransaction();
  SetRecord(db.get(), uid, kSecond);
  db->NewUID(kTestRecordBoss);
  db->AbortTransaction();
  EXPECT_EQ(recorder.images.size(), 1u);
  EXPECT_EQ(recorder.created.size(), 1u);
  EXPECT_TRUE(recorder.deleted.empty());
}

TEST_F(DataBaseObjectsTest, ABossInNoDataBaseChangesWithoutAnyRecord) {
  // PreDirty of an object made outside every database is harmless.
  InterfacePtr<ITestRecord> free(static_cast<ITestRecord*>(CreateObject(kTestRecordBoss, ITestRecord::kDefaultIID)));
  ASSERT_TRUE(free);
  free->Set(kFirst);
  EXPECT_EQ(free->Get(), kFirst);
}

// Every object the observer was told of, in order.
class ListingObserver final : public hostdb::DataBase::ChangeObserver {
 public:
  explicit ListingObserver(std::vector<UID>* told) : fTold(told) {}
  void ObjectChanged(UID uid, ClassID cls) override {
    EXPECT_EQ(cls, kTestRecordBoss);
    fTold->push_back(uid);
  }

 private:
  std::vector<UID>* fTold;
};

TEST_F(DataBaseRecordingTest, TheObserverHearsOfEveryChangeButNoneWhileClosing) {
  // A change, a restored image, a new, deleted and resurrected object and each step of a rollback
  // name their object; closing the database tells nothing.
  std::vector<UID> told;
  db->SetChangeObserver(std::make_unique<ListingObserver>(&told));
  db->SetChangeRecorder(&recorder);
  SetRecord(db.get(), uid, kSecond);
  EXPECT_EQ(told, (std::vector<UID>{uid}));
  db->RestoreImage(uid, kTestRecordImpl, recorder.images.at(0).image);
  const UID made = db->NewUID(kTestRecordBoss);
  const IDataBase::Snapshot snap = db->CaptureSnapshot(made);
  db->DeleteUID(made);
  db->Resurrect(made, snap);
  EXPECT_EQ(told, (std::vector<UID>{uid, uid, made, made, made}));
  told.clear();
  db->SetChangeRecorder(nullptr);
  db->BeginTransaction();
  SetRecord(db.get(), uid, kThird);
  const UID temporary = db->NewUID(kTestRecordBoss);
  db->AbortTransaction();
  // The change and the new object, then their rollback: the object goes, the bytes come back.
  EXPECT_EQ(told, (std::vector<UID>{uid, temporary, temporary, uid}));
  EXPECT_EQ(RecordOf(db.get(), uid), kFirst);
  told.clear();
  db.reset();
  EXPECT_TRUE(told.empty());
}

}  // namespace
}  // namespace dbtest
