// Building documents from files, describing them back, and saving and reopening them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "DocumentTestSupport.h"
#include "database/DataBaseManager.h"
#include "document/DocumentData.h"
#include "document/DocumentModel.h"
#include "host/IDocItemList.h"
#include "host/IDocument.h"
#include "host/IDocumentPrefs.h"
#include "host/IGeometry.h"
#include "host/ILink.h"
#include "host/ILinkResource.h"
#include "host/IPageItem.h"
#include "host/ISpread.h"
#include "host/ISpreadList.h"
#include "host/ITransform.h"
#include "host/Session.h"
#include "kernel/Kernel.h"
#include "link/LinkModel.h"

namespace {

constexpr ClassID kBlobBoss{80999};
constexpr ImplementationID kBlobImpl{80998};
constexpr IID kBlobIID{80997};

// A plug-in-style persistent implementation: it keeps whatever bytes it was given.
class IBlob : public IQRUnknown {
 public:
  virtual std::vector<uint8>& Bytes() = 0;
};
class Blob : public CQRUnknown<IBlob> {
 public:
  using CQRUnknown::CQRUnknown;
  std::vector<uint8>& Bytes() override { return fBytes; }
  void ReadWrite(IQRStream* s, ImplementationID) {
    uint32 n = uint32(fBytes.size());
    s->XferInt32(n);
    if (s->IsReading()) fBytes.assign(s->IsOk() && n < 4096 ? n : 0, 0);
    if (!fBytes.empty()) s->XferBytes(fBytes.data(), fBytes.size());
  }

 private:
  std::vector<uint8> fBytes;
};

using doctest::Fixture;
using doctest::ReadText;

class DocumentBuilderTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fSession.status().ok()) << fSession.status().message;
    hostkernel::DefinitionSet set;
    set.source = "test";
    set.implementations.push_back(hostkernel::MakeHostImplementation<Blob>(kBlobImpl, "kBlobImpl"));
    set.classes.push_back({kBlobBoss, "kBlobBoss", {}, {{kBlobIID, kBlobImpl}}});
    set.addIns.push_back({hostkernel::ClassRef(kDocBoss), {{kBlobIID, kBlobImpl}}});
    ASSERT_TRUE(hostkernel::ApplyDefinitions(std::move(set)).ok());
    fDir = std::filesystem::temp_directory_path() / ("qdoc-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(fDir);
  }
  void TearDown() override {
    hostdoc::CloseAllDocuments();
    std::filesystem::remove_all(fDir);
  }
  IDocument* Open(const std::string& path) {
    IDocument* doc = nullptr;
    hostdoc::DocStatus st = hostdoc::OpenDocument(QLFile(path), hostdoc::OpenMode::kNormal, &doc);
    EXPECT_TRUE(st.ok()) << st.message;
    return doc;
  }

  hostkernel::ScopedSession fSession;
  std::filesystem::path fDir;
};

TEST_F(DocumentBuilderTest, BuildsSpreadsPagesAndGeometry) {
  // Pages lie side by side on their spread, each with its own size and transform.
  InterfacePtr<IDocument> doc(Open(Fixture("model.qdoc")));
  ASSERT_TRUE(doc);
  IDataBase* db = doc->GetDocDataBase();
  InterfacePtr<ISpreadList> spreads(doc, kSpreadListIID);
  ASSERT_EQ(spreads->GetSpreadCount(), 3);
  InterfacePtr<ISpread> spread(
      static_cast<ISpread*>(db->Instantiate(spreads->GetNthSpreadUID(1), kSpreadIID)));
  ASSERT_EQ(spread->GetNumPages(), 2);
  EXPECT_EQ(spread->GetBinding(), 1);
  InterfacePtr<IGeometry> page2(
      static_cast<IGeometry*>(db->Instantiate(spread->GetNthPageUID(1), kGeometryIID)));
  EXPECT_EQ(page2->GetPathBoundingBox(), QRRect(0, 0, 600, 800));
  InterfacePtr<ITransform> t(page2, kTransformIID);
  EXPECT_EQ(t->GetInnerToParentMatrix(), QRMatrix(1, 0, 0, 1, 600, 0));
  InterfacePtr<IDocumentPrefs> prefs(hostdoc::QueryDocumentPrefs(db));
  EXPECT_EQ(prefs->GetPageSize(), QRPageSize(600, 800));
  EXPECT_EQ(prefs->GetBleed(), (DocumentMargins{9, 9, 0, 9}));
}

