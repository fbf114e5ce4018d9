// The book variants of the instructions file and of the package report over the example book:
// golden files in marker form, the named entry's document opened and closed for the print
// settings, the report refused without a book, and an empty form name kept from naming the folder.
// The book is packaged by the book engine after its inventory was taken, as the package method does.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

#include "ReportTestSession.h"
#include "book/BookModel.h"
#include "host/IBookContent.h"
#include "host/IBookContentMgr.h"
#include "host/IBookList.h"
#include "host/IDocument.h"
#include "host/ISessionDocList.h"
#include "host/ITargetFileUtils.h"
#include "host/StringTable.h"
#include "package/IInkDesc.h"
#include "package/IJobTicket.h"
#include "package/ILinkDesc.h"
#include "package/IPreflightSrcData.h"
#include "package/IVeluBookPreflight.h"
#include "package/IVeluPackageBook.h"
#include "package/IVeluPreflight.h"
#include "package/IVeluPrefs.h"
#include "package/PackageFontRecord.h"
#include "reports/IPackageReport.h"
#include "reports/IPreflightReport.h"

namespace {

namespace fs = std::filesystem;
using namespace reportstest;
using package::PackageFontRecord;

class BookReportsTest : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    fs::copy(ExamplePath("book"), TempFolder() / "book", fs::copy_options::recursive);
    fs::copy(ExamplePath("images"), TempFolder() / "images", fs::copy_options::recursive);
    fs::copy(ExamplePath("art"), TempFolder() / "art", fs::copy_options::recursive);
    IBookContent* raw = nullptr;
    ASSERT_TRUE(hostbook::OpenBook(QLFile(TempFolder() / "book" / "guide.qbook"), &raw).ok());
    fBook.reset(raw);
  }
  void TearDown() override {
    InterfacePtr<IPreflightSrcData> source = OnApplication<IPreflightSrcData>();
    if (source) source->Set(nullptr, 0);
    fBook.reset();
    while (true) {
      InterfacePtr<IBookList> books(GetExecutionContextSession(), kBookListIID);
      InterfacePtr<IBookContent> open(books ? books->QueryCurrentBook() : nullptr);
      if (!open || !hostbook::CloseBook(open).ok()) break;
    }
    ReportTest::TearDown();
  }
  void OpenChapters() {
    ASSERT_TRUE(Open(TempFolder() / "book" / "chapter-1.qdoc"));
    ASSERT_TRUE(Open(TempFolder() / "book" / "chapter-2.qdoc"));
  }
  // The book's inventory taken with the book as its source, which stays set for the writers.
  void TakeInventory() {
    InterfacePtr<IPreflightSrcData> source = OnApplication<IPreflightSrcData>();
    source->Set(fBook, 1);
    InterfacePtr<IVeluBookPreflight> inventory(
        static_cast<IVeluBookPreflight*>(CreateObject(kVeluBookPreflightBoss, kVeluBookPreflightIID)));
    ASSERT_TRUE(inventory);
    ASSERT_EQ(inventory->SetBook(fBook), kSuccess);
    inventory->Preflight();
    ASSERT_TRUE(inventory->IsPreflighted());
  }
  // The book packaged into "pkg": its file, its documents' copies and their QLML copies, a PDF of the
  // book, fonts and links.
  InterfacePtr<IVeluPackageBook> Packaged() {
    TakeInventory();
    InterfacePtr<IVeluPackageBook> engine(
        static_cast<IVeluPackageBook*>(CreateObject(kVeluPackageBookBoss, kVeluPackageBookIID)));
    EXPECT_TRUE(engine);
    if (!engine) return engine;
    engine->SetBook(fBook);
    engine->SetBookCopyFonts(kTrue);
    engine->SetBookCopyLinkedGraphics(kTrue);
    engine->SetIncludeQLML(kTrue);
    engine->SetIncludePDF(kTrue);
    engine->SetPackageFolder(QLFile(TempFolder() / "pkg"));
    EXPECT_EQ(engine->Package(), package::kBookPackageSuccess);
    return engine;
  }
  void ExpectGolden(const fs::path& file, const std::string& golden) {
    ASSERT_TRUE(fs::is_regular_file(file)) << file;
    const std::vector<std::string> lines = Masked(SplitCrLfLines(ReadBytes(file)));
    if (std::getenv("QUILL_UPDATE_GOLDEN")) {
      std::ofstream out(GoldenPath(golden));
      for (const std::string& l : lines) out << l << '\n';
    }
    EXPECT_EQ(lines, GoldenLines(golden));
  }
  // How many of the book's documents are open.
  int32 OpenDocumentCount() {
    InterfacePtr<ISessionDocList> docs(GetExecutionContextSession(), kSessionDocListIID);
    int32 n = 0;
    for (const char* f : {"chapter-1.qdoc", "chapter-2.qdoc"}) {
      InterfacePtr<IDocument> d(docs->QueryDocumentOfFile(QLFile(TempFolder() / "book" / f)));
      n += d ? 1 : 0;
    }
    return n;
  }

  InterfacePtr<IBookContent> fBook;
};

