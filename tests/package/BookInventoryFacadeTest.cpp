// The book inventory facade: empty answers before the run, the merged font, ink and link lists with
// their options, the counts, the non-opaque documents summary, the check of a book's documents and
// the per-document link lists.
#include <memory>

#include "BookTestSupport.h"
#include "host/ErrorCode.h"
#include "package/IInkDesc.h"
#include "package/ILinkDesc.h"
#include "package/IVeluBookPreflight.h"
#include "package/IVeluPrefs.h"
#include "package/PackageFontRecord.h"

namespace packagetest {
namespace {

using package::PackageFontRecord;

class BookInventoryFacadeTest : public BookTest {
 protected:
  InterfacePtr<IVeluBookPreflight> Facade(IBookContent* book, bool run = true) {
    InterfacePtr<IVeluBookPreflight> f(
        static_cast<IVeluBookPreflight*>(CreateObject(kVeluBookPreflightBoss, kVeluBookPreflightIID)));
    EXPECT_TRUE(f);
    if (!f) return f;
    EXPECT_EQ(f->SetBook(book), kSuccess);
    if (run) {
      f->Preflight();
      ErrorUtils::QRSetGlobalErrorCode(kSuccess);
    }
    return f;
  }
  InterfacePtr<IVeluPrefs> Prefs() { return OnWorkspace<IVeluPrefs>(); }
  static std::vector<std::string> FontNames(IVeluBookPreflight* f) {
    std::unique_ptr<IVeluBookPreflight::FontList> list(f->GetSortedFontList());
    std::vector<std::string> names;
    for (PackageFontRecord* r : *list)
      names.push_back(r->GetName().GetUTF8String() + " @" + r->GetFirstUseDocName().GetUTF8String());
    return names;
  }
  template <class List>
  static std::vector<std::string> LinkNames(List* list, bool release) {
    std::vector<std::string> names;
    for (ILinkDesc* d : *list) {
      QRString n;
      d->GetLinkName(&n);
      names.push_back(n.GetUTF8String());
      if (release) d->Release();
    }
    delete list;
    return names;
  }
};

TEST_F(BookInventoryFacadeTest, BeforeTheRunInkAndLinkListsAreEmptyAndCountsRefuse) {
  IBookContent* book = MakeBook({Chapter(1)});
  InterfacePtr<IVeluBookPreflight> f = Facade(book, false);
  EXPECT_FALSE(f->IsPreflighted());
  EXPECT_EQ(f->GetBook(), book);
  std::unique_ptr<IVeluBookPreflight::LinkList> links(f->GetSortedLinkList());
  std::unique_ptr<IVeluBookPreflight::InkList> inks(f->GetSortedInkList());
  std::unique_ptr<IVeluBookPreflight::FontList> fonts(f->GetSortedFontList());
  EXPECT_TRUE(links->empty() && inks->empty() && fonts->empty());
  bool16 ok = 7;
  uint32 n = 99;
  EXPECT_FALSE(f->GetFontCounts(&ok, &n, &n, &n, &n, &n, &n));
  EXPECT_FALSE(f->GetLinkCounts(&ok, &n, &n, &n, &n, &n, &n, &n, &n));
  EXPECT_FALSE(f->GetInkCounts(&ok, &n, &n, &n, &n));
  EXPECT_EQ(ok, 7);
  EXPECT_EQ(n, 99u);
  EXPECT_EQ(f->GetFontRecord(0), nullptr);
  EXPECT_EQ(f->GetListedObject(0), nullptr);
  EXPECT_EQ(f->GetDocumentCount(), 1);
}

TEST_F(BookInventoryFacadeTest, AFontIsListedOnceForTheFirstDocumentThatBringsIt) {
  // Both chapters use DejaVu Serif: the copy of chapter 1 is the one listed; the counts are taken
  // over the merged list.
  IBookContent* book = MakeBook({Chapter(1), Chapter(2)});
  InterfacePtr<IVeluBookPreflight> f = Facade(book);
  EXPECT_EQ(FontNames(f),
            (std::vector<std::string>{"DejaVu Serif @chapter-1.qdoc", "DejaVuSans @chapter-2.qdoc"}));
  bool16 ok = kFalse;
  uint32 total = 0, missing = 9, embedded = 0, incomplete = 9, protectedFonts = 9, flagged = 9;
  ASSERT_TRUE(f->GetFontCounts(&ok, &total, &missing, &embedded, &incomplete, &protectedFonts, &flagged));
  EXPECT_TRUE(ok);
  EXPECT_EQ(total, 2u);
  EXPECT_EQ(embedded, 1u);
  EXPECT_EQ(missing + incomplete + protectedFonts + flagged, 0u);
  EXPECT_EQ(f->GetTotalFontCount(), 3u);
  // Files the inventory found, and the status through the facade.
  PackageFontRecord* first = f->GetFontRecord(0);
  ASSERT_TRUE(first);
  std::unique_ptr<IVeluBookPreflight::FontList> list(f->GetSortedFontList());
  QLFile* files = nullptr;
  int32 count = 0;
  f->GetRecordFiles((*list)[0], &files, &count);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(files[0].GetPath().filename(), "DejaVuSerif.ttf");
  delete[] files;
  EXPECT_EQ(f->GetRecordStatus((*list)[1]), uint32(package::kFontEmbeddedInPDF));
}

TEST_F(BookInventoryFacadeTest, FontOptionsChooseWhatIsMerged) {
  // A document whose only text lies on a hidden layer: its font is listed only with include-hidden
  // on; problems-only keeps the fixture's missing font. Counting leaves the stored option alone.
  const std::filesystem::path hidden =
      WriteFile("hidden-text.qdoc", R"({"format":"quill-document","version":1,
    "name":"Hidden text","layers":[{"name":"Shown","uid":2},{"name":"Hidden","visible":false,"uid":3}],
    "spreads":[{"uid":10,"pages":[{"uid":11}],"items":[
      {"kind":"textFrame","layer":"Hidden","bounds":[36,36,300,200],"story":"s","uid":20}]}],
    "fonts":[{"family":"Nimbus Sans","style":"Regular"}],
    "styles":{"defaults":{"font":{"family":"Nimbus Sans","style":"Regular"}}},
    "stories":[{"id":"s","text":"Quiet words."}]})");
  IBookContent* book = MakeBook({FixturePath("inventory.qdoc"), hidden, Chapter(1)});
  InterfacePtr<IVeluBookPreflight> f = Facade(book);
  f->SetIncludeHidden(kFalse);
  // The report order: fonts that need no permission test (the missing one) before the others.
  EXPECT_EQ(FontNames(f),
            (std::vector<std::string>{"Helvetica @inventory.qdoc", "DejaVu Serif @chapter-1.qdoc",
                                      "DejaVuSans @inventory.qdoc"}));
  uint32 total = 0;
  bool16 ok = kTrue;
  ASSERT_TRUE(f->GetFontCounts(&ok, &total, nullptr, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(total, 3u);
  f->SetIncludeHidden(kTrue);
  EXPECT_EQ(FontNames(f).size(), 4u);
  f->SetFontsProblemsOnly(kTrue);
  EXPECT_EQ(FontNames(f), (std::vector<std::string>{"Helvetica @inventory.qdoc"}));
  ASSERT_TRUE(f->GetFontCounts(&ok, &total, nullptr, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(total, 4u);
  EXPECT_FALSE(ok);
  EXPECT_TRUE(Prefs()->GetBookPreflightFontsProblemsOnly());
  EXPECT_TRUE(f->HasHiddenLayers());
}

TEST_F(BookInventoryFacadeTest, InksOfOneNameAreListedOnce) {
  // The process inks of both chapters, once each, by name; the book's colour state reads 0.
  IBookContent* book = MakeBook({Chapter(1), Chapter(2)});
  InterfacePtr<IVeluBookPreflight> f = Facade(book);
  std::unique_ptr<IVeluBookPreflight::InkList> inks(f->GetSortedInkList());
  std::vector<std::string> names;
  for (IInkDesc* d : *inks) {
    QRString n;
    d->GetName(&n);
    names.push_back(n.GetUTF8String());
  }
  EXPECT_EQ(names,
            (std::vector<std::string>{"Process Black", "Process Cyan", "Process Magenta", "Process Yellow"}));
  bool16 ok = kFalse;
  uint32 process = 0, spot = 9, duplicates = 9, state = 9;
  ASSERT_TRUE(f->GetInkCounts(&ok, &process, &spot, &duplicates, &state));
  EXPECT_TRUE(ok);
  EXPECT_EQ(process, 4u);
  EXPECT_EQ(spot, 0u);
  EXPECT_EQ(duplicates, 0u);
  EXPECT_EQ(state, 0u);
}

TEST_F(BookInventoryFacadeTest, TheSameFileInTwoDocumentsIsListedTwiceAndOnceWhenUnique) {
  IBookContent* book = MakeBook({Chapter(1), Chapter(2)});
  InterfacePtr<IVeluBookPreflight> f = Facade(book);
  EXPECT_EQ(LinkNames(f->GetSortedLinkList(), false),
            (std::vector<std::string>{"advert.pdf", "cover-rgb.png", "cover-rgb.png", "plate-cmyk.tif"}));
  EXPECT_EQ(LinkNames(f->GetUniqueLinkList(), false),
            (std::vector<std::string>{"advert.pdf", "cover-rgb.png", "plate-cmyk.tif"}));
  f->SetLinksProblemsOnly(kTrue);
  // Problems: the RGB files and the out-of-date cover.
  EXPECT_EQ(LinkNames(f->GetSortedLinkList(), false),
            (std::vector<std::string>{"advert.pdf", "cover-rgb.png", "cover-rgb.png"}));
  bool16 ok = kTrue;
  uint32 c[8] = {};
  ASSERT_TRUE(f->GetLinkCounts(&ok, &c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7]));
  EXPECT_FALSE(ok);
  EXPECT_EQ(c[0], 4u);  // linked, whatever problems-only says
  EXPECT_EQ(c[2], 1u);  // out of date
  EXPECT_EQ(c[5], 3u);  // RGB
  EXPECT_TRUE(Prefs()->GetBookPreflightLinksProblemsOnly());
  ASSERT_TRUE(f->GetProblemEntries());
  EXPECT_EQ(*f->GetProblemEntries(), (IVeluBookPreflight::EntryList{EntryOf(book, 1).Get()}));
  EXPECT_FALSE(f->IsAllClean());
}

TEST_F(BookInventoryFacadeTest, TheTransparencySummaryCountsDocuments) {
  // Table: documents (each with rectangles as listed) -> the summary's text.
  const struct {
    std::vector<std::vector<Rect>> documents;
    const char* summary;
  } cases[] = {
      {{}, "Non-opaque objects: None"},
      {{{{false, 50}}, {{false, 100}}, {{false, 30}}, {{false, 10}}}, "Non-opaque objects: in 3 documents"},
  };
  int n = 0;
  for (const auto& c : cases) {
    std::vector<std::filesystem::path> files;
    for (const auto& rects : c.documents) {
      ++n;
      files.push_back(
          WriteFile("t" + std::to_string(n) + ".qdoc", DocumentOfRects("T" + std::to_string(n), rects)));
    }
    InterfacePtr<IVeluBookPreflight> f = Facade(MakeBook(files, "t" + std::to_string(n)));
    QRString text;
    EXPECT_TRUE(f->GetTransparencySummary(&text));
    text.Translate();
    EXPECT_EQ(text.GetUTF8String(), c.summary);
  }
}

TEST_F(BookInventoryFacadeTest, CheckingABooksDocuments) {
  // Table: the book's documents -> whether SetBookAndCheckDocuments finds them all there.
  const struct {
    std::vector<std::filesystem::path> documents;
    bool16 ok;
  } cases[] = {
      {{}, kFalse},
      {{Chapter(1), Chapter(2)}, kTrue},
      {{Chapter(1), "/nowhere/gone.qdoc"}, kFalse},
  };
  int n = 0;
  for (const auto& c : cases) {
    IBookContent* book = MakeBook(c.documents, "check" + std::to_string(n++));
    InterfacePtr<IVeluBookPreflight> f = Facade(book, false);
    EXPECT_EQ(f->SetBookAndCheckDocuments(book), c.ok) << n;
    EXPECT_EQ(f->GetBook(), book);
  }
}

TEST_F(BookInventoryFacadeTest, PerDocumentLinkListsFollowTheIncludeHiddenOption) {
  // The fixture's hidden cover comes only with include-hidden on; the descriptors list every link of
  // the document in its own order, fresh for the caller.
  IDocument* doc = Open(FixturePath("inventory.qdoc"));
  IBookContent* book = MakeBook({FixturePath("inventory.qdoc")});
  InterfacePtr<IVeluBookPreflight> f = Facade(book);
  f->SetIncludeHidden(kFalse);
  const std::vector<std::string> shown = LinkNames(f->GetDocumentLinkList(doc), true);
  f->SetIncludeHidden(kTrue);
  const std::vector<std::string> all = LinkNames(f->GetDocumentLinkList(doc), true);
  EXPECT_EQ(all.size(), shown.size() + 1);
  EXPECT_EQ(std::count(all.begin(), all.end(), "cover-rgb.png"), 2);
  const std::vector<std::string> descs = LinkNames(f->GetDocumentLinkDescs(doc), true);
  EXPECT_EQ(descs.size(), 6u);
  f->SetIncludeHidden(kFalse);
  EXPECT_EQ(LinkNames(f->GetDocumentLinkDescs(doc), true).size(), 5u);
}

}  // namespace
}  // namespace packagetest