TEST_F(DocumentBuilderTest, NamesAndParsesPages) {
  // Section naming restarts numbers; ranges resolve to page UIDs; a bad range fails with a message.
  InterfacePtr<IDocument> doc(Open(Fixture("model.qdoc")));
  ASSERT_TRUE(doc);
  InterfacePtr<IDocItemList> pages(doc, kDocItemListIID);
  ASSERT_EQ(pages->GetPageCount(), 4);
  const char* expected[] = {"i", "1", "2", "3"};
  for (int32 i = 0; i < 4; ++i) {
    QRString name;
    ASSERT_TRUE(pages->GetPageName(pages->GetNthPageUID(i), &name));
    EXPECT_EQ(name.GetUTF8String(), expected[i]);
  }
  // The plug-in's own call forms: (page, out, false, style is 2, style, true) and the list form.
  QRString abs;
  ASSERT_TRUE(
      pages->GetPageName(pages->GetNthPageUID(1), &abs, kFalse, kTrue, IDocItemList::kAbsoluteNaming, kTrue));
  EXPECT_EQ(abs.GetUTF8String(), "2");
  QRString sec;
  ASSERT_TRUE(
      pages->GetPageName(pages->GetNthPageUID(0), &sec, kFalse, kFalse, IDocItemList::kSectionNaming, kTrue));
  EXPECT_EQ(sec.GetUTF8String(), "i");
  QRString all;
  pages->GetPageListName(pages->GetPages(), &all, kFalse, kTrue, 0, kFalse, kTrue);
  EXPECT_EQ(all.GetUTF8String(), "i-3");
  pages->GetPageListName(pages->GetPages(), &all, kFalse, kFalse, IDocItemList::kAbsoluteNaming, kFalse,
                         kTrue);
  EXPECT_EQ(all.GetUTF8String(), "1, 2, 3, 4");
  UIDList range;
  ASSERT_TRUE(pages->ParsePageRange(QRString(std::string_view("1-2,i")), &range, 0));
  ASSERT_EQ(range.Length(), 3);
  EXPECT_EQ(range[0], pages->GetNthPageUID(1));
  EXPECT_EQ(range[2], pages->GetNthPageUID(0));
  QRString name;
  pages->GetPageListName(range, &name);
  EXPECT_EQ(name.GetUTF8String(), "1-2, i");
  QRString message;
  EXPECT_FALSE(pages->ParsePageRange(QRString(std::string_view("1-9")), &range, 0, &message));
  EXPECT_EQ(range.Length(), 0);
  EXPECT_EQ(message.GetUTF8String(), "\"1-9\" names no page of the document");
}

