// Building documents from files, describing them back, and saving and reopening them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "DocumentTestSupport.h"
#include "database/DataBaseManager.h"
#include "document/DocumentData.h"
#include "document/DocumentFile.h"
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

constexpr ClassID kCountedBoss{80996};
constexpr ImplementationID kCountedImpl{80995};
constexpr IID kCountedIID{80994};

// A strict reader, as plug-in implementations are: a count, that many bytes and a reference.
class ICounted : public IQRUnknown {};
class Counted : public CQRUnknown<ICounted> {
 public:
  using CQRUnknown::CQRUnknown;
  void ReadWrite(IQRStream* s, ImplementationID) {
    int32 n = int32(fBytes.size());
    if (!s->XferCount(n, 1, "counted bytes")) return;
    fBytes.resize(size_t(n));
    if (n > 0) s->XferBytes(fBytes.data(), fBytes.size());
    s->XferReference(fRef);
  }

 private:
  std::vector<uint8> fBytes;
  UID fRef;
};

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
    set.implementations.push_back(hostkernel::MakeHostImplementation<Counted>(kCountedImpl, "kCountedImpl"));
    set.classes.push_back({kCountedBoss, "kCountedBoss", {}, {{kCountedIID, kCountedImpl}}});
    set.addIns.push_back({hostkernel::ClassRef(kDocBoss), {{kBlobIID, kBlobImpl}, {kCountedIID, kCountedImpl}}});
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

// A file of one page with `members` (JSON text, each ending in a comma) at the top.
std::string DocumentWith(const std::string& members) {
  return R"({"format":"quill-document","version":1,)" + members + R"("spreads":[{"pages":[{}]}]})";
}

std::string Base64(const std::vector<uint8>& bytes) { return qdoc::EncodeBase64(bytes); }

// The workspace's add-ins of a file (the document's get this test's own add-ins when saved).
std::vector<qdoc::AddInData> WorkspaceAddIns(const qdoc::DocumentFile& f) {
  std::vector<qdoc::AddInData> out;
  for (const auto& a : f.addIns)
    if (a.target == qdoc::AddInData::Target::kWorkspace) out.push_back(a);
  return out;
}

std::vector<uint8> LittleEndian(std::initializer_list<int32> words, std::vector<uint8> tail = {}) {
  std::vector<uint8> out;
  for (int32 w : words)
    for (int k = 0; k < 4; ++k) out.push_back(uint8(uint32(w) >> (8 * k)));
  out.insert(out.end(), tail.begin(), tail.end());
  return out;
}

TEST_F(DocumentBuilderTest, ARunFontNamedWithoutItsStyleIsTheListedFaceAndSavesAndReopens) {
  // The defaults' face is DejaVu Sans Book; a run names DejaVu Sans without a style (the same regular
  // face) and another family without one. The document opens with one DejaVu Sans, and its saved
  // file, which lists the other face with an empty style, opens again.
  const std::filesystem::path source = fDir / "run-fonts.qdoc", saved = fDir / "run-fonts-saved.qdoc";
  {
    std::ofstream out(source);
    out << R"({"format": "quill-document", "version": 1,
      "fonts": [{"family": "DejaVu Sans", "style": "Book", "missing": true}],
      "stories": [{"id": "s", "text": "Ab", "characters": [
        {"start": 0, "length": 1, "attributes": {"font": {"family": "DejaVu Sans"}}},
        {"start": 1, "length": 1, "attributes": {"font": {"family": "DejaVu Serif"}}}]}],
      "spreads": [{"pages": [{}], "items": [{"kind": "textFrame", "bounds": [0, 0, 100, 100], "story": "s"}]}]})";
  }
  {
    InterfacePtr<IDocument> doc(Open(source.string()));
    ASSERT_TRUE(doc);
    ASSERT_TRUE(hostdoc::SaveDocumentAs(doc, QLFile(saved)).ok());
    ASSERT_TRUE(hostdoc::CloseDocument(doc).ok());
  }
  qdoc::DocumentFile file;
  ASSERT_TRUE(qdoc::ParseDocumentFile(ReadText(saved), &file).ok);
  EXPECT_EQ(file.fonts,
            (std::vector<qdoc::Font>{{"DejaVu Sans", "Book", true}, {"DejaVu Serif", "", false}}));
  InterfacePtr<IDocument> again(Open(saved.string()));
  EXPECT_TRUE(again);
}

