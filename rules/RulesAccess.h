// How profiles, rules and their commands reach the session's managers, the workspaces that hold the
// profile lists and options, and the utilities. One place, so every caller finds them the same way.
#pragma once

#include "host/ErrorCode.h"
#include "host/IDs.h"
#include "host/QRString.h"

class IDataBase;
class IPreflightOptions;
class IPreflightProfile;
class IPreflightProfileManager;
class IPreflightProfileUtils;
class IPreflightRuleManager;
class IQRUnknown;
class ISubject;

namespace preflight::rules {

// Each with a reference for the caller; nil when missing.
IPreflightProfileManager* QueryProfileManager(IDataBase* db);
ISubject* QueryWorkspaceSubject(IDataBase* db);
IPreflightOptions* QueryPreflightOptions(IDataBase* db);
IPreflightRuleManager* QueryRuleManager();
IPreflightProfileUtils* QueryProfileUtils();
// The session profile that the session options name; the default profile when none has that name.
IPreflightProfile* QueryWorkingProfile();
// Whether the root object of `db` is a document.
bool IsDocumentDataBase(const IDataBase* db);
// The database of the object a command's UID data (kCommandItemListIID) names; nil without that data.
IDataBase* NamedDataBase(const IQRUnknown* command);
// Hands a document's new options to the utilities hub, which creates, re-profiles or removes the
// document's live process and stores the options.
void ApplyDocumentOptions(IDataBase* db, IPreflightOptions* options);

// ISubject::Change on the profile-list subject of `db` (the workspace's, nil: the session's), and on
// the subject of `object`'s boss; nothing when there is no subject.
void NotifyProfileList(IDataBase* db, ChangeID change, IID protocol, void* changedBy);
void NotifySubjectOf(const IQRUnknown* object, ChangeID change, IID protocol, void* changedBy);

// A key made into a translated text that is no longer translatable (filled-in names).
QRString TranslatedText(const QRString& key);

}  // namespace preflight::rules
