// Bosses: one count shared by all interfaces, destruction at the last release, boss facts of any
// interface pointer, PreDirty routing and the persistent implementations.
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "KernelTestSupport.h"
#include "host/HostIDs.h"
#include "host/Session.h"
#include "kernel/Boss.h"

namespace kerneltest {
namespace {

constexpr ClassID kPairBoss{9070201};

class BossTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(session.status().ok()) << session.status().message;
    hostkernel::DefinitionSet set = TestImplementations();
    set.classes.push_back({kPairBoss,
                           "kPairBoss",
                           {},
                           {{ITestValue::kDefaultIID, kTestValueImpl},
                            {ITestTwice::kDefaultIID, kTestTwiceImpl},
                            {ITestTag::kDefaultIID, kTestTagOneImpl}}});
    ASSERT_TRUE(hostkernel::ApplyDefinitions(std::move(set)).ok());
    ValueCounts() = {};
  }

  hostkernel::ScopedSession session;
};

TEST_F(BossTest, InterfacesOfOneBossReachEachOtherAndShareOneCount) {
  // Every interface answers every other; the boss lives until the last reference of any of them goes.
  InterfacePtr<ITestValue> value(static_cast<ITestValue*>(CreateObject(kPairBoss, ITestValue::kDefaultIID)));
  ASSERT_TRUE(value);
  EXPECT_EQ(ValueCounts().built, 1);
  InterfacePtr<ITestTwice> twice(value.get());
  ASSERT_TRUE(twice);
  value->SetValue(5);
  EXPECT_EQ(twice->Twice(), 10);
  InterfacePtr<ITestValue> back(twice.get());
  EXPECT_EQ(back.get(), value.get());

  value.reset();
  back.reset();
  EXPECT_EQ(ValueCounts().destroyed, 0);  // `twice` still holds the boss
  EXPECT_EQ(twice->Twice(), 10);
  twice.reset();
  EXPECT_EQ(ValueCounts().destroyed, 1);
}

TEST_F(BossTest, ABossWithoutTheAskedInterfaceAnswersNil) {
  // A missing interface is nil, and a boss created only for it goes at once.
  const int32 before = hostkernel::Boss::LiveBossCount();
  EXPECT_EQ(CreateObject(kPairBoss, IID{79999}), nullptr);
  EXPECT_EQ(hostkernel::Boss::LiveBossCount(), before);
  EXPECT_EQ(ValueCounts().built, 1);
  EXPECT_EQ(ValueCounts().destroyed, 1);
  EXPECT_EQ(CreateObject(ClassID{79999}, ITestValue::kDefaultIID), nullptr);
}

TEST_F(BossTest, EveryInterfaceTellsItsBossFacts) {
  // GetClass, GetDataBase, GetUID and GetUIDRef work on any interface pointer; nil gives neutral answers.
  InterfacePtr<ITestTag> tag(static_cast<ITestTag*>(CreateObject(kPairBoss, ITestTag::kDefaultIID)));
  ASSERT_TRUE(tag);
  EXPECT_EQ(GetClass(tag), kPairBoss);
  EXPECT_EQ(GetDataBase(tag), nullptr);
  EXPECT_EQ(GetUID(tag), kInvalidUID);
  EXPECT_TRUE(GetUIDRef(tag).IsNull());
  IQRBoss* boss = GetBossOf(tag);
  ASSERT_NE(boss, nullptr);
  EXPECT_EQ(boss->GetImplementationID(tag), kTestTagOneImpl);
  EXPECT_EQ(boss->GetImplementationID(nullptr), kInvalidImpl);

  EXPECT_EQ(GetBossOf(nullptr), nullptr);
  EXPECT_EQ(GetClass(nullptr), kInvalidClass);
  EXPECT_EQ(GetDataBase(nullptr), nullptr);
  EXPECT_EQ(GetUID(nullptr), kInvalidUID);
}