TEST_F(DocumentBuilderTest, SwatchKindsAndKnockoutSurviveBuildingAndSaving) {
  // What the document model keeps of registration, mixed inks, gradients and knockout groups is
  // what the file said: saved, the file reads back to the same swatches and items.
  qdoc::DocumentFile file;
  ASSERT_TRUE(qdoc::ParseDocumentFile(ReadText(Fixture("swatch-kinds.qdoc")), &file).ok);
  const std::filesystem::path saved = fDir / "kinds.qdoc";
  {
    InterfacePtr<IDocument> doc(Open(Fixture("swatch-kinds.qdoc")));
    ASSERT_TRUE(doc);
    ASSERT_TRUE(hostdoc::SaveDocumentAs(doc, QLFile(saved)).ok());
    ASSERT_TRUE(hostdoc::CloseDocument(doc).ok());
  }
  qdoc::DocumentFile again;
  const qdoc::ParseResult r = qdoc::ParseDocumentFile(ReadText(saved.string()), &again);
  ASSERT_TRUE(r.ok) << r.message;
  ASSERT_EQ(again.swatches.size(), file.swatches.size());
  for (size_t i = 0; i < file.swatches.size(); ++i) {
    qdoc::Swatch expected = file.swatches[i];
    expected.uid = again.swatches[i].uid;  // saved files number every object
    EXPECT_EQ(again.swatches[i], expected) << expected.name;
  }
  ASSERT_EQ(again.spreads.at(0).items.size(), 3u);
  EXPECT_TRUE(again.spreads[0].items[2].knockout);
  EXPECT_EQ(again.spreads[0].items[2].children.at(0).fill, "Mix");
}

TEST_F(DocumentBuilderTest, PlugInStreamsMustReadBackWholeAndPointAtObjects) {
  // Plug-in data is checked as strictly as the file: a stream that fails, is not read to its end or
  // names an object the file does not have refuses the file, naming the stream's place, the offset in
  // it and the object; nothing is left open.
  struct Case {
    const char* what;
    std::vector<uint8> bytes;
    std::string fault;
  };
  const Case cases[] = {
      {"cut short", LittleEndian({10}, {1, 2, 3}), "offset 4: count 10 of counted bytes needs 10 bytes, 3 left"},
      {"negative count", LittleEndian({-5}), "offset 4: negative count -5 of counted bytes"},
      {"huge count", LittleEndian({0x7FFFFFFF, 0}), "offset 4: count 2147483647 of counted bytes needs 2147483647 bytes, 4 left"},
      {"reference to nothing", LittleEndian({0, 999}), "offset 4: UID 999 names no object"},
      {"bytes left over", LittleEndian({1}, {7, 0, 0, 0, 0, 0xAA, 0xBB}), "offset 9: expected the end of the data, found 2 more bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (bool asAddIn : {false, true}) {
      const std::string data = R"([{"id":80995,"data":")" + Base64(c.bytes) + R"("}])";
      const std::filesystem::path f = fDir / "streams.qdoc";
      std::ofstream(f) << DocumentWith(asAddIn ? R"("addIns":[{"object":"document","implementations":)" + data + "}],"
                                               : R"("pluginObjects":[{"uid":50,"class":80996,"implementations":)" +
                                                     data + "}],");
      IDocument* doc = nullptr;
      hostdoc::DocStatus st = hostdoc::OpenDocument(QLFile(f), hostdoc::OpenMode::kNormal, &doc);
      EXPECT_EQ(st.code, kCorruptDataError);
      EXPECT_EQ(st.message, f.string() + (asAddIn ? ": /addIns/0" : ": /pluginObjects/0") +
                                "/implementations/0/data: " + c.fault +
                                (asAddIn ? " (class 3585, UID 1, implementation 80995)"
                                         : " (class 80996, UID 50, implementation 80995)"));
      EXPECT_EQ(doc, nullptr);
      EXPECT_EQ(hostdb::DataBaseManager::Get().GetOpenDataBases().size(), 1u) << "only the session's";
    }
  }
}

TEST_F(DocumentBuilderTest, DataOfPlugInsNotLoadedIsKeptByteForByte) {
  // Objects of classes and add-ins of implementations that no loaded plug-in defines open with a
  // warning each, are never built, and are saved back as they were.
  const std::filesystem::path f = fDir / "foreign.qdoc";
  const std::filesystem::path saved = fDir / "saved.qdoc";
  std::ofstream(f) << DocumentWith(
      R"("pluginObjects":[{"uid":50,"class":81234,"implementations":[{"id":7,"data":"AQID"},{"id":8,"data":""}]},)"
      R"({"uid":51,"class":81234,"implementations":[]}],)"
      R"("addIns":[{"object":"workspace","implementations":[{"id":81235,"data":"/w=="}]}],)");
  IDocument* raw = nullptr;
  hostdoc::DocStatus st = hostdoc::OpenDocument(QLFile(f), hostdoc::OpenMode::kNormal, &raw);
  InterfacePtr<IDocument> doc(raw);
  ASSERT_TRUE(st.ok()) << st.message;
  EXPECT_EQ(st.warnings,
            (std::vector<std::string>{
                f.string() + ": /pluginObjects/0/class: class 81234 is defined by no loaded plug-in (2 uses); its "
                             "data is kept as it is and saved back",
                f.string() + ": /addIns/0/implementations/0/id: implementation 81235 is defined by no loaded plug-in "
                             "(1 use); its data is kept as it is and saved back"}));
  IDataBase* db = doc->GetDocDataBase();
  EXPECT_EQ(db->GetClass(UID(50)), ClassID(81234));
  EXPECT_EQ(db->Instantiate(UID(50), kBlobIID), nullptr) << "an object of an unknown class is never built";
  ASSERT_TRUE(hostdoc::SaveDocumentAs(doc, QLFile(saved)).ok());
  qdoc::DocumentFile before, after;
  ASSERT_TRUE(qdoc::ParseDocumentFile(ReadText(f), &before).ok);
  ASSERT_TRUE(qdoc::ParseDocumentFile(ReadText(saved), &after).ok);
  EXPECT_EQ(after.foreign, before.foreign);
  EXPECT_EQ(WorkspaceAddIns(after), WorkspaceAddIns(before));
}

