// Link questions on the utilities boss: an item's link, embedded content, files, copying, documents.
#include "host/ILinkCopyCheck.h"
#include "host/ILinkResourceUtils.h"
#include "host/ILinkUtils.h"
#include "host/Session.h"
#include "host/link/LinkTestSupport.h"
#include "link/LinkModel.h"

namespace linktest {
namespace {

using hostlink::LinkSpec;

class LinkUtilsTest : public LinkFixture {};

TEST_F(LinkUtilsTest, FindsTheLinkAndFileOfAnItem) {
  // The utilities find an item's link and its file; an item without a link answers an invalid UID.
  std::filesystem::path file = MakeFile("a.png", "x");
  UID link = Make(FileSpec("a.png"), UID(40));
  InterfacePtr<ILinkUtils> utils(UtilsBoss::QueryUtils<ILinkUtils>());
  ASSERT_TRUE(utils);
  UIDRef found = utils->FindLink(UIDRef(fDB.get(), UID(40)));
  EXPECT_EQ(found, UIDRef(fDB.get(), link));
  EXPECT_FALSE(utils->FindLink(UIDRef(fDB.get(), UID(41))).GetUID().IsValid());
  QLFile out;
  ASSERT_TRUE(utils->GetLinkedFile(UIDRef(fDB.get(), UID(40)), &out));
  EXPECT_EQ(out.GetPath(), file);
  EXPECT_FALSE(utils->GetLinkedFile(UIDRef(fDB.get(), UID(41)), &out));
  EXPECT_FALSE(utils->IsEmbedded(UIDRef(fDB.get(), UID(40))));
  EXPECT_FALSE(utils->IsURLLink(found));
  InterfacePtr<ILink> l = Get<ILink>(link);
  QLFile viaLink;
  ASSERT_TRUE(utils->FileOfLink(l.get(), &viaLink));
  EXPECT_EQ(viaLink.GetPath(), file);
  QLFile viaURI;
  ASSERT_TRUE(utils->FileOfURI(ResourceOf(link)->GetURI(), &viaURI));
  EXPECT_EQ(viaURI.GetPath(), file);
  EXPECT_FALSE(utils->FileOfURI(URI("https://example.invalid/a.png"), &viaURI));
}

TEST_F(LinkUtilsTest, AnItemsLinkFollowsLinksMadeAndDeleted) {
  // The item's link is looked up in an index of the database's links: a link made, deleted or moved
  // to another item shows at the next question, and the first link of an item is the one found.
  MakeFile("a.png", "x");
  MakeFile("b.png", "x");
  InterfacePtr<ILinkUtils> utils(UtilsBoss::QueryUtils<ILinkUtils>());
  ASSERT_TRUE(utils);
  const auto linkOf = [&](uint32 item) { return utils->FindLink(UIDRef(fDB.get(), UID(item))).GetUID(); };
  const UID first = Make(FileSpec("a.png"), UID(40));
  EXPECT_EQ(linkOf(40), first);
  EXPECT_FALSE(linkOf(41).IsValid());
  const UID second = Make(FileSpec("b.png"), UID(41));
  EXPECT_EQ(linkOf(41), second);
  const UID again = Make(FileSpec("b.png"), UID(40));
  EXPECT_EQ(linkOf(40), first) << "the first link of the item";
  hostlink::DeleteLink(fDB.get(), first);
  EXPECT_EQ(linkOf(40), again);
  hostlink::SetLinkObject(fDB.get(), again, UID(42));
  EXPECT_FALSE(linkOf(40).IsValid());
  EXPECT_EQ(linkOf(42), again);
}

// Records one step of changes as an undo would, and plays a step back, answering the step that
// plays it forward again (undo gives redo and redo gives undo).
class StepRecorder final : public IDBChangeRecorder {
 public:
  struct Change {
    enum class Kind { kImage, kCreate, kDelete } kind;
    UID uid;
    ImplementationID impl = kInvalidImpl;
    std::vector<uint8> image;
    IDataBase::Snapshot snapshot;
  };
  using Step = std::vector<Change>;

