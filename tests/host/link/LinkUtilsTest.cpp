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
