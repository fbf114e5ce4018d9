// The open databases of the process, and the session workspace's database hooked into the kernel.
#include "DataBaseManager.h"

#include <algorithm>

#include "host/FileReader.h"
#include "host/HostIDs.h"
#include "kernel/Kernel.h"

namespace hostdb {

DataBaseManager& DataBaseManager::Get() {
  // Never destroyed: at process exit the plug-ins whose code would destroy a forgotten database's
  // objects may already be unloaded. Databases are closed by whoever opened them, before that.
  static DataBaseManager* manager = new DataBaseManager;
  return *manager;
}

DataBaseManager::~DataBaseManager() { CloseAll(); }

DataBase* DataBaseManager::CreateDataBase(ClassID rootClass, std::string name, DBStatus* status) {
  std::unique_ptr<DataBase> db = DataBase::Create(rootClass, std::move(name), status);
  if (!db) return nullptr;
  std::lock_guard lock(fMutex);
  fOpen.push_back(std::move(db));
  return fOpen.back().get();
}

DataBase* DataBaseManager::OpenDataBase(const QLFile& file, DBStatus* status) {
  if (DataBase* open = FindByFile(file)) {
    if (status) *status = {};
    return open;
  }
  std::unique_ptr<DataBase> db = DataBase::Load(file, status);
  if (!db) return nullptr;
  std::lock_guard lock(fMutex);
  fOpen.push_back(std::move(db));
  return fOpen.back().get();
}

ErrorCode DataBaseManager::CloseDataBase(IDataBase* db) {
  std::unique_ptr<DataBase> closing;
  {
    std::lock_guard lock(fMutex);
    auto it = std::find_if(fOpen.begin(), fOpen.end(), [&](const auto& p) { return p.get() == db; });
    if (it == fOpen.end()) return kInvalidParameterError;
    closing = std::move(*it);
    fOpen.erase(it);
  }
  // Destroyed outside the lock: releasing its bosses may run code that asks the manager.
  closing.reset();
  return kSuccess;
}

void DataBaseManager::CloseAll() {
  std::vector<std::unique_ptr<DataBase>> closing;
  {
    std::lock_guard lock(fMutex);
    closing.swap(fOpen);
  }
  // Last opened first, the reverse of opening.
  while (!closing.empty()) closing.pop_back();
}

std::vector<DataBase*> DataBaseManager::GetOpenDataBases() const {
  std::lock_guard lock(fMutex);
  std::vector<DataBase*> out;
  for (const auto& p : fOpen) out.push_back(p.get());
  return out;
}

bool DataBaseManager::IsOpen(const IDataBase* db) const {
  std::lock_guard lock(fMutex);
  return std::any_of(fOpen.begin(), fOpen.end(), [&](const auto& p) { return p.get() == db; });
}

DataBase* DataBaseManager::FindByFile(const QLFile& file) const {
  if (file.IsEmpty()) return nullptr;
  std::error_code ec;
  const auto wanted = std::filesystem::weakly_canonical(file.GetPath(), ec);
  std::lock_guard lock(fMutex);
  for (const auto& p : fOpen) {
    const QLFile f = p->GetSysFile();
    if (f.IsEmpty()) continue;
    if (std::filesystem::weakly_canonical(f.GetPath(), ec) == wanted) return p.get();
  }
  return nullptr;
}

namespace {

struct SessionDataBaseState {
  std::mutex mutex;
  std::optional<std::filesystem::path> file;
  std::string problem;
  DataBase* open = nullptr;
};

SessionDataBaseState& SessionState() {
  static SessionDataBaseState state;
  return state;
}

IQRUnknown* OpenSessionDataBase() {
  SessionDataBaseState& st = SessionState();
  std::optional<std::filesystem::path> file;
  {
    std::lock_guard lock(st.mutex);
    file = st.file;
    st.problem.clear();
  }
  DataBaseManager& manager = DataBaseManager::Get();
  DataBase* db = nullptr;
  std::string problem;
  if (file) {
    DBStatus status;
    db = manager.OpenDataBase(QLFile(*file), &status);
    if (db && db->GetRootClass() != kWorkspaceBoss) {
      problem = FileReader::EscapeForDisplay(file->string()) + ": the root object is of class " + std::to_string(db->GetRootClass().Get()) +
                ", not a workspace";
      manager.CloseDataBase(db);
      db = nullptr;
    } else if (!db && status.code != kFileNotFoundError) {
      // Only a file that is not there starts a fresh workspace that is saved to it; one that is
      // there but cannot be read (a directory, a FIFO, no permission, corrupt) is left alone.
      problem = status.message;
    }
  }
  if (!db) {
    db = manager.CreateDataBase(kWorkspaceBoss, "Session");
    if (!db) return nullptr;
    // A file that could not be read is not overwritten at shut-down.
    if (file && problem.empty()) db->SetSysFile(QLFile(*file));
  }
  {
    std::lock_guard lock(st.mutex);
    st.problem = problem;
    st.open = db;
  }
  return db->Instantiate(db->GetRootUID(), kBossInfoIID);
}

void CloseSessionDataBase(IQRUnknown* /*workspace*/) {
  SessionDataBaseState& st = SessionState();
  DataBase* db = nullptr;
  {
    std::lock_guard lock(st.mutex);
    db = std::exchange(st.open, nullptr);
  }
  if (!db) return;
  std::error_code ec;
  if (!db->GetSysFile().IsEmpty() && (db->IsModified() || !std::filesystem::exists(db->GetSysFile().GetPath(), ec))) {
    if (db->SaveToFile(db->GetSysFile()) != kSuccess) {
      std::lock_guard lock(st.mutex);
      st.problem = db->GetLastErrorMessage();
    }
  }
  DataBaseManager::Get().CloseDataBase(db);
}

// Every session gets its workspace from a database.
[[maybe_unused]] const bool gHooksInstalled = (InstallSessionDataBaseHooks(), true);

}  // namespace

void SetSessionDataBaseFile(std::optional<std::filesystem::path> file) {
  std::lock_guard lock(SessionState().mutex);
  SessionState().file = std::move(file);
}

std::string GetSessionDataBaseProblem() {
  std::lock_guard lock(SessionState().mutex);
  return SessionState().problem;
}

void InstallSessionDataBaseHooks() {
  hostkernel::SetWorkspaceHooks({&OpenSessionDataBase, &CloseSessionDataBase});
}

}  // namespace hostdb
