// Book entries' states from their files and the open documents.
#include "book/Book.h"
#include "host/IDocument.h"
#include "host/book/BookTestSupport.h"

namespace booktest {
namespace {

class BookTest : public BookFixture {};

struct StatusCase {
  const char* name;
  // What happens to the document file after the book is opened.
  enum class Change { kNone, kDelete, kTouch, kGrow, kOpen } change;
  IBookContentEntry::Status status;
};

TEST_F(BookTest, EntryStatusFollowsTheFileAndTheOpenDocuments) {
  // An entry is missing without its file, modified when time or size differ from the book's record,
  // open while its document is open, closed otherwise.
  using C = StatusCase::Change;
  const StatusCase cases[] = {
      {"unchanged", C::kNone, IBookContentEntry::kEntryClosed},
      {"deleted", C::kDelete, IBookContentEntry::kEntryMissing},
      {"touched", C::kTouch, IBookContentEntry::kEntryModified},
      {"grown", C::kGrow, IBookContentEntry::kEntryModified},
      {"opened", C::kOpen, IBookContentEntry::kEntryOpen},
  };
  int n = 0;
  for (const StatusCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string doc = "d" + std::to_string(n) + ".qdoc";
    std::filesystem::path file = Write(doc, kMinimalDocument);
    std::string size = std::to_string(std::filesystem::file_size(file));
    std::filesystem::path bookFile =
        Write("b" + std::to_string(n++) + ".qbook",
              R"({"format":"quill-book","version":1,"documents":[{"path":")" + doc +
                  R"(","modified":"2023-11-14T22:13:20Z","size":)" + size + "}]}");
    InterfacePtr<IBookContent> book = Open(bookFile);
    ASSERT_TRUE(book);
    InterfacePtr<IDocument> opened;
    switch (c.change) {
      case C::kNone:
        break;
      case C::kDelete:
        std::filesystem::remove(file);
        break;
      case C::kTouch:
        SetTime(file, 1700000100);
        break;
      case C::kGrow:
        std::ofstream(file, std::ios::app) << " ";
        SetTime(file, 1700000000);
        break;
      case C::kOpen: {
        IDocument* doc = nullptr;
        hostdoc::DocStatus st = hostdoc::OpenDocument(QLFile(file), hostdoc::OpenMode::kNormal, &doc);
        ASSERT_TRUE(st.ok()) << st.message;
        opened.reset(doc);
        break;
      }
    }
    EXPECT_EQ(Entry(book, 0)->GetStatus(), c.status);
    if (opened) {
      ASSERT_TRUE(hostdoc::CloseDocument(opened.get()).ok());
      opened.reset();
      EXPECT_EQ(Entry(book, 0)->GetStatus(), IBookContentEntry::kEntryClosed);
    }
  }
}

TEST_F(BookTest, RecordingTheFileMakesAModifiedEntryClosed) {
  // After the book records the file as it is now, a touched entry is no longer modified.
  std::filesystem::path file = Write("a.qdoc", kMinimalDocument);
  InterfacePtr<IBookContent> book = Open(Write(
      "a.qbook",
      R"({"format":"quill-book","version":1,"documents":[{"path":"a.qdoc","modified":"2023-11-14T22:13:20Z"}]})"));
  SetTime(file, 1700000999);
  ASSERT_EQ(Entry(book, 0)->GetStatus(), IBookContentEntry::kEntryModified);
  hostbook::RecordEntryFile(book.get(), Mgr(book)->GetEntryUID(0));
  EXPECT_EQ(Entry(book, 0)->GetStatus(), IBookContentEntry::kEntryClosed);
  EXPECT_EQ(hostbook::DescribeBook(book.get()).documents[0].recordedTime, 1700000999);
}

}  // namespace
}  // namespace booktest
