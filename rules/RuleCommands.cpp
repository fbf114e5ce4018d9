// The commands that change the rules of a profile (add, remove, change data, change information),
// the command that sets the preflight options of the session or of a document, and the one that
// sets a book's preflight options.
#include "engine/IPreflightBookOptions.h"
#include "engine/IPreflightOptions.h"
#include "engine/PreflightBookIDs.h"
#include "host/Command.h"
#include "host/ErrorCode.h"
#include "host/ICommandData.h"
#include "host/IDataBase.h"
#include "host/ISubject.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "plugin/IPreflightUtils.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightErrors.h"
#include "plugin/PreflightImplIDs.h"
#include "rules/IPreflightProfile.h"
#include "rules/IPreflightProfileManager.h"
#include "rules/IPreflightProfileRules.h"
#include "rules/IPreflightRuleData.h"
#include "rules/IPreflightRuleInfo.h"
#include "rules/IPreflightRuleManager.h"
#include "rules/PreflightRuleIDs.h"
#include "rules/RulesAccess.h"

namespace {

using namespace preflight::rules;

// Carries out changes to profile rules and preflight options as commands whose input sits on the
// command's own interfaces: UID data names the target, and string, integer, rule or options data
// say what to do. Do reads that input back and alters the target, while DoNotify tells the
// subjects concerned. The four rule commands share a base class that finds the profile and the
// rule ID, and they report a refusal through the global error code. The options commands find
// their target through the utilities and do nothing when it is missing.
QRString* NewName(std::string_view key) { return new QRString(key, QRString::TranslateDuringCall::kNo); }

// What every rule command reads: the profile named by the UID data and the rule ID of the string
// data; the target database is the profile's.
class ProfileRuleCommand : public Command {
 public:
  using Command::Command;

 protected:
  IDataBase* ProfileDataBase() { return NamedDataBase(this); }
  // Instantiates the profile from the UID data on each call, so nothing is cached between Do and
  // DoNotify. Nil without that data.
  InterfacePtr<IPreflightProfile> Profile() {
    InterfacePtr<IUIDData> named(this, kCommandItemListIID);
    return InterfacePtr<IPreflightProfile>(
        named ? static_cast<IPreflightProfile*>(named->Instantiate(kPreflightProfileIID)) : nullptr);
  }
  // Without string data the ID is empty, and the remove command takes an empty ID to mean all
  // rules, so a caller that wants one rule removed must set it.
  WideString RuleID() {
    InterfacePtr<IStringData> text(this, kCommandStringDataIID);
    return text ? WideString(text->GetString().Units()) : WideString();
  }
  // The change goes out twice: on the profile's own subject under the protocol given, and on the
  // profile-list subject under kPreflightProfileProtocol, which reaches observers that watch only
  // the list.
  void NotifyBoth(ChangeID change, IID profileProtocol) {
    InterfacePtr<IPreflightProfile> profile = Profile();
    NotifySubjectOf(profile, change, profileProtocol, this);
    NotifyProfileList(ProfileDataBase(), change, kPreflightProfileProtocol, this);
  }
  // The target has to be the database that holds the profile, which may be a document's or the
  // session's; the base class chooses only when the command names none.
  void SetUpTarget() override {
    if (IDataBase* db = ProfileDataBase())
      SetTarget(db);
    else
      Command::SetUpTarget();
  }
};

// Creates a rule by its ID in the profile's database and links it to the profile. The item list
// carries the result: the new rule's UID, or an invalid UID when the object named has no rules
// interface.
class AddProfileRuleCmd : public ProfileRuleCommand {
 public:
  using ProfileRuleCommand::ProfileRuleCommand;

 protected:
  void Do() override {
    IDataBase* db = ProfileDataBase();
    InterfacePtr<IPreflightProfile> profile = Profile();
    InterfacePtr<IPreflightProfileRules> rules(profile.get(), kPreflightProfileRulesIID);
    if (!rules) {
      // Callers read an item list without a valid rule as nothing added.
      UIDList none(db);
      none.Append(kInvalidUID);
      SetItemList(none);
      return;
    }
    const WideString id = RuleID();
    // The test comes before the creation, so a refused ID leaves no unattached rule behind in the
    // database. Index 0 is a valid hit, hence >= 0.
    if (rules->FindRuleIndexByID(id) >= 0) {
      ErrorUtils::QRSetGlobalErrorCode(kPreflightRuleAlreadyInProfileError);
      return;
    }
    InterfacePtr<IPreflightRuleManager> manager(QueryRuleManager());
    // A missing rule manager and an ID for which it makes no rule both end in the unknown-rule
    // error below.
    InterfacePtr<IPreflightRuleInfo> rule(manager ? manager->CreateRule(id, db) : nullptr);
    if (!rule) {
      ErrorUtils::QRSetGlobalErrorCode(kPreflightUnknownRuleError);
      return;
    }
    // The link is made in both directions: the rule learns its profile, and the profile lists the
    // rule.
    rule->SetProfile(profile);
    rules->AddRule(rule);
    UIDList added(db);
    added.Append(::GetUID(rule));
    SetItemList(added);
  }
  void DoNotify() override { NotifyBoth(kAddProfileRuleChange, kPreflightProfileRulesProtocol); }
  QRString* CreateName() override { return NewName("kAddProfileRuleCmd"); }
};

// Removes one rule by its ID, or every rule when the ID is empty. The integer data decides whether
// the rules are also deleted; without it they are not.
class RemoveProfileRuleCmd : public ProfileRuleCommand {
 public:
  using ProfileRuleCommand::ProfileRuleCommand;

