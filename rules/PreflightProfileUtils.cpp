// Creating, copying and deleting profiles.
#include "host/IDataBase.h"
#include "host/IQLXPolicy.h"
#include "host/IQLXSnippetManager.h"
#include "host/IQRStream.h"
#include "host/IScript.h"
#include "host/IScriptUtils.h"
#include "host/IUIDData.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "host/StreamUtil.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightErrors.h"
#include "plugin/PreflightImplIDs.h"
#include "rules/IPreflightProfile.h"
#include "rules/IPreflightProfileManager.h"
#include "rules/IPreflightProfileRules.h"
#include "rules/IPreflightProfileUtils.h"
#include "rules/IPreflightRuleInfo.h"
#include "rules/IPreflightRuleManager.h"
#include "rules/PreflightRuleIDs.h"
#include "rules/ProfileSnippetMarks.h"
#include "rules/RulesAccess.h"

namespace {

// The stream modes and the file type and creator of profile files.
constexpr uint32 kExportStreamMode = 10;
constexpr uint32 kImportStreamMode = 1;
constexpr uint32 kAnyFileCode = 0x3F3F3F3F;  // '????'

InterfacePtr<IQLXSnippetManager> Snippets() {
  return InterfacePtr<IQLXSnippetManager>(GetExecutionContextSession(), kQLXSnippetManagerIID);
}

class PreflightProfileUtils final : public CQRUnknown<IPreflightProfileUtils> {
 public:
  using CQRUnknown::CQRUnknown;

  IPreflightProfile* CreateProfileCopy(const IPreflightProfile* source, IDataBase* db) override {
    if (!source) return nullptr;
    InterfacePtr<IPreflightProfile> copy(CreateProfile(db));
    if (copy) CopyProfileEx(source, copy, false, nullptr);
    return copy.forget();
  }

  void CopyProfileEx(const IPreflightProfile* source, IPreflightProfile* target, bool skipRules,
                     uint32* changes) override {
    uint32 bits = 0;
    if (source && target) {
      if (!(source->GetName() == target->GetName())) {
        target->SetName(source->GetName());
        bits |= kProfileNameChanged;
      }
      if (!(source->GetDescription() == target->GetDescription())) {
        target->SetDescription(source->GetDescription());
        bits |= kProfileDescriptionChanged;
      }
      if (!skipRules) {
        InterfacePtr<IPreflightProfileRules> from(source, kPreflightProfileRulesIID);
        InterfacePtr<IPreflightProfileRules> to(target, kPreflightProfileRulesIID);
        if (from && to && (!changes || !to->IsEqual(from))) {
          to->CopyRulesFrom(from);
          bits |= kProfileRulesChanged;
        }
      }
    }
    if (changes) *changes = bits;
  }

  IPreflightProfile* CreateProfile(IDataBase* db) override {
    return static_cast<IPreflightProfile*>(db ? CreateObject(db, kPreflightProfileBoss, kPreflightProfileIID)
                                              : CreateObject(kPreflightProfileBoss, kPreflightProfileIID));
  }

  IPreflightProfile* CreateProfileWithAllRules(IDataBase* db) override {
    InterfacePtr<IPreflightProfile> profile(CreateProfile(db));
    InterfacePtr<IPreflightProfileRules> rules(profile.get(), kPreflightProfileRulesIID);
    if (!rules) return nullptr;
    InterfacePtr<IPreflightRuleManager> manager(preflight::rules::QueryRuleManager());
    if (manager) {
      for (const WideString& id : manager->GetRuleIDs()) {
        InterfacePtr<IPreflightRuleInfo> rule(manager->CreateRule(id, db));
        if (rule) rules->AddRule(rule);
      }
    }
    return profile.forget();
  }

  void DeleteProfile(const UIDRef& profile) override {
    IDataBase* db = profile.GetDataBase();
    if (profile.IsNull() || !db->IsValidUID(profile.GetUID())) return;
    {
      // Only a profile boss is deleted: a stray UID of something else is left alone.
      InterfacePtr<IPreflightProfileRules> rules(
          static_cast<IPreflightProfileRules*>(db->Instantiate(profile.GetUID(), kPreflightProfileRulesIID)));
      if (!rules) return;
      rules->RemoveAllRules(true);
    }
    db->DeleteUID(profile.GetUID());
  }

