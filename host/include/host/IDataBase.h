// A database of persistent bosses by UID: the session workspace, each document and each book has one.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/ErrorCode.h"
#include "host/IDs.h"
#include "host/QLFile.h"
#include "host/Types.h"
#include "host/UID.h"

class IQRUnknown;
class IDBChangeRecorder;

class QUILL_HOST_API IDataBase {
 public:
  virtual ~IDataBase() = default;

  // The root object (the workspace, the document, the book) and its class.
  virtual UID GetRootUID() const = 0;
  virtual ClassID GetRootClass() const = 0;

  virtual bool IsValidUID(UID uid) const = 0;
  // The class of the object at `uid`, kInvalidClass for an unknown UID.
  virtual ClassID GetClass(UID uid) const = 0;
  // Instantiates the boss at `uid` (reading its stored data the first time) and queries it for
  // `iid`, with a reference added; nil when the UID is unknown or the boss lacks the interface.
  virtual IQRUnknown* Instantiate(UID uid, IID iid) = 0;

  // Creates a new boss of `cls` under a fresh UID. It is recorded for undo when a command runs.
  virtual UID NewUID(ClassID cls) = 0;
  // Deletes the object; its data is kept for undo when a command runs. Unknown UIDs are ignored.
  virtual void DeleteUID(UID uid) = 0;
  // Every live UID, in increasing order.
  virtual std::vector<UID> GetAllUIDs() const = 0;

  // The file the database was loaded from or last saved to; empty for a database never saved.
  virtual QLFile GetSysFile() const = 0;
  virtual void SetSysFile(const QLFile& file) = 0;
  // A name for messages and for the documents list (the file's name, or the name given at creation).
  virtual std::string GetName() const = 0;

  // True when something changed since the last load or save.
  virtual bool IsModified() const = 0;

  // Writes every object (the persistent implementations as their ReadWrite streams) to `file`:
  // first to a temporary file beside it, then renamed over it, so a failed save leaves the old file.
  virtual ErrorCode SaveToFile(const QLFile& file) = 0;

  // The recorder that receives before-images and create/delete records while a command runs (the
  // command framework installs it); nil when changes are not recorded.
  virtual IDBChangeRecorder* GetChangeRecorder() const = 0;
  virtual void SetChangeRecorder(IDBChangeRecorder* recorder) = 0;

  // Undo support, used by the command framework. `image` is the bytes of one implementation's
  // ReadWrite stream; a snapshot is every persistent implementation of one object.
  virtual void RestoreImage(UID uid, ImplementationID impl, const std::vector<uint8>& image) = 0;
  virtual std::vector<uint8> CaptureImage(UID uid, ImplementationID impl) = 0;
  struct Snapshot {
    ClassID cls;
    std::vector<std::pair<ImplementationID, std::vector<uint8>>> images;
  };
  virtual Snapshot CaptureSnapshot(UID uid) = 0;
  // Brings an object back under its old UID (undo of a delete, redo of a create).
  virtual void Resurrect(UID uid, const Snapshot& snapshot) = 0;
};

// Receives what changes in a database while a command runs, so that it can be undone.
class QUILL_HOST_API IDBChangeRecorder {
 public:
  virtual ~IDBChangeRecorder() = default;
  // Before the first change of an implementation in the current step: its bytes before the change.
  virtual void RecordBeforeImage(IDataBase* db, UID uid, ImplementationID impl, std::vector<uint8> image) = 0;
  virtual void RecordCreate(IDataBase* db, UID uid) = 0;
  virtual void RecordDelete(IDataBase* db, UID uid, IDataBase::Snapshot snapshot) = 0;
};

// Turns off change recording of a database for its lifetime (changes that need no undo, such as
// caches kept in the database).
class QUILL_HOST_API DBChangesMonitorDisabler {
 public:
  explicit DBChangesMonitorDisabler(IDataBase* db);
  ~DBChangesMonitorDisabler();
  DBChangesMonitorDisabler(const DBChangesMonitorDisabler&) = delete;
  DBChangesMonitorDisabler& operator=(const DBChangesMonitorDisabler&) = delete;

 private:
  IDataBase* fDataBase;
  IDBChangeRecorder* fSaved;
};
