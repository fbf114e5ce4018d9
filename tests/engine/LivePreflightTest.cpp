// Live preflight with the built plug-in module: a document opened in a session with the plug-in
// loaded gets its process with no further call, keeps its options and profile through a save, and
// loses its process when it closes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "document/DocumentCommands.h"
#include "document/DocumentModel.h"
#include "engine/IPreflightOptions.h"
#include "engine/IPreflightProcess.h"
#include "engine/IPreflightProcessManager.h"
#include "host/Binder.h"
#include "host/CmdUtils.h"
#include "host/ICommand.h"
#include "host/IDocument.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "kernel/Kernel.h"
#include "plugin/IPreflightUtils.h"
#include "rules/IEmbedPreflightProfileCmdData.h"
#include "rules/IPreflightProfile.h"
#include "rules/PreflightRuleIDs.h"

namespace {

namespace fs = std::filesystem;

class LivePreflightTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ZIBTesting::Reset();
    const fs::path module = fs::path(QUILL_PLUGIN_DIR) / "libpreflight.so";
    ASSERT_TRUE(fs::exists(module)) << module;
    ASSERT_TRUE(fSession.status().ok()) << fSession.status().message;
    const hostkernel::LoadResult loaded = hostkernel::LoadPlugIn(module);
    ASSERT_TRUE(loaded.status.ok()) << loaded.status.message;
    const hostkernel::Status started = hostkernel::FinishStartup();
    ASSERT_TRUE(started.ok()) << started.message;
    fProcesses =
        InterfacePtr<IPreflightProcessManager>(GetExecutionContextSession(), kPreflightProcessManagerIID);
    ASSERT_TRUE(fProcesses);
    fDir = fs::temp_directory_path() / ("live-preflight-" + std::to_string(::getpid()));
    fs::create_directories(fDir);
    fs::copy_file(fs::path(QUILL_SOURCE_DIR) / "tests/host/document/fixtures/model.qdoc", fDir / "model.qdoc",
                  fs::copy_options::overwrite_existing);
  }
  void TearDown() override {
    fProcesses.reset();
    hostdoc::CloseAllDocuments();
    std::error_code ec;
    fs::remove_all(fDir, ec);
  }
  ~LivePreflightTest() override { ZIBTesting::Reset(); }

  InterfacePtr<IDocument> Open(const fs::path& file) {
    IDocument* raw = nullptr;
    const hostdoc::DocStatus st =
        hostdoc::OpenDocument(QLFile(file.string()), hostdoc::OpenMode::kNormal, &raw);
    EXPECT_TRUE(st.ok()) << st.message;
    return InterfacePtr<IDocument>(raw);
  }

  hostkernel::ScopedSession fSession{hostkernel::ScopedSession::Startup::kLeaveOpen};
  InterfacePtr<IPreflightProcessManager> fProcesses;
  fs::path fDir;
};

TEST_F(LivePreflightTest, OpeningStartsTheDocumentsProcessAndClosingEndsIt) {
  // Opening is all it takes: the document has one process with the session's working profile; after
  // the close no process is left.
  InterfacePtr<IDocument> doc = Open(fDir / "model.qdoc");
  ASSERT_TRUE(doc);
  EXPECT_TRUE(fProcesses->HasProcessForDocument(doc));
  EXPECT_EQ(fProcesses->GetProcessCount(), 1);
  InterfacePtr<IPreflightUtils> hub(UtilsBoss::QueryUtils<IPreflightUtils>());
  InterfacePtr<IPreflightOptions> stored(hub->QueryPreflightOptions(doc->GetDocDataBase()));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->GetProfileName().GetUTF8String(), "kDefaultProfileName");
  ASSERT_TRUE(hostdoc::CloseDocument(doc).ok());
  doc.reset();
  EXPECT_EQ(fProcesses->GetProcessCount(), 0);
}

TEST_F(LivePreflightTest, AnEditDuringPreflightKeepsTheProcessAndUndoRedoRun) {
  // Edits and their undo and redo go through the content observer of the real process without fault.
  InterfacePtr<IDocument> doc = Open(fDir / "model.qdoc");
  ASSERT_TRUE(doc);
  IDataBase* db = doc->GetDocDataBase();
  ASSERT_EQ(hostdoc::SetPageSize(db, QRPageSize(800, 600)), kSuccess);
  ASSERT_EQ(CmdUtils::Undo(db), kSuccess);
  ASSERT_EQ(CmdUtils::Redo(db), kSuccess);
  EXPECT_EQ(fProcesses->GetProcessCount(), 1);
}

TEST_F(LivePreflightTest, SavingKeepsTheOptionsAndTheEmbeddedProfile) {
  // A document with the working profile embedded is saved, closed and reopened: it still holds the
  // embedded profile, and its options name it again, with the embedded flag, and it has a process.
  InterfacePtr<IDocument> doc = Open(fDir / "model.qdoc");
  ASSERT_TRUE(doc);
  IDataBase* db = doc->GetDocDataBase();
  InterfacePtr<IPreflightUtils> hub(UtilsBoss::QueryUtils<IPreflightUtils>());
  InterfacePtr<IPreflightProfile> working(hub->QueryWorkingProfile());
  ASSERT_TRUE(working);
  InterfacePtr<ICommand> embed(CmdUtils::CreateCommand(kEmbedPreflightProfileCmdBoss));
  InterfacePtr<IEmbedPreflightProfileCmdData> data(embed, kEmbedPreflightProfileCmdDataIID);
  ASSERT_TRUE(embed && data);
  data->SetDataBase(db);
  data->SetProfile(working);
  ASSERT_EQ(CmdUtils::ProcessCommand(embed), kSuccess);
  embed.reset();
  data.reset();
  InterfacePtr<IPreflightOptions> copy(
      hub->CreateOptionsCopy(InterfacePtr<IPreflightOptions>(hub->QueryPreflightOptions(db))));
  copy->SetProfileName(working->GetName());
  copy->SetTransientFlag(kTrue);
  ASSERT_EQ(hub->SetDocumentOptions(db, copy), kSuccess);
  const fs::path saved = fDir / "saved.qdoc";
  ASSERT_TRUE(hostdoc::SaveDocumentAs(doc, QLFile(saved.string())).ok());
  ASSERT_TRUE(hostdoc::CloseDocument(doc).ok());
  doc.reset();
  EXPECT_EQ(fProcesses->GetProcessCount(), 0);

  doc = Open(saved);
  ASSERT_TRUE(doc);
  db = doc->GetDocDataBase();
  InterfacePtr<IPreflightProfile> own(hub->QueryFirstProfile(db));
  ASSERT_TRUE(own);
  EXPECT_EQ(own->GetName().GetUTF8String(), "kDefaultProfileName");
  InterfacePtr<IPreflightOptions> stored(hub->QueryPreflightOptions(db));
  EXPECT_EQ(stored->GetProfileName().GetUTF8String(), "kDefaultProfileName");
  EXPECT_TRUE(stored->GetTransientFlag());
  EXPECT_TRUE(fProcesses->HasProcessForDocument(doc));
}

}  // namespace