TEST_F(BossTest, PreDirtyGoesToTheDatabaseOnlyForPersistentImplementationsInOne) {
  // A persistent implementation in a database notes (uid, implementation) there; free bosses and
  // implementations without ReadWrite note nothing.
  hostkernel::DefinitionSet set;
  set.source = "test";
  constexpr ClassID kStoredBoss{9070202};
  set.classes.push_back(
      {kStoredBoss,
       "kStoredBoss",
       {},
       {{ITestValue::kDefaultIID, kTestPersistImpl}, {ITestTag::kDefaultIID, kTestTagTwoImpl}}});
  ASSERT_TRUE(hostkernel::ApplyDefinitions(std::move(set)).ok());

  FakeDataBase db;
  IQRBoss* boss = hostkernel::NewBoss(kStoredBoss, &db, UID{7});
  ASSERT_NE(boss, nullptr);
  EXPECT_EQ(boss->GetDataBase(), &db);
  EXPECT_EQ(boss->GetUID(), UID{7});
  {
    InterfacePtr<ITestValue> value(static_cast<ITestValue*>(boss->QueryInterface(ITestValue::kDefaultIID)));
    value->SetValue(3);
    EXPECT_EQ(GetUIDRef(value), UIDRef(&db, UID{7}));
    InterfacePtr<ITestTag> tag(value.get());
    boss->PreDirty(tag);
  }
  EXPECT_EQ(db.notes, (std::vector<FakeDataBase::Note>{{UID{7}, kTestPersistImpl}}));

  std::vector<hostkernel::PersistentImpl> persistent = hostkernel::GetPersistentImpls(boss);
  ASSERT_EQ(persistent.size(), 1u);
  EXPECT_EQ(persistent[0].id, kTestPersistImpl);
  EXPECT_NE(persistent[0].readWrite, nullptr);

  // A persistent add-in defined after the boss was made is among them too.
  hostkernel::DefinitionSet later;
  later.source = "later";
  later.addIns.push_back({kStoredBoss, {{IID{9070008}, kTestPersistImpl}, {IID{9070009}, kTestValueImpl}}});
  ASSERT_TRUE(hostkernel::ApplyDefinitions(std::move(later)).ok());
  persistent = hostkernel::GetPersistentImpls(boss);
  ASSERT_EQ(persistent.size(), 1u);  // the same implementation under a second IID is one object
  hostkernel::DefinitionSet more;
  more.source = "more";
  constexpr ImplementationID kSecondPersistImpl{9070107};
  more.implementations.push_back(hostkernel::MakeHostImplementation<TestPersist>(kSecondPersistImpl, ""));
  more.addIns.push_back({kStoredBoss, {{IID{9070010}, kSecondPersistImpl}}});
  ASSERT_TRUE(hostkernel::ApplyDefinitions(std::move(more)).ok());
  persistent = hostkernel::GetPersistentImpls(boss);
  ASSERT_EQ(persistent.size(), 2u);
  EXPECT_EQ(persistent[1].id, kSecondPersistImpl);
  boss->Release();

  InterfacePtr<ITestValue> free(static_cast<ITestValue*>(CreateObject(kStoredBoss, ITestValue::kDefaultIID)));
  free->SetValue(4);
  EXPECT_EQ(free->GetValue(), 4);
  EXPECT_EQ(db.notes.size(), 1u);
}

TEST_F(BossTest, TwoInterfacesMayShareOneImplementation) {
  // One implementation listed under two IIDs is one object on the boss.
  hostkernel::DefinitionSet set;
  set.source = "test";
  constexpr ClassID kSharedBoss{9070203};
  constexpr IID kOtherValueIID{9070009};
  set.classes.push_back({kSharedBoss,
                         "kSharedBoss",
                         {},
                         {{ITestValue::kDefaultIID, kTestValueImpl}, {kOtherValueIID, kTestValueImpl}}});
  ASSERT_TRUE(hostkernel::ApplyDefinitions(std::move(set)).ok());
  InterfacePtr<ITestValue> a(static_cast<ITestValue*>(CreateObject(kSharedBoss, ITestValue::kDefaultIID)));
  InterfacePtr<ITestValue> b(a.get(), kOtherValueIID);
  EXPECT_EQ(a.get(), b.get());
  EXPECT_EQ(ValueCounts().built, 1);
}

