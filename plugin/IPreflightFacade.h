// The published entry to preflight for everything outside the engine (panels, dialogs, scripts, the
// plug-in's observers, other plug-ins), on the host's utilities boss. Each operation is one user-level
// action or question. It keeps no state: every change goes through a host command, so that it can be
// undone and is told to observers, and every question reads the stored objects.
#pragma once

#include "host/ErrorCode.h"
#include "host/IQRUnknown.h"
#include "host/QLFile.h"
#include "host/QRString.h"
#include "host/ScriptData.h"
#include "host/UID.h"
#include "host/WideString.h"
#include "host/ZorpVector.h"

class IDataBase;

namespace Facade {

// Conventions of every operation:
//  - a document is its database; where an operation says "or nil", nil stands for the session;
//  - a profile or a rule is the UIDRef of its boss (a UIDRef in no database finds nothing);
//  - command operations answer the command's (or the sequence's) ErrorCode, 0 on success, and a
//    non-zero code when the host cannot make the command;
//  - an out UID pointer may be nil and is then not written.
class IPreflightFacade : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{80445};

  // Live preflight on or off for the document, or for the session and every open document whose
  // setting differs.
  virtual void SetDocPreflightOn(IDataBase* db) = 0;
  virtual void SetDocPreflightOff(IDataBase* db) = 0;
  virtual bool16 IsDocPreflightOn(IDataBase* db) = 0;
  // The session options: embed the working profile in new documents; the profile policy.
  virtual void SetSessionOptionEm(bool16 embed) = 0;
  virtual bool16 GetSessionOptionEm() = 0;
  virtual void SetSessionOptionInt(const int32& policy) = 0;
  virtual int32 GetSessionOptionInt() = 0;
  // One option of the document's (or the session's) options, changed through the options command.
  virtual void SetDocScope(IDataBase* db, int32 layers) = 0;
  virtual int32 GetDocScope(IDataBase* db) = 0;
  virtual void SetDocOptionPB(IDataBase* db, bool16 pasteboard) = 0;
  virtual bool16 GetDocOptionPB(IDataBase* db) = 0;
  virtual void SetDocOptionNp(IDataBase* db, bool16 nonPrinting) = 0;
  virtual bool16 GetDocOptionNp(IDataBase* db) = 0;
  // The page scope (0 all pages, 1 the range) and, only when `range` is given, the range text.
  virtual void SetDocTransientTarget(IDataBase* db, const uint32& pageScope, const QRString* range) = 0;
  virtual uint32 GetDocTransientID(IDataBase* db) = 0;
  virtual void GetDocTransientText(IDataBase* db, QRString& out) = 0;
  // The document's live preflight uses the profile (the document's own or a session profile).
  virtual void UseProfileForDocument(IDataBase* db, const UIDRef& profile) = 0;
  // The profile the document's options name; the first session profile when the session has none
  // of that name; a null UIDRef when there is nothing to name.
  virtual UIDRef GetProfileForDocument(IDataBase* db) = 0;
  // A new session profile, its name made unique.
  virtual ErrorCode NewSessionProfile(const QRString& name, const QRString& description, bool16 allRules,
                                      UID* outUID) = 0;
  virtual ErrorCode DeleteProfile(const UIDRef& profile) = 0;
  // A copy of the source profile in the target database, named as copies are named.
  virtual ErrorCode DuplicateProfile(IDataBase* target, const UIDRef& source, UID* outUID) = 0;
  // A copy of the profile becomes the document's embedded profile; a profile of kInvalidUID removes
  // the embedded profile. The out UID is the embedded copy's.
  virtual ErrorCode EmbedProfile(IDataBase* db, const UIDRef& profile, UID* outUID) = 0;
  // Removes the document's embedded profile; with `keepSessionCopy`, first copies it into the
  // session's list when the session has no profile of its name.
  virtual ErrorCode UnembedProfile(IDataBase* db, bool16 keepSessionCopy) = 0;
  // A profile file, or the embedded profile of a document file, into the session's list. Failures
  // 80394 to 80397 (see PreflightErrors.h) are also left in the global error code, unless
  // `showAlerts`, which shows their alerts and clears the global error code afterwards.
  virtual ErrorCode ImportProfile(const QLFile& file, UID* outUID, bool16 showAlerts) = 0;
  virtual ErrorCode ExportProfile(const UIDRef& profile, const QLFile& file) = 0;
  virtual void GetSessionProfileList(UIDList& out) = 0;
  virtual void GetProfileName(const UIDRef& profile, QRString& out) = 0;
  virtual ErrorCode SetProfileName(const UIDRef& profile, const QRString& name) = 0;
  virtual void GetProfileDescription(const UIDRef& profile, QRString& out) = 0;
  virtual ErrorCode SetProfileDescription(const UIDRef& profile, const QRString& description) = 0;
  // The profile's rule of that ID, or at that index; kInvalidUID when there is none.
  virtual UID FindProfileRule(const UIDRef& profile, const WideString& ruleID) = 0;
  virtual UID GetNthProfileRule(const UIDRef& profile, int16 index) = 0;
  virtual int32 GetProfileRuleCount(const UIDRef& profile) = 0;
  // Removes and deletes every rule of the profile.
  virtual ErrorCode RemoveAllProfileRules(const UIDRef& profile) = 0;
  // Brings the rule data of the profiles (all of one database) up to their rules' keys.
  virtual ErrorCode UpdateProfilesAllRulesData(const UIDList& profiles) = 0;
  // A new rule boss of that ID in the profile; the out UID is the new rule's.
  virtual ErrorCode AddProfileRule(const UIDRef& profile, const WideString& ruleID, UID* outUID) = 0;
  // Takes the rule out of its profile; the rule boss stays in its database.
  virtual ErrorCode RemoveProfileRule(const UIDRef& rule) = 0;
  virtual void GetRuleCategories(ZorpVector<QRString>& out) = 0;
  virtual void GetRulesInCategory(const QRString& category, ZorpVector<WideString>& out) = 0;
  virtual QRString GetRuleCategory(const UIDRef& rule) = 0;
  virtual WideString GetRuleID(const UIDRef& rule) = 0;
  virtual bool16 IsRuleEnabled(const UIDRef& rule) = 0;
  // State 3 (on) or 0 (off), everything else of the rule kept.
  virtual ErrorCode SetProfileRuleEnabled(const UIDRef& rule, bool16 enabled) = 0;
  virtual QRString GetRuleName(const UIDRef& rule) = 0;
  virtual ErrorCode SetProfileRuleDataValue(const UIDRef& rule, const QRString& key,
                                            const ScriptData& value) = 0;
  // 1 (and `found` false) when the rule has no rule data; else 0, with the value or, for a key the
  // rule lacks, an empty value.
  virtual ErrorCode GetProfileRuleDataValue(const UIDRef& rule, const QRString& key, ScriptData& value,
                                            bool16* found) = 0;
  // Whether the document's live process has complete results.
  virtual bool16 IsDocumentPreflightDone(IDataBase* db) = 0;
  // Appends the document's name, its process's profile name and the entries of its results, when they
  // are complete; otherwise leaves `out` as it is.
  virtual void GetDocumentPreflightResults(IDataBase* db, ScriptData::List& out) = 0;
};
constexpr IID kPreflightFacadeIID = IPreflightFacade::kDefaultIID;

}  // namespace Facade