TEST_F(DocumentBuilderTest, SaveThenReopenKeepsHostObjectsAndPlugInStreams) {
  // A saved document reopens with the same host objects and the plug-in's bytes, byte for byte.
  std::filesystem::path first = fDir / "first.qdoc";
  std::filesystem::path second = fDir / "second.qdoc";
  std::vector<uint8> blob{0, 1, 2, 0xFE, 0xFF, 7};
  std::vector<uint8> addIn{9, 8, 7};
  UID blobUID;
  {
    InterfacePtr<IDocument> doc(Open(Fixture("model.qdoc")));
    ASSERT_TRUE(doc);
    IDataBase* db = doc->GetDocDataBase();
    InterfacePtr<IBlob> b(static_cast<IBlob*>(CreateObject(db, kBlobBoss, kBlobIID)));
    ASSERT_TRUE(b);
    b->Bytes() = blob;
    blobUID = ::GetUID(b.get());
    InterfacePtr<IBlob> onDoc(doc, kBlobIID);
    ASSERT_TRUE(onDoc);
    onDoc->Bytes() = addIn;
    ASSERT_TRUE(hostdoc::SaveDocumentAs(doc, QLFile(first)).ok());
    EXPECT_EQ(doc->GetFile(), QLFile(first));
    ASSERT_TRUE(hostdoc::CloseDocument(doc).ok());
  }
  InterfacePtr<IDocument> again(Open(first.string()));
  ASSERT_TRUE(again);
  IDataBase* db = again->GetDocDataBase();
  InterfacePtr<IBlob> b(static_cast<IBlob*>(db->Instantiate(blobUID, kBlobIID)));
  ASSERT_TRUE(b);
  EXPECT_EQ(b->Bytes(), blob);
  InterfacePtr<IBlob> onDoc(again, kBlobIID);
  EXPECT_EQ(onDoc->Bytes(), addIn);
  ASSERT_TRUE(hostdoc::SaveACopy(again, QLFile(second)).ok());
  EXPECT_EQ(again->GetFile(), QLFile(first)) << "a copy leaves the document its own file";
  EXPECT_EQ(ReadText(second), ReadText(first));
  qdoc::DocumentFile a, c;
  ASSERT_TRUE(qdoc::ParseDocumentFile(ReadText(first), &a).ok);
  ASSERT_TRUE(qdoc::ParseDocumentFile(ReadText(Fixture("model.qdoc")), &c).ok);
  EXPECT_EQ(a.spreads.size(), c.spreads.size());
  // The saved file lists the font the story's text is set in too (the default one).
  std::vector<qdoc::Font> fonts = c.fonts;
  fonts.push_back({"DejaVu Sans", "Book", false});
  EXPECT_EQ(a.fonts, fonts);
  EXPECT_EQ(a.preferences, c.preferences);
  EXPECT_EQ(a.swatches.size(), c.swatches.size());
  EXPECT_EQ(a.masters[0].items.size(), 1u);
  // Saved into another folder, the relative link is re-expressed so that it names the same file.
  EXPECT_EQ((first.parent_path() / a.links[0].path).lexically_normal(),
            std::filesystem::path(Fixture("no-such-photo.png")).lexically_normal());
  // The link kept what the document recorded and stated of its file.
  const std::vector<UID> links = hostlink::ListTopLevelLinks(db);
  ASSERT_EQ(links.size(), 1u);
  InterfacePtr<ILink> link(static_cast<ILink*>(db->Instantiate(links[0], ILink::kDefaultIID)));
  EXPECT_EQ(link->GetRecordedSize(), 10);
  EXPECT_EQ(link->GetStatus(), ILink::kLinkMissing);
  InterfacePtr<ILinkResource> res(
      static_cast<ILinkResource*>(db->Instantiate(link->GetResourceUID(), ILinkResource::kDefaultIID)));
  EXPECT_EQ(res->GetStatedFacts().pixelWidth, 400);
  EXPECT_EQ(res->GetStatedFacts().colorSpace, "RGB");
  // Items are written layer by layer, bottom layer first: the frame is the third item of "Art".
  ASSERT_EQ(a.spreads[1].items.size(), 5u);
  EXPECT_EQ(a.spreads[1].items[2].kind, qdoc::ItemKind::kGraphicFrame);
  ASSERT_EQ(a.spreads[1].items[2].children.size(), 1u);
  EXPECT_EQ(a.spreads[1].items[2].children[0].link, "photo");
  EXPECT_EQ(a.spreads[1].items[3].layer, "Hidden");
}

TEST_F(DocumentBuilderTest, RefusesUnknownPlugInClassBeforeBuilding) {
  // A file naming a class no plug-in defines is refused with its place; no document is left open.
  std::filesystem::path f = fDir / "foreign.qdoc";
  std::ofstream(f) << R"({"format":"quill-document","version":1,"spreads":[{"pages":[{}]}],
    "pluginObjects":[{"uid":50,"class":81234,"implementations":[]}]})";
  IDocument* doc = nullptr;
  hostdoc::DocStatus st = hostdoc::OpenDocument(QLFile(f), hostdoc::OpenMode::kNormal, &doc);
  EXPECT_FALSE(st.ok());
  EXPECT_EQ(st.message,
            f.string() + ": /pluginObjects/0/class: class 81234 is not defined (is its plug-in loaded?)");
  EXPECT_EQ(doc, nullptr);
}

}  // namespace
