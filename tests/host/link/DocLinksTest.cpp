// The document's link query and link manager: listing, updating, copying and relinking.
#include <unistd.h>

#include "host/link/LinkTestSupport.h"

namespace linktest {
namespace {

using hostlink::LinkSpec;

class DocLinksTest : public LinkFixture {
 protected:
  InterfacePtr<IDocLinkQuery> Query() { return Get<IDocLinkQuery>(fDB->GetRootUID()); }
  InterfacePtr<IDocLinkManager> Manager() { return Get<IDocLinkManager>(fDB->GetRootUID()); }
  static std::string Read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
};

TEST_F(DocLinksTest, QueryListsInDocumentOrderWithFilters) {
  // Links list parents before children; the flags leave out children and the query filters by status.
  MakeFile("a.png", "a");
  LinkSpec parent = FileSpec("p.pdf");  // missing
  parent.children = {FileSpec("a.png")};
  UID p = Make(parent, UID(10));
  UID a = Make(FileSpec("a.png"), UID(11));
  UID child = Get<ILink>(p)->GetChildLinks()[0];

  std::vector<UID> out;
  EXPECT_EQ(Query()->QueryLinks(LinkQuery{}, &out, 0), 3);
  EXPECT_EQ(out, (std::vector<UID>{p, child, a}));
  EXPECT_EQ(
      Query()->QueryLinks(LinkQuery{}, &out, IDocLinkQuery::kInDocumentOrder | IDocLinkQuery::kTopLevelOnly),
      2);
  EXPECT_EQ(out, (std::vector<UID>{p, a}));
  EXPECT_EQ(Query()->QueryLinks(LinkQuery{{ILink::kLinkMissing}}, &out, 0), 1);
  EXPECT_EQ(out, (std::vector<UID>{p}));

  UIDList items = Query()->GetItemLinks(UID(11));
  ASSERT_EQ(items.Length(), 1);
  EXPECT_EQ(items[0], a);
  EXPECT_EQ(Query()->GetItemLinks(UID(12)).Length(), 0);

  InterfacePtr<ILink> byResource = Query()->GetLinkObject(Get<ILink>(a)->GetResourceUID());
  ASSERT_TRUE(byResource);
  EXPECT_EQ(::GetUID(byResource.get()), a);
  EXPECT_FALSE(Query()->GetLinkObject(UID(9999)));
}

TEST_F(DocLinksTest, UpdateMakesOutOfDateLinksNormal) {
  // Updating records the file as it is now; a missing link is left as it was and a non-link is refused.
  std::filesystem::path file = MakeFile("a.png", "12345");
  UID a = Make(FileSpec("a.png", 1700000000, 5));
  UID gone = Make(FileSpec("gone.png", 1700000000, 5));
  SetTime(file, 1700000500);
  ASSERT_EQ(Get<ILink>(a)->GetStatus(), ILink::kLinkOutOfDate);
  UIDList list(fDB.get());
  list.Append(a);
  list.Append(gone);
  EXPECT_EQ(Manager()->UpdateLinkList(list, kTrue), kSuccess);
  EXPECT_EQ(Get<ILink>(a)->GetStatus(), ILink::kLinkNormal);
  EXPECT_EQ(Get<ILink>(a)->GetRecordedTime(), 1700000500);
  EXPECT_EQ(Get<ILink>(gone)->GetRecordedTime(), 1700000000);
  list.Append(fDB->GetRootUID());
  EXPECT_EQ(Manager()->UpdateLinkList(list, kTrue), kInvalidParameterError);
}

TEST_F(DocLinksTest, CopyToFolderRenamesClashesAndKeepsStates) {
  // Copies take the file's name, or a numbered one when a different file holds it; relinked links
  // keep their states, and relinking back restores the original addresses.
  MakeFile("a.png", "AAAA");
  MakeFile("sub/a.png", "BBBB", 1700000300);
  std::filesystem::path folder = fRoot / "package" / "Links";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "a.png") << "something else";
  UID first = Make(FileSpec("a.png", 1700000000, 4));
  UID second = Make(FileSpec("sub/a.png", 1700000000, 4));  // out of date: touched later
  UIDList list(fDB.get());
  list.Append(first);
  list.Append(second);
  URI firstBefore = ResourceOf(first)->GetURI();
  ASSERT_EQ(Manager()->CopyLinksToFolder(list, QLFile(folder), kTrue, 2), kSuccess);
  EXPECT_EQ(ResourceOf(first)->GetName(kFalse).GetUTF8String(), (folder / "a 1.png").string());
  EXPECT_EQ(ResourceOf(second)->GetName(kFalse).GetUTF8String(), (folder / "a 2.png").string());
  EXPECT_EQ(Get<ILink>(first)->GetStatus(), ILink::kLinkNormal);
  EXPECT_EQ(Get<ILink>(second)->GetStatus(), ILink::kLinkOutOfDate);
  EXPECT_EQ(Read(folder / "a 2.png"), "BBBB");
  EXPECT_EQ(Read(folder / "a.png"), "something else");

