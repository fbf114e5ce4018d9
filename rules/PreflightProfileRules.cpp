// A profile's rule list: UIDs of rule bosses for a profile in a database, references for a profile
// in none.
#include "host/IDataBase.h"
#include "host/IQRStream.h"
#include "host/InterfacePtr.h"
#include "host/ZorpVector.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"
#include "rules/IPreflightProfile.h"
#include "rules/IPreflightProfileRules.h"
#include "rules/IPreflightRuleInfo.h"
#include "rules/IPreflightRuleUtilities.h"
#include "rules/IPreflightRuleVisitor.h"
#include "rules/ReferenceStream.h"

namespace {

// Serves one interface from two stores, and whether the boss has a database decides for the
// object's whole life which one is used. With a database, rules are UIDs that are instantiated on
// request, and removal can delete them; without one, they are counted pointers that live in memory
// and are not streamed. Adding a rule also tells it which profile it belongs to, and removing it
// undoes that link. Copying and comparing go through the index and ID lookups, so they work
// between lists of either kind.
class PreflightProfileRules final : public CQRUnknown<IPreflightProfileRules> {
 public:
  explicit PreflightProfileRules(IQRBoss* boss)
      : CQRUnknown(boss), fDataBase(boss ? boss->GetDataBase() : nullptr), fUIDs(fDataBase) {}

  // The rules of a profile in no database hold a plain pointer to it; they must not keep it after
  // the profile is gone.
  ~PreflightProfileRules() {
    for (IPreflightRuleInfo* rule : fRules) {
      // The link is undone before the reference is dropped, since Release may destroy the rule.
      // fSelf is null when no rule was ever added.
      if (fSelf) rule->ReleaseProfile(fSelf);
      rule->Release();
    }
  }

  int32 GetRuleCount() const override { return fDataBase ? fUIDs.Length() : int32(fRules.size()); }

  IPreflightRuleInfo* QueryRule(int32 index) const override {
    if (index < 0 || index >= GetRuleCount()) return nullptr;
    if (fDataBase)
      return static_cast<IPreflightRuleInfo*>(fDataBase->Instantiate(fUIDs.At(index), kPreflightRuleInfoIID));
    IPreflightRuleInfo* rule = fRules[size_t(index)];
    // The caller receives a reference of its own, so a rule from either store is released in the
    // same way.
    rule->AddRef();
    return rule;
  }

  IPreflightRuleInfo* QueryRuleByID(const WideString& ruleID) const override {
    // A missing ID gives index -1, which QueryRule answers with null.
    return QueryRule(FindRuleIndexByID(ruleID));
  }

  int32 FindRuleIndexByID(const WideString& ruleID) const override {
    // The search runs from the end, so of several rules with the same ID the one added last is
    // found.
    for (int32 i = GetRuleCount() - 1; i >= 0; --i) {
      InterfacePtr<IPreflightRuleInfo> rule(QueryRule(i));
      if (rule && rule->GetRuleID() == ruleID) return i;
    }
    return -1;
  }

  int32 FindRuleIndex(const IQRUnknown* rule) const override {
    if (!rule) return -1;
    if (fDataBase) return ::GetDataBase(rule) == fDataBase ? fUIDs.Location(::GetUID(rule)) : -1;
    // The caller may hold another interface of the rule, so the stored interface is queried first;
    // comparing the pointers directly could miss the rule.
    InterfacePtr<IPreflightRuleInfo> info(rule, kPreflightRuleInfoIID);
    for (int32 i = int32(fRules.size()) - 1; i >= 0; --i)
      if (fRules[size_t(i)] == info.get()) return i;
    return -1;
  }

  void AddRule(IPreflightRuleInfo* rule) override {
    if (!rule) return;
    // A list in a database can only name rules of that database by UID.
    if (::GetDataBase(rule) != fDataBase || (fDataBase && !::GetUID(rule).IsValid())) return;
    if (fDataBase) {
      PreDirty();
      fUIDs.Append(::GetUID(rule));
    } else {
      rule->AddRef();
      fRules.push_back(rule);
    }
    InterfacePtr<IPreflightProfile> self(this, kPreflightProfileIID);
    // Kept as a plain pointer: a counted reference to the own boss's profile would keep that
    // profile alive through its own rule list.
    fSelf = self.get();
    rule->SetProfile(self.get());
  }