TEST_F(DocumentBuilderTest, TheExamplesOpenWithoutThePlugInAndKeepItsData) {
  // The project's example carries the plug-in's embedded profile and options; without the plug-in
  // it opens, and saving it writes those streams back unchanged.
  const std::filesystem::path example = std::filesystem::path(QUILL_SOURCE_DIR) / "examples" / "brochure-pages.qdoc";
  const std::filesystem::path saved = fDir / "brochure-pages.qdoc";
  IDocument* raw = nullptr;
  hostdoc::DocStatus st = hostdoc::OpenDocument(QLFile(example), hostdoc::OpenMode::kNormal, &raw);
  InterfacePtr<IDocument> doc(raw);
  ASSERT_TRUE(st.ok()) << st.message;
  EXPECT_FALSE(st.warnings.empty());
  ASSERT_TRUE(hostdoc::SaveACopy(doc, QLFile(saved)).ok());
  qdoc::DocumentFile before, after;
  ASSERT_TRUE(qdoc::ParseDocumentFile(ReadText(example), &before).ok);
  ASSERT_TRUE(qdoc::ParseDocumentFile(ReadText(saved), &after).ok);
  ASSERT_FALSE(before.foreign.empty());
  ASSERT_FALSE(WorkspaceAddIns(before).empty());
  EXPECT_EQ(after.foreign, before.foreign);
  EXPECT_EQ(WorkspaceAddIns(after), WorkspaceAddIns(before));
}

TEST_F(DocumentBuilderTest, LinkFaultsAreReportedAtTheKeysOfTheFile) {
  // What the link area finds wrong with a link is reported at the key the file has: a URL at "url",
  // a path at "path"; the text at fault is quoted short.
  const std::string longURL = "gopher://" + std::string(500, 'x');
  struct Case {
    std::string link;
    std::string message;
  };
  const Case cases[] = {
      {R"({"id":"a","url":"gopher://example.invalid/a"})",
       "/links/0/url: \"gopher://example.invalid/a\" is not an http, https, ftp or ftps URL"},
      {R"({"id":"a","path":"https://example.invalid/a.png"})",
       "/links/0/path: \"https://example.invalid/a.png\" is a URL; a file link takes a path"},
      {R"({"id":"a","path":"a\u0000b.png"})", "/links/0/path: contains a NUL character"},
      {R"({"id":"a","url":")" + longURL + "\"}",
       "/links/0/url: \"" + longURL.substr(0, 159) + "..."},
  };
  for (const Case& c : cases) {
    const std::filesystem::path f = fDir / "link.qdoc";
    std::ofstream(f) << DocumentWith(R"("links":[)" + c.link + "],");
    IDocument* doc = nullptr;
    hostdoc::DocStatus st = hostdoc::OpenDocument(QLFile(f), hostdoc::OpenMode::kNormal, &doc);
    EXPECT_EQ(st.code, kCorruptDataError);
    EXPECT_EQ(st.message, f.string() + ": " + c.message);
    EXPECT_EQ(doc, nullptr);
  }
}

TEST_F(DocumentBuilderTest, ADocumentThatRunsOutOfUIDsIsRefused) {
  // File data that leaves no UID for the objects it does not number (the parser keeps files below
  // that; data built in code may not) is refused, never built with objects missing.
  qdoc::DocumentFile file;
  ASSERT_TRUE(qdoc::ParseDocumentFile(DocumentWith(""), &file).ok);
  file.spreads[0].uid = 0xFFFFFFFE;
  IDataBase* db = nullptr;
  hostdoc::DocStatus st = hostdoc::BuildDocument(file, "full", &db);
  EXPECT_FALSE(st.ok());
  EXPECT_EQ(st.message, "full: no UIDs left");
  EXPECT_EQ(db, nullptr);
}

}  // namespace
