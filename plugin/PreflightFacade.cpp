// The preflight facade: each user-level preflight action as the commands it runs, each question as a
// read of the stored objects. Nothing is kept between calls.
#include <algorithm>
#include <functional>

#include "engine/IPreflightAggregatedResults.h"
#include "engine/IPreflightManager.h"
#include "engine/IPreflightOptions.h"
#include "engine/IPreflightProcess.h"
#include "engine/IPreflightProcessManager.h"
#include "host/CAlert.h"
#include "host/CmdUtils.h"
#include "host/ErrorCode.h"
#include "host/FileTypeRegistry.h"
#include "host/HostIDs.h"
#include "host/ICommand.h"
#include "host/ICommandData.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/IDocumentFileData.h"
#include "host/IDocumentList.h"
#include "host/IOpenDocumentCmdUtils.h"
#include "host/IPackageSessionState.h"
#include "host/ISessionDocList.h"
#include "host/IUIDData.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "host/WFileUtility.h"
#include "plugin/IPreflightFacade.h"
#include "plugin/IPreflightUtils.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightErrors.h"
#include "plugin/PreflightImplIDs.h"
#include "rules/IDeletePreflightProfileCmdData.h"
#include "rules/IDuplicatePreflightProfileCmdData.h"
#include "rules/IEmbedPreflightProfileCmdData.h"
#include "rules/IPreflightProfile.h"
#include "rules/IPreflightProfileManager.h"
#include "rules/IPreflightProfileRules.h"
#include "rules/IPreflightProfileUtils.h"
#include "rules/IPreflightRuleData.h"
#include "rules/IPreflightRuleInfo.h"
#include "rules/IPreflightRuleManager.h"
#include "rules/PreflightRuleIDs.h"
#include "scripting/IPreflightAggregatedResultsExport.h"

namespace {

using Facade::IPreflightFacade;

// Names of the facade's command sequences and its alerts (keys).
constexpr std::string_view kUnembedSequenceName = "kUnembedPreflightProfileCmd";
// Import sequence name for ImportProfile: opening the file, copying the profile and closing the
// file again all run under this one name.
constexpr std::string_view kImportSequenceName = "kImportPreflightProfileCmdSequence";
constexpr std::string_view kActiveDocumentAlert = "kLoadProfileActiveDocError";
constexpr std::string_view kNoEmbeddedProfileAlert = "kLoadProfileNoEmbeddedProfileError";
constexpr std::string_view kOpenDocumentAlert = "kLoadProfileOpenDocError";

// RemoveProfileRuleCmd's integer data: delete the removed rule bosses too.
constexpr int32 kDeleteRemovedRules = 1;

// Builds a string that is still a key: translation is switched off for this call, so the names and
// alert texts above are passed on as written here.
QRString Key(std::string_view key) { return QRString(key, QRString::TranslateDuringCall::kNo); }

// Each caller asks for the utilities interface afresh and holds its own reference, released when
// the pointer leaves scope. The result can be nil, so every use tests it before calling through
// it.
InterfacePtr<IPreflightUtils> Hub() {
  return InterfacePtr<IPreflightUtils>(UtilsBoss::QueryUtils<IPreflightUtils>());
}

// Turns a stored reference into an interface, using the interface's own default ID. The UID is
// tested against the database before it is instantiated, so a nil database or a UID the database
// does not know, such as that of a deleted profile, gives nil. The facade methods rely on this to
// reject stale references instead of testing for them themselves.
template <class I>
InterfacePtr<I> Instantiate(const UIDRef& ref) {
  IDataBase* db = ref.GetDataBase();
  if (!db || !db->IsValidUID(ref.GetUID())) return InterfacePtr<I>();
  return InterfacePtr<I>(static_cast<I*>(db->Instantiate(ref.GetUID(), I::kDefaultIID)));
}

// Reaches the document through the root object of its database. A nil database gives nil, which
// lets callers use the result as the test for having a document at all.
InterfacePtr<IDocument> DocumentOf(IDataBase* db) {
  if (!db) return InterfacePtr<IDocument>();
  return InterfacePtr<IDocument>(static_cast<IDocument*>(db->Instantiate(db->GetRootUID(), kDocumentIID)));
}

// Decides by the class of the root object, without instantiating anything. A nil database, which
// stands for the session elsewhere in this class, is not a document database.
bool IsDocumentDataBase(IDataBase* db) { return db && db->GetRootClass() == kDocBoss; }

InterfacePtr<ISessionDocList> SessionDocuments() {
  return InterfacePtr<ISessionDocList>(GetExecutionContextSession(), kSessionDocListIID);
}

// Closes a document without asking anybody, through the session's document-file service.
void CloseQuietly(const UIDRef& document) {
  // Closing is best effort: without the service or a handler nothing happens, and the result of
  // the close is dropped because callers are already cleaning up and report an error of their own.
  InterfacePtr<IPackageSessionState> files(GetExecutionContextSession(), kPackageSessionStateIID);
  IDocFileHandler* handler = files ? files->GetFileHandler(document) : nullptr;
  if (handler) (void)handler->Close(document, 0, kFalse, kTrue);
}

// A command of `cls` with its UID data naming `target` and its string data set to `text`.
InterfacePtr<ICommand> MakeNamedCommand(ClassID cls, const UIDRef& target, const QRString& text) {
  // The three pointers are tested together after they are made, so a command that lacks either
  // data interface is given up whole and callers need only one nil test. For the rule commands
  // below, the target is the profile and the text is the rule ID.
  InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(cls));
  InterfacePtr<IUIDData> named(cmd, kCommandItemListIID);
  InterfacePtr<IStringData> string(cmd, kCommandStringDataIID);
  if (!cmd || !named || !string) return InterfacePtr<ICommand>();
  named->Set(target);
  string->Set(text);
  return cmd;
}

