// What the built-in rules share: reading and defaulting their rule data, the default validation,
// the object-type lists they visit, texts for result nodes, page geometry, and the base class whose
// standard aggregation turns a rule's records into nodes of the aggregated results.
#pragma once

#include <functional>
#include <map>
#include <string_view>
#include <utility>

#include "host/ErrorCode.h"
#include "host/IDocumentPrefs.h"
#include "host/IDs.h"
#include "host/InterfacePtr.h"
#include "host/PreflightObjectID.h"
#include "host/QRPageSize.h"
#include "host/QRRect.h"
#include "host/QRString.h"
#include "host/ScriptData.h"
#include "host/Types.h"
#include "host/UID.h"
#include "host/WideString.h"
#include "host/ZorpVector.h"
#include "rules/IPreflightRuleVisitor.h"

class IDataBase;
class IPreflightAggregatedResults;
class IPreflightAggregatedResultsUtils;
class IPreflightObject;
class IPreflightProcess;
class IPreflightResultRecord;
class IPreflightResultNodeData;
class IPreflightResultRecordTable;
class IPreflightRuleData;

namespace preflight::builtin {

// Every real comparison of a rule adds this to the rule's own tolerance, so that a value written
// as the limit is never refused for the last bits of its binary form.
inline constexpr double kRealSlack = 1e-8;

// Rule-data errors of ValidateRuleData.
inline constexpr ErrorCode kRuleDataValueError = 30477;
inline constexpr ErrorCode kRuleDataRangeError = 30481;

// A key or English literal kept untranslated; it is translated when the node is shown.
QRString Key(std::string_view key);
// A key translated during the call (every key that carries ^1, ^2 is made this way).
QRString Translated(std::string_view key);
// `text` translated during the call with ^1 and ^2 filled in.
QRString TranslatedWith(std::string_view key, const QRString& p1, const QRString& p2 = {});

// Reading rule data. Nil data, an absent key or a value of another type gives the default; the
// boolean reader also takes a short integer (non-zero is true), the number reader truncates a
// real toward zero, the real reader never takes an integer.
bool GetBoolRuleData(const IPreflightRuleData* data, std::string_view key, bool defaultValue);
int32 GetNumberRuleData(const IPreflightRuleData* data, std::string_view key, int32 defaultValue);
QRReal& GetRealRuleData(const IPreflightRuleData* data, QRReal& out, std::string_view key,
                        QRReal defaultValue);

// Defaulting rule data: a key of the expected type keeps the user's value; a key of another type is
// removed; the default is then stored. Running them twice changes nothing the second time.
void SetDefaultBoolRuleData(IPreflightRuleData* data, std::string_view key, bool defaultValue);
void SetDefaultInt32RuleData(IPreflightRuleData* data, std::string_view key, int32 defaultValue);
void SetDefaultRealRuleData(IPreflightRuleData* data, std::string_view key, QRReal defaultValue);
// Removes a key the rule no longer uses, when present.
void RemoveObsoleteRuleData(IPreflightRuleData* data, std::string_view key);

// 0 when the rule's data holds the key (any value is accepted), kRuleDataValueError otherwise and
// for a rule without rule data.
ErrorCode DefaultValidateRuleData(const IQRUnknown* rule, const QRString& key, const ScriptData& value);

// The aggregated-results utilities, held for one job; nil when the utilities boss lacks them.
InterfacePtr<IPreflightAggregatedResultsUtils> QueryResultsUtils();

// The shared lists of visited object types.
ZorpVector<ClassID> DocumentObjectTypes();
ZorpVector<ClassID> PageObjectTypes();
ZorpVector<ClassID> PageItemObjectTypes();
ZorpVector<ClassID> ArtworkMarkObjectTypes();

// The host object behind a preflight object (nil database for an object the object model cannot
// make or that is not located by a UID).
UIDRef ObjectUIDRef(const PreflightObjectID& object);
UIDRef ObjectUIDRef(const IPreflightObject* object);

// The page size of the document that holds the object (its page set-up); 0 by 0 when any step
// fails.
QRPageSize GetDocumentPageSize(const PreflightObjectID& object);
QRPageSize GetDocumentPageSize(const UIDRef& anyObjectOfDocument);
// The document preferences of the document that holds the object (through its workspace); nil when
// any step fails.
InterfacePtr<IDocumentPrefs> QueryDocumentPrefs(const UIDRef& anyObjectOfDocument);
// Bleed or slug widths as a side rectangle (left, top, right, bottom): the host keeps top, bottom,
// inside and outside, and inside stands on the left (of a single page, or of a facing spread's
// right-hand page), outside on the right.
QRRect SideRect(const DocumentMargins& margins);

// A page's size: its bounds with the scale factors of its transform; 0 by 0 when the page has no
// geometry or transform.
QRPageSize GetPageSize(const UIDRef& page);
// The same size turned a quarter: output width and height exchanged, scale factors with them.
QRPageSize TurnedPageSize(const QRPageSize& size);
// Output sizes that agree to a thousandth of a point, growing by a millionth of the size: a size
// read from a page's bounds under its transform and one typed into the page set-up differ in the
// last digits only, and sizes set in millimetres agree only to the three decimals they were
// rounded to.
inline constexpr double kPageSizeTolerance = 1e-3;
bool IsSamePageSize(const QRPageSize& a, const QRPageSize& b);
// The host's description of a size ("Letter", "500 x 500 pt"); empty without the utility.
QRString DescribePageSize(const QRPageSize& size);

// The base of every built-in rule: the visitor on a rule boss, holding nothing but its boss.
class BuiltInRule : public CQRUnknown<IPreflightRuleVisitor> {
 public:
  using CQRUnknown::CQRUnknown;