  // Runs `change` as one step of `db`'s changes and answers what it recorded.
  template <class F>
  Step Record(hostdb::DataBase* db, F change) {
    fStep.clear();
    db->SetChangeRecorder(this);
    change();
    db->SetChangeRecorder(nullptr);
    return std::move(fStep);
  }
  static Step PlayBack(IDataBase* db, const Step& step) {
    Step inverse;
    for (auto c = step.rbegin(); c != step.rend(); ++c) {
      switch (c->kind) {
        case Change::Kind::kImage:
          inverse.push_back({Change::Kind::kImage, c->uid, c->impl, db->CaptureImage(c->uid, c->impl), {}});
          db->RestoreImage(c->uid, c->impl, c->image);
          break;
        case Change::Kind::kCreate:
          inverse.push_back({Change::Kind::kDelete, c->uid, kInvalidImpl, {}, db->CaptureSnapshot(c->uid)});
          db->DeleteUID(c->uid);
          break;
        case Change::Kind::kDelete:
          inverse.push_back({Change::Kind::kCreate, c->uid, kInvalidImpl, {}, {}});
          db->Resurrect(c->uid, c->snapshot);
          break;
      }
    }
    return inverse;
  }

  void RecordBeforeImage(IDataBase*, UID uid, ImplementationID impl, std::vector<uint8> image) override {
    fStep.push_back({Change::Kind::kImage, uid, impl, std::move(image), {}});
  }
  void RecordCreate(IDataBase*, UID uid) override {
    fStep.push_back({Change::Kind::kCreate, uid, kInvalidImpl, {}, {}});
  }
  void RecordDelete(IDataBase*, UID uid, IDataBase::Snapshot snapshot) override {
    fStep.push_back({Change::Kind::kDelete, uid, kInvalidImpl, {}, std::move(snapshot)});
  }