// Stateless by design: each setter builds a command or an options copy, each getter reads the
// stored objects anew. UIDs handed out may therefore go stale between calls, and each method
// checks its references again.
class PreflightFacade final : public CQRUnknown<IPreflightFacade> {
 public:
  using CQRUnknown::CQRUnknown;

  // ---- live preflight and options ----------------------------------------------------------------

  void SetDocPreflightOn(IDataBase* db) override { SwitchPreflight(db, kFalse); }
  // The stored option says whether preflight is off, not on, so the flag is inverted: switching on
  // passes kFalse and switching off passes kTrue.
  void SetDocPreflightOff(IDataBase* db) override { SwitchPreflight(db, kTrue); }

  // Inverts the stored flag in the same way. A database without options reports preflight as not
  // on.
  bool16 IsDocPreflightOn(IDataBase* db) override {
    InterfacePtr<IPreflightOptions> options = Options(db);
    return options && !options->IsPreflightOff() ? kTrue : kFalse;
  }

  // The session options share the document path: a nil database selects the session's own options
  // in Options and ChangeOption. Getters fall back to kFalse or 0 when no options are found.
  void SetSessionOptionEm(bool16 embed) override {
    ChangeOption(nullptr, [embed](IPreflightOptions* o) { o->SetOptionEm(embed); });
  }
  bool16 GetSessionOptionEm() override {
    InterfacePtr<IPreflightOptions> options = Options(nullptr);
    return options ? options->GetOptionEm() : kFalse;
  }
  void SetSessionOptionInt(const int32& policy) override {
    // Copied to a local first, so that the change captures a value and does not depend on the
    // caller's variable.
    const int32 value = policy;
    ChangeOption(nullptr, [value](IPreflightOptions* o) { o->SetOptionInt(value); });
  }
  int32 GetSessionOptionInt() override {
    InterfacePtr<IPreflightOptions> options = Options(nullptr);
    return options ? options->GetOptionInt() : 0;
  }

  // The document setters follow one pattern: ChangeOption copies the current options, the lambda
  // alters one setting, and the whole copy is stored. The other settings keep their values because
  // they travel along in the copy.
  void SetDocScope(IDataBase* db, int32 layers) override {
    ChangeOption(db, [layers](IPreflightOptions* o) { o->SetScope(layers); });
  }
  int32 GetDocScope(IDataBase* db) override {
    InterfacePtr<IPreflightOptions> options = Options(db);
    return options ? options->GetScope() : 0;
  }
  void SetDocOptionPB(IDataBase* db, bool16 pasteboard) override {
    ChangeOption(db, [pasteboard](IPreflightOptions* o) { o->SetOptionPB(pasteboard); });
  }
  bool16 GetDocOptionPB(IDataBase* db) override {
    InterfacePtr<IPreflightOptions> options = Options(db);
    return options ? options->GetOptionPB() : kFalse;
  }
  void SetDocOptionNp(IDataBase* db, bool16 nonPrinting) override {
    ChangeOption(db, [nonPrinting](IPreflightOptions* o) { o->SetOptionNp(nonPrinting); });
  }
  bool16 GetDocOptionNp(IDataBase* db) override {
    InterfacePtr<IPreflightOptions> options = Options(db);
    return options ? options->GetOptionNp() : kFalse;
  }

  // Changes the page scope and its range text in one command. A nil range means the stored text is
  // kept, which differs from passing an empty string, which replaces it. With scope 3 and a nil
  // range, the ID becomes 3 and the old text stays.
  void SetDocTransientTarget(IDataBase* db, const uint32& pageScope, const QRString* range) override {
    const uint32 scope = pageScope;
    const QRString text = range ? *range : QRString();
    // Remembered apart from the text because, once copied, a nil range and an empty one would look
    // the same.
    const bool hasText = range != nullptr;
    ChangeOption(db, [scope, text, hasText](IPreflightOptions* o) {
      o->SetTransientID(scope);
      if (hasText) o->SetTransientText(text);
    });
  }
  uint32 GetDocTransientID(IDataBase* db) override {
    InterfacePtr<IPreflightOptions> options = Options(db);
    return options ? options->GetTransientID() : 0;
  }
  // Leaves the caller's string untouched when there are no options, so callers should initialise
  // it.
  void GetDocTransientText(IDataBase* db, QRString& out) override {
    InterfacePtr<IPreflightOptions> options = Options(db);
    if (options) out = options->GetTransientText();
  }

  // Stores a choice of profile, not a reference to it: a flag for the document's own embedded
  // profile, plus the name. GetProfileForDocument turns these back into a reference, so the two
  // methods must agree on what the flag and the name mean.
  void UseProfileForDocument(IDataBase* db, const UIDRef& profileRef) override {
    InterfacePtr<IPreflightProfile> profile = Instantiate<IPreflightProfile>(profileRef);
    if (!profile) return;
    // The flag is set just when db has a document and the profile lives in that same database. A
    // session profile used for a document gives kFalse and is later found by its name.
    const bool own = DocumentOf(db) && profileRef.GetDataBase() == db;
    const QRString name = profile->GetName();
    ChangeOption(db, [own, name](IPreflightOptions* o) {
      o->SetTransientFlag(own ? kTrue : kFalse);
      o->SetProfileName(name);
    });
  }

