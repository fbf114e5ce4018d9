// The book packaging run: the package tree with the book file naming the copies, relinked copies,
// fonts, exports and their records; numbered names; a chapter that cannot be saved; folders and files
// that were there before; cancelling; what the caller and the open documents find afterwards.
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>

#include "BookTestSupport.h"
#include "host/ErrorCode.h"
#include "host/ProgressBar.h"
#include "package/ILinkDesc.h"
#include "package/IPackageBookData.h"
#include "package/IVeluBookPreflight.h"
#include "package/IVeluPackageBook.h"
#include "package/IVeluPrefs.h"

namespace packagetest {
namespace {

namespace fs = std::filesystem;

class VeluPackageBookTest : public BookTest {
 protected:
  void SetUp() override {
    BookTest::SetUp();
    fs::copy(ExamplePath(""), fRoot / "examples", fs::copy_options::recursive);
    InterfacePtr<IVeluPrefs> prefs = OnWorkspace<IVeluPrefs>();
    prefs->SetBookCopyFonts(kTrue);
    prefs->SetBookCopyLinkedGraphics(kTrue);
    prefs->SetBookUpdateGraphicLinks(kTrue);
    prefs->SetIncludeQLML(kFalse);
    prefs->SetIncludePDF(kFalse);
  }
  fs::path Copy(int chapter) const {
    return fRoot / "examples" / "book" / ("chapter-" + std::to_string(chapter) + ".qdoc");
  }

  // The book inventory, then the engine over `folder`; the engine stays for the reads.
  int32 Package(IBookContent* book, const fs::path& folder) {
    InterfacePtr<IVeluBookPreflight> inventory(
        static_cast<IVeluBookPreflight*>(CreateObject(kVeluBookPreflightBoss, kVeluBookPreflightIID)));
    inventory->SetBook(book);
    inventory->Preflight();
    ErrorUtils::QRSetGlobalErrorCode(kSuccess);
    fEngine.reset(static_cast<IVeluPackageBook*>(CreateObject(kVeluPackageBookBoss, kVeluPackageBookIID)));
    EXPECT_TRUE(fEngine);
    if (!fEngine) return -1;
    fEngine->SetBook(book);
    fEngine->SetPackageFolder(QLFile(folder));
    return fEngine->Package();
  }
  static std::vector<std::string> Tree(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
      names.push_back(it->path().lexically_relative(folder).string());
    std::sort(names.begin(), names.end());
    return names;
  }
  static nlohmann::json ReadJson(const fs::path& file) {
    std::ifstream in(file);
    return nlohmann::json::parse(in, nullptr, false);
  }
  static std::vector<std::string> Names(const IPackageBookData::FileList* list) {
    std::vector<std::string> names;
    for (const QLFile& f : list ? *list : IPackageBookData::FileList())
      names.push_back(f.GetPath().filename().string());
    return names;
  }

