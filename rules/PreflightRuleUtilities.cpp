// Duplicating and comparing a built-in rule.
#include "host/IDataBase.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"
#include "rules/IPreflightRuleData.h"
#include "rules/IPreflightRuleInfo.h"
#include "rules/IPreflightRuleUtilities.h"

namespace {

// Sits on the rule's own boss and reaches the rule's information and data by querying itself, so
// one implementation serves different rule classes.
class PreflightRuleUtilities final : public CQRUnknown<IPreflightRuleUtilities> {
 public:
  using CQRUnknown::CQRUnknown;

  IPreflightRuleInfo* DuplicateRule(IDataBase* db) const override {
    // Creating the copy from this boss's own class gives it the same set of interfaces as the
    // original.
    const ClassID cls = ::GetClass(this);
    InterfacePtr<IPreflightRuleInfo> copy(static_cast<IPreflightRuleInfo*>(
        db ? CreateObject(db, cls, kPreflightRuleInfoIID) : CreateObject(cls, kPreflightRuleInfoIID)));
    if (!copy) return nullptr;
    InterfacePtr<IPreflightRuleInfo> ownInfo(this, kPreflightRuleInfoIID);
    copy->CopyFrom(ownInfo);
    InterfacePtr<IPreflightRuleData> ownData(this, kPreflightRuleDataIID);
    InterfacePtr<IPreflightRuleData> copyData(copy.get(), kPreflightRuleDataIID);
    // Rule data is optional: without it on either side, the copy still succeeds with the rule
    // information alone.
    if (ownData && copyData) copyData->CopyFrom(ownData);
    return copy.forget();
  }

  void PrepareForDeletion() override {}

  // Information is compared first, so a difference there ends the test before any data is read.
  bool IsEqualRule(const IPreflightRuleInfo* other) const override {
    if (!other) return false;
    InterfacePtr<IPreflightRuleInfo> ownInfo(this, kPreflightRuleInfoIID);
    if (!ownInfo || !ownInfo->IsEqual(other)) return false;
    InterfacePtr<IPreflightRuleData> ownData(this, kPreflightRuleDataIID);
    InterfacePtr<IPreflightRuleData> otherData(other, kPreflightRuleDataIID);
    // Two rules without data count as equal; if only one has data, they differ.
    if (!ownData || !otherData) return !ownData && !otherData;
    return ownData->IsEqual(otherData);
  }
};

const preflight::FactoryRecord<PreflightRuleUtilities> gPreflightRuleUtilitiesRecord{
    kPreflightRuleUtilitiesImpl};

}  // namespace