  // Resolves the stored choice in a fixed order: the embedded profile if the flag is set, else the
  // session profile of the stored name, else the first session profile. It returns a null
  // reference when the chosen list has no valid entry.
  UIDRef GetProfileForDocument(IDataBase* db) override {
    InterfacePtr<IPreflightUtils> hub = Hub();
    if (!hub) return UIDRef();
    InterfacePtr<IPreflightOptions> options = Options(db);
    if (DocumentOf(db) && options && options->GetTransientFlag()) {
      InterfacePtr<IPreflightProfileManager> own(hub->QueryProfileManager(db));
      const UID first = own ? own->GetNthProfileUID(0) : kInvalidUID;
      // A set flag without an embedded profile ends here with a null reference. It does not fall
      // back to the session list.
      return first.IsValid() ? UIDRef(db, first) : UIDRef();
    }
    InterfacePtr<IPreflightProfileManager> session(hub->QueryProfileManager(nullptr));
    if (!session) return UIDRef();
    int32 index = options ? session->FindProfileByName(options->GetProfileName()) : -1;
    // A name that is not found gives -1, as do missing options, and both become index 0. For
    // example, after the chosen session profile has been renamed, the lookup misses and the first
    // profile in the list is used.
    if (index < 0) index = 0;
    const UID uid = session->GetNthProfileUID(index);
    return uid.IsValid() ? UIDRef(::GetDataBase(session.get()), uid) : UIDRef();
  }

  // ---- profiles ----------------------------------------------------------------------------------

  ErrorCode NewSessionProfile(const QRString& name, const QRString& description, bool16 allRules,
                              UID* outUID) override {
    // The new profile goes to the database that holds the session's profile list, whatever
    // document is in front. outUID is a UID in that database.
    InterfacePtr<IPreflightUtils> hub = Hub();
    if (!hub) return kFailure;
    return hub->CreateNewProfile(SessionProfilesDataBase(), name, description, allRules, outUID);
  }

