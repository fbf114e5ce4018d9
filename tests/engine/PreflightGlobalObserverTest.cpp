// The session's global observer: which notification reaches which reaction of the preflight manager,
// and that attaching and detaching are idempotent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LiveTestSupport.h"
#include "book/BookModel.h"
#include "document/DocumentModel.h"
#include "engine/PreflightGlobalObserver.h"
#include "host/BookIDs.h"
#include "host/CmdUtils.h"
#include "host/DocumentIDs.h"
#include "host/IBookContent.h"
#include "host/ICommand.h"
#include "host/IDocument.h"
#include "host/IObserver.h"
#include "host/ISubject.h"

namespace {

using livetest::Record;

// Sends notifications through real subjects and checks what the recording process manager then
// holds. SetUp fetches the observer from the session but leaves it detached, so a test must first
// attach it, directly with AutoAttach or through the manager's Startup. A notification then goes
// out, either by hand through the subject that Subject picks or as a result of really creating or
// closing a document. Reactions turns the shared Record() into a list of strings and empties it,
// so each comparison covers only what happened since the previous reading.
class PreflightGlobalObserverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(fSession.problem(), "");
    fObserver = InterfacePtr<IObserver>(GetExecutionContextSession(), kPreflightGlobalObserverIID);
    ASSERT_TRUE(fObserver);
    IDocument* raw = nullptr;
    ASSERT_TRUE(hostdoc::NewDocument(nullptr, &raw).ok());
    fDoc.reset(raw);
    // The command is never executed here. It only travels as the argument of Change, with an item
    // list that names the document's root UID.
    fCmd.reset(CmdUtils::CreateCommand(kMoveItemCmdBoss));
    UIDList root(fDoc->GetDocDataBase());
    root.Append(fDoc->GetDocDataBase()->GetRootUID());
    fCmd->SetItemList(root);
    // Whatever the session and the new document left in the record is dropped, because the tests
    // compare the whole list of reactions and not just its last entry.
    Record().holds.clear();
    Record().calls.clear();
  }
  void TearDown() override {
    // GoogleTest runs TearDown even after a failed assertion in SetUp, hence the null check.
    // Detaching comes first, and the command goes before the document whose database its item list
    // refers to.
    if (fObserver) fObserver->AutoDetach();
    fCmd.reset();
    fDoc.reset();
  }
  // Any name other than "application" or "workspace" falls through to the session's subject, so a
  // misspelt name in a table row would not fail by itself.
  static InterfacePtr<ISubject> Subject(const char* which) {
    ISession* session = GetExecutionContextSession();
    const std::string w = which;
    if (w == "application") {
      InterfacePtr<IQRUnknown> application(session->QueryApplication());
      return InterfacePtr<ISubject>(application, kSubjectIID);
    }
    if (w == "workspace") {
      InterfacePtr<IQRUnknown> workspace(session->QueryWorkspace());
      return InterfacePtr<ISubject>(workspace, kSubjectIID);
    }
    return InterfacePtr<ISubject>(session, kSubjectIID);
  }
  // What the manager did, as the recording process manager saw it: "hold 2" for a document held
  // back 2 s, and the names of the other calls.
  std::vector<std::string> Reactions() {
    // Holds come before calls whatever order they happened in, so the list can't prove an order
    // between the two. The seconds are cut to an integer: 2.0 gives "hold 2", and so would 2.9.
    std::vector<std::string> out;
    for (const auto& hold : Record().holds) out.push_back("hold " + std::to_string(int(hold.first)));
    for (const auto& call : Record().calls) out.push_back(call);
    Record().holds.clear();
    Record().calls.clear();
    return out;
  }

  // Declared first, so it is built before the interface pointers below and destroyed after them.
  livetest::LiveTestSession fSession;
  InterfacePtr<IObserver> fObserver;
  InterfacePtr<IDocument> fDoc;
  InterfacePtr<ICommand> fCmd;
};

// One notification and the complete list of reactions expected from it; an empty list demands that
// nothing happens. The name labels a failure and also becomes part of the test's name.
struct GlobalCase {
  const char* name;
  const char* subject;
  IID protocol;
  ChangeID change;
  bool withCommand;
  std::vector<std::string> reactions;
};

// The parameter interface is added in a subclass so that the plain tests below can keep using the
// base fixture without a parameter.
class PreflightGlobalObserverTableTest : public PreflightGlobalObserverTest,
                                         public ::testing::WithParamInterface<GlobalCase> {};

TEST_P(PreflightGlobalObserverTableTest, HandsEachNotificationToTheManager) {
  // Created and opened documents are numbered and held back 2 s; a closed one goes to the process
  // manager; settings changes of all three messages are forwarded to every process; anything else,
  // or a document-list change without a command, does nothing.
  const GlobalCase& c = GetParam();
  fObserver->AutoAttach();
  // Change takes the message before the protocol, the reverse of the field order in GlobalCase.
  // Without a command the observer gets a null third argument.
  Subject(c.subject)->Change(c.change, c.protocol, c.withCommand ? fCmd.get() : nullptr);
  EXPECT_EQ(Reactions(), c.reactions) << c.name;
}