 protected:
  void Do() override {
    ErrorCode result = kSuccess;
    InterfacePtr<IPreflightProfileRules> rules(Profile().get(), kPreflightProfileRulesIID);
    InterfacePtr<IIntData> flag(this, kCommandIntDataIID);
    const bool deleteRules = flag && flag->Get() != 0;
    const WideString id = RuleID();
    // A target without a rules interface leaves the result at kSuccess: there was nothing to
    // remove.
    if (rules) {
      if (id.empty()) {
        rules->RemoveAllRules(deleteRules);
      } else {
        const int32 index = rules->FindRuleIndexByID(id);
        // RemoveRule is reached only with an index from 0 to the count less one; a failed search
        // becomes an error instead.
        if (index < 0 || index >= rules->GetRuleCount())
          result = kPreflightRuleNotInProfileError;
        else
          rules->RemoveRule(index, deleteRules);
      }
    }
    ErrorUtils::QRSetGlobalErrorCode(result);
  }
  void DoNotify() override { NotifyBoth(kRemoveProfileRuleChange, kPreflightProfileRulesProtocol); }
  QRString* CreateName() override { return NewName("kRemoveProfileRuleCmd"); }
};

// Merges values into an existing rule. The command carries a rule data interface of its own as the
// source, and the rule's interface of the same IID is the destination.
class ChangeProfileRuleDataCmd : public ProfileRuleCommand {
 public:
  using ProfileRuleCommand::ProfileRuleCommand;

 protected:
  void Do() override { ErrorUtils::QRSetGlobalErrorCode(Change()); }
  void DoNotify() override { NotifyBoth(kChangeProfileRuleDataChange, kPreflightRuleDataProtocol); }
  QRString* CreateName() override { return NewName("kChangeProfileRuleDataCmd"); }

 private:
  ErrorCode Change() {
    InterfacePtr<IPreflightProfileRules> rules(Profile().get(), kPreflightProfileRulesIID);
    if (!rules) return kSuccess;
    // The search result goes to QueryRule unchecked, so an unknown ID relies on QueryRule
    // answering nil for a negative index.
    InterfacePtr<IPreflightRuleInfo> rule(rules->QueryRule(rules->FindRuleIndexByID(RuleID())));
    if (!rule) return kPreflightRuleNotInProfileError;
    InterfacePtr<IPreflightRuleData> target(rule.get(), kPreflightRuleDataIID);
    InterfacePtr<IPreflightRuleData> values(this, kPreflightRuleDataIID);
    if (!target || !values) return kSuccess;
    // Only the given keys are set; keys that only the rule has keep their values.
    std::vector<QRString> keys;
    values->GetDataKeys(keys);
    for (const QRString& key : keys) {
      ScriptData value;
      bool found = false;
      values->GetData(key, ScriptData(), &value, &found);
      // A key for which no value was found is skipped, or the empty ScriptData passed as default
      // could overwrite the rule's value.
      if (found) target->SetData(key, value);
    }
    return kSuccess;
  }
};

// Replaces a rule's information with that held on the command. The string data gives the rule's
// present ID, the information may bring a new one, and the two must not be confused.
class ChangeProfileRuleInfoCmd : public ProfileRuleCommand {
 public:
  using ProfileRuleCommand::ProfileRuleCommand;

 protected:
  void Do() override { ErrorUtils::QRSetGlobalErrorCode(Change()); }
  void DoNotify() override { NotifyBoth(kChangeProfileRuleInfoChange, kPreflightRuleInfoProtocol); }
  QRString* CreateName() override { return NewName("kChangeProfileRuleInfoCmd"); }