  void RemoveRule(int32 index, bool deleteRule) override {
    // The cast turns a negative index into a very large number, so one comparison covers both ends
    // of the range.
    if (uint32(index) >= uint32(GetRuleCount())) return;
    if (!fDataBase) {
      IPreflightRuleInfo* rule = fRules[size_t(index)];
      // The rule leaves the list before it is called, and the local pointer stays valid because
      // the list's reference is given up only by the Release below. deleteRule makes no difference
      // in this branch.
      fRules.erase(fRules.begin() + index);
      if (fSelf) rule->ReleaseProfile(fSelf);
      rule->Release();
      return;
    }
    PreDirty();
    // Read while the entry still exists; the deletion below needs it after the rule's pointers are
    // gone.
    const UID uid = fUIDs.At(index);
    {
      // The enclosing block makes these pointers release the rule before DeleteUID removes it from
      // the database.
      InterfacePtr<IPreflightRuleInfo> rule(QueryRule(index));
      if (rule) rule->SetProfile(nullptr);
      if (deleteRule) {
        InterfacePtr<IPreflightRuleUtilities> utils(rule.get(), kPreflightRuleUtilitiesIID);
        if (utils) utils->PrepareForDeletion();
      }
    }
    if (deleteRule) fDataBase->DeleteUID(uid);
    fUIDs.Remove(index);
  }

  void RemoveAllRules(bool deleteRules) override {
    while (GetRuleCount() > 0) RemoveRule(0, deleteRules);
  }

  void CopyRulesFrom(const IPreflightProfileRules* source) override {
    // The own rules go first, so the list itself as the source ends empty.
    RemoveAllRules(true);
    if (!source) return;
    for (int32 i = 0; i < source->GetRuleCount(); ++i) {
      InterfacePtr<IPreflightRuleInfo> rule(source->QueryRule(i));
      InterfacePtr<IPreflightRuleUtilities> utils(rule.get(), kPreflightRuleUtilitiesIID);
      if (!utils) continue;
      // The duplicate is made for this list's database, because AddRule turns away a rule that
      // belongs to another one.
      InterfacePtr<IPreflightRuleInfo> copy(utils->DuplicateRule(fDataBase));
      if (copy) AddRule(copy);
    }
  }

  bool IsEqual(const IPreflightProfileRules* other) const override {
    if (!other) return false;
    const int32 count = GetRuleCount();
    if (count != other->GetRuleCount()) return false;
    for (int32 i = 0; i < count; ++i) {
      InterfacePtr<IPreflightRuleInfo> own(QueryRule(i));
      if (!own) return false;
      // Rules are paired by ID and not by position, so the lists A, B and B, A can be equal. An ID
      // the other list lacks gives -1, hence a null rule and the answer false.
      InterfacePtr<IPreflightRuleInfo> theirs(other->QueryRule(other->FindRuleIndexByID(own->GetRuleID())));
      if (!theirs) return false;
      InterfacePtr<IPreflightRuleUtilities> utils(own.get(), kPreflightRuleUtilitiesIID);
      if (!utils || !utils->IsEqualRule(theirs)) return false;
    }
    return true;
  }

  void UpdateAllRuleData() override {
    for (int32 i = 0; i < GetRuleCount(); ++i) {
      InterfacePtr<IPreflightRuleInfo> rule(QueryRule(i));
      InterfacePtr<IPreflightRuleVisitor> visitor(rule.get(), kPreflightRuleVisitorIID);
      // A rule that offers no visitor interface is skipped and the rest are still updated.
      if (visitor) visitor->UpdateRuleData();
    }
  }

  void ReadWrite(IQRStream* s, ImplementationID) override {
    // A profile in no database leaves the stream untouched, as it has no UIDs to write or read.
    if (fDataBase) preflight::rules::ReadWriteReferences(s, fDataBase, fUIDs, kPreflightRuleInfoIID, "rules of a profile");
  }

 private:
  IDataBase* const fDataBase;
  PersistUIDList fUIDs;
  // Filled only when fDataBase is null; otherwise fUIDs holds the list and this stays empty.
  ZorpVector<IPreflightRuleInfo*> fRules;  // each holds one reference
  // The own boss's profile, once a rule was added; borrowed, it lives as long as this object.
  const IPreflightProfile* fSelf = nullptr;
};

const preflight::FactoryRecord<PreflightProfileRules, preflight::Persistence::kPersistent>
    gPreflightProfileRulesRecord{kPreflightProfileRulesImpl};

}  // namespace
