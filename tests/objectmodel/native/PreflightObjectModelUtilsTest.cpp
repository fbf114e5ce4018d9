// The object-model utilities: the identifiers they build for a document, its spread, page item,
// story text, composed runs and table areas, byte for byte, with the preflight manager's numbers.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "engine/ManagersTestSession.h"
#include "host/DocumentIDs.h"
#include "host/IDataBase.h"
#include "host/IDocItemList.h"
#include "host/IDocument.h"
#include "host/ISpread.h"
#include "host/ISpreadList.h"
#include "host/IStoryList.h"
#include "host/Session.h"
#include "objectmodel/native/IPreflightObjectModelUtils.h"
#include "objectmodel/native/ObjectTypes.h"

namespace {

hostkernel::DefinitionSet ObjectModelUtils() {
  hostkernel::DefinitionSet set;
  set.addIns.push_back({kUtilsBoss, {{kPreflightObjectModelUtilsIID, kPreflightObjectModelUtilsImpl}}});
  return set;
}

// The instance data as 32-bit words in the host's byte order.
std::vector<uint32> Words(const PreflightObjectID& id) {
  std::vector<uint32> words(id.GetInstanceDataSize() / 4);
  if (!words.empty()) std::memcpy(words.data(), id.GetInstanceData(), words.size() * 4);
  return words;
}

class PreflightObjectModelUtilsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(fSession.problem(), "");
    fUtils = InterfacePtr<IPreflightObjectModelUtils>(UtilsBoss::QueryUtils<IPreflightObjectModelUtils>());
    ASSERT_TRUE(fUtils);
    // A document seen before gives the one under test number 2.
    IDocument* raw = nullptr;
    ASSERT_TRUE(hostdoc::NewDocument(nullptr, &raw).ok());
    fFirst.reset(raw);
    PreflightObjectID first;
    fUtils->MakeDocumentObjectID(first, fFirst);
    ASSERT_EQ(first.GetDocumentID(), 1u);
    const QLFile model(std::filesystem::path(QUILL_SOURCE_DIR) / "tests/host/document/fixtures/model.qdoc");
    ASSERT_TRUE(hostdoc::OpenDocument(model, hostdoc::OpenMode::kNormal, &raw).ok());
    fDoc.reset(raw);
    fDB = fDoc->GetDocDataBase();
  }

  UID FirstOfClass(ClassID cls) const {
    for (UID uid : fDB->GetAllUIDs())
      if (fDB->GetClass(uid) == cls) return uid;
    return kInvalidUID;
  }
  InterfacePtr<IQRUnknown> Object(UID uid) const {
    return InterfacePtr<IQRUnknown>(fDB->Instantiate(uid, kBossInfoIID));
  }
  UIDRef Story() const {
    InterfacePtr<IStoryList> stories(fDoc, kStoryListIID);
    return UIDRef(fDB, stories->GetNthStoryUID(0));
  }

  enginetest::ManagersTestSession fSession{ObjectModelUtils()};
  InterfacePtr<IPreflightObjectModelUtils> fUtils;
  InterfacePtr<IDocument> fFirst;
  InterfacePtr<IDocument> fDoc;
  IDataBase* fDB = nullptr;
};

TEST_F(PreflightObjectModelUtilsTest, UIDKindsCarryTheTypeTheNumberAndTheUID) {
  // Document, spread, page item, spelling and tracked changes: the type, document number 2 and one
  // word holding the object's UID.
  const UID root = fDB->GetRootUID();
  InterfacePtr<ISpreadList> spreads(fDoc, kSpreadListIID);
  const UID spread = spreads->GetNthSpreadUID(0);
  const UID item = FirstOfClass(kSplineItemBoss);
  ASSERT_TRUE(spread.IsValid() && item.IsValid());
  struct Case {
    const char* name;
    PreflightObjectID id;
    ClassID type;
    UID uid;
  };
  PreflightObjectID d, s, p, sp, tc;
  const Case cases[] = {
      {"document", fUtils->MakeDocumentObjectID(d, fDoc), kOTDocument, root},
      {"spread", fUtils->MakeSpreadObjectID(s, Object(spread)), kOTSpread, spread},
      {"page item", fUtils->MakePageItemObjectID(p, Object(item)), kOTPageItem, item},
      {"spelling", fUtils->MakeSpellingObjectID(sp, fDoc), kOTSpelling, root},
      {"tracked change", fUtils->MakeTrackedChangeObjectID(tc, fDoc), kOTTrackedChange, root},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.id.GetClassID(), c.type);
    EXPECT_EQ(c.id.GetDocumentID(), 2u);
    EXPECT_EQ(Words(c.id), (std::vector<uint32>{c.uid.Get()}));
  }
  EXPECT_EQ(d.GetClassID().Get(), 80386u);
}