  ErrorCode DeleteProfile(const UIDRef& profile) override {
    InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(kDeletePreflightProfileCmdBoss));
    InterfacePtr<IDeletePreflightProfileCmdData> data(cmd, kDeletePreflightProfileCmdDataIID);
    if (!cmd || !data) return kFailure;
    // The delete command takes a list, so the single profile is wrapped in one that carries the
    // profile's own database. The UID alone would not say which database it belongs to.
    UIDList one(profile.GetDataBase());
    one.Append(profile.GetUID());
    data->SetProfiles(one);
    return CmdUtils::ProcessCommand(cmd);
  }

  ErrorCode DuplicateProfile(IDataBase* target, const UIDRef& source, UID* outUID) override {
    InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(kDuplicatePreflightProfileCmdBoss));
    InterfacePtr<IDuplicatePreflightProfileCmdData> data(cmd, kDuplicatePreflightProfileCmdDataIID);
    if (!cmd || !data) return kFailure;
    data->SetTargetDataBase(target);
    data->SetSourceProfile(source);
    const ErrorCode result = CmdUtils::ProcessCommand(cmd);
    // Written whatever the outcome of the command, so callers judge success by the return value.
    // Only the UID is passed back; the database it belongs to is the target the caller gave. If
    // the command could not be set up, outUID is left as it was.
    if (outUID) *outUID = data->GetNewProfile().GetUID();
    return result;
  }

  ErrorCode EmbedProfile(IDataBase* db, const UIDRef& profileRef, UID* outUID) override {
    InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(kEmbedPreflightProfileCmdBoss));
    InterfacePtr<IEmbedPreflightProfileCmdData> data(cmd, kEmbedPreflightProfileCmdDataIID);
    if (!cmd || !data) return kFailure;
    data->SetDataBase(db);
    // An invalid UID is the deliberate request to un-embed, and the command then runs without a
    // profile. A valid-looking UID that leads to no profile is a different case and is refused
    // below.
    if (profileRef.GetUID() != kInvalidUID) {
      InterfacePtr<IPreflightProfile> profile = Instantiate<IPreflightProfile>(profileRef);
      // Without a profile the command would remove the embedded one: a profile that cannot be found
      // is refused rather than taken as a request to un-embed.
      if (!profile) return kInvalidParameterError;
      data->SetProfile(profile);
    }
    const ErrorCode result = CmdUtils::ProcessCommand(cmd);
    if (outUID) *outUID = data->GetEmbeddedProfileUID();
    return result;
  }

  // Removes the embedded profile, first copying it to the session list if asked and if no session
  // profile has its name. When a copy is made, both steps form one command sequence; otherwise the
  // removal is a plain command.
  ErrorCode UnembedProfile(IDataBase* db, bool16 keepSessionCopy) override {
    InterfacePtr<IPreflightUtils> hub = Hub();
    if (!hub) return kFailure;
    ICommandSequence* sequence = nullptr;
    ErrorCode result = kSuccess;
    if (keepSessionCopy) {
      InterfacePtr<IPreflightProfileManager> own(hub->QueryProfileManager(db));
      InterfacePtr<IPreflightProfileManager> session(hub->QueryProfileManager(nullptr));
      InterfacePtr<IPreflightProfile> embedded(own ? own->QueryNthProfile(0) : nullptr);
      // A session profile of the same name suppresses the copy, even if its rules differ, since
      // only names are compared. A document without an embedded profile also skips this step.
      if (embedded && session && session->FindProfileByName(embedded->GetName()) < 0) {
        sequence = CmdUtils::BeginCommandSequence();
        if (sequence) sequence->SetName(Key(kUnembedSequenceName));
        result = DuplicateProfile(::GetDataBase(session.get()), ::GetUIDRef(embedded), nullptr);
      }
    }
    // A failed copy stops the removal, because the embedded profile would otherwise be lost
    // without the session copy the caller asked for.
    if (result == kSuccess) result = EmbedProfile(db, UIDRef(nullptr, kInvalidUID), nullptr);
    // The sequence must be ended on success and failure alike, and its own result then replaces
    // the local one.
    if (sequence) return CmdUtils::EndCommandSequence(sequence);
    return result;
  }

  ErrorCode ImportProfile(const QLFile& file, UID* outUID, bool16 showAlerts) override {
    // The sequence is begun before the file is looked at, since both import paths run inside it.
    // If none can be begun, the import still goes on and the result is read from the global error
    // code instead.
    ICommandSequence* sequence = CmdUtils::BeginCommandSequence();
    if (sequence) sequence->SetName(Key(kImportSequenceName));
    InterfacePtr<IPreflightProfile> profile(
        IsProfileFile(file) ? ImportProfileFile(file) : ImportFromDocument(file, showAlerts != kFalse));
    // Both import helpers report failure through the global error code and return only a pointer,
    // so the outcome has to be picked up here, before the block below may clear that code.
    const ErrorCode result =
        sequence ? CmdUtils::EndCommandSequence(sequence) : ErrorUtils::QRGetGlobalErrorCode();
    // The alerts told the user already; the caller's next command must not inherit the failure.
    if (showAlerts && result >= kPreflightProfileImportError &&
        result <= kPreflightImportNoEmbeddedProfileError)
      ErrorUtils::QRSetGlobalErrorCode(kSuccess);
    // A UID is given only if there is a profile and the sequence ended well; a profile pointer
    // left over from a failed sequence is not reported. The return value keeps the failure even
    // after the global code has been cleared.
    if (outUID) *outUID = profile && result == kSuccess ? ::GetUID(profile) : kInvalidUID;
    return result;
  }

  ErrorCode ExportProfile(const UIDRef& profileRef, const QLFile& file) override {
    InterfacePtr<IPreflightProfile> profile = Instantiate<IPreflightProfile>(profileRef);
    // An empty file and an unknown profile are refused as bad parameters before the export
    // utilities are asked for; missing utilities give the general failure.
    if (!profile || file.IsEmpty()) return kInvalidParameterError;
    InterfacePtr<IPreflightProfileUtils> utils(UtilsBoss::QueryUtils<IPreflightProfileUtils>());
    return utils ? utils->ExportProfileToFile(profile, file) : kFailure;
  }

  void GetSessionProfileList(UIDList& out) override {
    InterfacePtr<IPreflightUtils> hub = Hub();
    InterfacePtr<IPreflightProfileManager> session(hub ? hub->QueryProfileManager(nullptr) : nullptr);
    if (!session) return;
    session->GetProfileUIDList(&out);
    // The database is set along with the UIDs, because entries of the list are turned into
    // references through it. Without a session list the caller's list is left as it was.
    out.SetDataBase(::GetDataBase(session.get()));
  }

  void GetProfileName(const UIDRef& profileRef, QRString& out) override {
    if (InterfacePtr<IPreflightProfile> profile = Instantiate<IPreflightProfile>(profileRef); profile)
      out = profile->GetName();
  }
  ErrorCode SetProfileName(const UIDRef& profile, const QRString& name) override {
    InterfacePtr<IPreflightUtils> hub = Hub();
    // One utility call serves both name and description. Each text is preceded by a flag telling
    // whether it is to be changed; here only the name is, so the empty description is a
    // placeholder. SetProfileDescription sets the flags the other way round.
    return hub ? hub->SetProfileNameAndDescription(profile, kTrue, name, kFalse, QRString("")) : kFailure;
  }
  void GetProfileDescription(const UIDRef& profileRef, QRString& out) override {
    if (InterfacePtr<IPreflightProfile> profile = Instantiate<IPreflightProfile>(profileRef); profile)
      out = profile->GetDescription();
  }
  ErrorCode SetProfileDescription(const UIDRef& profile, const QRString& description) override {
    InterfacePtr<IPreflightUtils> hub = Hub();
    return hub ? hub->SetProfileNameAndDescription(profile, kFalse, QRString(""), kTrue, description)
               : kFailure;
  }

  // ---- the rules of a profile --------------------------------------------------------------------

  UID FindProfileRule(const UIDRef& profile, const WideString& ruleID) override {
    InterfacePtr<IPreflightProfileRules> rules = Instantiate<IPreflightProfileRules>(profile);
    if (!rules) return kInvalidUID;
    const int32 index = rules->FindRuleIndexByID(ruleID);
    // A negative index means the profile has no rule with this ID, and it must not reach
    // QueryRule.
    if (index < 0) return kInvalidUID;
    InterfacePtr<IPreflightRuleInfo> rule(rules->QueryRule(index));
    return rule ? ::GetUID(rule) : kInvalidUID;
  }

  UID GetNthProfileRule(const UIDRef& profile, int16 index) override {
    if (index < 0) return kInvalidUID;
    InterfacePtr<IPreflightProfileRules> rules = Instantiate<IPreflightProfileRules>(profile);
    // With 5 rules the accepted indexes are 0 to 4; index 5 gives kInvalidUID. Negative values
    // were turned away before the profile was instantiated.
    if (!rules || index >= rules->GetRuleCount()) return kInvalidUID;
    InterfacePtr<IPreflightRuleInfo> rule(rules->QueryRule(index));
    return rule ? ::GetUID(rule) : kInvalidUID;
  }

  int32 GetProfileRuleCount(const UIDRef& profile) override {
    InterfacePtr<IPreflightProfileRules> rules = Instantiate<IPreflightProfileRules>(profile);
    return rules ? rules->GetRuleCount() : 0;
  }

  ErrorCode RemoveAllProfileRules(const UIDRef& profile) override {
    // This is the command class RemoveProfileRule uses, but here the integer data is set as well,
    // so that the removed rule bosses are deleted and not just taken out of the profile.
    InterfacePtr<ICommand> cmd = MakeNamedCommand(kRemoveProfileRuleCmdBoss, profile, QRString(""));
    InterfacePtr<IIntData> deleteRules(cmd, kCommandIntDataIID);
    if (!cmd || !deleteRules) return kFailure;
    deleteRules->Set(kDeleteRemovedRules);
    return CmdUtils::ProcessCommand(cmd);
  }

  ErrorCode UpdateProfilesAllRulesData(const UIDList& profiles) override {
    InterfacePtr<IPreflightUtils> hub = Hub();
    InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(kUpdatePreflightProfileAllRulesDataCmdBoss));
    InterfacePtr<IUIDData> named(cmd, kCommandItemListIID);
    if (!hub || !cmd || !named) return kFailure;
    cmd->SetItemList(profiles);
    cmd->SetUndoability(ICommand::Undoability::kAutoUndo);
    // Besides the item list of profiles, the command is told which profile list they belong to,
    // found through the database the UID list carries. All the profiles must therefore come from
    // one database.
    InterfacePtr<IPreflightProfileManager> list(hub->QueryProfileManager(profiles.GetDataBase()));
    named->Set(list.get());
    return CmdUtils::ProcessCommand(cmd);
  }

  ErrorCode AddProfileRule(const UIDRef& profile, const WideString& ruleID, UID* outUID) override {
    InterfacePtr<ICommand> cmd = MakeNamedCommand(kAddProfileRuleCmdBoss, profile, QRString(ruleID));
    if (!cmd) return kFailure;
    const ErrorCode result = CmdUtils::ProcessCommand(cmd);
    if (outUID && result == kSuccess) {
      // The command leaves the new rule's UID in its item list, which is readable only after
      // processing. On failure outUID keeps its old value; on success with an empty list it
      // becomes kInvalidUID.
      const UIDList* added = cmd->GetItemList();
      *outUID = added && !added->IsEmpty() ? added->At(0) : kInvalidUID;
    }
    return result;
  }

  ErrorCode RemoveProfileRule(const UIDRef& ruleRef) override {
    InterfacePtr<IPreflightRuleInfo> rule = Instantiate<IPreflightRuleInfo>(ruleRef);
    // The caller names the rule boss, while the command wants the profile and the rule ID. The
    // rule itself supplies both, so a rule that belongs to no profile cannot be removed this way.
    InterfacePtr<IPreflightProfile> owner(rule ? rule->QueryProfile() : nullptr);
    if (!owner) return kInvalidParameterError;
    InterfacePtr<ICommand> cmd =
        MakeNamedCommand(kRemoveProfileRuleCmdBoss, ::GetUIDRef(owner), QRString(rule->GetRuleID()));
    if (!cmd) return kFailure;
    return CmdUtils::ProcessCommand(cmd);
  }

  void GetRuleCategories(ZorpVector<QRString>& out) override {
    InterfacePtr<IPreflightRuleManager> manager = RuleManager();
    if (!manager) return;
    // The manager fills a standard vector and the interface returns the host's own vector type, so
    // the strings are copied across. Assigning replaces the earlier contents, but without a
    // manager they stay.
    std::vector<QRString> categories;
    manager->GetCategories(categories);
    out.assign(categories.begin(), categories.end());
  }

  void GetRulesInCategory(const QRString& category, ZorpVector<WideString>& out) override {
    InterfacePtr<IPreflightRuleManager> manager = RuleManager();
    if (!manager) return;
    std::vector<WideString> rules;
    manager->GetRulesInCategory(category, rules);
    out.assign(rules.begin(), rules.end());
  }

  QRString GetRuleCategory(const UIDRef& ruleRef) override {
    QRString category("");
    InterfacePtr<IPreflightRuleInfo> rule = Instantiate<IPreflightRuleInfo>(ruleRef);
    InterfacePtr<IPreflightRuleManager> manager = RuleManager();
    // The category is looked up by rule ID through the rule manager, not read from the rule. If
    // either is missing, the category remains empty.
    if (rule && manager) manager->GetRuleCategory(&category, rule->GetRuleID());
    return category;
  }

  WideString GetRuleID(const UIDRef& ruleRef) override {
    InterfacePtr<IPreflightRuleInfo> rule = Instantiate<IPreflightRuleInfo>(ruleRef);
    return rule ? rule->GetRuleID() : WideString();
  }

  bool16 IsRuleEnabled(const UIDRef& ruleRef) override {
    InterfacePtr<IPreflightRuleInfo> rule = Instantiate<IPreflightRuleInfo>(ruleRef);
    // Any state other than off counts as enabled, so this is wider than a test for kRuleStateOn. A
    // rule that cannot be found counts as not enabled.
    return rule && rule->GetRuleState() != kRuleStateOff ? kTrue : kFalse;
  }

  ErrorCode SetProfileRuleEnabled(const UIDRef& ruleRef, bool16 enabled) override {
    InterfacePtr<IPreflightRuleInfo> rule = Instantiate<IPreflightRuleInfo>(ruleRef);
    InterfacePtr<IPreflightProfile> owner(rule ? rule->QueryProfile() : nullptr);
    if (!owner) return kInvalidParameterError;
    InterfacePtr<ICommand> cmd =
        MakeNamedCommand(kChangeProfileRuleInfoCmdBoss, ::GetUIDRef(owner), QRString(rule->GetRuleID()));
    InterfacePtr<IPreflightRuleInfo> info(cmd, kPreflightRuleInfoIID);
    if (!cmd || !info) return kFailure;
    // The command carries a full set of rule information, so the current values are copied first
    // and the state is set over them. In the other order the copy would put the old state back.
    info->CopyFrom(rule);
    info->SetRuleState(enabled ? kRuleStateOn : kRuleStateOff);
    return CmdUtils::ProcessCommand(cmd);
  }

  QRString GetRuleName(const UIDRef& ruleRef) override {
    InterfacePtr<IPreflightRuleInfo> rule = Instantiate<IPreflightRuleInfo>(ruleRef);
    return rule ? rule->GetName() : QRString("");
  }

  ErrorCode SetProfileRuleDataValue(const UIDRef& ruleRef, const QRString& key,
                                    const ScriptData& value) override {
    InterfacePtr<IPreflightRuleInfo> rule = Instantiate<IPreflightRuleInfo>(ruleRef);
    // Rule values sit on a second interface of the same rule object. It is needed as the starting
    // point for the change, so a rule without it is refused.
    InterfacePtr<IPreflightRuleData> current(rule, kPreflightRuleDataIID);
    InterfacePtr<IPreflightProfile> owner(rule ? rule->QueryProfile() : nullptr);
    if (!owner || !current) return kInvalidParameterError;
    InterfacePtr<ICommand> cmd =
        MakeNamedCommand(kChangeProfileRuleDataCmdBoss, ::GetUIDRef(owner), QRString(rule->GetRuleID()));
    InterfacePtr<IPreflightRuleData> data(cmd, kPreflightRuleDataIID);
    if (!cmd || !data) return kFailure;
    // The whole data set is copied before one key is set, so the other keys keep their values. The
    // stored rule itself is changed only when the command is processed.
    data->CopyFrom(current);
    data->SetData(key, value);
    return CmdUtils::ProcessCommand(cmd);
  }

  ErrorCode GetProfileRuleDataValue(const UIDRef& ruleRef, const QRString& key, ScriptData& value,
                                    bool16* found) override {
    InterfacePtr<IPreflightRuleData> data = Instantiate<IPreflightRuleData>(ruleRef);
    // A missing rule is a failure, but a missing key is not: the method then returns kSuccess with
    // found set to kFalse. Callers that pass nil for found cannot tell an absent key from a stored
    // value by the return code.
    if (!data) {
      if (found) *found = kFalse;
      return kFailure;
    }
    bool present = false;
    data->GetData(key, ScriptData(), &value, &present);
    if (found) *found = present ? kTrue : kFalse;
    return kSuccess;
  }

  // ---- live results ------------------------------------------------------------------------------

  bool16 IsDocumentPreflightDone(IDataBase* db) override {
    // No process for the document and a process still at work both answer kFalse, so a caller
    // polling this cannot tell them apart.
    InterfacePtr<IPreflightProcess> process = LiveProcess(db);
    return process && PreflightProcessState(process->GetState()) == PreflightProcessState::kResultsComplete
               ? kTrue
               : kFalse;
  }

  void GetDocumentPreflightResults(IDataBase* db, ScriptData::List& out) override {
    InterfacePtr<IPreflightProcess> process = LiveProcess(db);
    if (!process || PreflightProcessState(process->GetState()) != PreflightProcessState::kResultsComplete)
      return;
    // Results are built only once the process is complete; before that the caller's list is left
    // unchanged. The export interface is then asked of the new results object, and nil results end
    // in the same test below.
    InterfacePtr<IPreflightAggregatedResults> results(process->CreateAggregatedResults());
    InterfacePtr<IPreflightAggregatedResultsExport> entries(results, kPreflightProcessResultsIID);
    if (!entries) return;
    QRString documentName("");
    if (InterfacePtr<IDocument> document = DocumentOf(db); document) document->GetName(&documentName);
    InterfacePtr<IPreflightProfile> profile(process->GetProfile());
    entries->BuildEntries(documentName, profile ? profile->GetName() : QRString(""), out);
  }

 private:
  static InterfacePtr<IPreflightOptions> Options(IDataBase* db) {
    InterfacePtr<IPreflightUtils> hub = Hub();
    return InterfacePtr<IPreflightOptions>(hub ? hub->QueryOptions(db) : nullptr);
  }

  static InterfacePtr<IPreflightRuleManager> RuleManager() {
    InterfacePtr<IPreflightUtils> hub = Hub();
    return InterfacePtr<IPreflightRuleManager>(hub ? hub->QueryRuleManager() : nullptr);
  }

  static IDataBase* SessionProfilesDataBase() {
    InterfacePtr<IPreflightUtils> hub = Hub();
    InterfacePtr<IPreflightProfileManager> session(hub ? hub->QueryProfileManager(nullptr) : nullptr);
    // The session's profile list locates its database, so profiles made through the facade land
    // beside the existing ones.
    return ::GetDataBase(session.get());
  }

  // The stored options are never changed in place: a free copy is changed and handed to the options
  // command of the database (the session's for nil).
  static void ChangeOption(IDataBase* db, const std::function<void(IPreflightOptions*)>& change) {
    // The change runs at once on the copy, before the options are handed over, so a lambda may
    // capture locals of its caller. Without the utilities or a copy the request is dropped
    // silently; there is no return value.
    InterfacePtr<IPreflightUtils> hub = Hub();
    if (!hub) return;
    InterfacePtr<IPreflightOptions> stored(hub->QueryOptions(db));
    InterfacePtr<IPreflightOptions> copy(hub->CreateOptionsCopy(stored));
    if (!copy) return;
    change(copy);
    (void)hub->SetOptions(db, copy);
  }

  // Works on a copy like ChangeOption, but tells a document from the session. A document database
  // changes that document alone, through SetDocumentOptions; anything else stores the session
  // options and then visits the open documents.
  static void SwitchPreflight(IDataBase* db, bool16 off) {
    InterfacePtr<IPreflightUtils> hub = Hub();
    if (!hub) return;
    InterfacePtr<IPreflightOptions> stored(hub->QueryOptions(db));
    InterfacePtr<IPreflightOptions> copy(hub->CreateOptionsCopy(stored));
    if (!copy) return;
    copy->SetPreflightOff(off);
    if (IsDocumentDataBase(db)) {
      (void)hub->SetDocumentOptions(db, copy);
      // Returning here keeps a switch of one document from spreading to the others.
      return;
    }
    (void)hub->SetOptions(db, copy);
    // The session's switch reaches every open document whose own setting differs.
    InterfacePtr<IQRUnknown> application(
        GetExecutionContextSession() ? GetExecutionContextSession()->QueryApplication() : nullptr);
    InterfacePtr<IDocumentList> documents(application, kDocumentListIID);
    for (int32 i = 0; documents && i < documents->GetDocCount(); ++i) {
      InterfacePtr<IDocument> document(documents->QueryNthDoc(i));
      IDataBase* documentDB = ::GetDataBase(document.get());
      InterfacePtr<IPreflightOptions> own(documentDB ? hub->QueryOptions(documentDB) : nullptr);
      // Both flags are reduced to true or false before comparing, so any nonzero value counts as
      // off. When the session is switched off, a document already off is skipped and one still on
      // gets a changed copy, which avoids needless commands.
      if (!own || (own->IsPreflightOff() != kFalse) == (off != kFalse)) continue;
      // The copy starts from the document's own options, not the session's, so only the switch is
      // carried over and its scope, profile and other settings survive.
      InterfacePtr<IPreflightOptions> changed(hub->CreateOptionsCopy(own));
      if (!changed) continue;
      changed->SetPreflightOff(off);
      (void)hub->SetDocumentOptions(documentDB, changed);
    }
  }

  // The document's live process; nil when the database is not a document's or has none.
  static InterfacePtr<IPreflightProcess> LiveProcess(IDataBase* db) {
    InterfacePtr<IDocument> document = DocumentOf(db);
    InterfacePtr<IPreflightUtils> hub = Hub();
    InterfacePtr<IPreflightManager> manager(hub ? hub->QueryPreflightManager() : nullptr);
    InterfacePtr<IPreflightProcessManager> processes(hub ? hub->QueryProcessManager() : nullptr);
    if (!document || !manager || !processes) return InterfacePtr<IPreflightProcess>();
    // Processes are found by their kind and the document ID the manager assigns, not by database
    // or UID. Other kinds of process for the same document are therefore not returned.
    const int32 index =
        processes->FindProcessIndexByTarget(kLiveDocPreflightBoss, manager->GetDocumentIDOf(document));
    return InterfacePtr<IPreflightProcess>(index < 0 ? nullptr : processes->QueryNthProcess(index));
  }

  static bool IsProfileFile(const QLFile& file) {
    QRString extension = WFileUtility::GetExtension(file);
    extension.ToLower();
    // The extension is lowered before the lookup, so "ABC" is compared as "abc". A file without an
    // extension never counts as a profile file, and ImportProfile then treats it as a document.
    const std::vector<QRString> known =
        FileTypeRegistry::GetAllFileExtension(kPreflightProfileFileTypeID, FileTypeRegistry::kEveryExtension);
    return !extension.IsEmpty() && std::find(known.begin(), known.end(), extension) != known.end();
  }

  // The profile file read into the session's list; nil with the failure in the global error code.
  static IPreflightProfile* ImportProfileFile(const QLFile& file) {
    // The caller takes over the reference returned here. Missing utilities set the import error,
    // so that ImportProfile does not mistake the nil for a success.
    InterfacePtr<IPreflightProfileUtils> utils(UtilsBoss::QueryUtils<IPreflightProfileUtils>());
    if (!utils) {
      ErrorUtils::QRSetGlobalErrorCode(kPreflightProfileImportError);
      return nullptr;
    }
    return utils->ImportProfileFromFile(file);
  }

  // The first embedded profile of a document file, copied into the session's list; nil on failure,
  // with the failure left in the global error code.
  IPreflightProfile* ImportFromDocument(const QLFile& file, bool showAlerts) {
    ErrorCode error = kSuccess;
    InterfacePtr<IPreflightProfile> imported;
    InterfacePtr<ISessionDocList> documents = SessionDocuments();
    // The active document is taken before the file is opened, so the comparison below is with the
    // document that was in front when the import began.
    InterfacePtr<IDocument> active(documents ? documents->QueryActiveDocument() : nullptr);
    UIDRef opened;
    bool openedHere = false;
    InterfacePtr<IDocument> document = OpenForImport(file, &opened, &openedHere, !showAlerts);
    InterfacePtr<IPreflightUtils> hub = Hub();
    if (!document || !hub) {
      // Either nothing could be opened, in which case OpenForImport has dealt with the alert, or
      // the utilities are missing. Both share one code.
      error = kPreflightProfileImportError;
    } else if (active && ::GetDataBase(document.get()) == ::GetDataBase(active.get())) {
      if (showAlerts) CAlert::WarningAlert(Key(kActiveDocumentAlert));
      error = kPreflightImportActiveDocError;
    } else {
      InterfacePtr<IPreflightProfileManager> own(hub->QueryProfileManager(::GetDataBase(document.get())));
      InterfacePtr<IPreflightProfileManager> session(hub->QueryProfileManager(nullptr));
      // Only the first profile in the document's own list is ever imported; an empty or missing
      // list is refused here.
      if (!own || own->GetProfileCount() < 1) {
        if (showAlerts) CAlert::WarningAlert(Key(kNoEmbeddedProfileAlert));
        error = kPreflightImportNoEmbeddedProfileError;
      } else {
        InterfacePtr<IPreflightProfile> first(own->QueryNthProfile(0));
        InterfacePtr<IPreflightFacade> facade(UtilsBoss::QueryUtils<IPreflightFacade>());
        IDataBase* sessionDB = ::GetDataBase(session.get());
        UID made;
        if (facade && first && sessionDB)
          (void)facade->DuplicateProfile(sessionDB, ::GetUIDRef(first), &made);
        // Success is judged by whether the copy can be found in the session database, not by the
        // command's return value. A nil session database or a UID that was never set gives nil as
        // well, and all of these become the duplicate error.
        imported = Instantiate<IPreflightProfile>(UIDRef(sessionDB, made));
        if (!imported) error = kPreflightImportDuplicateError;
      }
    }
    // The references to the document are let go before it is closed. The imported profile may be
    // kept, since it lives in the session database and does not depend on the source.
    document.reset();
    active.reset();
    // Only a document this import opened is closed; one the user already had open stays open.
    if (openedHere) CloseQuietly(opened);
    // Set after the close, so that neither the copy nor the close decides the final code. The
    // callers see this import's own error, or kSuccess.
    ErrorUtils::QRSetGlobalErrorCode(error);
    return error == kSuccess ? imported.forget() : nullptr;
  }

  // The open document of the file, or the document opened from it here (`openedHere` then true).
  static InterfacePtr<IDocument> OpenForImport(const QLFile& file, UIDRef* ref, bool* openedHere,
                                               bool quiet) {
    *openedHere = false;
    *ref = UIDRef();
    // An open document of the file is used as it is, which keeps the import from opening the file
    // twice. openedHere stays false, so the caller will not close it.
    InterfacePtr<ISessionDocList> documents = SessionDocuments();
    if (InterfacePtr<IDocument> open(documents ? documents->QueryDocumentOfFile(file) : nullptr); open) {
      *ref = ::GetUIDRef(open.get());
      return open;
    }
    InterfacePtr<IOpenDocumentCmdUtils> utils(UtilsBoss::QueryUtils<IOpenDocumentCmdUtils>());
    InterfacePtr<ICommand> cmd(utils ? utils->CreateOpenDocumentCommand(file, 0, 0) : nullptr);
    InterfacePtr<IDocumentFileData> data(cmd, kDocumentFileIID);
    ErrorCode result = kFailure;
    if (cmd && data) {
      data->Set(file, 1, 1, 0, 0);
      result = CmdUtils::ProcessCommand(cmd);
      const UIDList* items = cmd->GetItemList();
      // The opened document is taken from the command's item list, so the list is read only after
      // a successful run and must have both a database and an entry.
      if (result == kSuccess && items && items->GetDataBase() && !items->IsEmpty()) {
        *ref = items->GetRef(0);
        InterfacePtr<IDocument> document = Instantiate<IDocument>(*ref);
        if (document) {
          *openedHere = true;
          return document;
        }
      }
    }
    // The open command's error is cleared so that the cleanup can run; ImportFromDocument sets the
    // import error afterwards.
    ErrorUtils::QRSetGlobalErrorCode(kSuccess);
    // The reference is set here only if the command succeeded but gave no usable document. It has
    // to be closed now, because the caller receives nil and openedHere false.
    if (!ref->IsNull()) CloseQuietly(*ref);
    // A user who cancelled the opening needs no message, so only other failures raise the alert.
    if (result != kCancel && !quiet) CAlert::WarningAlert(Key(kOpenDocumentAlert));
    *ref = UIDRef();
    return InterfacePtr<IDocument>();
  }
};

// Built when the library is loaded, which puts it ahead of the registration walk in
// PlugIn::RegisterImplementations. It ties the class to its implementation ID and must stay at
// namespace scope to outlive that walk.
const preflight::FactoryRecord<PreflightFacade> gPreflightFacadeRecord{kPreflightFacadeImpl};

}  // namespace
