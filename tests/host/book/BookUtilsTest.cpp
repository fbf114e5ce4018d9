// The book utility: every entry of a book in book order, the state of each when listed, and the
// lists it replaces and frees.
#include "host/IBookUtils.h"
#include "host/IDocument.h"
#include "host/book/BookTestSupport.h"

namespace booktest {
namespace {

class BookUtilsTest : public BookFixture {
 protected:
  void SetUp() override {
    BookFixture::SetUp();
    fUtils.reset(UtilsBoss::QueryUtils<IBookUtils>());
    ASSERT_TRUE(fUtils);
  }
  void TearDown() override {
    fUtils.reset();
    BookFixture::TearDown();
  }
  InterfacePtr<IBookUtils> fUtils;
};

TEST_F(BookUtilsTest, ListsEveryEntryInBookOrderWithItsState) {
  // Table of the entries: a closed file, a missing one, one whose size differs from the recorded,
  // and an open document; the list keeps the book's order and the missing entry.
  Write("a.qdoc", kMinimalDocument);
  Write("c.qdoc", kMinimalDocument);
  const std::filesystem::path open = Write("d.qdoc", kMinimalDocument);
  InterfacePtr<IBookContent> book = Open(Write("b.qbook", R"({"format":"quill-book","version":1,"documents":[
      {"path":"a.qdoc"},{"path":"gone.qdoc"},{"path":"c.qdoc","size":1},{"path":"d.qdoc"}]})"));
  ASSERT_TRUE(book);
  IDocument* raw = nullptr;
  ASSERT_TRUE(hostdoc::OpenDocument(QLFile(open), hostdoc::OpenMode::kNormal, &raw).ok());
  InterfacePtr<IDocument> doc(raw);

  UIDList* list = new UIDList(::GetDataBase(book.get()));  // replaced and freed by the call
  IBookUtils::EntryStates* states = new IBookUtils::EntryStates{42};
  bool16 allAvailable = kTrue;
  ASSERT_EQ(fUtils->GetBookDocumentList(book, &list, &states, &allAvailable), 4);
  ASSERT_TRUE(list && states);
  const int32 expected[] = {IBookContentEntry::kEntryClosed, IBookContentEntry::kEntryMissing,
                            IBookContentEntry::kEntryModified, IBookContentEntry::kEntryOpen};
  ASSERT_EQ(states->size(), 4u);
  for (int32 i = 0; i < 4; ++i) {
    EXPECT_EQ(list->At(i), Mgr(book)->GetEntryUID(i)) << i;
    EXPECT_EQ((*states)[size_t(i)], expected[i]) << i;
  }
  EXPECT_EQ(list->GetDataBase(), ::GetDataBase(book.get()));
  EXPECT_FALSE(allAvailable);
  fUtils->ReleaseBookDocumentList(states, allAvailable);
  delete list;
}

TEST_F(BookUtilsTest, NoBookGivesNothingAndLeavesTheOutputsAlone) {
  // Nil and an object that is no book answer 0 with the outputs untouched; a book of documents that
  // are all there says so.
  UIDList* list = nullptr;
  bool16 allAvailable = 7;
  EXPECT_EQ(fUtils->GetBookDocumentList(nullptr, &list, nullptr, &allAvailable), 0);
  EXPECT_EQ(fUtils->GetBookDocumentList(fUtils, &list, nullptr, &allAvailable), 0);
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(allAvailable, 7);
  Write("a.qdoc", kMinimalDocument);
  InterfacePtr<IBookContent> book =
      Open(Write("b.qbook", R"({"format":"quill-book","version":1,"documents":[{"path":"a.qdoc"}]})"));
  ASSERT_TRUE(book);
  EXPECT_EQ(fUtils->GetBookDocumentList(book, &list, nullptr, &allAvailable), 1);
  EXPECT_TRUE(allAvailable);
  delete list;
  fUtils->ReleaseBookDocumentList(nullptr, kTrue);
}

}  // namespace
}  // namespace booktest
