// The command that exports a book as one PDF: every listed document's pages in book order, documents
// opened for it closed again, and targets it refuses without leaving a file.
#include <regex>

#include "host/CmdUtils.h"
#include "host/ErrorCode.h"
#include "host/ICommand.h"
#include "host/IDocumentList.h"
#include "host/IExportBookPDFCmdData.h"
#include "host/book/BookTestSupport.h"

namespace booktest {
namespace {

class BookExportPDFTest : public BookFixture {
 protected:
  ErrorCode Export(IBookContent* book, const std::filesystem::path& target) {
    InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(kExportBookPDFCmdBoss));
    InterfacePtr<IExportBookPDFCmdData> data(cmd.get(), kExportBookPDFCmdDataIID);
    EXPECT_TRUE(cmd && data);
    if (!cmd || !data) return kFailure;
    UIDList entries(::GetDataBase(book));
    for (int32 i = 0; i < Mgr(book)->GetEntryCount(); ++i) entries.Append(Mgr(book)->GetEntryUID(i));
    data->SetBook(book->GetBookFile(), entries, 0);
    data->SetTarget(QLFile(target));
    data->SetPreset(kInvalidUIDRef, kTrue);
    const ErrorCode e = CmdUtils::ProcessCommand(cmd);
    ErrorUtils::QRSetGlobalErrorCode(kSuccess);
    return e;
  }
  static int OpenDocuments() {
    InterfacePtr<IQRUnknown> app(GetExecutionContextSession()->QueryApplication());
    InterfacePtr<IDocumentList> docs(app.get(), kDocumentListIID);
    return docs ? docs->GetDocCount() : -1;
  }
};

TEST_F(BookExportPDFTest, EveryPageOfEveryDocumentInOnePDF) {
  // A one-page and a two-page document: three pages, and no document left open.
  Write("one.qdoc", kMinimalDocument);
  Write("two.qdoc", R"({"format":"quill-document","version":1,"spreads":[{"pages":[{}]},{"pages":[{}]}]})");
  InterfacePtr<IBookContent> book = Open(Write("b.qbook", R"({"format":"quill-book","version":1,
      "documents":[{"path":"one.qdoc"},{"path":"two.qdoc"}]})"));
  ASSERT_TRUE(book);
  ASSERT_EQ(Export(book, fRoot / "b.pdf"), kSuccess);
  std::ifstream in(fRoot / "b.pdf", std::ios::binary);
  const std::string pdf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(pdf.rfind("%PDF-", 0), 0u);
  const std::regex page("/Type /Page[^s]");
  EXPECT_EQ(std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page), std::sregex_iterator()), 3);
  EXPECT_EQ(OpenDocuments(), 0);
}

TEST_F(BookExportPDFTest, RefusedTargetsAndDocumentsLeaveNothing) {
  // Table: the book's documents and the target -> the command fails and no file is at the target
  // (a folder there stays a folder).
  Write("one.qdoc", kMinimalDocument);
  std::filesystem::create_directories(fRoot / "folder.pdf");
  const struct {
    const char* book;
    const char* target;
  } cases[] = {
      {R"({"format":"quill-book","version":1,"documents":[{"path":"one.qdoc"}]})", "folder.pdf"},
      {R"({"format":"quill-book","version":1,"documents":[{"path":"one.qdoc"}]})", "nowhere/b.pdf"},
      {R"({"format":"quill-book","version":1,"documents":[{"path":"gone.qdoc"}]})", "gone.pdf"},
  };
  int n = 0;
  for (const auto& c : cases) {
    InterfacePtr<IBookContent> book = Open(Write("b" + std::to_string(n++) + ".qbook", c.book));
    ASSERT_TRUE(book);
    EXPECT_NE(Export(book, fRoot / c.target), kSuccess) << c.target;
    EXPECT_FALSE(std::filesystem::is_regular_file(fRoot / c.target)) << c.target;
  }
  EXPECT_TRUE(std::filesystem::is_directory(fRoot / "folder.pdf"));
}

}  // namespace
}  // namespace booktest
