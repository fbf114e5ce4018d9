// The book inventory: a run over every document of the book (opened for it and closed again when it
// was not open), entries that give no document, cancelling, the merged flags, counters and lists,
// its own copies that outlive the documents, the non-opaque documents, and the reset.
#include "BookTestSupport.h"
#include "host/ErrorCode.h"
#include "host/IDocument.h"
#include "host/ProgressBar.h"
#include "package/BookInventory.h"
#include "package/IInkDesc.h"
#include "package/ILinkDesc.h"
#include "package/IVeluPrefs.h"
#include "package/PreflightData.h"

namespace packagetest {
namespace {

using package::BookInventory;
using package::PackageFontRecord;

class BookInventoryTest : public BookTest {
 protected:
  // The book's inventory after a run; the global error code the run left goes to `error`.
  InterfacePtr<BookInventory> Run(IBookContent* book, ErrorCode* error = nullptr) {
    InterfacePtr<BookInventory> inventory = package::BookInventoryOf(book);
    EXPECT_TRUE(inventory);
    if (!inventory) return inventory;
    ErrorUtils::QRSetGlobalErrorCode(kSuccess);
    inventory->Preflight();
    if (error) *error = ErrorUtils::QRGetGlobalErrorCode();
    ErrorUtils::QRSetGlobalErrorCode(kSuccess);
    return inventory;
  }
  static std::vector<std::string> Names(const BookInventory::FontList& list) {
    std::vector<std::string> names;
    for (PackageFontRecord* r : list) names.push_back(r->GetName().GetUTF8String());
    return names;
  }
};

TEST_F(BookInventoryTest, ABookWithoutDocumentsIsPreflightedAndClean) {
  IBookContent* book = MakeBook({});
  ErrorCode error = -1;
  InterfacePtr<BookInventory> inventory = Run(book, &error);
  EXPECT_EQ(error, kSuccess);
  EXPECT_TRUE(inventory->IsPreflighted());
  EXPECT_TRUE(inventory->GetFontsOK() && inventory->GetLinksOK() && inventory->GetInksOK());
  EXPECT_EQ(inventory->GetTotalFontCount(), 0u);
  EXPECT_EQ(inventory->GetSourceFontCount(), 0u);
  uint32 inks[3] = {9, 9, 9};
  inventory->GetInkTotals(&inks[0], &inks[1], &inks[2]);
  EXPECT_EQ(inks[0] + inks[1] + inks[2], 0u);
  EXPECT_EQ(inventory->GetNonOpaqueDocumentCount(), 0);
  EXPECT_EQ(inventory->GetColourState(), 1u);
}

TEST_F(BookInventoryTest, AnEntryThatGivesNoDocumentFailsTheRunUnlessItIsKnownToBeMissing) {
  // Table: the first entry's file -> the global error code the run leaves. The chapter behind it is
  // inventoried in every case.
  const struct {
    const char* name;
    const char* text;  // nil: the file is not there
    ErrorCode error;
  } cases[] = {
      {"gone.qdoc", nullptr, kSuccess},
      {"broken.qdoc", "{\"format\": \"quill-document\", \"version\": 1, \"spreads\": 7}", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path first = c.text ? WriteFile(c.name, c.text) : fRoot / c.name;
    IBookContent* book = MakeBook({first, Chapter(1)}, c.name);
    ErrorCode error = -1;
    InterfacePtr<BookInventory> inventory = Run(book, &error);
    EXPECT_EQ(error, c.error);
    EXPECT_TRUE(inventory->IsPreflighted());
    ASSERT_EQ(inventory->GetSourceFontCount(), 1u);
    EXPECT_EQ(inventory->GetSourceFontEntry(0), EntryOf(book, 1));
    EXPECT_EQ(OpenDocumentCount(), 0);
  }
}

TEST_F(BookInventoryTest, DocumentsTheRunOpenedAreClosedAgainOpenOnesStayOpen) {
  IDocument* open = Open(Chapter(1));
  ASSERT_TRUE(open);
  IBookContent* book = MakeBook({Chapter(1), Chapter(2)});
  ErrorCode error = -1;
  InterfacePtr<BookInventory> inventory = Run(book, &error);
  EXPECT_EQ(error, kSuccess);
  EXPECT_EQ(OpenDocumentCount(), 1);
  // Both documents were inventoried: chapter 1's serif face, chapter 2's serif face and the font
  // its placed PDF embeds, in book order.
  ASSERT_EQ(inventory->GetSourceFontCount(), 3u);
  const UID entries[] = {EntryOf(book, 0), EntryOf(book, 1), EntryOf(book, 1)};
  for (uint32 i = 0; i < 3; ++i) EXPECT_EQ(inventory->GetSourceFontEntry(i), entries[i]) << i;
  EXPECT_EQ(inventory->GetSourceFontRecord(3), nullptr);
  EXPECT_EQ(inventory->GetSourceFontEntry(3), kInvalidUID);
  EXPECT_EQ(inventory->GetTotalFontCount(), 3u);
  // The open document keeps its own inventory.
  EXPECT_TRUE(package::InventoryOf(open)->IsPreflighted());
}

TEST_F(BookInventoryTest, EverythingItKeepsOutlivesTheDocumentsItClosed) {
  // The run opened and closed both chapters: every record, descriptor and answer it kept is its own
  // (the sanitizers fail the test on a read of a closed document).
  IBookContent* book = MakeBook({Chapter(1), Chapter(2)});
  InterfacePtr<BookInventory> inventory = Run(book);
  ASSERT_EQ(OpenDocumentCount(), 0);
  for (uint32 i = 0; i < inventory->GetSourceFontCount(); ++i) {
    PackageFontRecord* r = inventory->GetSourceFontRecord(i);
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->GetFamilyRef().GetDataBase()) << i;
    (void)r->GetFirstUsePage();
    (void)r->IsFirstUseVisible();
    QRString link;
    r->GetFirstUseLinkName(&link);
    (void)r->GetPackageFiles();
  }
  // One copy per record, in walk order: DejaVu Serif from each chapter with its file, and (walked
  // before chapter 2's text) the font its placed PDF embeds, without files.
  EXPECT_EQ(Names(inventory->GetVisibleFonts()),
            (std::vector<std::string>{"DejaVu Serif", "DejaVuSans", "DejaVu Serif"}));
  EXPECT_TRUE(inventory->GetHiddenFonts().empty());
  const BookInventory::FontList& fonts = inventory->GetVisibleFonts();
  ASSERT_EQ(fonts.size(), 3u);
  for (size_t i : {size_t(0), size_t(2)}) {
    ASSERT_EQ(fonts[i]->GetFiles().size(), 1u) << i;
    EXPECT_EQ(fonts[i]->GetFiles()[0].GetPath().filename(), "DejaVuSerif.ttf");
    EXPECT_EQ(fonts[i]->GetKeyName().GetUTF8String(), "DejaVu Serif") << i;
  }
  EXPECT_EQ(fonts[0]->GetFirstUseDocName().GetUTF8String(), "chapter-1.qdoc");
  EXPECT_EQ(fonts[2]->GetFirstUseDocName().GetUTF8String(), "chapter-2.qdoc");
  EXPECT_EQ(fonts[1]->GetStatus(), package::kFontEmbeddedInPDF);
  EXPECT_TRUE(fonts[1]->GetFiles().empty());

  // Links: four placed files, each marked with its entry; chapter 2's old cover makes it a problem
  // entry.
  ASSERT_EQ(inventory->GetVisibleLinks().size(), 4u);
  EXPECT_TRUE(inventory->GetHiddenLinks().empty());
  for (ILinkDesc* d : inventory->GetVisibleLinks()) {
    uint32 entry = 0;
    d->GetUserValue(&entry);
    EXPECT_TRUE(entry == EntryOf(book, 0).Get() || entry == EntryOf(book, 1).Get());
    EXPECT_TRUE(d->IsVisible());
    EXPECT_FALSE(d->HasOwnerOfClass());
    EXPECT_FALSE(d->IsPlacedInDocument(nullptr));
    EXPECT_FALSE(d->GetUIDRef().GetDataBase());
    QRString mode, colour;
    d->GetInkModeName(&mode);
    d->GetColorSpaceName(&colour);
    EXPECT_FALSE(mode.IsEmpty());
  }
  EXPECT_EQ(inventory->GetProblemEntries(), (BookInventory::EntryList{EntryOf(book, 1).Get()}));
  // Inks: the four process inks of each chapter.
  EXPECT_EQ(inventory->GetVisibleInks().size() + inventory->GetHiddenInks().size(), 8u);
  for (IInkDesc* d : inventory->GetVisibleInks()) {
    UIDRef ref;
    d->GetInkRef(&ref);
    EXPECT_FALSE(ref.GetDataBase());
    EXPECT_TRUE(d->IsValid());
  }
}

TEST_F(BookInventoryTest, ADocumentOpenAgainAfterTheRunIsPlacedByFileNotByMemory) {
  // A detached descriptor answers IsPlacedInDocument for a document of its own file only.
  IBookContent* book = MakeBook({Chapter(1)});
  InterfacePtr<BookInventory> inventory = Run(book);
  ASSERT_FALSE(inventory->GetVisibleLinks().empty());
  IDocument* again = Open(Chapter(1));
  IDocument* other = Open(Chapter(2));
  ILinkDesc* link = inventory->GetVisibleLinks()[0];
  EXPECT_TRUE(link->IsPlacedInDocument(again));
  EXPECT_FALSE(link->IsPlacedInDocument(other));
}

TEST_F(BookInventoryTest, HiddenContentGoesToTheHiddenLists) {
  // The fixture's hidden cover image, its hidden ink and its fonts without a first use on a page.
  IBookContent* book = MakeBook({FixturePath("inventory.qdoc")});
  InterfacePtr<BookInventory> inventory = Run(book);
  std::vector<std::string> hiddenLinks;
  for (ILinkDesc* d : inventory->GetHiddenLinks()) {
    QRString n;
    d->GetLinkName(&n);
    hiddenLinks.push_back(n.GetUTF8String());
  }
  EXPECT_EQ(hiddenLinks, (std::vector<std::string>{"cover-rgb.png"}));
  bool hiddenInk = false;
  for (IInkDesc* d : inventory->GetHiddenInks()) {
    QRString n;
    d->GetName(&n);
    hiddenInk = hiddenInk || n.GetUTF8String() == "Hidden Ink";
  }
  EXPECT_TRUE(hiddenInk);
  EXPECT_TRUE(inventory->HasHiddenLayers());
  EXPECT_FALSE(inventory->GetLinksOK());
  EXPECT_EQ(inventory->GetProblemEntries(), (BookInventory::EntryList{EntryOf(book, 0).Get()}));
}

TEST_F(BookInventoryTest, ADocumentCountsAsNonOpaqueByItsFirstNonOpaqueObject) {
  // Table of documents: their rectangles in walk order -> counted visible, hidden or not at all.
  // With the book include-hidden option off only the visible count is answered.
  const std::vector<std::vector<Rect>> documents = {
      {{true, 50}, {false, 50}},    // first non-opaque object hidden: hidden, whatever follows
      {{false, 100}, {false, 40}},  // visible
      {{false, 100}, {true, 100}},  // opaque throughout: not counted
      {{false, 20}},                // visible
  };
  std::vector<std::filesystem::path> files;
  for (size_t i = 0; i < documents.size(); ++i)
    files.push_back(WriteFile("rects-" + std::to_string(i) + ".qdoc",
                              DocumentOfRects("Rects " + std::to_string(i), documents[i])));
  IBookContent* book = MakeBook(files);
  InterfacePtr<BookInventory> inventory = Run(book);
  InterfacePtr<IVeluPrefs> prefs = OnWorkspace<IVeluPrefs>();
  prefs->SetBookPreflightIncludeHidden(kFalse);
  EXPECT_EQ(inventory->GetNonOpaqueDocumentCount(), 2);
  prefs->SetBookPreflightIncludeHidden(kTrue);
  EXPECT_EQ(inventory->GetNonOpaqueDocumentCount(), 3);
}

TEST_F(BookInventoryTest, CancellingStopsBeforeTheNextDocument) {
  // The run's bar nests in a bar the user cancelled: the run stops at once with the cancel code and
  // leaves no document open.
  IBookContent* book = MakeBook({Chapter(1), Chapter(2)});
  InterfacePtr<BookInventory> inventory = package::BookInventoryOf(book);
  ErrorUtils::QRSetGlobalErrorCode(kSuccess);
  {
    TaskProgressBar outer(QRString("outer"), 1, kTrue);
    ProgressRecorder::RequestCancel();
    inventory->Preflight();
  }
  EXPECT_EQ(ErrorUtils::QRGetGlobalErrorCode(), kCancel);
  ErrorUtils::QRSetGlobalErrorCode(kSuccess);
  EXPECT_EQ(inventory->GetSourceFontCount(), 0u);
  EXPECT_EQ(OpenDocumentCount(), 0);
}

TEST_F(BookInventoryTest, ResetEmptiesItAndTheOpenDocumentsInventories) {
  IDocument* open = Open(Chapter(1));
  IBookContent* book = MakeBook({Chapter(1), Chapter(2)});
  InterfacePtr<BookInventory> inventory = Run(book);
  ASSERT_TRUE(package::InventoryOf(open)->IsPreflighted());
  inventory->Reset();
  EXPECT_FALSE(inventory->IsPreflighted());
  EXPECT_FALSE(package::InventoryOf(open)->IsPreflighted());
  EXPECT_EQ(inventory->GetSourceFontCount(), 0u);
  EXPECT_TRUE(inventory->GetVisibleFonts().empty() && inventory->GetVisibleLinks().empty() &&
              inventory->GetVisibleInks().empty() && inventory->GetProblemEntries().empty());
  // Marking: the open document and the book; without an open document the book is left alone.
  inventory->SetPreflighted(kTrue);
  EXPECT_TRUE(inventory->IsPreflighted());
  EXPECT_TRUE(package::InventoryOf(open)->IsPreflighted());
  fDocuments.clear();
  hostdoc::CloseAllDocuments();
  inventory->SetPreflighted(kFalse);
  EXPECT_TRUE(inventory->IsPreflighted());
}

}  // namespace
}  // namespace packagetest