  // The copies themselves again: identical files are reused, nothing new appears.
  ASSERT_EQ(Manager()->CopyLinksToFolder(list, QLFile(folder), kFalse, 2), kSuccess);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()),
            3);

  ASSERT_EQ(Manager()->RelinkResource(Get<ILink>(first)->GetResourceUID(), firstBefore), kSuccess);
  EXPECT_EQ(ResourceOf(first)->GetURI(), firstBefore);
  EXPECT_EQ(Get<ILink>(first)->GetStatus(), ILink::kLinkNormal);
}

TEST_F(DocLinksTest, CopyRefusesLinksWithoutAFile) {
  // A URL, a missing file or a missing folder refuses the whole copy before anything is copied.
  MakeFile("a.png", "AAAA");
  std::filesystem::path folder = fRoot / "Links";
  std::filesystem::create_directories(folder);
  LinkSpec url;
  url.kind = hostlink::LinkKind::kURL;
  url.path = "https://example.invalid/x.png";
  UIDList list(fDB.get());
  list.Append(Make(FileSpec("a.png")));
  list.Append(Make(url));
  EXPECT_EQ(Manager()->CopyLinksToFolder(list, QLFile(folder), kTrue, 2), kFileNotFoundError);
  EXPECT_TRUE(std::filesystem::is_empty(folder));
  UIDList missing(fDB.get());
  missing.Append(Make(FileSpec("gone.png")));
  EXPECT_EQ(Manager()->CopyLinksToFolder(missing, QLFile(folder), kTrue, 2), kFileNotFoundError);
  UIDList ok(fDB.get());
  ok.Append(list[0]);
  EXPECT_EQ(Manager()->CopyLinksToFolder(ok, QLFile(fRoot / "nowhere"), kTrue, 2), kFileNotFoundError);
  EXPECT_EQ(ResourceOf(list[0])->GetPathAsWritten(), "a.png");
}

TEST_F(DocLinksTest, CopyNeverOpensASpecialFile) {
  // A FIFO holding the copy's name is passed over without being opened (the alarm ends a test that
  // would hang); a link to a FIFO is refused like a missing file.
  MakeFile("a.png", "AAAA");
  MakeFile("sub/pipe.png", "");
  std::filesystem::remove(fRoot / "doc" / "sub" / "pipe.png");
  ASSERT_EQ(::mkfifo((fRoot / "doc" / "sub" / "pipe.png").c_str(), 0600), 0);
  std::filesystem::path folder = fRoot / "Links";
  std::filesystem::create_directories(folder);
  ASSERT_EQ(::mkfifo((folder / "a.png").c_str(), 0600), 0);
  ::alarm(30);
  UIDList list(fDB.get());
  list.Append(Make(FileSpec("a.png")));
  ASSERT_EQ(Manager()->CopyLinksToFolder(list, QLFile(folder), kTrue, 2), kSuccess);
  EXPECT_EQ(Read(folder / "a 1.png"), "AAAA");
  EXPECT_EQ(ResourceOf(list[0])->GetName(kFalse).GetUTF8String(), (folder / "a 1.png").string());
  UIDList pipe(fDB.get());
  pipe.Append(Make(FileSpec("sub/pipe.png")));
  EXPECT_EQ(Manager()->CopyLinksToFolder(pipe, QLFile(folder), kTrue, 2), kFileNotFoundError);
  ::alarm(0);
}

