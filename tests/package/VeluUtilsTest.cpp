// The package utilities: a book's documents, plug-in names, relinking, and the item tests on pages,
// layers and the per-thread hidden-layers flag.
#include "PackageTestSession.h"

#include <thread>

#include "book/BookModel.h"
#include "host/IBookContent.h"
#include "host/IDocLinkQuery.h"
#include "host/ILink.h"
#include "host/ILinkResource.h"
#include "host/IPlugInDataList.h"
#include "package/IVeluUtils.h"
#include "package/PackageFileUtils.h"

namespace packagetest {
namespace {

constexpr ImplementationID kFakePlugInListImpl{0x7F300001};
constexpr ImplementationID kFakeDocumentImpl{0x7F300002};
constexpr ClassID kFakeDocBoss{0x7F300010};

// A document that records plug-ins 7, 8, 9 (named A, B, C) and 10 (no name).
class FakePlugInList : public CQRUnknown<IPlugInDataList> {
 public:
  explicit FakePlugInList(IQRBoss* boss) : CQRUnknown(boss) {}
  IPlugInInfo* GetPlugInInfo() override { return &fInfo; }
  int32 GetPlugInCount() const override { return int32(fCount); }
  PluginID GetFirstPlugIn() const override { return fCount ? PluginID(7) : kInvalidPlugin; }
  PluginID GetNextPlugIn(PluginID p) const override {
    return p.Get() + 1 < 7 + fCount ? PluginID(p.Get() + 1) : kInvalidPlugin;
  }
  static inline uint32 fCount = 4;

