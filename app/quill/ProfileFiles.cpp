// Profile files as quill reads them.
#include "ProfileFiles.h"

#include "host/IDataBase.h"
#include "host/IQLXSnippetManager.h"
#include "host/Session.h"
#include "plugin/IPreflightFacade.h"
#include "plugin/IPreflightUtils.h"
#include "rules/IPreflightProfile.h"
#include "rules/IPreflightProfileManager.h"
#include "script/ScriptInternals.h"

namespace quill {

std::string ProfileFileFailure(ErrorCode e) {
  const std::string words = hostscript::ErrorText(e);
  std::string text = "error " + std::to_string(e);
  // The error text can be the bare "error N" itself; comparing first avoids a doubled "error 5:
  // error 5".
  if (words != text) text += ": " + words;
  InterfacePtr<IQLXSnippetManager> snippets(GetExecutionContextSession(), kQLXSnippetManagerIID);
  // Without a snippet manager, or when its last message is empty, the text simply ends without the
  // bracketed part.
  const std::string where = snippets ? snippets->GetLastMessage() : std::string();
  if (!where.empty()) text += " (" + where + ")";
  return text;
}

InterfacePtr<IPreflightProfile> ImportProfileFile(const std::filesystem::path& file, std::string* problem) {
  InterfacePtr<Facade::IPreflightFacade> facade(UtilsBoss::QueryUtils<Facade::IPreflightFacade>());
  InterfacePtr<IPreflightUtils> hub(UtilsBoss::QueryUtils<IPreflightUtils>());
  // Both the facade and the session's manager are needed: the first does the import, and the
  // second leads to the database in which the new profile is looked up.
  InterfacePtr<IPreflightProfileManager> session(hub ? hub->QueryProfileManager(nullptr) : nullptr);
  if (!facade || !session) {
    *problem = "the preflight plug-in is not loaded";
    return nullptr;
  }
  UID made = kInvalidUID;
  const ErrorCode e = facade->ImportProfile(QLFile(std::filesystem::absolute(file)), &made, kFalse);
  // The facade leaves its failure in the global error code for callers that read only that.
  ErrorUtils::QRSetGlobalErrorCode(kSuccess);
  IDataBase* db = ::GetDataBase(session.get());
  // A success code alone is not enough: without a valid UID and a database there is no profile to
  // return. In that case kFailure stands in for the code, so the message does not report success
  // as the error.
  if (e != kSuccess || !made.IsValid() || !db) {
    *problem = "the profile was not imported: " + ProfileFileFailure(e == kSuccess ? kFailure : e);
    return nullptr;
  }
  return InterfacePtr<IPreflightProfile>(
      static_cast<IPreflightProfile*>(db->Instantiate(made, kPreflightProfileIID)));
}

}  // namespace quill
