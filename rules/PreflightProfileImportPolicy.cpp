// The import policy of profile files: it takes profile snippets, lets the import go on when the
// file's profile name is taken, then gives the imported profile the file's name made free with a
// number, and records the imported profile in its boss's UID data for the importer.
#include "host/IDataBase.h"
#include "host/IQLXPolicy.h"
#include "host/IQLXSnippetManager.h"
#include "host/IScript.h"
#include "host/IUIDData.h"
#include "host/Session.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightErrors.h"
#include "plugin/PreflightGlobals.h"
#include "plugin/PreflightImplIDs.h"
#include "rules/IPreflightProfileManager.h"
#include "rules/ProfileSnippetMarks.h"
#include "rules/RulesAccess.h"
#include "scripting/PreflightScriptCodes.h"

namespace {

namespace codes = PreflightScriptCodes;

// The name an imported copy of the default profile takes.
constexpr std::string_view kImportedDefaultNameKey = "kImportedDefaultProfileName";

InterfacePtr<IQLXSnippetManager> Snippets() {
  return InterfacePtr<IQLXSnippetManager>(GetExecutionContextSession(), kQLXSnippetManagerIID);
}

class PreflightProfileImportPolicy final : public CQLXImportPolicy {
 public:
  using CQLXImportPolicy::CQLXImportPolicy;

  void OnImportBegin(IScript* root) override {
    if (root) {
      fRoot = InterfacePtr<IScript>::Share(root);
      fDataBase = root->GetDataBase(ScriptInfo());
    }
    CQLXImportPolicy::OnImportBegin(root);
  }

  void OnImportEnd() override { CQLXImportPolicy::OnImportEnd(); }

  void OnElementCreate(IScript* parent, const QLXImportHelper& helper) override {
    if (helper.elementType == codes::kProfileType) {
      const ScriptData* name = helper.FindProperty(codes::kName);
      fFileName = name ? name->GetQRString() : QRString("");
      // The default profile travels under its key, which no other profile may take: its import is
      // named as imported copies of it are.
      fFromDefault = fFileName == preflight::DefaultProfileNameKey();
      if (fFromDefault)
        fFileName = preflight::rules::TranslatedText(
            QRString(kImportedDefaultNameKey, QRString::TranslateDuringCall::kNo));
    }
    CQLXImportPolicy::OnElementCreate(parent, helper);
  }

  void OnElementCreated(IScript* parent, IScript* created, int32 flag) override {
    if (created && created->GetObjectType(ScriptInfo()) == codes::kProfileType) NameImportedProfile(created);
    CQLXImportPolicy::OnElementCreated(parent, created, flag);
  }

  bool16 IsSupportedSnippetType(const QRString& type) override {
    return type.GetUTF8String() == preflight::rules::kProfileSnippetType ? kTrue : kFalse;
  }

  // The file's name may be taken in the session: the import goes on, and the profile is named
  // afresh once it exists.
  bool16 ShouldContinueAfterRefusal(IScript* element, ScriptID property, ErrorCode error) override {
    return element && element->GetObjectType(ScriptInfo()) == codes::kProfileType &&
                   property == codes::kName && error == kPreflightProfileNameInUseError
               ? kTrue
               : kFalse;
  }

 private:
  void NameImportedProfile(IScript* created) {
    InterfacePtr<IUIDData> received(this, kCommandItemListIID);
    if (!received) return;
    InterfacePtr<IQLXSnippetManager> snippets = Snippets();
    ScriptData current;
    if (snippets && snippets->GetElementProperty(created, codes::kName, &current) == kSuccess &&
        !(current.GetQRString() == fFileName) && !fFileName.IsEmpty()) {
      InterfacePtr<IPreflightProfileManager> profiles(preflight::rules::QueryProfileManager(
          preflight::rules::IsDocumentDataBase(fDataBase) ? fDataBase : nullptr));
      if (profiles)
        (void)snippets->SetElementProperty(created, codes::kName,
                                           ScriptData::String(profiles->GetUniqueProfileName(fFileName)));
    }
    // Its description travels as a key too, which only the default profile shows translated: the
    // copy keeps the text.
    ScriptData description;
    if (fFromDefault && snippets &&
        snippets->GetElementProperty(created, codes::kDescription, &description) == kSuccess &&
        description.GetQRString() == preflight::DefaultProfileDescriptionKey())
      (void)snippets->SetElementProperty(
          created, codes::kDescription,
          ScriptData::String(preflight::rules::TranslatedText(preflight::DefaultProfileDescriptionKey())));
    received->Set(::GetUIDRef(created));
  }

  InterfacePtr<IScript> fRoot;
  IDataBase* fDataBase = nullptr;
  QRString fFileName{""};
  bool fFromDefault = false;
};

const preflight::FactoryRecord<PreflightProfileImportPolicy> gPreflightProfileImportPolicyRecord{
    kPreflightProfileImportPolicyImpl};

}  // namespace
