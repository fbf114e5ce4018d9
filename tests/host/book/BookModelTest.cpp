// Opening books into the session's list, saving them elsewhere, closing them.
#include "book/BookModel.h"
#include "host/FileReader.h"
#include "host/IBookPaginationOptions.h"
#include "host/book/BookTestSupport.h"

namespace booktest {
namespace {

class BookModelTest : public BookFixture {
 protected:
  std::filesystem::path TwoDocumentBook() {
    Write("book/ch1.qdoc", kMinimalDocument);
    Write("shared/ch2.qdoc", kMinimalDocument);
    return Write("book/guide.qbook", R"({"format":"quill-book","version":1,
      "documents":[{"path":"ch1.qdoc","modified":"2023-11-14T22:13:20Z"},{"path":"../shared/ch2.qdoc"}],
      "pagination":{"mode":"next-even","insertBlankPage":true},"styleSource":1})");
  }
};

TEST_F(BookModelTest, OpensEntriesInOrderResolvedAgainstTheBook) {
  // A book's entries come in file order, resolve against the book's folder, and carry the options.
  InterfacePtr<IBookContent> book = Open(TwoDocumentBook());
  ASSERT_TRUE(book);
  EXPECT_EQ(book->GetBookName().GetUTF8String(), "guide");
  EXPECT_EQ(book->GetBookFile().GetPath(), fRoot / "book/guide.qbook");
  ASSERT_EQ(Mgr(book)->GetEntryCount(), 2);
  QLFile file;
  ASSERT_TRUE(Entry(book, 1)->GetEntryFile(&file));
  EXPECT_EQ(file.GetPath(), fRoot / "shared/ch2.qdoc");
  EXPECT_EQ(Entry(book, 0)->GetEntryName().GetUTF8String(), "ch1");
  EXPECT_EQ(book->GetStyleSourceUID(), Mgr(book)->GetEntryUID(1));
  EXPECT_EQ(Mgr(book)->FindEntryByFile(QLFile(fRoot / "book/../book/ch1.qdoc")), Mgr(book)->GetEntryUID(0));
  EXPECT_EQ(Mgr(book)->FindEntryByFile(QLFile(fRoot / "other.qdoc")), kInvalidUID);
  EXPECT_EQ(Mgr(book)->GetEntryIndex(Mgr(book)->GetEntryUID(1)), 1);
  InterfacePtr<IBookPaginationOptions> pages(
      static_cast<IBookPaginationOptions*>(book->QueryInterface(IBookPaginationOptions::kDefaultIID)));
  EXPECT_EQ(pages->GetPagination(), IBookPaginationOptions::kContinueOnNextEven);
  EXPECT_TRUE(pages->GetInsertBlankPage());
  EXPECT_TRUE(pages->GetAutoRepaginate());
}

TEST_F(BookModelTest, TheBookListKeepsOpenBooksAndTheCurrentOne) {
  // Opening adds the book and makes it current; opening the same file again gives the same book;
  // closing makes the other one current.
  InterfacePtr<IBookContent> first = Open(TwoDocumentBook());
  InterfacePtr<IBookContent> second =
      Open(Write("b2.qbook", R"({"format":"quill-book","version":1,"documents":[]})"));
  ASSERT_EQ(List()->GetBookCount(), 2);
  EXPECT_EQ(InterfacePtr<IBookContent>(List()->QueryCurrentBook()).get(), second.get());
  InterfacePtr<IBookContent> again = Open(fRoot / "book/../book/guide.qbook");
  EXPECT_EQ(again.get(), first.get());
  EXPECT_EQ(List()->GetBookCount(), 2);
  List()->SetCurrentBook(first.get());
  EXPECT_EQ(InterfacePtr<IBookContent>(List()->QueryCurrentBook()).get(), first.get());
  EXPECT_EQ(InterfacePtr<IBookContent>(List()->FindBook(QLFile(fRoot / "b2.qbook"))).get(), second.get());
  EXPECT_EQ(second->GetStyleSourceUID(), kInvalidUID);
  again.reset();
  first.reset();
  InterfacePtr<IBookContent> current(List()->QueryCurrentBook());
  ASSERT_TRUE(hostbook::CloseBook(current.get()).ok());
  current.reset();
  EXPECT_EQ(List()->GetBookCount(), 1);
  EXPECT_EQ(InterfacePtr<IBookContent>(List()->QueryCurrentBook()).get(), second.get());
  EXPECT_FALSE(hostbook::CloseBook(nullptr).ok());
}

TEST_F(BookModelTest, ARefusedFileLeavesNothingOpen) {
  // A bad or unreadable file opens nothing and says where and why.
  std::filesystem::path bad =
      Write("bad.qbook", R"({"format":"quill-book","version":1,"documents":[{"path":7}]})");
  IBookContent* book = nullptr;
  hostbook::BookStatus st = hostbook::OpenBook(QLFile(bad), &book);
  EXPECT_FALSE(st.ok());
  EXPECT_EQ(st.message, bad.string() + ": $.documents[0].path: expected a string");
  EXPECT_EQ(book, nullptr);
  st = hostbook::OpenBook(QLFile(fRoot / "none.qbook"), &book);
  EXPECT_EQ(st.message, (fRoot / "none.qbook").string() + ": cannot be read: no such file");
  EXPECT_EQ(List()->GetBookCount(), 0);
}

TEST_F(BookModelTest, OnlyRegularFilesAreReadAsBooks) {
  // A folder, a FIFO without a writer or a device is refused before it is opened, with the reason.
  const std::filesystem::path fifo = fRoot / "pipe.qbook";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::filesystem::path huge = fRoot / "huge.qbook";
  std::ofstream(huge).close();
  std::filesystem::resize_file(huge, FileReader::kMaxBookBytes + 1);
  const std::pair<std::filesystem::path, std::string> cases[] = {
      {fRoot, fRoot.string() + ": cannot be read: is a directory"},
      {fifo, fifo.string() + ": cannot be read: is a FIFO"},
      {"/dev/zero", "/dev/zero: cannot be read: is a character device"},
      {huge, huge.string() + ": cannot be read: larger than the 16 MiB limit"},
  };
  for (const auto& [path, message] : cases) {
    IBookContent* book = nullptr;
    hostbook::BookStatus st = hostbook::OpenBook(QLFile(path), &book);
    EXPECT_EQ(st.code, kFileReadError) << path;
    EXPECT_EQ(st.message, message);
    EXPECT_EQ(book, nullptr);
  }
  EXPECT_EQ(List()->GetBookCount(), 0);
}

TEST_F(BookModelTest, ABookListingItselfIsRefused) {
  // Under any name, a book that lists its own file is told so.
  const std::filesystem::path book = Write("self.json", R"({"format":"quill-book","version":1,
    "documents":[{"path":"ch1.qdoc"},{"path":"./self.json"}]})");
  Write("ch1.qdoc", kMinimalDocument);
  IBookContent* opened = nullptr;
  hostbook::BookStatus st = hostbook::OpenBook(QLFile(book), &opened);
  EXPECT_EQ(st.code, kCorruptDataError);
  EXPECT_EQ(st.message,
            book.string() + ": $.documents[1].path: names this book itself; a book lists document files");
  EXPECT_EQ(opened, nullptr);
  EXPECT_EQ(List()->GetBookCount(), 0);
}

