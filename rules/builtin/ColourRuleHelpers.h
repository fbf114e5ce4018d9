// What the colour and overprint rules share: reading the colour with which a drawn mark was painted,
// and the aggregation that gives each object one node with a line per record.
#pragma once

#include <functional>

#include "host/IDs.h"
#include "host/InterfacePtr.h"
#include "host/QRString.h"
#include "objectmodel/artwork/IPreflightArtworkCSInfo.h"
#include "objectmodel/artwork/IPreflightArtworkMarkInfo.h"
#include "objectmodel/artwork/IPreflightArtworkPaintInfo.h"
#include "objectmodel/native/IPreflightObject.h"
#include "rules/builtin/RuleHelpers.h"

class IPreflightAggregatedResultsUtils;

namespace preflight::builtin {

// The colour of a drawn mark: the mark, its colour paint and the paint's colour space.
struct MarkColour {
  InterfacePtr<IPreflightObject> object;
  InterfacePtr<IPreflightArtworkMarkInfo> mark;
  InterfacePtr<IPreflightArtworkPaintInfo> paint;
  InterfacePtr<IPreflightArtworkCSInfo> space;
};

enum class ProxyMarks { kLeaveOut, kInclude };
enum class IndexedSpace { kKeep, kUseBase };

// The visited mark's colour; false (and the visit ends without a record) when any step misses:
// no object, no mark info, no colour paint, a paint without a colour space, an indexed space
// without a base. With ProxyMarks::kLeaveOut a mark drawn for the low-resolution proxy of a placed
// graphic gives false too.
bool ReadMarkColour(IPreflightVisitInfo* visit, ProxyMarks proxies, IndexedSpace indexed, MarkColour* out);

// The family of the space's process space, or of the space itself when it has none.
artwork::CSFamily ProcessFamily(const IPreflightArtworkCSInfo* space);

// A base for rules whose aggregation puts one object node per object under one criteria node.
class ObjectGroupedRule : public BuiltInRule {
 public:
  using BuiltInRule::BuiltInRule;

 protected:
  ~ObjectGroupedRule() = default;

  struct Group {
    IPreflightAggregatedResultsUtils* utils;
    // The group's records, all on one object, in merged order.
    IPreflightResultRecordTable* records;
    IPreflightResultNodeData* node;
  };
  using AddLines = std::function<void(const Group&)>;

  // Merges the rule's records; when `filter` is given and no merged record carries it as its
  // subpart, adds nothing. Otherwise adds the criteria node under `parent` and, for each object of
  // the whole merged table, an object node whose lines `addLines` writes.
  void AggregateByObject(IPreflightProcess* process, const ZorpVector<uint32>& ruleNodes,
                         IPreflightAggregatedResults* tree, uint32 parent, const ClassID* filter,
                         const QRString& criteria, const AddLines& addLines) const;

  // The subpart names of the record's integer values, for ^1 of a problem line.
  static QRString SubpartNames(IPreflightAggregatedResultsUtils* utils, const IPreflightResultRecord* record);
  // One problem line per record, `problem` filled with the record's subpart names.
  static void AddProblemPerRecord(const Group& group, std::string_view problem);
  // The fix for placed or native content, by the group's first record.
  static void AddPlacedOrNativeFix(const Group& group, std::string_view placed, std::string_view native);
};

}  // namespace preflight::builtin