 protected:
  ~BuiltInRule() = default;

  // Nil when the boss has no rule data (the getters then give their defaults).
  InterfacePtr<IPreflightRuleData> QueryRuleData() const;
  WideString GetRuleID() const;

  // The records of the rule's result nodes, in node order; nil without the utilities.
  InterfacePtr<IPreflightResultRecordTable> CopyResults(IPreflightProcess* process,
                                                        const ZorpVector<uint32>& ruleNodes) const;
  // The first of them; nil when there is none.
  InterfacePtr<IPreflightResultRecord> FirstResult(IPreflightProcess* process,
                                                   const ZorpVector<uint32>& ruleNodes) const;

  // Merges the rule's records, adds a criteria node under `parent` and under it one object node per
  // merged record with the problem and fix lines (a null text leaves its line out). `eachNode`, when
  // given, sees each node's data and record before the node is attached. Answers the criteria node,
  // 0 when nothing was added.
  using EachNode = std::function<void(IPreflightResultNodeData*, const IPreflightResultRecord*)>;
  uint32 AggregateStandard(IPreflightProcess* process, const ZorpVector<uint32>& ruleNodes,
                           IPreflightAggregatedResults* tree, uint32 parent, const QRString& criteria,
                           const QRString& problem, const QRString& fix, const EachNode& eachNode = {}) const;

  // The one node of a rule that visits only the document, attached directly under `parent`: named
  // `name`, with the required line, one line of the current value under `currentLabel` and the fix.
  uint32 AddDocumentRuleNode(IPreflightAggregatedResults* tree, uint32 parent,
                             const PreflightObjectID& document, const QRString& name,
                             const QRString& required, const QRString& currentLabel, const QRString& current,
                             const QRString& fix) const;
};

// A yes-or-no answer a rule worked out over a whole story, kept for each story of each document
// until the document's spelling stamp moves (it moves with every change of a story's text or
// attributes, of a style or of the story list, and is never the same for two states).
class KeptStoryAnswers {
 public:
  // The answer for `story` at `stamp`: the kept one, or what `look` gives, which is then kept.
  template <class Look>
  bool Answer(IDataBase* db, UID story, uint64 stamp, Look&& look) {
    const std::pair<const IDataBase*, uint32> key{db, story.Get()};
    if (const auto kept = fAnswers.find(key); kept != fAnswers.end() && kept->second.first == stamp)
      return kept->second.second;
    const bool answer = look();
    // Stamps are never reused, so what was kept for a closed document is never met again; the
    // table is only bounded.
    if (fAnswers.size() >= kMaxAnswers) fAnswers.clear();
    fAnswers[key] = {stamp, answer};
    return answer;
  }

 private:
  static constexpr size_t kMaxAnswers = 65536;
  std::map<std::pair<const IDataBase*, uint32>, std::pair<uint64, bool>> fAnswers;
};

}  // namespace preflight::builtin