  InterfacePtr<IVeluPackageBook> fEngine;
};

TEST_F(VeluPackageBookTest, PackagesTheBookFileWithACopyOfEveryDocument) {
  // Chapter 1 is open before the run, chapter 2 is not. The package holds the book file naming the
  // copies, the copies with their links pointing into "Links", the fonts and the book's PDF; the
  // open chapter stays open with its own links, the other is closed again; the caller's global
  // error code and the current document are as before.
  IDocument* open = Open(Copy(1));
  ASSERT_TRUE(open);
  OnWorkspace<IVeluPrefs>()->SetIncludePDF(kTrue);
  IBookContent* book = MakeBook({Copy(1), Copy(2)}, "guide");
  const fs::path pkg = fRoot / "pkg";
  constexpr ErrorCode kCallersCode = 4242;
  ErrorUtils::QRSetGlobalErrorCode(kCallersCode);
  InterfacePtr<IVeluBookPreflight> inventory(
      static_cast<IVeluBookPreflight*>(CreateObject(kVeluBookPreflightBoss, kVeluBookPreflightIID)));
  inventory->SetBook(book);
  inventory->Preflight();
  ErrorUtils::QRSetGlobalErrorCode(kCallersCode);
  fEngine.reset(static_cast<IVeluPackageBook*>(CreateObject(kVeluPackageBookBoss, kVeluPackageBookIID)));
  fEngine->SetBook(book);
  fEngine->SetPackageFolder(QLFile(pkg));
  ASSERT_EQ(fEngine->Package(), package::kBookPackageSuccess);
  EXPECT_EQ(ErrorUtils::QRGetGlobalErrorCode(), kCallersCode);
  ErrorUtils::QRSetGlobalErrorCode(kSuccess);
  EXPECT_EQ(fEngine->GetCurrentDocument(), nullptr);

  EXPECT_EQ(Tree(pkg),
            (std::vector<std::string>{"Document fonts", "Document fonts/DejaVuSerif.ttf", "Links",
                                      "Links/advert.pdf", "Links/cover-rgb.png", "Links/plate-cmyk.tif",
                                      "chapter-1.qdoc", "chapter-2.qdoc", "guide.pdf", "guide.qbook"}));
  const nlohmann::json packaged = ReadJson(pkg / "guide.qbook");
  ASSERT_TRUE(packaged.is_object());
  EXPECT_EQ(packaged["documents"][0]["path"], "chapter-1.qdoc");
  EXPECT_EQ(packaged["documents"][1]["path"], "chapter-2.qdoc");
  for (const char* copy : {"chapter-1.qdoc", "chapter-2.qdoc"}) {
    const nlohmann::json doc = ReadJson(pkg / copy);
    ASSERT_TRUE(doc.is_object()) << copy;
    for (const auto& link : doc["links"]) {
      const fs::path target = link["path"].get<std::string>();
      EXPECT_EQ(target.parent_path().filename(), "Links") << copy << ": " << target;
      EXPECT_TRUE(fs::exists(target.is_absolute() ? target : pkg / target)) << target;
    }
  }
  EXPECT_EQ(Names(fEngine->GetPackagedFonts()), (std::vector<std::string>{"DejaVuSerif.ttf"}));
  EXPECT_EQ(Names(fEngine->GetPackagedDocuments()),
            (std::vector<std::string>{"chapter-1.qdoc", "chapter-2.qdoc", "guide.pdf"}));
  ASSERT_EQ(fEngine->GetPackagedFileSizes().size(), 3u);
  EXPECT_EQ(fEngine->GetPackagedFileSizes()[0], uint32(fs::file_size(pkg / "chapter-1.qdoc")));
  EXPECT_EQ(fEngine->GetPackagedFileSizes()[2], uint32(fs::file_size(pkg / "guide.pdf")));

  EXPECT_EQ(OpenDocumentCount(), 1);
  std::unique_ptr<IVeluBookPreflight::LinkList> links(inventory->GetDocumentLinkDescs(open));
  for (ILinkDesc* d : *links) {
    URI uri;
    d->GetURI(&uri);
    EXPECT_EQ(uri.GetText().find("/pkg/"), std::string::npos) << uri.GetText();
    d->Release();
  }
}

TEST_F(VeluPackageBookTest, DocumentsOfOneFileNameGetNumberedCopiesAndExports) {
  // Two chapters named alike in two folders: the second copy and its QLML take the numbered names,
  // the packaged book names both copies, and the records name the files written.
  OnWorkspace<IVeluPrefs>()->SetIncludeQLML(kTrue);
  for (const char* sub : {"a", "b"}) {
    fs::create_directories(fRoot / "examples" / sub);
    fs::copy_file(Copy(1), fRoot / "examples" / sub / "Chapter.qdoc");
  }
  IBookContent* book = MakeBook(
      {fRoot / "examples" / "a" / "Chapter.qdoc", fRoot / "examples" / "b" / "Chapter.qdoc"}, "same");
  const fs::path pkg = fRoot / "pkg";
  ASSERT_EQ(Package(book, pkg), package::kBookPackageSuccess);
  const nlohmann::json packaged = ReadJson(pkg / "same.qbook");
  ASSERT_TRUE(packaged.is_object());
  EXPECT_EQ(packaged["documents"][0]["path"], "Chapter.qdoc");
  EXPECT_EQ(packaged["documents"][1]["path"], "Chapter.qdoc1.qdoc");
  EXPECT_EQ(
      Names(fEngine->GetPackagedDocuments()),
      (std::vector<std::string>{"Chapter.qdoc", "Chapter.qdoc1.qdoc", "Chapter.qlml", "Chapter.qlml1.qlml"}));
  for (const char* f : {"Chapter.qdoc", "Chapter.qdoc1.qdoc", "Chapter.qlml", "Chapter.qlml1.qlml"})
    EXPECT_TRUE(fs::is_regular_file(pkg / f)) << f;
  EXPECT_EQ(OpenDocumentCount(), 0);
}

TEST_F(VeluPackageBookTest, AChapterThatCannotBeSavedLeavesTheOthersPackaged) {
  // A chapter whose name takes every byte a file name may have: its copy cannot be written (the
  // temporary file beside it would need a longer name), whoever runs the test. The run says 7, the
  // other chapter and the book file are packaged, and the failed copy is recorded with size 0.
  const fs::path longName = fRoot / "examples" / "book" / (std::string(250, 'x') + ".qdoc");
  fs::copy_file(Copy(2), longName);
  IBookContent* book = MakeBook({longName, Copy(1)}, "partial");
  const fs::path pkg = fRoot / "pkg";
  ASSERT_EQ(Package(book, pkg), package::kBookPackageDocumentsFailed);
  EXPECT_TRUE(fs::is_regular_file(pkg / "chapter-1.qdoc"));
  EXPECT_TRUE(fs::is_regular_file(pkg / "partial.qbook"));
  EXPECT_FALSE(fs::exists(pkg / longName.filename()));
  ASSERT_EQ(Names(fEngine->GetPackagedDocuments()).size(), 2u);
  ASSERT_EQ(fEngine->GetPackagedFileSizes().size(), 2u);
  EXPECT_EQ(fEngine->GetPackagedFileSizes()[0], 0u);
  EXPECT_EQ(fEngine->GetPackagedFileSizes()[1], uint32(fs::file_size(pkg / "chapter-1.qdoc")));
  // The packaged book names the copy that was made, and the failed chapter as it was.
  const nlohmann::json packaged = ReadJson(pkg / "partial.qbook");
  EXPECT_EQ(packaged["documents"][1]["path"], "chapter-1.qdoc");
  EXPECT_NE(packaged["documents"][0]["path"], longName.filename().string());
}

TEST_F(VeluPackageBookTest, ABookOfNoChapterThatCanBeSavedIsNoPackage) {
  // Its only chapter's copy cannot be written: the run says 7 and keeps nothing, neither in a folder
  // it made nor in one that was there (which keeps exactly what it held).
  const fs::path longName = fRoot / "examples" / "book" / (std::string(250, 'x') + ".qdoc");
  fs::copy_file(Copy(2), longName);
  IBookContent* book = MakeBook({longName}, "none");
  EXPECT_EQ(Package(book, fRoot / "fresh"), package::kBookPackageDocumentsFailed);
  EXPECT_FALSE(fs::exists(fRoot / "fresh"));
  const fs::path kept = fRoot / "kept";
  fs::create_directories(kept / "Links");
  std::ofstream(kept / "notes.txt") << "mine";
  const std::vector<std::string> before = Tree(kept);
  EXPECT_EQ(Package(book, kept), package::kBookPackageDocumentsFailed);
  EXPECT_EQ(Tree(kept), before);
}

TEST_F(VeluPackageBookTest, WhatWasThereBeforeSurvivesAFailedRun) {
  // Table: what stands at the package path or inside it -> result 3, and everything that was there
  // is still there afterwards, the run's own folders gone.
  const struct {
    const char* what;
    bool folder;       // the package folder existed (with a note in it)
    const char* file;  // a file of this name inside it (or at the package path itself when no folder)
  } cases[] = {
      {"a file at the package path", false, nullptr},
      {"a file named Document fonts", true, "Document fonts"},
      {"a file named Links", true, "Links"},
  };
  IBookContent* book = MakeBook({Copy(1)}, "kept");
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path pkg = fRoot / ("pkg" + std::to_string(n++));
    if (c.folder) {
      fs::create_directories(pkg);
      std::ofstream(pkg / "notes.txt") << "mine";
      std::ofstream(pkg / c.file) << "precious";
    } else {
      std::ofstream(pkg) << "precious";
    }
    EXPECT_EQ(Package(book, pkg), package::kBookPackageFolderFailed);
    if (c.folder) {
      EXPECT_EQ(Tree(pkg), (std::vector<std::string>{c.file, "notes.txt"}));
    } else {
      EXPECT_TRUE(fs::is_regular_file(pkg));
      EXPECT_EQ(fs::file_size(pkg), 8u);
    }
  }
}

TEST_F(VeluPackageBookTest, APDFThatCannotBeWrittenTakesBackEverythingTheRunWrote) {
  // The book's name leaves room for the copy of the book file but not for the PDF's temporary file,
  // so the run fails at its very end (16), after every copy was written. A package folder the run
  // made goes; one that was there keeps exactly what it held, and loses the run's book copy,
  // document copies, link and font copies.
  OnWorkspace<IVeluPrefs>()->SetIncludePDF(kTrue);
  IBookContent* book = MakeBook({Copy(1), Copy(2)}, std::string(242, 'g'));
  const fs::path fresh = fRoot / "fresh";
  EXPECT_EQ(Package(book, fresh), package::kBookPackagePDFFailed);
  EXPECT_FALSE(fs::exists(fresh));

  const fs::path kept = fRoot / "kept";
  fs::create_directories(kept / "Links");
  fs::create_directories(kept / "Document fonts");
  std::ofstream(kept / "notes.txt") << "mine";
  std::ofstream(kept / "Links" / "old.png") << "mine";
  std::ofstream(kept / "Document fonts" / "old.ttf") << "mine";
  const std::vector<std::string> before = Tree(kept);
  EXPECT_EQ(Package(book, kept), package::kBookPackagePDFFailed);
  EXPECT_EQ(Tree(kept), before);
  EXPECT_EQ(OpenDocumentCount(), 0);
}

TEST_F(VeluPackageBookTest, AQLMLExportThatFailsFailsTheRun) {
  // The chapter's name leaves no room for the export's temporary file beside its QLML copy: the task
  // ends failed, the run says 12 and takes back the folder it made, every document closed again.
  OnWorkspace<IVeluPrefs>()->SetIncludeQLML(kTrue);
  const fs::path longName = fRoot / "examples" / "book" / (std::string(245, 'q') + ".qdoc");
  fs::copy_file(Copy(2), longName);
  IBookContent* book = MakeBook({Copy(1), longName}, "exports");
  const fs::path pkg = fRoot / "pkg";
  EXPECT_EQ(Package(book, pkg), package::kBookPackageQLMLFailed);
  EXPECT_FALSE(fs::exists(pkg));
  EXPECT_EQ(OpenDocumentCount(), 0);
}

TEST_F(VeluPackageBookTest, ACancelledRunRemovesWhatItMade) {
  IBookContent* book = MakeBook({Copy(1), Copy(2)}, "cancelled");
  const fs::path pkg = fRoot / "pkg";
  int32 result = -1;
  {
    TaskProgressBar outer(QRString("outer"), 1, kTrue);
    ProgressRecorder::RequestCancel();
    fEngine.reset(static_cast<IVeluPackageBook*>(CreateObject(kVeluPackageBookBoss, kVeluPackageBookIID)));
    fEngine->SetBook(book);
    fEngine->SetPackageFolder(QLFile(pkg));
    result = fEngine->Package();
  }
  EXPECT_EQ(result, package::kBookPackageCancelled);
  EXPECT_FALSE(fs::exists(pkg));
  EXPECT_EQ(OpenDocumentCount(), 0);
}

}  // namespace
}  // namespace packagetest