 private:
  struct Info final : IPlugInInfo {
    void Refresh() override {}
    bool16 GetRecord(PluginID p, PlugInRecord* out) const override {
      const char* names[] = {"A", "B", "C", ""};
      if (p.Get() < 7 || p.Get() >= 7 + fCount) return kFalse;
      out->name = QRString(std::string_view(names[p.Get() - 7]));
      return kTrue;
    }
  } fInfo;
};
class FakeDocument : public CQRUnknown<IDocument> {
 public:
  using CQRUnknown::CQRUnknown;
  UIDRef GetDocWorkSpace() const override { return {}; }
  void GetName(QRString*) const override {}
  void SetName(const QRString&) override {}
  QLFile GetFile() const override { return {}; }
  IDataBase* GetDocDataBase() const override { return nullptr; }
};

class VeluUtilsTest : public PackageTest {
 protected:
  void AddTestDefinitions(hostkernel::DefinitionSet& set) override {
    set.implementations.push_back(hostkernel::MakeHostImplementation<FakePlugInList>(kFakePlugInListImpl, "FakePlugInList"));
    set.implementations.push_back(hostkernel::MakeHostImplementation<FakeDocument>(kFakeDocumentImpl, "FakeDocument"));
    set.classes.push_back(
        {kFakeDocBoss, "FakeDocBoss", {}, {{kPlugInDataListIID, kFakePlugInListImpl}, {kDocumentIID, kFakeDocumentImpl}}});
  }
  InterfacePtr<IVeluUtils> Utils() const { return InterfacePtr<IVeluUtils>(UtilsBoss::QueryUtils<IVeluUtils>()); }
};

TEST_F(VeluUtilsTest, PlugInNamesAreJoinedWithAFullStopAfterTheLast) {
  // A, B, C and a nameless plug-in give "A; B; C."; one name gives the name and a full stop.
  InterfacePtr<IDocument> doc(static_cast<IDocument*>(CreateObject(kFakeDocBoss, kDocumentIID)));
  ASSERT_TRUE(doc);
  QRString text;
  FakePlugInList::fCount = 4;
  EXPECT_EQ(Utils()->GetPlugInNamesText(&text, doc).GetUTF8String(), "A; B; C.");
  FakePlugInList::fCount = 1;
  EXPECT_EQ(Utils()->GetPlugInNamesText(&text, doc).GetUTF8String(), "A.");
  FakePlugInList::fCount = 0;
  EXPECT_EQ(Utils()->GetPlugInNamesText(&text, doc).GetUTF8String(), "");
  FakePlugInList::fCount = 4;
}

TEST_F(VeluUtilsTest, ItemsOnPagesAndMastersCountAndThePasteboardDoesNot) {
  // Table: item -> IsItemOnPage.
  IDocument* doc = Open(FixturePath("layers.qdoc"));
  ASSERT_TRUE(doc);
  const struct {
    uint32 uid;
    bool16 onPage;
  } cases[] = {{20, kTrue}, {21, kTrue}, {25, kTrue}, {7, kTrue}, {23, kFalse}, {0, kFalse}};
  for (const auto& c : cases) EXPECT_EQ(Utils()->IsItemOnPage(UID(c.uid), doc), c.onPage) << c.uid;
  // Without a text model no item is anchored in text.
  EXPECT_FALSE(Utils()->TestItemTextPosition(UID(20), doc));
  EXPECT_FALSE(Utils()->TestItemTextPosition(kInvalidUID, doc));
}

TEST_F(VeluUtilsTest, LayerVisibilityFollowsTheThreadsHiddenLayersFlag) {
  // A thread that never set the flag asks the layers: shown counts, hidden and non-printing do not.
  // Binding a document without hidden layers makes everything visible on that thread only.
  IDocument* layered = Open(FixturePath("layers.qdoc"));
  IDocument* plain = Open(FixturePath("plain.qdoc"));
  ASSERT_TRUE(layered && plain);
  IDataBase* db = layered->GetDocDataBase();
  EXPECT_TRUE(package::HasHiddenLayers(layered));
  EXPECT_FALSE(package::HasHiddenLayers(plain));
  auto answers = [&] {
    return std::vector<bool16>{Utils()->IsItemOnVisibleLayer(db, UID(20)), Utils()->IsItemOnVisibleLayer(db, UID(21)),
                               Utils()->IsItemOnVisibleLayer(db, UID(22)), Utils()->IsItemOnVisibleLayer(db, UID(27)),
                               Utils()->IsItemOnVisibleLayer(db, UID(7))};
  };
  std::vector<bool16> onNewThread;
  std::thread([&] { onNewThread = answers(); }).join();
  EXPECT_EQ(onNewThread, (std::vector<bool16>{kTrue, kFalse, kFalse, kFalse, kTrue}));
  package::SetHiddenLayersFlag(plain);
  EXPECT_EQ(answers(), (std::vector<bool16>{kTrue, kTrue, kTrue, kTrue, kTrue}));
  std::thread([&] { onNewThread = answers(); }).join();
  EXPECT_EQ(onNewThread[1], kFalse) << "another thread keeps its own flag";
  package::SetHiddenLayersFlag(layered);
  EXPECT_EQ(answers(), (std::vector<bool16>{kTrue, kFalse, kFalse, kFalse, kTrue}));
  // No database or no owner: visible.
  EXPECT_TRUE(Utils()->IsItemOnVisibleLayer(nullptr, UID(21)));
  EXPECT_TRUE(Utils()->IsItemOnVisibleLayer(db, UID(999)));
  EXPECT_EQ(ErrorUtils::QRGetGlobalErrorCode(), kSuccess);
}

TEST_F(VeluUtilsTest, RelinkingPointsTheResourceElsewhereAndUpdateRecordsTheFile) {
  // RelinkLink moves the resource to the new address; UpdateLinks then records the file, so the link
  // is normal.
  IDocument* doc = Open(FixturePath("layers.qdoc"));
  IDataBase* db = doc->GetDocDataBase();
  InterfacePtr<IDocLinkQuery> query(static_cast<IDocLinkQuery*>(db->Instantiate(db->GetRootUID(), kDocLinkQueryIID)));
  const UIDRef link(db, query->GetItemLinks(UID(27)).At(0));
  const std::filesystem::path other = ExamplePath("images/cover-rgb.png");
  ASSERT_TRUE(Utils()->RelinkLink(link, URI::FromFile(other)));
  InterfacePtr<ILink> l(static_cast<ILink*>(db->Instantiate(link.GetUID(), kLinkIID)));
  InterfacePtr<ILinkResource> res(static_cast<ILinkResource*>(db->Instantiate(l->GetResourceUID(), kLinkResourceIID)));
  QLFile file;
  ASSERT_TRUE(res->GetFile(&file));
  EXPECT_EQ(file.GetPath(), other);
  UIDList links(db);
  links.Append(link.GetUID());
  EXPECT_TRUE(Utils()->UpdateLinks(links));
  EXPECT_EQ(l->GetStatus(), ILink::kLinkNormal);
  EXPECT_FALSE(Utils()->RelinkLink(UIDRef(db, UID(20)), URI::FromFile(other))) << "not a link";
  // The resolved address of a link is its file; relinking to it changes nothing.
  URI resolved;
  ASSERT_TRUE(package::ResolveLinkURI(link, &resolved));
  EXPECT_EQ(resolved, URI::FromFile(other));
  EXPECT_TRUE(Utils()->RelinkToResolvedFile(link));
}

TEST_F(VeluUtilsTest, BookContentListKeepsTheEntriesWithFilesAndReplacesTheOldList) {
  // The example book names two chapters; the list handed in is replaced.
  IBookContent* raw = nullptr;
  hostbook::BookStatus st = hostbook::OpenBook(QLFile(ExamplePath("book/guide.qbook")), &raw);
  ASSERT_TRUE(st.ok()) << st.message;
  InterfacePtr<IBookContent> book(raw);
  UIDList* list = new UIDList();
  list->Append(UID(12345));
  EXPECT_EQ(Utils()->GetBookContentList(book, &list), 2);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Length(), 2);
  EXPECT_EQ(list->GetDataBase(), ::GetDataBase(book.get()));
  delete list;
  UIDList* none = nullptr;
  EXPECT_EQ(Utils()->GetBookContentList(nullptr, &none), 0);
  EXPECT_EQ(none, nullptr);
  (void)hostbook::CloseBook(book);
}

}  // namespace
}  // namespace packagetest