 private:
  ErrorCode Change() {
    InterfacePtr<IPreflightProfileRules> rules(Profile().get(), kPreflightProfileRulesIID);
    if (!rules) return kSuccess;
    const int32 index = rules->FindRuleIndexByID(RuleID());
    InterfacePtr<IPreflightRuleInfo> rule(rules->QueryRule(index));
    if (!rule) return kPreflightRuleNotInProfileError;
    InterfacePtr<IPreflightRuleInfo> info(this, kPreflightRuleInfoIID);
    if (!info) return kSuccess;
    // A rule ID is unique within a profile: renaming onto another rule's ID is refused.
    for (int32 i = 0; i < rules->GetRuleCount(); ++i) {
      // The rule is not compared with itself, so keeping its ID is allowed. With rules A, B, C and
      // a change to B (index 1), a new ID of C matches at i = 2 and is refused, while B or D
      // passes.
      if (i == index) continue;
      InterfacePtr<IPreflightRuleInfo> other(rules->QueryRule(i));
      if (other && other->GetRuleID() == info->GetRuleID()) return kPreflightRuleAlreadyInProfileError;
    }
    // The copy waits until the whole list has been checked, so a refused change leaves the rule as
    // it was.
    rule->CopyFrom(info);
    return kSuccess;
  }
};

// The session form (class 80444) and the document form (80456) share this implementation.
class SetPreflightOptionsCmd : public Command {
 public:
  using Command::Command;

 protected:
  void Do() override {
    InterfacePtr<IPreflightOptions> options(this, kPreflightOptionsIID);
    if (!options) return;
    IDataBase* db = TargetDataBase();
    // A document's options also govern its live process, which the hub creates, re-profiles or
    // removes; a plain CopyFrom, enough for the session, would leave that process as it was.
    if (IsDocumentDataBase(db)) {
      ApplyDocumentOptions(db, options);
      return;
    }
    InterfacePtr<IPreflightOptions> target(QueryPreflightOptions(db));
    if (target) target->CopyFrom(options);
  }
  void DoNotify() override {
    InterfacePtr<IPreflightOptions> target(QueryPreflightOptions(TargetDataBase()));
    NotifySubjectOf(target, kSetPreflightOptionsChange, kPreflightOptionsIID, this);
  }
  QRString* CreateName() override { return NewName("kSetPreflightOptionsCmd"); }
  void SetUpTarget() override {
    if (IDataBase* db = TargetDataBase())
      SetTarget(db);
    else
      Command::SetUpTarget();
  }

 private:
  // Nil when the command has no UID data, and nil stands for the session in the look-ups, so a
  // command that names nothing changes the session's options.
  IDataBase* TargetDataBase() { return NamedDataBase(this); }
};

// A book's options live on its preflight data, in no database: the UID data names the book's root, and
// the options are found through the book. They are not stored with the book, so the step that changes
// them keeps no before-image and could not be undone: the command is not recorded for undo.
class SetPreflightBookOptionsCmd : public Command {
 public:
  explicit SetPreflightBookOptionsCmd(IQRBoss* boss) : Command(boss) {
    SetUndoability(Undoability::kUndoNotRequired);
  }

 protected:
  void Do() override {
    InterfacePtr<IPreflightBookOptions> options(this, kPreflightBookOptionsIID);
    InterfacePtr<IPreflightBookOptions> target = Target();
    // Both sides may be missing, the options on the command or the book's own; then nothing is
    // copied and no error is set.
    if (options && target) target->CopyFrom(options);
  }
  void DoNotify() override {
    NotifySubjectOf(Target(), kSetPreflightBookOptionsChange, kPreflightBookOptionsIID, this);
  }
  QRString* CreateName() override { return NewName("kSetPreflightBookOptionsCmd"); }
  void SetUpTarget() override {
    if (IDataBase* db = NamedDataBase(this))
      SetTarget(db);
    else
      Command::SetUpTarget();
  }

 private:
  // Finds the options through the hub from the database of the book's root. Do and DoNotify each
  // call it, so the change is announced on the object the hub gives at that moment.
  InterfacePtr<IPreflightBookOptions> Target() {
    InterfacePtr<IPreflightUtils> hub(UtilsBoss::QueryUtils<IPreflightUtils>());
    IDataBase* db = NamedDataBase(this);
    return InterfacePtr<IPreflightBookOptions>(hub && db ? hub->QueryBookOptions(db) : nullptr);
  }
};

// These records pair the command classes with their implementation IDs. No code here uses them by
// name; their construction is their whole purpose.
const preflight::FactoryRecord<AddProfileRuleCmd> gAddProfileRuleCmdRecord{kAddProfileRuleCmdImpl};
const preflight::FactoryRecord<RemoveProfileRuleCmd> gRemoveProfileRuleCmdRecord{kRemoveProfileRuleCmdImpl};
const preflight::FactoryRecord<ChangeProfileRuleDataCmd> gChangeProfileRuleDataCmdRecord{
    kChangeProfileRuleDataCmdImpl};
const preflight::FactoryRecord<ChangeProfileRuleInfoCmd> gChangeProfileRuleInfoCmdRecord{
    kChangeProfileRuleInfoCmdImpl};
const preflight::FactoryRecord<SetPreflightOptionsCmd> gSetPreflightOptionsCmdRecord{
    kSetPreflightOptionsCmdImpl};
const preflight::FactoryRecord<SetPreflightBookOptionsCmd> gSetPreflightBookOptionsCmdRecord{
    kSetPreflightBookOptionsCmdImpl};

}  // namespace
