// The missing-or-modified graphics rule: a placed item whose own link, or a link of a file placed
// inside it, points at a file that is gone or that changed since the document recorded it.
#include <vector>

#include "engine/IPreflightResultRecord.h"
#include "engine/IPreflightResultRecordTable.h"
#include "host/ILink.h"
#include "host/ILinkResource.h"
#include "objectmodel/native/ObjectTypes.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"
#include "rules/BuiltInRuleTable.h"
#include "rules/IPreflightRuleData.h"
#include "rules/IPreflightVisitInfo.h"
#include "rules/builtin/LinkRuleHelpers.h"
#include "rules/builtin/RuleHelpers.h"

namespace {

using namespace preflight::builtin;

// Result codes of the four cases.
constexpr ClassID kOwnLinkMissing{80412};
constexpr ClassID kOwnLinkModified{80413};
constexpr ClassID kChildLinkMissing{80414};
constexpr ClassID kChildLinkModified{80425};

// Keys of the rule's earlier form, when it could be told to look for one of the two only.
constexpr std::string_view kObsoleteKeys[] = {"missing", "modified"};

struct LinkProblem {
  QRString name;
  QRString path;
  bool missing = false;
  bool modified = false;
};

bool IsNeverReported(const LinkFacts& link) { return link.accessKind == ILinkResource::kEmbeddedAccess; }
bool IsMissing(const LinkFacts& link) {
  return !IsNeverReported(link) && link.state == ILinkResource::kMissing;
}
bool IsModified(const LinkFacts& link) {
  return !IsNeverReported(link) && link.state != ILinkResource::kMissing &&
         link.status == ILink::kLinkOutOfDate;
}

// The problems of the link and, below the links that are fine, of their child links.
std::vector<LinkProblem> CollectMissingModifiedLinks(const UIDRef& link) {
  std::vector<LinkProblem> problems;
  WalkLinks(link, [&problems](const LinkFacts& facts, const QRString& path) {
    const bool missing = IsMissing(facts), modified = IsModified(facts);
    if (!missing && !modified) return Descend::kYes;
    // A problem link's own child links are not looked at: the file that lists them is the problem.
    problems.push_back({LinkNameText(facts.name), path, missing, modified});
    return Descend::kNo;
  });
  return problems;
}

ClassID CodeOf(const LinkProblem& first) {
  if (first.path.IsEmpty()) return first.missing ? kOwnLinkMissing : kOwnLinkModified;
  return first.missing ? kChildLinkMissing : kChildLinkModified;
}

struct LinkCase {
  ClassID code;
  // Which of the two criteria nodes the case shares.
  bool missingNode;
  std::string_view criteria, problem, fix;
};

constexpr LinkCase kCases[] = {
    {kOwnLinkMissing, true, "kMissingModifiedRule_Criteria_Missing", "kMissingModifiedRule_Problem_Missing",
     "kMissingModifiedRule_Fix_Missing"},
    {kOwnLinkModified, false, "kMissingModifiedRule_Criteria_Modified",
     "kMissingModifiedRule_Problem_Modified", "kMissingModifiedRule_Fix_Modified"},
    {kChildLinkMissing, true, "kMissingModifiedRule_Criteria_Missing",
     "kMissingModifiedRule_Problem_Child_Missing", "kMissingModifiedRule_Fix_Child_Missing"},
    {kChildLinkModified, false, "kMissingModifiedRule_Criteria_Modified",
     "kMissingModifiedRule_Problem_Child_Modified", "kMissingModifiedRule_Fix_Child_Modified"},
};

class MissingModifiedGraphicsRule final : public BuiltInRule {
 public:
  using BuiltInRule::BuiltInRule;

  ZorpVector<ClassID> GetObjectTypesToVisit() override {
    return {kOTGraphic, kOTTextFrameWithLink, kOTMedia, kOTPageItemWithLink};
  }

  void Visit(IPreflightVisitInfo* visit) override {
    const UIDRef link = FindLinkOfVisitedItem(visit);
    if (!link.GetDataBase()) return;
    const std::vector<LinkProblem> problems = CollectMissingModifiedLinks(link);
    // One record per item however many of its links are at fault; the first found names the case.
    if (problems.empty()) return;
    InterfacePtr<IPreflightResultRecord> record(visit->CreateResultRecord());
    if (record) record->SetSubpart(CodeOf(problems.front()));
  }

  void AggregateResults(IPreflightProcess* process, const ZorpVector<uint32>& ruleNodes,
                        IPreflightAggregatedResults* results, uint32 categoryNode) override {
    InterfacePtr<IPreflightResultRecordTable> records = CopyResults(process, ruleNodes);
    if (!records || records->GetCount() == 0) return;
    const WideString ruleID = GetRuleID();
    uint32 missingNode = 0, modifiedNode = 0;
    for (const LinkCase& c : kCases)
      AggregateLinkCase(records.get(), c.code, ruleID, Key(c.criteria), Key(c.problem), Key(c.fix), results,
                        categoryNode, c.missingNode ? &missingNode : &modifiedNode);
  }

  void UpdateRuleData() override {
    InterfacePtr<IPreflightRuleData> data = QueryRuleData();
    for (std::string_view key : kObsoleteKeys) RemoveObsoleteRuleData(data.get(), key);
  }

  // The rule has no data of its own; nothing it could be given is refused.
  ErrorCode ValidateRuleData(const QRString&, const ScriptData&) override { return kSuccess; }
};

const preflight::FactoryRecord<MissingModifiedGraphicsRule> gMissingModifiedGraphicsRuleRecord{
    kMissingModifiedGraphicsRuleImpl};
const preflight::rules::BuiltInRuleRegistration gMissingModifiedGraphicsRule{"TRVO_MissingModifiedGraphics"};

}  // namespace
