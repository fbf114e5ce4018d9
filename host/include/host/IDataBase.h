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
  // The live UIDs of objects of `cls` (exactly that class), in increasing order. A database may keep
  // an index for this; the default asks every UID.
  virtual std::vector<UID> GetUIDsOfClass(ClassID cls) const {
    std::vector<UID> out;
    for (UID uid : GetAllUIDs())
      if (GetClass(uid) == cls) out.push_back(uid);
    return out;
  }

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
  // What went wrong in the last failed operation that answers an ErrorCode or kInvalidUID (naming
  // the file, the offset and the fault); empty when none failed.
  virtual std::string GetLastErrorMessage() const = 0;

  // Transactions roll back: AbortTransaction undoes every change since the matching
  // BeginTransaction (changed implementations get their bytes back, new UIDs go, deleted ones come
  // back under their UIDs; UID numbers are never handed out again). They nest: an inner
  // EndTransaction keeps its changes inside the outer transaction, an inner AbortTransaction rolls
  // back to the inner Begin. End or Abort without a Begin does nothing. The change recorder is not
  // told about a rollback.
  virtual void BeginTransaction() = 0;
  virtual void EndTransaction() = 0;
  virtual void AbortTransaction() = 0;
  virtual bool IsInTransaction() const = 0;

  // The recorder that receives before-images and create/delete records while a command runs (the
  // command framework installs it); nil when changes are not recorded. Each SetChangeRecorder with a
  // recorder starts a new step: the first PreDirty of an implementation in a step hands its bytes to
  // RecordBeforeImage, later ones in the same step do not.
  virtual IDBChangeRecorder* GetChangeRecorder() const = 0;
  virtual void SetChangeRecorder(IDBChangeRecorder* recorder) = 0;

  // Undo support, used by the command framework. `image` is the bytes of one implementation's
  // ReadWrite stream; a snapshot is every persistent implementation of one object. None of these
  // record anything with the change recorder; RestoreImage and Resurrect mark the database modified.
  // RestoreImage of an unknown UID does nothing; CaptureImage and CaptureSnapshot of one answer empty
  // (a snapshot of class kInvalidClass).
  virtual void RestoreImage(UID uid, ImplementationID impl, const std::vector<uint8>& image) = 0;
  virtual std::vector<uint8> CaptureImage(UID uid, ImplementationID impl) = 0;
  struct Snapshot {
    ClassID cls;
    std::vector<std::pair<ImplementationID, std::vector<uint8>>> images;
  };
  virtual Snapshot CaptureSnapshot(UID uid) = 0;
  // Brings an object back under its old UID (undo of a delete, redo of a create); its data is read
  // when it is next instantiated. Does nothing when the UID is live or the class is not defined.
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
// caches kept in the database): the recorder is nil meanwhile. Putting the old recorder back does not
// start a new step. A nil database is allowed and does nothing.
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
