// The target-file utility: an entry's open document, the command that opens it, the document test.
#include "host/CmdUtils.h"
#include "host/ICommand.h"
#include "host/IDocument.h"
#include "host/IDocumentFileData.h"
#include "host/ITargetFileUtils.h"
#include "host/book/BookTestSupport.h"

namespace booktest {
namespace {

class TargetFileUtilsTest : public BookFixture {
 protected:
  void SetUp() override {
    BookFixture::SetUp();
    fUtils.reset(UtilsBoss::QueryUtils<ITargetFileUtils>());
    ASSERT_TRUE(fUtils);
    Write("one.qdoc", kMinimalDocument);
    fBook = Open(Write("b.qbook", R"({"format":"quill-book","version":1,
                                      "documents":[{"path":"one.qdoc"},{"path":"gone.qdoc"}]})"));
    ASSERT_TRUE(fBook);
    fDB = ::GetDataBase(fBook.get());
  }
  void TearDown() override {
    fBook.reset();
    fUtils.reset();
    BookFixture::TearDown();
  }
  UID EntryUID(int32 i) { return Mgr(fBook)->GetEntryUID(i); }

  InterfacePtr<ITargetFileUtils> fUtils;
  InterfacePtr<IBookContent> fBook;
  IDataBase* fDB = nullptr;
};

TEST_F(TargetFileUtilsTest, ResolvesAnEntryToItsOpenDocument) {
  // A closed entry gives its file and no document; once opened through the utility's command, the
  // entry resolves to that document.
  QLFile file;
  bool16 skip = kTrue;
  InterfacePtr<IDocument> none(fUtils->QueryOpenDocument(fDB, EntryUID(0), &file, &skip, 0));
  EXPECT_FALSE(none);
  EXPECT_EQ(file.GetPath(), fRoot / "one.qdoc");
  EXPECT_FALSE(skip);

  InterfacePtr<ICommand> cmd(fUtils->CreateOpenDocumentCommand(file));
  ASSERT_TRUE(cmd);
  InterfacePtr<IDocumentFileData> data(cmd, kDocumentFileIID);
  ASSERT_TRUE(data);
  data->Set(file, 0, 1, 0, 0);
  ASSERT_EQ(CmdUtils::ProcessCommand(cmd), kSuccess);
  ASSERT_EQ(cmd->GetItemList()->Length(), 1);
  InterfacePtr<IDocument> opened(
      static_cast<IDocument*>(cmd->GetItemList()->GetRef(0).Instantiate(kDocumentIID)));
  ASSERT_TRUE(opened);

  InterfacePtr<IDocument> found(fUtils->QueryOpenDocument(fDB, EntryUID(0), &file, &skip, 0));
  EXPECT_EQ(found.get(), opened.get());
  EXPECT_FALSE(skip);
  EXPECT_FALSE(fUtils->TestDocument(opened.get()));
  EXPECT_EQ(fUtils->GetEntryStatus(fDB, EntryUID(0)), IBookContentEntry::kEntryOpen);
}

TEST_F(TargetFileUtilsTest, MissingAndUnknownEntriesAreSkipped) {
  // An entry without its file, and a UID that is no entry, are to be skipped.
  QLFile file;
  bool16 skip = kFalse;
  EXPECT_FALSE(InterfacePtr<IDocument>(fUtils->QueryOpenDocument(fDB, EntryUID(1), &file, &skip, 0)));
  EXPECT_TRUE(skip);
  EXPECT_EQ(file.GetPath(), fRoot / "gone.qdoc");
  EXPECT_EQ(fUtils->GetEntryStatus(fDB, EntryUID(1)), IBookContentEntry::kEntryMissing);
  skip = kFalse;
  EXPECT_FALSE(InterfacePtr<IDocument>(fUtils->QueryOpenDocument(fDB, fDB->GetRootUID(), nullptr, &skip, 0)));
  EXPECT_TRUE(skip);
  EXPECT_EQ(fUtils->GetEntryStatus(nullptr, EntryUID(0)), IBookContentEntry::kEntryMissing);
}

TEST_F(TargetFileUtilsTest, OpeningAMissingFileFailsTheCommand) {
  // The open command of a file that is not there fails and names no document.
  InterfacePtr<ICommand> cmd(fUtils->CreateOpenDocumentCommand(QLFile(fRoot / "gone.qdoc")));
  ASSERT_TRUE(cmd);
  EXPECT_NE(CmdUtils::ProcessCommand(cmd), kSuccess);
  EXPECT_EQ(cmd->GetItemList()->Length(), 0);
  ErrorUtils::QRSetGlobalErrorCode(kSuccess);
}

TEST_F(TargetFileUtilsTest, UnsavedDocumentsAreRefused) {
  // A document without a file on disk is refused by the document test; nil is refused too.
  IDocument* doc = nullptr;
  ASSERT_TRUE(hostdoc::NewDocument(nullptr, &doc).ok());
  InterfacePtr<IDocument> untitled(doc);
  EXPECT_TRUE(fUtils->TestDocument(untitled.get()));
  EXPECT_TRUE(fUtils->SkipOpenDocument(untitled.get()));
  EXPECT_TRUE(fUtils->TestDocument(nullptr));
}

}  // namespace
}  // namespace booktest