  ErrorCode ExportProfileToFile(IQRUnknown* profile, const QLFile& file) override {
    InterfacePtr<IQRStream> stream(
        StreamUtil::CreateFileStreamWriteLazy(file, kExportStreamMode, kAnyFileCode, kAnyFileCode));
    InterfacePtr<IScript> element(profile, kScriptIID);
    std::vector<IScript*> elements;
    if (element) elements.push_back(element.get());
    if (elements.empty()) return kFailure;
    InterfacePtr<IQLXExportPolicy> policy(static_cast<IQLXExportPolicy*>(
        CreateObject(preflight::rules::kPreflightProfileExportBoss, kQLXExportPolicyIID)));
    InterfacePtr<IQLXSnippetManager> snippets = Snippets();
    if (!policy || !snippets || !stream) return kFailure;
    ErrorCode result = snippets->ExportToStream(elements, policy, stream, 1);
    // Only a whole snippet becomes the file: a stream released without Close leaves no new file
    // and the old one as it was.
    if (result == kSuccess) result = stream->Close();
    return result;
  }

  IPreflightProfile* ImportProfileFromFile(const QLFile& file) override {
    InterfacePtr<IPreflightProfileManager> profiles(preflight::rules::QueryProfileManager(nullptr));
    InterfacePtr<IQRStream> stream(
        StreamUtil::CreateFileStreamRead(file, kImportStreamMode, kAnyFileCode, kAnyFileCode));
    if (!stream) {
      ErrorUtils::QRSetGlobalErrorCode(kPreflightProfileImportError);
      return nullptr;
    }
    InterfacePtr<IQLXSnippetManager> snippets = Snippets();
    InterfacePtr<IQLXImportValidation> validation(static_cast<IQLXImportValidation*>(
        CreateObject(preflight::rules::kPreflightProfileImportBoss, kQLXImportValidationIID)));
    if (!snippets || !validation) {
      ErrorUtils::QRSetGlobalErrorCode(kPreflightProfileImportError);
      return nullptr;
    }
    // The validation's refusal (103681 for a file that is no profile snippet) is left in the global
    // error code by the snippet machinery; the caller answers it.
    if (snippets->ValidateStream(stream, validation) != kSuccess) return nullptr;
    InterfacePtr<IQRStream> again(
        StreamUtil::CreateFileStreamRead(file, kImportStreamMode, kAnyFileCode, kAnyFileCode));
    InterfacePtr<IQLXImportPolicy> policy(static_cast<IQLXImportPolicy*>(
        CreateObject(preflight::rules::kPreflightProfileSnippetBoss, kQLXImportPolicyIID)));
    InterfacePtr<IUIDData> received(policy, kCommandItemListIID);
    InterfacePtr<IScriptUtils> scriptUtils(UtilsBoss::QueryUtils<IScriptUtils>());
    InterfacePtr<IScript> root(scriptUtils ? scriptUtils->QueryDefaultParent() : nullptr);
    if (!again || !policy || !received || !root || !profiles) {
      ErrorUtils::QRSetGlobalErrorCode(kPreflightProfileImportError);
      return nullptr;
    }
    const ErrorCode result = snippets->ImportFromStream(again, root, policy);
    InterfacePtr<IPreflightProfile> imported;
    const UIDRef made = received->GetRef();
    if (result == kSuccess && made.GetDataBase() && made.GetDataBase()->IsValidUID(made.GetUID()))
      imported.reset(static_cast<IPreflightProfile*>(
          made.GetDataBase()->Instantiate(made.GetUID(), kPreflightProfileIID)));
    if (ErrorUtils::QRGetGlobalErrorCode() == kSuccess) ErrorUtils::QRSetGlobalErrorCode(result);
    return imported.forget();
  }
};

const preflight::FactoryRecord<PreflightProfileUtils> gPreflightProfileUtilsRecord{
    kPreflightProfileUtilsImpl};

}  // namespace
