// The shared fixture of the command framework's tests.
#include "CommandTestSupport.h"

#include "command/CommandInternals.h"
#include "database/DataBaseManager.h"
#include "host/CmdUtils.h"
#include "host/DBUtils.h"
#include "host/ErrorCode.h"

namespace cmdtest {

// The function-local static is built on first use, so every caller shares one script and it has to
// be reset between tests.
CmdScript& Script() {
  static CmdScript script;
  return script;
}

std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

bool TestHandler::Record(const std::string& item) {
  // Asks the host again on each call until it accepts; the answer then holds until
  // EndCollectingInvals clears the flag.
  if (!fCollecting) fCollecting = DBUtils::StartCollectingInvals(fDataBase, this) != 0;
  if (!fCollecting) return false;
  // Made only once collecting is on, so a handler that recorded nothing hands over a null cookie.
  if (!fCookie) fCookie = std::make_unique<TestCookie>(fName);
  fCookie->Add(item);
  return true;
}

namespace {
hostkernel::DefinitionSet TestClasses() {
  hostkernel::DefinitionSet set;
  set.source = "command tests";
  set.implementations.push_back(hostkernel::MakeHostImplementation<TestNumber>(kTestNumberImpl, "kTestNumberImpl"));
  set.implementations.push_back(hostkernel::MakeHostImplementation<TestCmd>(kTestCmdImpl, "kTestCmdImpl"));
  set.classes.push_back({kTestItemBoss, "kTestItemBoss", {}, {{ITestNumber::kDefaultIID, kTestNumberImpl}}});
  set.classes.push_back(
      {kTestCmdBoss, "kTestCmdBoss", {}, {{kCommandIID, kTestCmdImpl}, {kCommandIntDataIID, kIntDataImpl}}});
  return set;
}
}  // namespace

// The session stays open so that the test classes can be added before FinishStartup, and the
// database comes last because its root is one of those classes.
CommandFixture::CommandFixture() : fSession(hostkernel::ScopedSession::Startup::kLeaveOpen) {
  Script() = CmdScript();
  Log().clear();
  ErrorUtils::QRSetGlobalErrorCode(kSuccess);
  EXPECT_TRUE(fSession.status().ok()) << fSession.status().message;
  hostkernel::Status s = hostkernel::ApplyDefinitions(TestClasses());
  EXPECT_TRUE(s.ok()) << s.message;
  EXPECT_TRUE(hostkernel::FinishStartup().ok());
  fDB = hostdb::DataBaseManager::Get().CreateDataBase(kTestItemBoss, "command test");
  EXPECT_NE(fDB, nullptr);
}

CommandFixture::~CommandFixture() {
  hostdb::DataBaseManager::Get().CloseDataBase(fDB);
  // Drops the test body's lambdas, whose captured locals are already gone by now.
  Script() = CmdScript();
  ErrorUtils::QRSetGlobalErrorCode(kSuccess);
}

UID CommandFixture::NewItem(int32 value) {
  const UID uid = fDB->NewUID(kTestItemBoss);
  SetValue(uid, value);
  return uid;
}

int32 CommandFixture::ValueOf(UID uid) {
  // A missing interface gives -1 as well, so a stored -1 could not be told from a deleted item.
  if (!fDB->IsValidUID(uid)) return -1;
  InterfacePtr<ITestNumber> n(static_cast<ITestNumber*>(fDB->Instantiate(uid, ITestNumber::kDefaultIID)));
  return n ? n->Get() : -1;
}

void CommandFixture::SetValue(UID uid, int32 value) {
  InterfacePtr<ITestNumber> n(static_cast<ITestNumber*>(fDB->Instantiate(uid, ITestNumber::kDefaultIID)));
  // A failure leaves only this function; the calling test runs on.
  ASSERT_TRUE(n);
  n->Set(value);
}

ErrorCode CommandFixture::Run(std::function<void(TestCmd&)> onDo, std::string name,
                              ICommand::Undoability undoability) {
  InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(kTestCmdBoss));
  EXPECT_TRUE(cmd);
  if (!cmd) return kFailure;
  // Only onDo and name are replaced: an onNotify set before Run stays in force, and notified keeps
  // counting across runs.
  Script().onDo = std::move(onDo);
  Script().name = std::move(name);
  cmd->SetUndoability(undoability);
  cmd->SetTarget(fDB);
  return CmdUtils::ProcessCommand(cmd);
}

}  // namespace cmdtest