TEST_F(BookReportsTest, TheExampleBooksInstructionsInMarkerForm) {
  UseMarkerTable();
  OpenChapters();
  InterfacePtr<IVeluPackageBook> engine = Packaged();
  ASSERT_TRUE(engine);
  InterfacePtr<IPackageReport> writer(
      static_cast<IPackageReport*>(CreateObject(kPackageReportBoss, kPackageReportIID)));
  ASSERT_TRUE(writer->WriteBookInstructions(engine, nullptr, kFalse));
  ExpectGolden(TempFolder() / "pkg" / "[Instructions.txt]", "guide-instructions.marker.txt");
  EXPECT_TRUE(StringTable::GetMissedKeys().empty());
}

TEST_F(BookReportsTest, TheExampleBooksReportInMarkerForm) {
  UseMarkerTable();
  OpenChapters();
  TakeInventory();
  InterfacePtr<IPreflightReport> writer(
      static_cast<IPreflightReport*>(CreateObject(kPackageReportBoss, kPreflightReportIID)));
  const QLFile file(TempFolder() / "report.txt");
  // The book of the source data is reported, whatever document is given.
  ASSERT_TRUE(writer->WriteReport(&file, nullptr, kFalse));
  ExpectGolden(file.GetPath(), "guide-report.marker.txt");
  EXPECT_TRUE(StringTable::GetMissedKeys().empty());
}

TEST_F(BookReportsTest, TheNamedEntryIsOpenedForThePrintSettingsAndClosedAgain) {
  // No document of the book is open: the report's print settings still come (the book's own,
  // with the entry's document as context), and afterwards no document is open.
  UseMarkerTable();
  InterfacePtr<IPreflightSrcData> source = OnApplication<IPreflightSrcData>();
  source->Set(fBook, 1);
  ASSERT_EQ(OpenDocumentCount(), 0);
  InterfacePtr<IPreflightReport> writer(
      static_cast<IPreflightReport*>(CreateObject(kPackageReportBoss, kPreflightReportIID)));
  const QLFile file(TempFolder() / "report.txt");
  ASSERT_TRUE(writer->WriteReport(&file, nullptr, kFalse));
  EXPECT_EQ(OpenDocumentCount(), 0);
  const std::vector<std::string> lines = SplitCrLfLines(ReadBytes(file.GetPath()));
  auto heading = std::find(lines.begin(), lines.end(), "[VuPrintSettingsHeading]");
  ASSERT_NE(heading, lines.end());
  EXPECT_EQ(lines.end() - heading, 2 + 22) << "the heading, a blank line and the 22 settings";
  // WriteReportFor wants the named entry's document open: it answers false and opens nothing.
  source->Set(nullptr, 0);
  EXPECT_FALSE(writer->WriteReportFor(&file, fBook, kFalse));
  EXPECT_EQ(OpenDocumentCount(), 0);
}

TEST_F(BookReportsTest, AnEmptyFormNameNeverNamesTheFolder) {
  OpenChapters();
  InterfacePtr<IVeluPackageBook> engine = Packaged();
  ASSERT_TRUE(engine);
  InterfacePtr<IJobTicket> form = OnWorkspace<IJobTicket>();
  form->SetFileName(QRString(""));
  InterfacePtr<IPackageReport> writer(
      static_cast<IPackageReport*>(CreateObject(kPackageReportBoss, kPackageReportIID)));
  ASSERT_TRUE(writer->WriteBookInstructions(engine, nullptr, kFalse));
  EXPECT_TRUE(fs::is_regular_file(TempFolder() / "pkg" / "Instructions.txt"));
  EXPECT_TRUE(fs::is_directory(TempFolder() / "pkg"));
  EXPECT_FALSE(writer->WriteBookInstructions(nullptr, nullptr, kFalse)) << "no engine";
  InterfacePtr<IVeluPackageBook> bookless(
      static_cast<IVeluPackageBook*>(CreateObject(kVeluPackageBookBoss, kVeluPackageBookIID)));
  bookless->SetPackageFolder(QLFile(TempFolder() / "pkg"));
  EXPECT_FALSE(writer->WriteBookInstructions(bookless, nullptr, kFalse)) << "no book";
}

TEST_F(BookReportsTest, ACancelSurvivesTheFailedOpenOfTheNamedEntry) {
  // The named entry's file is gone: the print settings are left out, and a cancel the caller had
  // set is still there afterwards (the section clears only its own failure).
  fs::remove(TempFolder() / "book" / "chapter-1.qdoc");
  InterfacePtr<IPreflightSrcData> source = OnApplication<IPreflightSrcData>();
  source->Set(fBook, 1);
  InterfacePtr<IPreflightReport> writer(
      static_cast<IPreflightReport*>(CreateObject(kPackageReportBoss, kPreflightReportIID)));
  const QLFile file(TempFolder() / "report.txt");
  ErrorUtils::QRSetGlobalErrorCode(kCancel);
  ASSERT_TRUE(writer->WriteReport(&file, nullptr, kFalse));
  EXPECT_EQ(ErrorUtils::QRGetGlobalErrorCode(), kCancel);
  ErrorUtils::QRSetGlobalErrorCode(kSuccess);
  const std::string text = ReadBytes(file.GetPath());
  EXPECT_EQ(text.substr(text.size() - 18), "PRINT SETTINGS\r\n\r\n")
      << "the heading and its blank line alone";
}

}  // namespace
