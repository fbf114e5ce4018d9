// The manager of open databases, and the session workspace's database.
#include "database/DataBaseManager.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>

#include "DataBaseTestSupport.h"
#include "host/HostIDs.h"
#include "host/Session.h"

namespace dbtest {
namespace {

namespace fs = std::filesystem;

class DataBaseManagerTest : public DataBaseTest {
 protected:
  void SetUp() override {
    DataBaseTest::SetUp();
    dir = fs::temp_directory_path() / ("dbmanagertest-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  hostdb::DataBaseManager manager;
  fs::path dir;
};

TEST_F(DataBaseManagerTest, DataBasesAreCreatedOpenedListedAndClosed) {
  // A created and an opened database are listed in order; opening an open file answers the open
  // database; a closed one leaves the list, and closing a stranger is refused.
  hostdb::DataBase* made = manager.CreateDataBase(kTestRootBoss, "made");
  ASSERT_TRUE(made);
  EXPECT_EQ(made->GetName(), "made");
  SetRecord(made, made->GetRootUID(), {5, kTrue, 1.0, "saved", kInvalidUID});
  const QLFile file(dir / "saved.qldb");
  ASSERT_EQ(made->SaveToFile(file), kSuccess);
  EXPECT_EQ(manager.OpenDataBase(file), made);

  ASSERT_EQ(manager.CloseDataBase(made), kSuccess);
  EXPECT_FALSE(manager.IsOpen(made));
  hostdb::DBStatus status;
  hostdb::DataBase* opened = manager.OpenDataBase(file, &status);
  ASSERT_TRUE(opened) << status.message;
  EXPECT_EQ(RecordOf(opened, opened->GetRootUID()).text, "saved");
  hostdb::DataBase* second = manager.CreateDataBase(kTestRootBoss, "second");
  EXPECT_EQ(manager.GetOpenDataBases(), (std::vector<hostdb::DataBase*>{opened, second}));
  EXPECT_EQ(manager.FindByFile(QLFile(dir / "." / "saved.qldb")), opened);
  EXPECT_EQ(manager.FindByFile(QLFile(dir / "other.qldb")), nullptr);

  auto stranger = NewDataBase();
  EXPECT_EQ(manager.CloseDataBase(stranger.get()), kInvalidParameterError);
  EXPECT_EQ(manager.CreateDataBase(kUndefinedBoss, "bad", &status), nullptr);
  EXPECT_EQ(status.code, kInvalidParameterError);
  manager.CloseAll();
  EXPECT_TRUE(manager.GetOpenDataBases().empty());
}

TEST_F(DataBaseManagerTest, ARefusedFileOpensNothing) {
  // A file that fails its checks is not listed; the status names the fault.
  const fs::path p = dir / "junk.qldb";
  std::ofstream(p) << "not a database at all";
  hostdb::DBStatus status;
  EXPECT_EQ(manager.OpenDataBase(QLFile(p), &status), nullptr);
  EXPECT_EQ(status.code, kCorruptDataError);
  EXPECT_EQ(status.message, p.string() + ": offset 0: expected the database file magic \"QLDB\", found other bytes (not a database file)");
  EXPECT_TRUE(manager.GetOpenDataBases().empty());
}

TEST_F(DataBaseManagerTest, TheSessionWorkspaceLivesInADataBase) {
  // The running session's workspace is the root of an open database of class kWorkspaceBoss.
  ISession* session = GetExecutionContextSession();
  ASSERT_TRUE(session);
  IDataBase* db = session->GetWorkspaceDataBase();
  ASSERT_TRUE(db);
  EXPECT_EQ(db->GetRootClass(), kWorkspaceBoss);
  EXPECT_TRUE(hostdb::DataBaseManager::Get().IsOpen(db));
  InterfacePtr<IQRUnknown> workspace(session->QueryWorkspace());
  EXPECT_EQ(GetUIDRef(workspace.get()), UIDRef(db, db->GetRootUID()));
}

class SessionDataBaseFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("sessiondbtest-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    file = dir / "session.qldb";
    hostdb::SetSessionDataBaseFile(file);
  }
  void TearDown() override {
    hostdb::SetSessionDataBaseFile(std::nullopt);
    fs::remove_all(dir);
  }
  static ITestRecord::Values WorkspaceRecord() {
    InterfacePtr<IQRUnknown> ws(GetExecutionContextSession()->QueryWorkspace());
    InterfacePtr<ITestRecord> r(ws.get(), ITestRecord::kDefaultIID);
    return r ? r->Get() : ITestRecord::Values{-1, kFalse, 0, "no record", kInvalidUID};
  }

  fs::path dir, file;
};

TEST_F(SessionDataBaseFileTest, TheSessionDataBaseIsSavedAtShutdownAndReadAtStartup) {
  // What the workspace holds when one session ends is there when the next one starts.
  {
    hostkernel::ScopedSession session;
    ASSERT_TRUE(session.status().ok()) << session.status().message;
    InterfacePtr<IQRUnknown> ws(GetExecutionContextSession()->QueryWorkspace());
    InterfacePtr<ITestRecord> r(ws.get(), ITestRecord::kDefaultIID);
    ASSERT_TRUE(r);
    r->Set({11, kTrue, 0.25, "kept", kInvalidUID});
  }
  ASSERT_TRUE(fs::exists(file));
  hostkernel::ScopedSession session;
  ASSERT_TRUE(session.status().ok()) << session.status().message;
  EXPECT_EQ(WorkspaceRecord(), (ITestRecord::Values{11, kTrue, 0.25, "kept", kInvalidUID}));
  EXPECT_EQ(hostdb::GetSessionDataBaseProblem(), "");
}

TEST_F(SessionDataBaseFileTest, AnUnreadableSessionFileIsLeftAloneAndTheSessionStartsFresh) {
  // A corrupt session file is reported, not used, and not overwritten at shutdown.
  std::ofstream(file) << "garbage";
  {
    hostkernel::ScopedSession session;
    ASSERT_TRUE(session.status().ok()) << session.status().message;
    EXPECT_EQ(WorkspaceRecord(), ITestRecord::Values{});
    EXPECT_EQ(hostdb::GetSessionDataBaseProblem(),
              file.string() + ": offset 0: expected 8 bytes of database file magic, 7 left (not a database file)");
    InterfacePtr<IQRUnknown> ws(GetExecutionContextSession()->QueryWorkspace());
    InterfacePtr<ITestRecord>(ws.get(), ITestRecord::kDefaultIID)->Set({1, kTrue, 1, "new", kInvalidUID});
  }
  std::ifstream in(file);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "garbage");
}

TEST_F(SessionDataBaseFileTest, ASpecialFileInTheWorkspacePlaceIsLeftAloneAndTheSessionStartsFresh) {
  // A folder, a FIFO or a device where the session file should be: the session starts with a fresh
  // workspace at once (nothing blocks or is read without end: the alarm ends a test that would
  // hang), the problem names the kind, and shut-down saves nothing over it.
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    std::function<bool(const fs::path&)> still;
    const char* reason;
  };
  const Case cases[] = {
      {"folder", [](const fs::path& p) { fs::create_directory(p); },
       [](const fs::path& p) { return fs::is_directory(fs::symlink_status(p)); }, "is a directory"},
      {"FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
       [](const fs::path& p) { return fs::is_fifo(fs::symlink_status(p)); }, "is a FIFO"},
      {"device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
       [](const fs::path& p) { return fs::is_symlink(fs::symlink_status(p)) && fs::read_symlink(p) == "/dev/zero"; },
       "is a character device"},
  };
  ::alarm(30);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.make(file);
    {
      hostkernel::ScopedSession session;
      ASSERT_TRUE(session.status().ok()) << session.status().message;
      EXPECT_EQ(WorkspaceRecord(), ITestRecord::Values{});
      EXPECT_EQ(hostdb::GetSessionDataBaseProblem(), file.string() + ": " + c.reason);
      InterfacePtr<IQRUnknown> ws(GetExecutionContextSession()->QueryWorkspace());
      InterfacePtr<ITestRecord>(ws.get(), ITestRecord::kDefaultIID)->Set({1, kTrue, 1, "new", kInvalidUID});
    }
    EXPECT_TRUE(c.still(file));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    fs::remove(file);
  }
  ::alarm(0);
}

}  // namespace
}  // namespace dbtest