TEST_F(PreflightObjectModelUtilsTest, AnObjectInNoDatabaseGivesTheNilIdentifier) {
  // Nil, or a boss that no document holds, names nothing.
  PreflightObjectID id(kOTPage, 9, 0, nullptr);
  EXPECT_TRUE(fUtils->MakePageItemObjectID(id, nullptr).IsNil());
  InterfacePtr<IPreflightOptions> free(
      static_cast<IPreflightOptions*>(CreateObject(kPreflightOptionsBoss, kPreflightOptionsIID)));
  EXPECT_TRUE(fUtils->MakeDocumentObjectID(id, free).IsNil());
}

TEST_F(PreflightObjectModelUtilsTest, TextRangesKeepTheirStartAndLength) {
  // Seven words: story, thread owner (the story owns its own thread), thread key, parcel-list holder
  // (the story), parcel key (the default key: this story is shown in no frame, so its text lies in
  // no parcel), the start from the thread's start, length. A character is the range of length 1
  // under its own type.
  const UIDRef story = Story();
  ASSERT_TRUE(story.GetUID().IsValid());
  const uint32 s = story.GetUID().Get();
  struct Case {
    bool character;
    int32 start;
    int32 length;
    ClassID type;
    std::vector<uint32> words;
  };
  const Case cases[] = {
      {false, 0, 5, kOTTextRange, {s, s, 0, s, 0, 0, 5}},
      {false, 2, 3, kOTTextRange, {s, s, 0, s, 0, 2, 3}},
      {true, 2, 1, kOTTextCharacter, {s, s, 0, s, 0, 2, 1}},
      {true, 4, 1, kOTTextCharacter, {s, s, 0, s, 0, 4, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    PreflightObjectID id;
    if (c.character)
      fUtils->MakeTextCharacterObjectID(id, story, c.start);
    else
      fUtils->MakeTextRangeObjectID(id, story, c.start, c.length);
    EXPECT_EQ(id.GetClassID(), c.type);
    EXPECT_EQ(id.GetDocumentID(), 2u);
    EXPECT_EQ(id.GetInstanceDataSize(), 28u);
    EXPECT_EQ(Words(id), c.words);
  }
  PreflightObjectID none;
  EXPECT_TRUE(fUtils->MakeTextRangeObjectID(none, UIDRef(), 0, 1).IsNil());
}

TEST_F(PreflightObjectModelUtilsTest, AnIndexOutsideAnyComposedRunGivesNil) {
  // The host composes no runs, so neither a run nor an adornment of one is found.
  PreflightObjectID id(kOTPage, 9, 0, nullptr);
  EXPECT_TRUE(fUtils->MakeWaxRunObjectID(id, Story(), 0).IsNil());
  id = PreflightObjectID(kOTPage, 9, 0, nullptr);
  EXPECT_TRUE(fUtils->MakeWaxRunAdornmentObjectID(id, Story(), 1, ClassID{12345}).IsNil());
}

TEST_F(PreflightObjectModelUtilsTest, TableAreasFollowWhichReferencesAreValid) {
  // Neither reference: nil. A bad area: the frame, else the table, as a UID kind. An area: 24 bytes
  // of frame (0 without one), table and the four coordinates, under OTTableFrameArea or OTTableArea.
  const UIDRef table(fDB, UID(700));
  const UIDRef frame(fDB, UID(701));
  const GridArea bad;
  const GridArea area{1, 2, 3, 4};
  struct Case {
    const char* name;
    UIDRef table, frame;
    GridArea area;
    ClassID type;
    std::vector<uint32> words;
  };
  const Case cases[] = {
      {"nothing", UIDRef(), UIDRef(), area, kInvalidClass, {}},
      {"table, bad area", table, UIDRef(), bad, kOTTableFrame, {700}},
      {"frame, bad area", table, frame, bad, kOTTableFrame, {701}},
      {"frame area", table, frame, area, kOTTableFrameArea, {701, 700, 1, 2, 3, 4}},
      {"table area", table, UIDRef(), area, kOTTableArea, {0, 700, 1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PreflightObjectID id(kOTPage, 9, 0, nullptr);
    fUtils->MakeTableCellObjectID(id, c.table, c.frame, c.area);
    EXPECT_EQ(id.GetClassID(), c.type);
    EXPECT_EQ(Words(id), c.words);
    EXPECT_EQ(id.GetDocumentID(), id.IsNil() ? 0u : 2u);
  }
}

TEST_F(PreflightObjectModelUtilsTest, IdentifiersRoundTripThroughTheirSerializedForm) {
  // What the utilities build comes back equal, with an equal hash word, from its serialized bytes.
  PreflightObjectID doc, range, area;
  fUtils->MakeDocumentObjectID(doc, fDoc);
  fUtils->MakeTextRangeObjectID(range, Story(), 1, 2);
  fUtils->MakeTableCellObjectID(area, UIDRef(fDB, UID(700)), UIDRef(), GridArea{0, 0, 1, 1});
  for (const PreflightObjectID* id : {&doc, &range, &area}) {
    std::vector<uint8> bytes(id->GetSerializedSize());
    ASSERT_EQ(id->SerializeTo(bytes.data(), uint32(bytes.size())), bytes.size());
    PreflightObjectID back;
    ASSERT_EQ(back.SerializeFrom(uint32(bytes.size()), bytes.data()), kSuccess);
    EXPECT_EQ(back, *id);
    EXPECT_EQ(back.GetHashWord(), id->GetHashWord());
  }
}

}  // namespace

namespace {

// The model document: spreads [i], [1, 2], [3] (page names), bleed 9 except inside 0.
class PreflightScopeTest : public PreflightObjectModelUtilsTest {
 protected:
  InterfacePtr<IPreflightOptions> Range(const char* range) {
    InterfacePtr<IPreflightOptions> o(
        static_cast<IPreflightOptions*>(CreateObject(kPreflightOptionsBoss, kPreflightOptionsIID)));
    o->SetTransientID(range ? 1 : 0);
    if (range) o->SetTransientText(QRString(range));
    return o;
  }
  std::vector<UID> Pages() const {
    InterfacePtr<IDocItemList> pages(fDoc, kDocItemListIID);
    return pages->GetPages().UIDs();
  }
  std::vector<UID> Spreads() const {
    InterfacePtr<ISpreadList> spreads(fDoc, kSpreadListIID);
    return spreads->GetSpreads().UIDs();
  }
  InterfacePtr<ISpread> Spread(int32 i) const {
    return InterfacePtr<ISpread>(static_cast<ISpread*>(fDB->Instantiate(Spreads()[size_t(i)], kSpreadIID)));
  }
};

TEST_F(PreflightScopeTest, PagesAndSpreadsInScopeFollowThePageRange) {
  // Without a range every page and spread in order; with one the range's pages in range order and
  // their spreads once each; a range that does not parse puts nothing in scope.
  const std::vector<UID> p = Pages(), s = Spreads();
  ASSERT_EQ(p.size(), 4u);
  ASSERT_EQ(s.size(), 3u);
  struct Case {
    const char* range;
    std::vector<UID> pages;
    std::vector<UID> spreads;
    std::vector<UID> onSecondSpread;
  };
  const Case cases[] = {
      {nullptr, {p[0], p[1], p[2], p[3]}, {s[0], s[1], s[2]}, {p[1], p[2]}},
      {"2-3", {p[2], p[3]}, {s[1], s[2]}, {p[2]}},
      {"3,1,2", {p[3], p[1], p[2]}, {s[2], s[1]}, {p[1], p[2]}},
      {"no such page", {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.range ? c.range : "all pages");
    InterfacePtr<IPreflightOptions> options = Range(c.range);
    EXPECT_EQ(preflight::objectmodel::GetPagesInScope(options, fDB).UIDs(), c.pages);
    EXPECT_EQ(preflight::objectmodel::GetSpreadsInScope(options, fDB).UIDs(), c.spreads);
    EXPECT_EQ(preflight::objectmodel::GetSpreadPagesInScope(options, Spread(1)).UIDs(), c.onSecondSpread);
  }
  EXPECT_EQ(preflight::objectmodel::GetSpreadPages(Spread(1)).UIDs(), (std::vector<UID>{p[1], p[2]}));
  EXPECT_EQ(preflight::objectmodel::GetPagesInScope(nullptr, fDB).UIDs(), p);
}

TEST_F(PreflightScopeTest, PageAreasAreGivenUnlessTheWholeSpreadIsDrawn) {
  // All pages with the pasteboard on: no areas (the spread is drawn whole). Pasteboard off, or only
  // some pages: one area and one matrix per page in scope, grown by the bleed when asked.
  struct Case {
    const char* range;
    bool pasteboard;
    bool bleed;
    size_t areas;
  };
  const Case cases[] = {
      {nullptr, true, true, 0}, {nullptr, false, false, 2}, {"2", true, true, 1}, {"3", true, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.range ? c.range : "all") + (c.pasteboard ? " pasteboard" : "") +
                 (c.bleed ? " bleed" : ""));
    InterfacePtr<IPreflightOptions> options = Range(c.range);
    options->SetOptionPB(c.pasteboard ? kTrue : kFalse);
    std::vector<QRRect> areas{QRRect(1, 1, 2, 2)};
    std::vector<QRMatrix> matrices{QRMatrix()};
    preflight::objectmodel::GetPageAreasOfSpread(options, Spread(1), c.bleed, &areas, &matrices);
    EXPECT_EQ(areas.size(), c.areas);
    EXPECT_EQ(matrices.size(), c.areas);
  }
  InterfacePtr<IPreflightOptions> options = Range("2");
  std::vector<QRRect> plain, grown;
  std::vector<QRMatrix> matrices;
  preflight::objectmodel::GetPageAreasOfSpread(options, Spread(1), false, &plain, &matrices);
  preflight::objectmodel::GetPageAreasOfSpread(options, Spread(1), true, &grown, &matrices);
  ASSERT_EQ(plain.size(), 1u);
  ASSERT_EQ(grown.size(), 1u);
  EXPECT_EQ(plain[0].Width(), 600);
  EXPECT_EQ(plain[0].Height(), 800);
  EXPECT_EQ(grown[0],
            QRRect(plain[0].Left(), plain[0].Top() - 9, plain[0].Right() + 9, plain[0].Bottom() + 9));
}

}  // namespace

namespace {

// Counts the records destroyed, so the test sees when the last use goes.
struct CountedRecord : GraphicsRefCountedObject {
  explicit CountedRecord(int* destroyed) : fDestroyed(destroyed) {}
  ~CountedRecord() override { ++*fDestroyed; }
  int* fDestroyed;
};

TEST(GraphicsRefCountedObjectTest, TheLastReleaseDestroysTheRecordAndClearsTheHolder) {
  // A record starts with one use; each add-ref is one more; the release of the last use destroys it
  // through its virtual destructor and clears the holder; nil is ignored both ways.
  int destroyed = 0;
  GraphicsRefCountedObject* record = new CountedRecord(&destroyed);
  EXPECT_EQ(record->GetUseCount(), 1u);
  GraphicsRefCountedObjectAddRef(record);
  GraphicsRefCountedObjectAddRef(nullptr);
  EXPECT_EQ(record->GetUseCount(), 2u);
  GraphicsRefCountedObjectRelease(&record);
  EXPECT_EQ(destroyed, 0);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->GetUseCount(), 1u);
  GraphicsRefCountedObjectRelease(&record);
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(record, nullptr);
  GraphicsRefCountedObjectRelease(&record);
  GraphicsRefCountedObjectRelease(nullptr);
  EXPECT_EQ(destroyed, 1);
}

}  // namespace