TEST_F(BossTest, AnImplementationQueryingItsBossWhileItDiesDoesNotDestroyItTwice) {
  // The last release destroys every implementation once, last built first: a destructor that asks
  // for an earlier sibling still finds it, and its own AddRef/Release does not start a second round.
  hostkernel::DefinitionSet set;
  set.source = "test";
  constexpr ClassID kDyingBoss{9070204};
  set.classes.push_back(
      {kDyingBoss,
       "kDyingBoss",
       {},
       {{ITestValue::kDefaultIID, kTestValueImpl}, {ITestTag::kDefaultIID, kTestQueryOnDestroyImpl}}});
  ASSERT_TRUE(hostkernel::ApplyDefinitions(std::move(set)).ok());
  TestQueryOnDestroy::SiblingSeenAtDestroy() = 0;
  const int32 before = hostkernel::Boss::LiveBossCount();
  {
    InterfacePtr<ITestTag> tag(static_cast<ITestTag*>(CreateObject(kDyingBoss, ITestTag::kDefaultIID)));
    ASSERT_TRUE(tag);
    EXPECT_EQ(tag->Tag(), 3);
  }
  EXPECT_EQ(TestQueryOnDestroy::SiblingSeenAtDestroy(), 21);
  EXPECT_EQ(ValueCounts().destroyed, 1);
  EXPECT_EQ(hostkernel::Boss::LiveBossCount(), before);
}

TEST_F(BossTest, BossesOfAClassWhoseObjectsDoNotStartAtTheirMemoryKeepFindingThem) {
  // Table: (class, value implementation). Every boss of each class, the first (which tells how its
  // class's objects lie) and the later ones, answers each interface with its own objects; an
  // interface that does not start where its memory does is found all the same.
  hostkernel::DefinitionSet set;
  set.source = "test";
  constexpr ClassID kOffsetBoss{9070205};
  constexpr ClassID kPlainBoss{9070206};
  set.classes.push_back({kOffsetBoss,
                         "kOffsetBoss",
                         {},
                         {{ITestTwice::kDefaultIID, kTestTwiceImpl}, {ITestValue::kDefaultIID, kTestOffsetValueImpl},
                          {ITestTag::kDefaultIID, kTestTagTwoImpl}}});
  set.classes.push_back({kPlainBoss,
                         "kPlainBoss",
                         {},
                         {{ITestTwice::kDefaultIID, kTestTwiceImpl}, {ITestValue::kDefaultIID, kTestValueImpl},
                          {ITestTag::kDefaultIID, kTestTagTwoImpl}}});
  ASSERT_TRUE(hostkernel::ApplyDefinitions(std::move(set)).ok());
  for (ClassID cls : {kOffsetBoss, kPlainBoss}) {
    SCOPED_TRACE(cls.Get());
    std::vector<InterfacePtr<ITestValue>> values;
    for (int32 i = 0; i < 3; ++i) {
      values.emplace_back(static_cast<ITestValue*>(CreateObject(cls, ITestValue::kDefaultIID)));
      ASSERT_TRUE(values.back());
      values.back()->SetValue(10 * (i + 1));
    }
    for (int32 i = 0; i < 3; ++i) {
      InterfacePtr<ITestTwice> twice(values[size_t(i)].get());
      ASSERT_TRUE(twice);
      EXPECT_EQ(twice->Twice(), 20 * (i + 1));
      InterfacePtr<ITestTag> tag(twice.get());
      EXPECT_EQ(tag->Tag(), 2);
      InterfacePtr<ITestValue> back(tag.get());
      EXPECT_EQ(back.get(), values[size_t(i)].get());
      EXPECT_EQ(GetBossOf(back)->GetImplementationID(back), cls == kOffsetBoss ? kTestOffsetValueImpl : kTestValueImpl);
    }
    values.clear();
  }
  EXPECT_EQ(ValueCounts().built, 6);
  EXPECT_EQ(ValueCounts().destroyed, 6);
}

// Views that keep nothing of their own: a compact object with no pointer to its boss.
class CompactTwice : public hostkernel::CompactUnknown<ITestTwice> {
 public:
  using CompactUnknown::CompactUnknown;
  int32 Twice() const override {
    InterfacePtr<ITestValue> value(this);
    return value ? 2 * value->GetValue() : -1;
  }
};
template <int32 N>
class CompactTag : public hostkernel::CompactUnknown<ITestTag> {
 public:
  using CompactUnknown::CompactUnknown;
  int32 Tag() const override { return N; }
};