TEST_F(BookModelTest, SavingElsewhereKeepsEntriesPointingAtTheirFiles) {
  // A copy saved into another folder writes paths that still reach the same files: relative below
  // it, absolute elsewhere; the book keeps its file. A save adopts the new file.
  InterfacePtr<IBookContent> book = Open(TwoDocumentBook());
  std::filesystem::path copy = fRoot / "copy.qbook";
  ASSERT_TRUE(hostbook::SaveBook(book.get(), QLFile(copy), false).ok());
  hostbook::BookSpec written;
  std::ifstream in(copy);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_TRUE(hostbook::ParseBook(text, "copy", &written).ok());
  ASSERT_EQ(written.documents.size(), 2u);
  EXPECT_EQ(written.documents[0].path, "book/ch1.qdoc");
  EXPECT_EQ(written.documents[1].path, "shared/ch2.qdoc");
  EXPECT_EQ(written.documents[0].recordedTime, 1700000000);
  EXPECT_EQ(written.styleSource, 1);
  EXPECT_EQ(book->GetBookFile().GetPath(), fRoot / "book/guide.qbook");

  std::filesystem::create_directories(fRoot / "elsewhere");
  std::filesystem::path moved = fRoot / "elsewhere/guide.qbook";
  ASSERT_TRUE(hostbook::SaveBook(book.get(), QLFile(moved), true).ok());
  EXPECT_EQ(book->GetBookFile().GetPath(), moved);
  QLFile file;
  ASSERT_TRUE(Entry(book, 0)->GetEntryFile(&file));
  EXPECT_EQ(file.GetPath(), fRoot / "book/ch1.qdoc");
  EXPECT_EQ(hostbook::DescribeBook(book.get()).documents[0].path, (fRoot / "book/ch1.qdoc").string());
  // Nothing but the book is left beside it.
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(fRoot / "elsewhere"))
    names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"guide.qbook"});
}

TEST_F(BookModelTest, SavingNeverWritesThroughALink) {
  // A link at the target is replaced by the book's file; what it pointed at is left as it was. A
  // target that a folder holds is refused and leaves no file behind.
  InterfacePtr<IBookContent> book = Open(TwoDocumentBook());
  const std::filesystem::path outside = Write("outside.txt", "precious");
  const std::filesystem::path linked = fRoot / "linked.qbook";
  std::filesystem::create_symlink(outside, linked);
  ASSERT_TRUE(hostbook::SaveBook(book.get(), QLFile(linked), false).ok());
  EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(linked)));
  std::ifstream in(outside);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "precious");

  std::filesystem::create_directories(fRoot / "taken" / "busy.qbook" / "inside");
  EXPECT_FALSE(hostbook::SaveBook(book.get(), QLFile(fRoot / "taken" / "busy.qbook"), false).ok());
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(fRoot / "taken"))
    names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"busy.qbook"});
}

}  // namespace
}  // namespace booktest

#include "database/DataBaseManager.h"

namespace booktest {
namespace {

TEST(BookSessionTest, BooksStillOpenCloseWithTheSession) {
  // A book left open when the session ends is closed with it: its database does not outlive it.
  std::random_device rd;
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("quill-book-session-" + std::to_string(rd()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "b.qbook") << R"({"format":"quill-book","version":1,"documents":[{"path":"a.qdoc"}]})";
  size_t outside = hostdb::DataBaseManager::Get().GetOpenDataBases().size();
  {
    hostkernel::ScopedSession session;
    ASSERT_TRUE(session.status().ok()) << session.status().message;
    size_t before = hostdb::DataBaseManager::Get().GetOpenDataBases().size();
    IBookContent* book = nullptr;
    ASSERT_TRUE(hostbook::OpenBook(QLFile(dir / "b.qbook"), &book).ok());
    InterfacePtr<IBookContent> hold(book);
    EXPECT_EQ(hostdb::DataBaseManager::Get().GetOpenDataBases().size(), before + 1);
  }
  EXPECT_EQ(hostdb::DataBaseManager::Get().GetOpenDataBases().size(), outside);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace booktest