 private:
  Step fStep;
};

TEST_F(LinkUtilsTest, AnItemsLinkStaysRightThroughEditsUndoRedoAndRollback) {
  // The index of items' links is kept while only other objects change and follows every change of a
  // link, whichever way it comes: each answer equals the first top-level link naming the item.
  MakeFile("a.png", "x");
  InterfacePtr<ILinkUtils> utils(UtilsBoss::QueryUtils<ILinkUtils>());
  ASSERT_TRUE(utils);
  hostdb::DataBase* db = fDB.get();
  const UID itemA = db->NewUID(kTestDocBoss);
  const UID itemB = db->NewUID(kTestDocBoss);
  const UID other = db->NewUID(kTestDocBoss);
  const UID elsewhere(4000);  // an item no object stands for yet
  const auto linkOf = [&](UID item) { return utils->FindLink(UIDRef(db, item)).GetUID(); };
  const auto walked = [&](UID item) {
    for (UID link : hostlink::ListTopLevelLinks(db))
      if (Get<ILink>(link)->GetObject() == item) return link;
    return kInvalidUID;
  };
  // Each check names every item's expected link (kInvalidUID for none), compares them with a walk
  // over the links, and repeats the question after an edit of an unrelated object.
  const auto expect = [&](const char* when, UID a, UID b, UID e) {
    SCOPED_TRACE(when);
    for (int round = 0; round < 2; ++round) {
      EXPECT_EQ(linkOf(itemA), a);
      EXPECT_EQ(linkOf(itemB), b);
      EXPECT_EQ(linkOf(elsewhere), e);
      EXPECT_FALSE(linkOf(other).IsValid());
      for (UID item : {itemA, itemB, elsewhere, other}) EXPECT_EQ(linkOf(item), walked(item));
      db->NotePreDirty(other, kInvalidImpl);
    }
  };
  StepRecorder recorder;
  UID a, b;
  const auto makeA = recorder.Record(db, [&] { a = Make(FileSpec("a.png"), itemA); });
  expect("a link made", a, kInvalidUID, kInvalidUID);
  const auto makeB = recorder.Record(db, [&] { b = Make(FileSpec("a.png"), itemB); });
  expect("a second link made", a, b, kInvalidUID);
  const auto move = recorder.Record(db, [&] { hostlink::SetLinkObject(db, b, elsewhere); });
  expect("a link re-pointed", a, kInvalidUID, b);
  // Deleting an item deletes its link, as the document's delete does.
  const auto deleteA = recorder.Record(db, [&] {
    hostlink::DeleteLink(db, a);
    db->DeleteUID(itemA);
  });
  expect("an item deleted with its link", kInvalidUID, kInvalidUID, b);
  const auto redoDelete = StepRecorder::PlayBack(db, deleteA);
  expect("the deletion undone", a, kInvalidUID, b);
  const auto undoDelete = StepRecorder::PlayBack(db, redoDelete);
  expect("the deletion redone", kInvalidUID, kInvalidUID, b);
  StepRecorder::PlayBack(db, undoDelete);
  expect("the deletion undone again", a, kInvalidUID, b);
  StepRecorder::PlayBack(db, move);
  expect("the re-pointing undone", a, b, kInvalidUID);

  db->BeginTransaction();
  hostlink::DeleteLink(db, b);
  const UID c = Make(FileSpec("a.png"), elsewhere);
  expect("in a transaction", a, kInvalidUID, c);
  db->AbortTransaction();
  expect("the transaction rolled back", a, b, kInvalidUID);

  StepRecorder::PlayBack(db, makeB);
  expect("the second link's making undone", a, kInvalidUID, kInvalidUID);
  StepRecorder::PlayBack(db, makeA);
  expect("the first link's making undone", kInvalidUID, kInvalidUID, kInvalidUID);
}

struct CopyCase {
  const char* name;
  hostlink::LinkKind kind;
  const char* path;
  bool fileExists;
  uint8 toCopy;
};

TEST_F(LinkUtilsTest, OnlyAvailableFilesAreCopied) {
  // Packaging copies links to files that exist, never URLs, embedded content or missing files.
  const CopyCase cases[] = {
      {"file present", hostlink::LinkKind::kFile, "a.png", true, 1},
      {"file missing", hostlink::LinkKind::kFile, "b.png", false, 0},
      {"url", hostlink::LinkKind::kURL, "https://example.invalid/c.png", false, 0},
      {"embedded", hostlink::LinkKind::kEmbedded, "", false, 0},
  };
  InterfacePtr<ILinkCopyCheck> check(UtilsBoss::QueryUtils<ILinkCopyCheck>());
  ASSERT_TRUE(check);
  for (const CopyCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.fileExists) MakeFile(c.path, "x");
    LinkSpec spec;
    spec.kind = c.kind;
    spec.path = c.path;
    UID uid = Make(spec);
    EXPECT_EQ(check->IsLinkToCopy(UIDRef(fDB.get(), uid)), c.toCopy);
  }
  EXPECT_EQ(check->IsLinkToCopy(UIDRef(fDB.get(), fDB->GetRootUID())), 0);
}

TEST_F(LinkUtilsTest, EmbeddedAndDocumentLinks) {
  // An embedded item is reported embedded; a link to a Quillane document is a document link.
  LinkSpec embedded;
  embedded.kind = hostlink::LinkKind::kEmbedded;
  Make(embedded, UID(60));
  MakeFile("chapter.qdoc", "{}");
  UID doc = Make(FileSpec("chapter.qdoc"), UID(61));
  UID png = Make(FileSpec("a.png"), UID(62));
  InterfacePtr<ILinkUtils> utils(UtilsBoss::QueryUtils<ILinkUtils>());
  InterfacePtr<ILinkResourceUtils> res(UtilsBoss::QueryUtils<ILinkResourceUtils>());
  ASSERT_TRUE(utils && res);
  EXPECT_TRUE(utils->IsEmbedded(UIDRef(fDB.get(), UID(60))));
  EXPECT_TRUE(res->IsDocumentLink(Get<ILink>(doc).get()));
  EXPECT_TRUE(res->IsDocumentResource(UIDRef(fDB.get(), doc)));
  EXPECT_TRUE(res->IsDocumentResource(UIDRef(fDB.get(), Get<ILink>(doc)->GetResourceUID())));
  EXPECT_FALSE(res->IsDocumentLink(Get<ILink>(png).get()));
  EXPECT_FALSE(res->IsDocumentLink(nullptr));
}

}  // namespace
}  // namespace linktest
