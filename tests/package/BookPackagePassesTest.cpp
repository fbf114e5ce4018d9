// The book package's fonts pass and links copier: what is copied, recorded and relinked, what is
// passed over, and the folders they refuse.
#include <memory>

#include "BookTestSupport.h"
#include "host/ErrorCode.h"
#include "package/BookPackagePasses.h"
#include "package/ILinkDesc.h"
#include "package/IVeluBookPreflight.h"

namespace packagetest {
namespace {

namespace fs = std::filesystem;

class BookPackagePassesTest : public BookTest {
 protected:
  InterfacePtr<IVeluBookPreflight> Inventory(IBookContent* book) {
    InterfacePtr<IVeluBookPreflight> f(
        static_cast<IVeluBookPreflight*>(CreateObject(kVeluBookPreflightBoss, kVeluBookPreflightIID)));
    f->SetBook(book);
    f->Preflight();
    ErrorUtils::QRSetGlobalErrorCode(kSuccess);
    return f;
  }
  fs::path Package(bool fonts, bool links) {
    const fs::path p = fRoot / "pkg";
    fs::create_directories(p);
    if (fonts) fs::create_directories(p / "Document fonts");
    if (links) fs::create_directories(p / "Links");
    return p;
  }
  static std::vector<std::string> NamesIn(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(BookPackagePassesTest, FontsAreCopiedOnceAndRecorded) {
  // The chapters' installed serif face is copied and recorded; the PDF's embedded font has no files.
  // A second pass finds the file there: nothing copied, nothing recorded.
  InterfacePtr<IVeluBookPreflight> inventory = Inventory(MakeBook({Chapter(1), Chapter(2)}));
  const fs::path pkg = Package(true, false);
  std::vector<std::string> recorded;
  auto record = [&](const QLFile& f) { recorded.push_back(f.GetPath().lexically_relative(pkg).string()); };
  EXPECT_TRUE(package::CopyBookFonts(inventory, QLFile(pkg), record));
  EXPECT_EQ(recorded, (std::vector<std::string>{"Document fonts/DejaVuSerif.ttf"}));
  EXPECT_EQ(NamesIn(pkg / "Document fonts"), (std::vector<std::string>{"DejaVuSerif.ttf"}));
  recorded.clear();
  EXPECT_TRUE(package::CopyBookFonts(inventory, QLFile(pkg), record));
  EXPECT_TRUE(recorded.empty());
}

TEST_F(BookPackagePassesTest, AnotherFontOfATakenFileNameIsNotLost) {
  // "Document fonts" holds a different file named as the serif face's: the face is copied beside it
  // under the next free name, and the file that was there is left as it was.
  InterfacePtr<IVeluBookPreflight> inventory = Inventory(MakeBook({Chapter(1)}));
  const fs::path pkg = Package(true, false);
  std::ofstream(pkg / "Document fonts" / "DejaVuSerif.ttf") << "another font";
  std::vector<std::string> recorded;
  auto record = [&](const QLFile& f) { recorded.push_back(f.GetPath().filename().string()); };
  EXPECT_TRUE(package::CopyBookFonts(inventory, QLFile(pkg), record));
  EXPECT_EQ(recorded, (std::vector<std::string>{"DejaVuSerif 1.ttf"}));
  EXPECT_EQ(NamesIn(pkg / "Document fonts"),
            (std::vector<std::string>{"DejaVuSerif 1.ttf", "DejaVuSerif.ttf"}));
  EXPECT_EQ(fs::file_size(pkg / "Document fonts" / "DejaVuSerif.ttf"), 12u);
}

TEST_F(BookPackagePassesTest, TheFontsFolderIsNeededOnlyWhenThereAreFonts) {
  // Table: the book's documents, whether "Document fonts" exists -> the pass's outcome.
  const fs::path empty = WriteFile("empty.qdoc", DocumentOfRects("Empty", {}));
  const struct {
    std::vector<fs::path> documents;
    bool folder;
    bool ok;
  } cases[] = {
      {{empty}, false, true},
      {{Chapter(1)}, false, false},
      {{Chapter(1)}, true, true},
  };
  int n = 0;
  for (const auto& c : cases) {
    InterfacePtr<IVeluBookPreflight> inventory = Inventory(MakeBook(c.documents, "b" + std::to_string(n++)));
    std::error_code ec;
    fs::remove_all(fRoot / "pkg", ec);
    const fs::path pkg = Package(c.folder, false);
    EXPECT_EQ(package::CopyBookFonts(inventory, QLFile(pkg), nullptr), c.ok) << n;
  }
}

TEST_F(BookPackagePassesTest, LinksAreCopiedAndRelinkedAsTheOptionsSay) {
  // Table: copy linked graphics, update graphic links -> the files in "Links", and whether the
  // document's links then name the copies.
  const struct {
    bool copy, update;
    std::vector<std::string> files;
    bool relinked;
  } cases[] = {
      {false, false, {}, false},
      {true, false, {"cover-rgb.png", "plate-cmyk.tif"}, false},
      {true, true, {"cover-rgb.png", "plate-cmyk.tif"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.copy) + std::to_string(c.update));
    fDocuments.clear();
    hostdoc::CloseAllDocuments();
    std::error_code ec;
    fs::remove_all(fRoot / "pkg", ec);
    const fs::path pkg = Package(false, true);
    IDocument* doc = Open(Chapter(1));
    IBookContent* book = MakeBook({Chapter(1)}, "links" + std::to_string(c.copy) + std::to_string(c.update));
    InterfacePtr<IVeluBookPreflight> inventory = Inventory(book);
    inventory->SetIncludeHidden(kTrue);
    std::unique_ptr<IVeluBookPreflight::LinkList> links(inventory->GetDocumentLinkDescs(doc));
    ASSERT_EQ(links->size(), 2u);
    EXPECT_TRUE(package::CopyDocumentLinks(*links, QLFile(pkg), c.copy, c.update));
    EXPECT_EQ(NamesIn(pkg / "Links"), c.files);
    for (ILinkDesc* d : *links) d->Release();
    std::unique_ptr<IVeluBookPreflight::LinkList> after(inventory->GetDocumentLinkDescs(doc));
    for (ILinkDesc* d : *after) {
      URI uri;
      d->GetURI(&uri);
      EXPECT_EQ(uri.GetText().find("/pkg/Links/") != std::string::npos, c.relinked) << uri.GetText();
      d->Release();
    }
  }
}

TEST_F(BookPackagePassesTest, WithoutALinksFolderNothingIsCopied) {
  IDocument* doc = Open(Chapter(1));
  InterfacePtr<IVeluBookPreflight> inventory = Inventory(MakeBook({Chapter(1)}));
  std::unique_ptr<IVeluBookPreflight::LinkList> links(inventory->GetDocumentLinkDescs(doc));
  const fs::path pkg = Package(false, false);
  EXPECT_FALSE(package::CopyDocumentLinks(*links, QLFile(pkg), true, true));
  EXPECT_FALSE(fs::exists(pkg / "Links"));
  for (ILinkDesc* d : *links) d->Release();
  EXPECT_TRUE(package::CopyDocumentLinks({}, QLFile(pkg), true, true));
}

}  // namespace
}  // namespace packagetest
