// The session's documents as programs see them: the open document of a file however its path is
// spelled, the active document, a document opened by a program, and closing through a document's
// file handler without writing its file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "DocumentTestSupport.h"
#include "document/DocumentCommands.h"
#include "document/DocumentModel.h"
#include "host/CmdUtils.h"
#include "host/ICommand.h"
#include "host/IDocument.h"
#include "host/IDocumentFileData.h"
#include "host/IOpenDocumentCmdUtils.h"
#include "host/IPackageSessionState.h"
#include "host/ISessionDocList.h"
#include "host/Session.h"
#include "kernel/Kernel.h"

namespace {

namespace fs = std::filesystem;

// Opens a copied fixture through the open command and checks what the session then answers about
// it. OpenByCommand makes the command, fills in its file data, processes it and hands back the
// document's reference. The tests use that reference to look the document up by path, to find it
// as the active one and to close it through its file handler. Each test runs in a session and a
// folder of its own.
class SessionDocumentsTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fSession.status().ok()) << fSession.status().message;
    fDir = fs::temp_directory_path() / ("session-docs-" + std::to_string(::getpid()));
    // The "sub" folder has to exist because one spelling of the path goes down into it and back
    // up.
    fs::create_directories(fDir / "sub");
    // Working on a copy keeps the fixture unchanged, and overwriting copes with a folder left
    // behind under the same process id.
    fs::copy_file(doctest::Fixture("model.qdoc"), fDir / "model.qdoc", fs::copy_options::overwrite_existing);
    fDocs = InterfacePtr<ISessionDocList>(GetExecutionContextSession(), kSessionDocListIID);
    fFiles = InterfacePtr<IPackageSessionState>(GetExecutionContextSession(), kPackageSessionStateIID);
    ASSERT_TRUE(fDocs && fFiles);
  }
  void TearDown() override {
    // The session's interfaces are released while the session is still alive, before its documents
    // are closed.
    fDocs.reset();
    fFiles.reset();
    hostdoc::CloseAllDocuments();
    fs::remove_all(fDir);
  }
  // Opens through the utility's open command with the data a person's opening gives.
  ErrorCode OpenByCommand(const fs::path& file, UIDRef* opened) {
    InterfacePtr<IOpenDocumentCmdUtils> utils(UtilsBoss::QueryUtils<IOpenDocumentCmdUtils>());
    if (!utils) return kFailure;
    InterfacePtr<ICommand> cmd(utils->CreateOpenDocumentCommand(QLFile(file)));
    InterfacePtr<IDocumentFileData> data(cmd, kDocumentFileIID);
    if (!cmd || !data) return kFailure;
    // This is checked before Set, which would replace the file and hide a command made for the
    // wrong one.
    EXPECT_EQ(data->GetFile(), QLFile(file)) << "the command is made for its file";
    data->Set(QLFile(file), 1, 1, 0, 0);
    const ErrorCode result = CmdUtils::ProcessCommand(cmd);
    // The item list is read after success alone, when its first item is the opened document. A
    // caller that expects failure may pass null.
    if (result == kSuccess && opened) *opened = cmd->GetItemList()->GetRef(0);
    return result;
  }

  hostkernel::ScopedSession fSession;
  fs::path fDir;
  InterfacePtr<ISessionDocList> fDocs;
  InterfacePtr<IPackageSessionState> fFiles;
};

TEST_F(SessionDocumentsTest, TheOpenCommandOpensAFileAndFailsForAMissingOne) {
  UIDRef opened;
  ASSERT_EQ(OpenByCommand(fDir / "model.qdoc", &opened), kSuccess);
  InterfacePtr<IDocument> doc(static_cast<IDocument*>(opened.Instantiate(kDocumentIID)));
  ASSERT_TRUE(doc);
  EXPECT_TRUE(fDocs->DocumentOpened(doc));
  EXPECT_NE(OpenByCommand(fDir / "gone.qdoc", nullptr), kSuccess);
  EXPECT_NE(OpenByCommand(fDir / "gone.qdoc", nullptr), kCancel) << "nobody was asked, so nobody cancelled";
}

TEST_F(SessionDocumentsTest, TheOpenDocumentOfAFileHoweverItsPathIsSpelled) {
  UIDRef opened;
  ASSERT_EQ(OpenByCommand(fDir / "model.qdoc", &opened), kSuccess);
  for (const fs::path& spelling :
       {fDir / "model.qdoc", fDir / "sub" / ".." / "model.qdoc", fDir / "." / "model.qdoc"}) {
    InterfacePtr<IDocument> found(fDocs->QueryDocumentOfFile(QLFile(spelling)));
    ASSERT_TRUE(found) << spelling;
    // References are compared rather than interface pointers, since the reference is what
    // identifies the document.
    EXPECT_EQ(::GetUIDRef(found.get()), opened);
  }
  EXPECT_FALSE(InterfacePtr<IDocument>(fDocs->QueryDocumentOfFile(QLFile(fDir / "other.qdoc"))));
  // A file without a path matches no document, not even the one that is open.
  EXPECT_FALSE(InterfacePtr<IDocument>(fDocs->QueryDocumentOfFile(QLFile())));
  InterfacePtr<IDocument> active(fDocs->QueryActiveDocument());
  EXPECT_EQ(::GetUIDRef(active.get()), opened);
}

TEST_F(SessionDocumentsTest, TheFileHandlerClosesWithoutWritingTheFile) {
  // An edited document closes through its handler; the file on disk keeps its bytes. A reference that
  // names no open document has no handler and closes nothing.
  UIDRef opened;
  ASSERT_EQ(OpenByCommand(fDir / "model.qdoc", &opened), kSuccess);
  const std::string before = doctest::ReadText(fDir / "model.qdoc");
  // The edit gives the document something unsaved, so a close that wrote the file would change its
  // bytes.
  ASSERT_EQ(hostdoc::SetPageSize(opened.GetDataBase(), QRPageSize(800, 600)), kSuccess);
  // The handler is fetched while the document is open; the same reference yields none after the
  // close.
  IDocFileHandler* handler = fFiles->GetFileHandler(opened);
  ASSERT_TRUE(handler);
  EXPECT_EQ(handler->Close(opened, 0, kFalse, 0), kSuccess);
  EXPECT_FALSE(InterfacePtr<IDocument>(fDocs->QueryActiveDocument()));
  EXPECT_EQ(doctest::ReadText(fDir / "model.qdoc"), before);
  EXPECT_FALSE(fFiles->GetFileHandler(opened));
  EXPECT_FALSE(fFiles->GetFileHandler(UIDRef()));
  // Taken straight from the session, the handler exists without a document, which lets the test
  // reach Close with an empty reference and see it refused.
  InterfacePtr<IDocFileHandler> any(GetExecutionContextSession(), kDocFileHandlerIID);
  EXPECT_EQ(any->Close(UIDRef(), 0, kTrue, 1), kInvalidParameterError);
}

}  // namespace