TEST_F(DocLinksTest, RelinkTakesFileURIsAndURLs) {
  // Relinking accepts a file URI (stored as its path) or a web URL, and refuses anything else.
  std::filesystem::path file = MakeFile("new.png", "x");
  UID uid = Make(FileSpec("old.png"));
  UID res = Get<ILink>(uid)->GetResourceUID();
  EXPECT_EQ(Manager()->RelinkResource(res, URI::FromFile(file)), kSuccess);
  EXPECT_EQ(ResourceOf(uid)->GetPathAsWritten(), file.string());
  EXPECT_EQ(Manager()->CheckResource(res, kTrue), ILinkResource::kAvailable);
  EXPECT_EQ(Manager()->RelinkResource(res, URI("https://example.invalid/a.png")), kSuccess);
  EXPECT_EQ(ResourceOf(uid)->GetAccessKind(), ILinkResource::kURLAccess);
  EXPECT_EQ(Manager()->CheckResource(res, kTrue), ILinkResource::kUnknown);
  EXPECT_EQ(Manager()->RelinkResource(res, URI("javascript:alert(1)")), kInvalidParameterError);
  EXPECT_EQ(Manager()->RelinkResource(res, URI("not a uri")), kInvalidParameterError);
  EXPECT_EQ(Manager()->RelinkResource(uid, URI::FromFile(file)), kInvalidParameterError);
  EXPECT_EQ(ResourceOf(uid)->GetURI().GetText(), "https://example.invalid/a.png");
}

}  // namespace
}  // namespace linktest

#include "document/DocumentModel.h"
#include "host/IDocument.h"
#include "host/ILinkUtils.h"
#include "host/Session.h"

namespace linktest {
namespace {

TEST_F(DocLinksTest, ARealDocumentCarriesTheLinkInterfaces) {
  // The example brochure, opened, lists its five links with their states, and the link utilities
  // find the link of the item that places the PNG.
  IDocument* opened = nullptr;
  hostdoc::DocStatus st = hostdoc::OpenDocument(
      QLFile(std::filesystem::path(QUILL_SOURCE_DIR) / "examples/brochure/brochure.qdoc"),
      hostdoc::OpenMode::kNormal, &opened);
  ASSERT_TRUE(st.ok()) << st.message;
  InterfacePtr<IDocument> doc(opened);
  IDataBase* db = doc->GetDocDataBase();
  InterfacePtr<IDocLinkQuery> query(
      static_cast<IDocLinkQuery*>(db->Instantiate(db->GetRootUID(), IDocLinkQuery::kDefaultIID)));
  ASSERT_TRUE(query);
  std::vector<UID> links;
  ASSERT_EQ(query->QueryLinks(LinkQuery{}, &links, IDocLinkQuery::kInDocumentOrder), 5);
  std::vector<ILink::Status> statuses;
  for (UID uid : links) {
    InterfacePtr<ILink> link(static_cast<ILink*>(db->Instantiate(uid, ILink::kDefaultIID)));
    statuses.push_back(link->GetStatus());
  }
  EXPECT_EQ(statuses, (std::vector<ILink::Status>{ILink::kLinkNormal, ILink::kLinkNormal, ILink::kLinkNormal,
                                                  ILink::kLinkMissing, ILink::kLinkMissing}));
  InterfacePtr<ILink> cover(static_cast<ILink*>(db->Instantiate(links[0], ILink::kDefaultIID)));
  InterfacePtr<ILinkUtils> utils(UtilsBoss::QueryUtils<ILinkUtils>());
  EXPECT_EQ(utils->FindLink(UIDRef(db, cover->GetObject())), UIDRef(db, links[0]));
  InterfacePtr<IDocLinkManager> mgr(
      static_cast<IDocLinkManager*>(db->Instantiate(db->GetRootUID(), IDocLinkManager::kDefaultIID)));
  EXPECT_TRUE(mgr);
  doc.reset();
  hostdoc::CloseAllDocuments();
}

}  // namespace
}  // namespace linktest
