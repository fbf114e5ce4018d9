// The open databases of the process: new ones with a root class and a name, ones opened from files,
// closing them, listing them; and the session workspace's database. A database itself is used from
// one thread at a time; the manager's list may be used from any.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "DataBase.h"

namespace hostdb {

class DataBaseManager {
 public:
  // The manager that the document, book and session areas share. It lives until the process ends
  // and does not release databases still open then: close them before the session shuts down
  // (the plug-ins' code that destroys their objects is unloaded with the session).
  static DataBaseManager& Get();

  DataBaseManager() = default;
  ~DataBaseManager();
  DataBaseManager(const DataBaseManager&) = delete;
  DataBaseManager& operator=(const DataBaseManager&) = delete;

  // A new, empty database (its root object of `rootClass` at UID 1), open until closed here; nil
  // with `status` set when the class is not defined.
  DataBase* CreateDataBase(ClassID rootClass, std::string name, DBStatus* status = nullptr);
  // The database saved in `file`, checked as a whole before anything is built; nil with `status`
  // naming the offset and the fault when refused. A file that is already open answers the open
  // database.
  DataBase* OpenDataBase(const QLFile& file, DBStatus* status = nullptr);
  // Closes a database opened or created here (nothing is saved); kInvalidParameterError for any other.
  ErrorCode CloseDataBase(IDataBase* db);
  void CloseAll();

  // In the order they were opened.
  std::vector<DataBase*> GetOpenDataBases() const;
  bool IsOpen(const IDataBase* db) const;
  // The open database whose file is `file`; nil when none.
  DataBase* FindByFile(const QLFile& file) const;

 private:
  mutable std::mutex fMutex;
  std::vector<std::unique_ptr<DataBase>> fOpen;
};

// The session workspace lives in a database of class kWorkspaceBoss, installed through the kernel's
// workspace hooks for every session (this area does so when the library loads). With a file, the
// session database is read from it at start-up (a missing file gives a fresh database) and saved to
// it at shut-down; without one it lives only in memory. A file that cannot be read is left untouched
// and the session starts with a fresh database that is not saved over it; the refusal is kept in
// GetSessionDataBaseProblem. Takes effect for sessions started afterwards.
void SetSessionDataBaseFile(std::optional<std::filesystem::path> file);
std::string GetSessionDataBaseProblem();
// Installs the workspace hooks; called once when the library loads, again only after someone else
// replaced them.
void InstallSessionDataBaseHooks();

}  // namespace hostdb
