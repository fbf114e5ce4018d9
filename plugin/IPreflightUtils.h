// The preflight utilities hub, on the host's utilities boss: the one place through which every
// preflight part reaches the managers, the subjects of preflight notifications, the session and
// document options, the profile lists, and a few shared chores.
#pragma once

#include "host/ErrorCode.h"
#include "host/IDs.h"
#include "host/IQRUnknown.h"
#include "host/QRString.h"
#include "host/UID.h"

class IDataBase;
class IDocument;
class IPreflightBookOptions;
class IPreflightManager;
class IPreflightObjectModel;
class IPreflightOptions;
class IPreflightProcess;
class IPreflightProcessManager;
class IPreflightProfile;
class IPreflightProfileManager;
class IPreflightRuleManager;
class IQRUnknown;
class ISubject;

// Free-standing copies of options and book options.
constexpr ClassID kPreflightOptionsBoss{80453};
constexpr ClassID kPreflightBookOptionsBoss{80454};
// The commands that set the options of a document and of the session.
constexpr ClassID kSetDocumentPreflightOptionsCmdBoss{80456};
constexpr ClassID kSetWorkspacePreflightOptionsCmdBoss{80444};
constexpr ClassID kSetPreflightBookOptionsCmdBoss{80452};
// The profile commands the hub runs.
constexpr ClassID kNewPreflightProfileCmdBoss{80426};
constexpr ClassID kUpdatePreflightProfileCmdBoss{80441};

// Every operation whose name begins with Query or Create hands out a reference the caller releases.
// A nil database means the session.
class IPreflightUtils : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{80436};

  // The session's managers; looked up once and kept by the hub. Nil when absent.
  virtual IPreflightManager* QueryPreflightManager() = 0;
  virtual IPreflightObjectModel* QueryObjectModel() = 0;
  virtual IPreflightRuleManager* QueryRuleManager() = 0;
  virtual IPreflightProcessManager* QueryProcessManager() = 0;
  // The profile list of the database's workspace (nil: the session workspace).
  virtual IPreflightProfileManager* QueryProfileManager(IDataBase* db) = 0;
  virtual IPreflightProfileManager* QueryProfileManagerForDocument(IDocument* document) = 0;
  // The session's subject: the engine's process notifications go here.
  virtual ISubject* QuerySessionSubject() = 0;
  // The subject of the database's workspace: profile commands notify here.
  virtual ISubject* QueryWorkspaceSubject(IDataBase* db) = 0;
  // The stored options of the database's workspace (the session options for nil).
  virtual IPreflightOptions* QueryPreflightOptions(IDataBase* db) = 0;
  // The document's live process; nil when it has none.
  virtual IPreflightProcess* QueryDocumentProcess(IDataBase* db) = 0;
  // Turns a document's new options into its live process (created, re-profiled or removed), then
  // stores them. For nil the options are only stored.
  virtual void ApplyDocumentOptions(IDataBase* db, const IPreflightOptions* newOptions) = 0;
  // Profile 0 of the database's list; nil for a nil database or an empty list.
  virtual IPreflightProfile* QueryFirstProfile(IDataBase* db) = 0;
  // The session profile named by the session options, else the default profile; may be nil.
  virtual IPreflightProfile* QueryWorkingProfile() = 0;
  // The session profile named by the key "kDefaultProfileName"; nil when there is none.
  virtual IPreflightProfile* QueryDefaultProfile() = 0;
  // The group "PreflightShape" around the drawing of one page item, for the artwork pass.
  virtual void BeginPreflightShapeGroup(IQRUnknown* port, const UID* item, const uint32* value) = 0;
  virtual void EndPreflightShapeGroup(IQRUnknown* port, const UID* item, const uint32* value) = 0;
  // True when the host showed the item.
  virtual bool16 ScrollItemIntoView(const UIDRef& item) = 0;
  // Empty for nil.
  virtual QRString GetPageName(IQRUnknown* page) = 0;
  virtual QRString GetPageListName(IQRUnknown* spreadPages) = 0;
  // A new profile in the database's list, named uniquely from `baseName`; its UID goes to `outUID`
  // when given.
  virtual ErrorCode CreateNewProfile(IDataBase* db, const QRString& baseName, const QRString& description,
                                     bool16 allRules, UID* outUID) = 0;
  virtual ErrorCode UpdateProfileFrom(const UIDRef& profile, IPreflightProfile* source) = 0;
  virtual ErrorCode SetProfileNameAndDescription(const UIDRef& profile, bool16 setName, const QRString& name,
                                                 bool16 setDescription, const QRString& description) = 0;
  // Book options: of a book's database, of the book a document refers to, free copies, commands.
  virtual IPreflightBookOptions* QueryBookOptions(IDataBase* bookDB) = 0;
  virtual IPreflightBookOptions* QueryReferencedBookOptions(IDataBase* db) = 0;
  virtual IPreflightBookOptions* CreateBookOptionsCopy(const IPreflightBookOptions* source) = 0;
  virtual ErrorCode SetBookOptions(IDataBase* bookDB, const IPreflightBookOptions* options) = 0;
  virtual ErrorCode SetReferencedBookOptions(IDataBase* db, const IPreflightBookOptions* options) = 0;
  // As QueryPreflightOptions, through a fresh look-up of the hub.
  virtual IPreflightOptions* QueryOptions(IDataBase* db) = 0;
  // A free copy of `source` (defaults for nil).
  virtual IPreflightOptions* CreateOptionsCopy(const IPreflightOptions* source) = 0;
  // Sets a document's options through its set-options command (not undoable on its own).
  virtual ErrorCode SetDocumentOptions(IDataBase* db, const IPreflightOptions* options) = 0;
  // A document's database: SetDocumentOptions; otherwise the session options' command.
  virtual ErrorCode SetOptions(IDataBase* db, const IPreflightOptions* options) = 0;
};
constexpr IID kPreflightUtilsIID = IPreflightUtils::kDefaultIID;