TEST_F(BossTest, CompactImplementationsReachTheirOwnBoss) {
  // Table: the class's interfaces, compact ones among stateful ones, one compact implementation
  // under two IIDs, an odd count of them (the block then starts with padding) and an even one.
  constexpr ImplementationID kCompactTwiceImpl{9070130}, kCompactTagImpl{9070131}, kCompactTag5Impl{9070132};
  constexpr IID kOtherTwiceIID{9070011}, kLaterTagIID{9070012};
  constexpr ClassID kOddBoss{9070207}, kEvenBoss{9070208};
  hostkernel::DefinitionSet set;
  set.source = "test";
  set.implementations.push_back(hostkernel::MakeHostImplementation<CompactTwice>(kCompactTwiceImpl, "twice"));
  set.implementations.push_back(hostkernel::MakeHostImplementation<CompactTag<4>>(kCompactTagImpl, "tag"));
  set.implementations.push_back(hostkernel::MakeHostImplementation<CompactTag<5>>(kCompactTag5Impl, "tag5"));
  set.classes.push_back({kOddBoss,
                         "kOddBoss",
                         {},
                         {{ITestTwice::kDefaultIID, kCompactTwiceImpl},
                          {ITestValue::kDefaultIID, kTestValueImpl},
                          {kOtherTwiceIID, kCompactTwiceImpl},
                          {ITestTag::kDefaultIID, kCompactTagImpl}}});
  set.classes.push_back({kEvenBoss,
                         "kEvenBoss",
                         {},
                         {{ITestTwice::kDefaultIID, kCompactTwiceImpl},
                          {ITestTag::kDefaultIID, kCompactTagImpl},
                          {ITestValue::kDefaultIID, kTestOffsetValueImpl}}});
  ASSERT_TRUE(hostkernel::ApplyDefinitions(std::move(set)).ok());
  const int32 before = hostkernel::Boss::LiveBossCount();
  for (ClassID cls : {kOddBoss, kEvenBoss}) {
    SCOPED_TRACE(cls.Get());
    std::vector<InterfacePtr<ITestValue>> values;
    for (int32 i = 0; i < 3; ++i) {
      values.emplace_back(static_cast<ITestValue*>(CreateObject(cls, ITestValue::kDefaultIID)));
      ASSERT_TRUE(values.back());
      values.back()->SetValue(i + 1);
    }
    for (int32 i = 0; i < 3; ++i) {
      InterfacePtr<ITestTwice> twice(values[size_t(i)].get());
      ASSERT_TRUE(twice);
      EXPECT_EQ(twice->Twice(), 2 * (i + 1));
      EXPECT_EQ(GetBossOf(twice), GetBossOf(values[size_t(i)]));
      EXPECT_EQ(GetBossOf(twice)->GetImplementationID(twice), kCompactTwiceImpl);
      InterfacePtr<ITestTag> tag(twice.get());
      ASSERT_TRUE(tag);
      EXPECT_EQ(tag->Tag(), 4);
      InterfacePtr<ITestValue> back(tag.get());
      EXPECT_EQ(back.get(), values[size_t(i)].get());
      if (cls == kOddBoss) {
        InterfacePtr<ITestTwice> other(static_cast<ITestTwice*>(values[size_t(i)]->QueryInterface(kOtherTwiceIID)));
        EXPECT_EQ(other.get(), twice.get());
      }
    }
    // A compact implementation put onto the class later has no place in the bosses made before: they
    // go without that interface and keep the others; bosses made after have it.
    hostkernel::DefinitionSet later;
    later.source = "later";
    later.addIns.push_back({cls, {{kLaterTagIID, kCompactTag5Impl}}});
    ASSERT_TRUE(hostkernel::ApplyDefinitions(std::move(later)).ok());
    EXPECT_EQ(values[0]->QueryInterface(kLaterTagIID), nullptr);
    EXPECT_EQ(InterfacePtr<ITestTwice>(values[0].get())->Twice(), 2);
    InterfacePtr<ITestValue> fresh(static_cast<ITestValue*>(CreateObject(cls, ITestValue::kDefaultIID)));
    InterfacePtr<ITestTag> lateTag(static_cast<ITestTag*>(fresh->QueryInterface(kLaterTagIID)));
    ASSERT_TRUE(lateTag);
    EXPECT_EQ(lateTag->Tag(), 5);
    EXPECT_EQ(InterfacePtr<ITestValue>(lateTag.get()).get(), fresh.get());
  }
  EXPECT_EQ(hostkernel::Boss::LiveBossCount(), before);
}

