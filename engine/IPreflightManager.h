// The session-wide preflight manager: starts and stops the preflight machinery, hands out the
// managers that live on its boss (the session), numbers the documents it sees and follows their
// life cycle.
#pragma once

#include "host/IQRUnknown.h"
#include "host/QLFile.h"
#include "host/Types.h"

class IBookContent;
class IDataBase;
class IDocument;
class IPreflightObjectModel;
class IPreflightProcessManager;
class IPreflightProfileManager;
class IPreflightRuleManager;
class IPreflightSettingsChangeInfo;

// What the manager is doing about documents (Get/SetActivityState).
enum class PreflightActivityState : uint32 {
  // Starting preflight for documents is suspended.
  kSuspended = 0,
  kNormal = 1,
  // A document is being opened inside a book's context: it takes its options from the book.
  kOpeningForBook = 2,
};

class IPreflightManager : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{80411};

  // Starts the object-model registry, the process manager, the profile and rule managers, the
  // observers, the event watcher and the spell-watch task, in that order, then sends the start-up
  // signal.
  virtual void Startup() = 0;
  // Stops the spell-watch task, the event watcher and the observers, then the rule manager, the
  // process manager and the object model.
  virtual void Shutdown() = 0;
  // The profile list of the database's document (nil: of the session), with a reference; nil when
  // its workspace has none.
  virtual IPreflightProfileManager* QueryProfileManagerForDataBase(IDataBase* db) = 0;
  // The profile list of the document's workspace (nil: the session workspace), with a reference.
  virtual IPreflightProfileManager* QueryProfileManager(IDocument* document) = 0;
  // The managers of the own boss, with a reference for the caller; nil when absent.
  virtual IPreflightObjectModel* QueryObjectModel() = 0;
  virtual IPreflightProcessManager* QueryProcessManager() = 0;
  virtual IPreflightRuleManager* QueryRuleManager() = 0;
  // The database's document number, made on first sight (from 1, never reused); 0 for nil.
  virtual uint32 GetDocumentID(IDataBase* db) = 0;
  // GetDocumentID of the object's database; 0 for nil or an object in no database.
  virtual uint32 GetDocumentIDOf(const IQRUnknown* object) = 0;
  // The open document of the number, with a reference; nil when the number is unknown or closed.
  virtual IDocument* QueryDocument(uint32 documentID, bool16 flag) = 0;
  // The open database of the number; nil when the number is unknown or its document closed. The
  // flag does not change the answer.
  virtual IDataBase* GetDataBase(uint32 documentID, bool16 flag) = 0;
  // The file of the number's document when last seen; empty when unknown or never saved.
  virtual QLFile GetDocumentFile(uint32 documentID) = 0;
  // A PreflightActivityState value.
  virtual void SetActivityState(uint32 state) = 0;
  virtual uint32 GetActivityState() const = 0;
  virtual void HandleDocumentOpened(IDocument* document) = 0;
  // Opened in the user interface: when the current book's options disagree with the document's,
  // preflight starts from the book's options.
  virtual void HandleDocumentOpenedInteractive(IDocument* document) = 0;
  virtual void HandleDocumentCreated(IDocument* document) = 0;
  virtual void HandleDocumentSaved(IDocument* document) = 0;
  // The document may have a new file: its record moves to that file.
  virtual void HandleDocumentSavedAs(IDocument* document) = 0;
  virtual void HandleDocumentClosed(IDocument* document) = 0;
  // The book's content list changed.
  virtual void HandleDocumentListChange(IBookContent* book) = 0;
  // Passes a settings change to every process.
  virtual void ForwardDocumentEvent(IPreflightSettingsChangeInfo* change) = 0;
};
constexpr IID kPreflightManagerIID = IPreflightManager::kDefaultIID;
