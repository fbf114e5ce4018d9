// A book's own print settings: read from its file's "printSettings" (a document's form) onto the
// book's root, the defaults without it, written back when saved, and a bad member refused with its place.
#include <gtest/gtest.h>

#include "BookTestSupport.h"
#include "host/IPrintData.h"

namespace {

using booktest::BookFixture;

// Follows print settings from a book's text to the opened book and back to text. Books are opened
// through the fixture, the settings are read from the database's root object, and DescribeBook
// turns the open book into a spec again.
class BookPrintSettingsTest : public BookFixture {
 protected:
  // Goes through the book's database to its root UID instead of asking the book object itself. The
  // book must not be null, so the tests assert it first.
  InterfacePtr<IPrintData> SettingsOf(IBookContent* book) {
    IDataBase* db = ::GetDataBase(book);
    return InterfacePtr<IPrintData>(
        static_cast<IPrintData*>(db->Instantiate(db->GetRootUID(), kPrintDataIID)));
  }
};

TEST_F(BookPrintSettingsTest, TheBookFilesSettingsAreTheBooksAndSurviveASave) {
  Write("a.qdoc", booktest::kMinimalDocument);
  const auto file = Write("b.qbook", R"({"format":"quill-book","version":1,"documents":[{"path":"a.qdoc"}],
    "printSettings":{"copies":3,"colorOutput":"separations"}})");
  InterfacePtr<IBookContent> book = Open(file);
  ASSERT_TRUE(book);
  InterfacePtr<IPrintData> settings = SettingsOf(book);
  ASSERT_TRUE(settings);
  // 3 differs from the default of 1, so the value can only have come from the file.
  EXPECT_EQ(settings->GetCopies(), 3);
  EXPECT_EQ(settings->GetColorOutput(), IPrintData::kSeparations);
  const hostbook::BookSpec spec = hostbook::DescribeBook(book);
  // Guards the dereference below, as the settings are optional in a spec.
  ASSERT_TRUE(spec.printSettings);
  EXPECT_EQ(spec.printSettings->copies, 3);
  hostbook::BookSpec reread;
  // The round trip stays in memory: the described book is formatted and parsed again, and no file
  // is saved.
  ASSERT_TRUE(hostbook::ParseBook(hostbook::FormatBook(spec), "saved", &reread).ok());
  EXPECT_EQ(reread, spec);
}

TEST_F(BookPrintSettingsTest, WithoutTheMemberTheDefaults) {
  Write("a.qdoc", booktest::kMinimalDocument);
  InterfacePtr<IBookContent> book =
      Open(Write("b.qbook", R"({"format":"quill-book","version":1,"documents":[{"path":"a.qdoc"}]})"));
  ASSERT_TRUE(book);
  InterfacePtr<IPrintData> settings = SettingsOf(book);
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->GetCopies(), 1);
  // The root answers with defaults, yet the spec stays empty, so a book without the member is not
  // described as having settings of its own.
  EXPECT_FALSE(hostbook::DescribeBook(book).printSettings);
}

TEST_F(BookPrintSettingsTest, ABadMemberIsRefusedWithItsPlace) {
  hostbook::BookSpec spec;
  const hostbook::BookStatus st = hostbook::ParseBook(
      R"({"format":"quill-book","version":1,"documents":[],"printSettings":{"copies":0}})", "b.qbook", &spec);
  EXPECT_FALSE(st.ok());
  // Looks only for the path, leaving the wording of the fault open.
  EXPECT_NE(st.message.find("$.printSettings.copies"), std::string::npos) << st.message;
}

}  // namespace