TEST_F(BossTest, ABossMadeAfterOthersOfItsClassWentStartsFresh) {
  // Table: classes whose first boss tells how the later ones lie (objects at their places or not).
  // Bosses made and gone in turn, and several alive at once, each get objects of their own, built
  // anew with their first values.
  hostkernel::DefinitionSet set;
  set.source = "test";
  constexpr ClassID kOffsetAgainBoss{9070210};
  set.classes.push_back(
      {kOffsetAgainBoss,
       "kOffsetAgainBoss",
       {},
       {{ITestValue::kDefaultIID, kTestOffsetValueImpl}, {ITestTwice::kDefaultIID, kTestTwiceImpl}}});
  ASSERT_TRUE(hostkernel::ApplyDefinitions(std::move(set)).ok());
  const struct {
    ClassID cls;
    int32 first;
  } cases[] = {{kPairBoss, 21}, {kOffsetAgainBoss, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cls.Get());
    ValueCounts() = {};
    for (int32 round = 0; round < 3; ++round) {
      {
        InterfacePtr<ITestValue> gone(static_cast<ITestValue*>(CreateObject(c.cls, ITestValue::kDefaultIID)));
        ASSERT_TRUE(gone);
        EXPECT_EQ(gone->GetValue(), c.first);
        gone->SetValue(100 + round);
      }
      std::vector<InterfacePtr<ITestValue>> alive;
      for (int32 i = 0; i < 3; ++i) {
        alive.emplace_back(static_cast<ITestValue*>(CreateObject(c.cls, ITestValue::kDefaultIID)));
        ASSERT_TRUE(alive.back());
        EXPECT_EQ(alive.back()->GetValue(), c.first);
        alive.back()->SetValue(i);
      }
      for (int32 i = 0; i < 3; ++i) {
        EXPECT_EQ(alive[size_t(i)]->GetValue(), i);
        EXPECT_EQ(InterfacePtr<ITestTwice>(alive[size_t(i)].get())->Twice(), 2 * i);
      }
    }
    EXPECT_EQ(ValueCounts().built, 12);
    EXPECT_EQ(ValueCounts().destroyed, 12);
  }
}

TEST_F(BossTest, EveryClassBuildsFromItsOwnCurrentPlan) {
  // Many classes, made in turn, each answer their own implementations; after add-ins onto some of
  // them, new bosses of those have the added interface from the start (a compact one cannot be
  // added to a boss made before) and the others do not.
  constexpr ImplementationID kCompactTag6Impl{9070133};
  constexpr IID kAddedTagIID{9070013};
  constexpr uint32 kFirst = 9071000, kClasses = 300;
  hostkernel::DefinitionSet set;
  set.source = "test";
  set.implementations.push_back(hostkernel::MakeHostImplementation<CompactTag<6>>(kCompactTag6Impl, "tag6"));
  for (uint32 i = 0; i < kClasses; ++i)
    set.classes.push_back({ClassID{kFirst + i},
                           "kManyBoss" + std::to_string(i),
                           {},
                           {{ITestTag::kDefaultIID, i % 2 ? kTestTagTwoImpl : kTestTagOneImpl}}});
  ASSERT_TRUE(hostkernel::ApplyDefinitions(std::move(set)).ok());
  const int32 before = hostkernel::Boss::LiveBossCount();
  auto tagOf = [](uint32 i, IID iid) {
    InterfacePtr<ITestTag> tag(static_cast<ITestTag*>(CreateObject(ClassID{kFirst + i}, iid)));
    return tag ? tag->Tag() : 0;
  };
  for (int round = 0; round < 2; ++round)
    for (uint32 i = 0; i < kClasses; ++i) ASSERT_EQ(tagOf(i, ITestTag::kDefaultIID), i % 2 ? 2 : 1) << i;

  hostkernel::DefinitionSet later;
  later.source = "later";
  for (uint32 i = 0; i < kClasses; i += 3)
    later.addIns.push_back({ClassID{kFirst + i}, {{kAddedTagIID, kCompactTag6Impl}}});
  ASSERT_TRUE(hostkernel::ApplyDefinitions(std::move(later)).ok());
  for (uint32 i = 0; i < kClasses; ++i) {
    ASSERT_EQ(tagOf(i, kAddedTagIID), i % 3 ? 0 : 6) << i;
    ASSERT_EQ(tagOf(i, ITestTag::kDefaultIID), i % 2 ? 2 : 1) << i;
  }
  EXPECT_EQ(hostkernel::Boss::LiveBossCount(), before);
}

