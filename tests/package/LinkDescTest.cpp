// The link descriptor: kind and status of each link, embedded graphics, names, times, pages, the
// problem test and the user value.
#include "PackageTestSession.h"

#include <sys/stat.h>

#include "host/IDocLinkQuery.h"
#include "package/ILinkDesc.h"

namespace packagetest {
namespace {

class LinkDescTest : public PackageTest {
 protected:
  void SetUp() override {
    PackageTest::SetUp();
    fDoc = Open(FixturePath("links.qdoc"));
    ASSERT_TRUE(fDoc);
  }
  // The descriptor of the link that the item shows.
  InterfacePtr<ILinkDesc> OfItem(uint32 item) {
    IDataBase* db = fDoc->GetDocDataBase();
    InterfacePtr<IDocLinkQuery> links(static_cast<IDocLinkQuery*>(db->Instantiate(db->GetRootUID(), kDocLinkQueryIID)));
    const UIDList l = links->GetItemLinks(UID(item));
    InterfacePtr<ILinkDesc> d(Make());
    EXPECT_TRUE(d->Init(l.GetRef(0))) << item;
    return d;
  }
  static InterfacePtr<ILinkDesc> Make() {
    return InterfacePtr<ILinkDesc>(static_cast<ILinkDesc*>(CreateObject(kLinkDescBoss, kLinkDescIID)));
  }
  static std::string Name(ILinkDesc* d) {
    QRString n;
    d->GetLinkName(&n);
    return n.GetUTF8String();
  }
  IDocument* fDoc = nullptr;
};

TEST_F(LinkDescTest, EachLinkHasItsKindAndStatus) {
  // Table: the item whose link is described -> kind, status, problem.
  const struct {
    uint32 item;
    uint32 kind, status;
    bool problem;
    const char* name;
  } cases[] = {
      {21, ILinkDesc::kRasterImage, ILinkDesc::kMissing, true, "gone.jpg"},
      {23, ILinkDesc::kRasterImage, ILinkDesc::kOutOfDate, true, "present.png"},
      {25, ILinkDesc::kEmbeddedOther, ILinkDesc::kNotAvailable, false, "(Embedded)"},
      {27, ILinkDesc::kRasterImage, ILinkDesc::kInaccessible, true, "https://example.org/far.png"},
      {29, ILinkDesc::kRasterImage, ILinkDesc::kUpToDate, false, "present.png"},
  };
  for (const auto& c : cases) {
    InterfacePtr<ILinkDesc> d = OfItem(c.item);
    EXPECT_EQ(d->GetKind(), c.kind) << c.item;
    EXPECT_EQ(d->GetStatus(), c.status) << c.item;
    EXPECT_EQ(d->IsProblem() != kFalse, c.problem) << c.item;
    EXPECT_EQ(Name(d), c.name) << c.item;
    UID item;
    d->GetItemUID(&item);
    EXPECT_EQ(item, UID(c.item));
    EXPECT_TRUE(d->IsGraphicKind() == (c.kind == ILinkDesc::kRasterImage)) << c.item;
  }
  // No link, no descriptor.
  EXPECT_FALSE(Make()->Init(UIDRef(fDoc->GetDocDataBase(), UID(21))));
}

TEST_F(LinkDescTest, AnEmbeddedGraphicIsNamedEmbeddedWithoutAFile) {
  // Init of an embedded link and InitEmbedded of its item give the same: "(Embedded)", "N/A",
  // status 3, no file type and the item's page.
  InterfacePtr<ILinkDesc> viaLink = OfItem(25);
  InterfacePtr<ILinkDesc> viaItem = Make();
  ASSERT_TRUE(viaItem->InitEmbedded(UIDRef(fDoc->GetDocDataBase(), UID(25))));
  for (ILinkDesc* d : {viaLink.get(), viaItem.get()}) {
    QRString complete, type;
    d->GetCompleteName(&complete);
    d->GetColorSpaceName(&type);
    EXPECT_EQ(Name(d), "(Embedded)");
    EXPECT_EQ(complete.GetUTF8String(), "N/A");
    EXPECT_EQ(d->GetStatus(), ILinkDesc::kNotAvailable);
    EXPECT_TRUE(type.IsEmpty());
    UID page;
    d->GetPageUID(&page);
    EXPECT_EQ(page, UID(11));
  }
  EXPECT_FALSE(viaItem->IsPlacedInDocument(fDoc)) << "no link reference";
  EXPECT_FALSE(Make()->InitEmbedded(UIDRef()));
}

TEST_F(LinkDescTest, TheEffectiveResolutionDividesByThePlacementsScale) {
  // The example's 64 x 40 pixel PNG filling 64 x 40 points has 72 ppi; placed at half size it shows
  // 144 ppi, mirrored still 144; squeezed across to (almost) nothing there is no effective resolution
  // to give, and the actual one stays.
  const std::string png = ExamplePath("images/cover-rgb.png").string();
  const struct {
    const char* transform;
    const char* actual;
    const char* effective;
  } cases[] = {{"[1, 0, 0, 1, 0, 0]", "72x72", "72x72"},
               {"[0.5, 0, 0, 0.5, 20, 20]", "72x72", "144x144"},
               {"[-0.5, 0, 0, 0.5, 100, 20]", "72x72", "144x144"},
               {"[1e-9, 0, 0, 1000, 20, 20]", "72x72", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.transform);
    IDocument* doc = Build(std::string(R"({"format":"quill-document","version":1,"spreads":[{"pages":[{}],
        "items":[{"kind":"graphicFrame","bounds":[0,0,200,200],"uid":20,"children":[{"kind":"image",
        "bounds":[0,0,64,40],"transform":)") +
                           c.transform + R"(,"link":"cover","uid":21}]}]}],
        "links":[{"id":"cover","path":")" +
                           png + R"("}]})");
    ASSERT_TRUE(doc);
    IDataBase* db = doc->GetDocDataBase();
    InterfacePtr<IDocLinkQuery> links(
        static_cast<IDocLinkQuery*>(db->Instantiate(db->GetRootUID(), kDocLinkQueryIID)));
    InterfacePtr<ILinkDesc> d(Make());
    ASSERT_TRUE(d->Init(links->GetItemLinks(UID(21)).GetRef(0)));
    QRString actual, effective;
    d->GetActualPPI(&actual);
    d->GetEffectivePPI(&effective);
    EXPECT_EQ(actual.GetUTF8String(), c.actual);
    EXPECT_EQ(effective.GetUTF8String(), c.effective);
  }
}

TEST_F(LinkDescTest, NamesTimesAndPages) {
  // The out-of-date link: its full path, the time the file has now, the time the document recorded;
  // its page; placed on a page, on the pasteboard (its spread) and on a master page alike.
  InterfacePtr<ILinkDesc> d = OfItem(23);
  QRString complete;
  d->GetCompleteName(&complete);
  EXPECT_EQ(std::filesystem::path(complete.GetUTF8String()), FixturePath("present.png"));
  struct stat st{};
  ASSERT_EQ(::stat(FixturePath("present.png").c_str(), &st), 0);
  QLTime modified, updated;
  d->GetFileModifiedTime(&modified);
  d->GetLinkUpdatedTime(&updated);
  EXPECT_EQ(modified.GetUnixSeconds(), int64(st.st_mtime));
  EXPECT_EQ(updated, QLTime(GlobalTime::FromUnixSeconds(1748768400)));  // 2025-06-01T09:00:00Z
  URI uri;
  d->GetURI(&uri);
  EXPECT_EQ(uri, URI::FromFile(FixturePath("present.png")));
  QRString colour;
  d->GetColorSpaceName(&colour);
  EXPECT_EQ(colour.GetUTF8String().substr(0, 3), "PNG");
  // No resolution known: both texts empty.
  QRString actual, effective;
  d->GetActualPPI(&actual);
  d->GetEffectivePPI(&effective);
  EXPECT_TRUE(actual.IsEmpty() && effective.IsEmpty());
  for (uint32 item : {23u, 29u, 8u}) EXPECT_TRUE(OfItem(item)->IsPlacedInDocument(fDoc)) << item;
  UID page;
  OfItem(29)->GetPageUID(&page);
  EXPECT_EQ(page, UID(10)) << "the pasteboard's spread";
  OfItem(8)->GetPageUID(&page);
  EXPECT_EQ(page, UID(6));
  // Missing files have no modification time.
  OfItem(21)->GetFileModifiedTime(&modified);
  EXPECT_EQ(modified.GetTime(), 0);
  // The user value is the caller's.
  uint32 v = 1;
  d->GetUserValue(&v);
  EXPECT_EQ(v, 0u);
  d->SetUserValue(77);
  d->GetUserValue(&v);
  EXPECT_EQ(v, 77u);
  EXPECT_FALSE(d->HasOwnerOfClass());
  EXPECT_FALSE(d->GetLinkFlag());
}

}  // namespace
}  // namespace packagetest