// Several rows differ from a working one in a single respect: "created without command" lacks the
// command, and "document list on the session" sends the created message from another subject. Both
// expect nothing, which shows that the command and the subject matter as well as the message.
INSTANTIATE_TEST_SUITE_P(
    Notifications, PreflightGlobalObserverTableTest,
    ::testing::Values(
        GlobalCase{
            "created", "application", kDocumentListProtocol, kDocumentCreatedMessage, true, {"hold 2"}},
        GlobalCase{"opened", "application", kDocumentListProtocol, kDocumentOpenedMessage, true, {"hold 2"}},
        GlobalCase{"closed",
                   "application",
                   kDocumentListProtocol,
                   kDocumentClosedMessage,
                   true,
                   {"HandleDocumentClosed"}},
        GlobalCase{
            "saved is not followed", "application", kDocumentListProtocol, kDocumentSavedMessage, true, {}},
        GlobalCase{"created without command",
                   "application",
                   kDocumentListProtocol,
                   kDocumentCreatedMessage,
                   false,
                   {}},
        GlobalCase{"settings changed",
                   "workspace",
                   kPreflightSettingsProtocol,
                   kPreflightSettingsChangedMessage,
                   false,
                   {"BroadcastSettingsChange"}},
        GlobalCase{"settings undone",
                   "workspace",
                   kPreflightSettingsProtocol,
                   kPreflightSettingsUndoneMessage,
                   false,
                   {"BroadcastSettingsChange"}},
        GlobalCase{"settings redone",
                   "workspace",
                   kPreflightSettingsProtocol,
                   kPreflightSettingsRedoneMessage,
                   false,
                   {"BroadcastSettingsChange"}},
        GlobalCase{
            "other settings message", "workspace", kPreflightSettingsProtocol, ChangeID{80598}, false, {}},
        GlobalCase{"book content without items",
                   "session",
                   kBookContentProtocol,
                   kBookContentChangedMessage,
                   false,
                   {}},
        GlobalCase{"document list on the session",
                   "session",
                   kDocumentListProtocol,
                   kDocumentCreatedMessage,
                   true,
                   {}}),
    [](const ::testing::TestParamInfo<GlobalCase>& info) {
      // GoogleTest accepts only letters, digits and underscores here and needs unique names.
      // "settings changed" becomes "settings_changed", so two rows must not differ in punctuation
      // alone. The cast keeps isalnum defined for negative char values.
      std::string name = info.param.name;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

TEST_F(PreflightGlobalObserverTest, ABooksContentChangeReachesTheProcessManager) {
  // The book that the command's item list names first goes to the manager as its book content.
  IBookContent* raw = nullptr;
  ASSERT_TRUE(
      hostbook::OpenBook(QLFile(std::string(QUILL_SOURCE_DIR) + "/examples/book/guide.qbook"), &raw).ok());
  InterfacePtr<IBookContent> book(raw);
  IDataBase* db = ::GetDataBase(book);
  ASSERT_TRUE(db);
  InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(kMoveItemCmdBoss));
  UIDList items(db);
  // The root UID in the book's own database is what leads from the command back to the book.
  items.Append(db->GetRootUID());
  cmd->SetItemList(items);
  fObserver->AutoAttach();
  Subject("session")->Change(kBookContentChangedMessage, kBookContentProtocol, cmd.get());
  EXPECT_EQ(Reactions(), (std::vector<std::string>{"HandleBookContentChange"}));
  // The same command, subject and protocol with a different message: only the content message is
  // passed on.
  Subject("session")->Change(kBookEntriesChangedMessage, kBookContentProtocol, cmd.get());
  EXPECT_EQ(Reactions(), std::vector<std::string>{});
  // The command's item list refers to the book's database, so the command is released before the
  // book is closed.
  cmd.reset();
  EXPECT_TRUE(hostbook::CloseBook(book).ok());
}

TEST_F(PreflightGlobalObserverTest, AttachingTwiceHearsOnceAndDetachingEndsIt) {
  // A second AutoAttach changes nothing; after AutoDetach (twice) nothing is heard.
  fObserver->AutoAttach();
  fObserver->AutoAttach();
  Subject("application")->Change(kDocumentCreatedMessage, kDocumentListProtocol, fCmd.get());
  // A doubled attachment would show here as two "hold 2" entries. Reading also empties the record,
  // so the last check sees only what follows the detaching.
  EXPECT_EQ(Reactions(), (std::vector<std::string>{"hold 2"}));
  fObserver->AutoDetach();
  fObserver->AutoDetach();
  Subject("application")->Change(kDocumentCreatedMessage, kDocumentListProtocol, fCmd.get());
  // The workspace is tried as well as the application, since detaching has to end both
  // attachments.
  Subject("workspace")->Change(kPreflightSettingsChangedMessage, kPreflightSettingsProtocol, nullptr);
  EXPECT_EQ(Reactions(), std::vector<std::string>{});
}

TEST_F(PreflightGlobalObserverTest, TheManagersStartUpAttachesItAndDocumentsAreFollowedFromThen) {
  // After the preflight manager's start-up, a new document is numbered and held back and its close
  // reaches the process manager, with no further call; after shut-down nothing is followed.
  InterfacePtr<IPreflightManager> manager(GetExecutionContextSession(), kPreflightManagerIID);
  // AutoAttach is not called in this test, so the reactions below depend on Startup having
  // attached the observer.
  manager->Startup();
  // Discards whatever the start-up itself recorded; the same is done after Shutdown.
  Reactions();
  IDocument* raw = nullptr;
  ASSERT_TRUE(hostdoc::NewDocument(nullptr, &raw).ok());
  InterfacePtr<IDocument> doc(raw);
  EXPECT_EQ(Reactions(), (std::vector<std::string>{"hold 2"}));
  // 0 stands for a document without a number.
  EXPECT_NE(manager->GetDocumentIDOf(doc), 0u);
  ASSERT_TRUE(hostdoc::CloseDocument(doc).ok());
  doc.reset();
  EXPECT_EQ(Reactions(), (std::vector<std::string>{"HandleDocumentClosed"}));
  manager->Shutdown();
  Reactions();
  ASSERT_TRUE(hostdoc::NewDocument(nullptr, &raw).ok());
  doc.reset(raw);
  EXPECT_EQ(Reactions(), std::vector<std::string>{});
}

}  // namespace