TEST_F(BossTest, BossesMadeQueriedAndReleasedOnSeveralThreadsAtOnceAreCountedOnce) {
  // Threads make bosses of classes no one asked for before and share one boss made before any thread
  // ran; every boss goes exactly once, and the shared one lives until its last reference goes.
  constexpr ClassID kSharedBoss{9070209};
  constexpr uint32 kFirst = 9072000, kClasses = 40;
  hostkernel::DefinitionSet set;
  set.source = "test";
  set.classes.push_back(
      {kSharedBoss,
       "kSharedBoss",
       {},
       {{ITestTag::kDefaultIID, kTestTagOneImpl}, {ITestTwice::kDefaultIID, kTestTwiceImpl}}});
  for (uint32 i = 0; i < kClasses; ++i)
    set.classes.push_back(
        {ClassID{kFirst + i},
         "kThreadBoss" + std::to_string(i),
         {},
         {{ITestTwice::kDefaultIID, kTestTwiceImpl}, {ITestTag::kDefaultIID, kTestTagTwoImpl}}});
  ASSERT_TRUE(hostkernel::ApplyDefinitions(std::move(set)).ok());
  const int32 before = hostkernel::Boss::LiveBossCount();
  InterfacePtr<ITestTag> shared(static_cast<ITestTag*>(CreateObject(kSharedBoss, ITestTag::kDefaultIID)));
  ASSERT_TRUE(shared);
  std::atomic<int32> wrong{0};
  std::vector<std::thread> threads;
  for (uint32 t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (uint32 n = 0; n < 2000; ++n) {
        InterfacePtr<ITestTwice> twice(static_cast<ITestTwice*>(
            CreateObject(ClassID{kFirst + (n * 7 + t) % kClasses}, ITestTwice::kDefaultIID)));
        InterfacePtr<ITestTag> tag(twice.get());
        if (!twice || !tag || tag->Tag() != 2 || twice->Twice() != -1) ++wrong;
        InterfacePtr<ITestTwice> other(shared.get());
        if (!other || InterfacePtr<ITestTag>(other.get()).get() != shared.get()) ++wrong;
      }
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(hostkernel::Boss::LiveBossCount(), before + 1);
  EXPECT_EQ(shared->Tag(), 1);
  shared.reset();
  EXPECT_EQ(hostkernel::Boss::LiveBossCount(), before);
}

// Hands out UIDs and builds the boss at a UID the way a database does, and remembers what it was asked.
class CreatingDataBase : public FakeDataBase {
 public:
  ~CreatingDataBase() override {
    if (fBoss) fBoss->Release();
  }
  UID NewUID(ClassID cls) override {
    askedClass = cls;
    return UID{12};
  }
  IQRUnknown* Instantiate(UID uid, IID iid) override {
    if (!fBoss) fBoss = hostkernel::NewBoss(askedClass, this, uid);
    return fBoss ? fBoss->QueryInterface(iid) : nullptr;
  }
  ClassID askedClass;

 private:
  IQRBoss* fBoss = nullptr;
};

TEST_F(BossTest, CreateObjectInADataBaseTakesAFreshUIDThenInstantiatesIt) {
  // The database chooses the UID and owns the boss; the caller gets the asked interface.
  CreatingDataBase db;
  InterfacePtr<ITestValue> value(
      static_cast<ITestValue*>(CreateObject(&db, kPairBoss, ITestValue::kDefaultIID)));
  ASSERT_TRUE(value);
  EXPECT_EQ(db.askedClass, kPairBoss);
  EXPECT_EQ(GetUIDRef(value), UIDRef(&db, UID{12}));
  EXPECT_EQ(CreateObject(nullptr, kPairBoss, ITestValue::kDefaultIID), nullptr);
}

TEST(BossNoSession, NothingIsMadeWithoutASession) {
  // Before a session starts there are no classes: creation answers nil.
  EXPECT_FALSE(hostkernel::IsClassDefined(kSessionBoss));
  EXPECT_EQ(hostkernel::NewBoss(kSessionBoss, nullptr, kInvalidUID), nullptr);
  EXPECT_EQ(CreateObject(kSessionBoss, ISession::kDefaultIID), nullptr);
  EXPECT_EQ(UtilsBoss::QueryUtils(ITestValue::kDefaultIID), nullptr);
}

}  // namespace
}  // namespace kerneltest
