// The merging pipeline of result records (artwork onto owners, touching text ranges, adjacent cells).
#include "engine/PreflightResultMerging.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/IPreflightAggregatedResultsUtils.h"
#include "engine/IPreflightObjectModel.h"
#include "engine/IPreflightProcess.h"
#include "engine/IPreflightResultRecord.h"
#include "engine/IPreflightResultRecordTable.h"
#include "host/IPageItem.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "objectmodel/artwork/IPreflightArtworkShapeContext.h"
#include "objectmodel/artwork/IPreflightArtworkTableContext.h"
#include "objectmodel/artwork/IPreflightArtworkTextContext.h"
#include "objectmodel/native/IPreflightObject.h"
#include "objectmodel/native/IPreflightObjectModelUtils.h"
#include "objectmodel/native/IPreflightTableCellInfo.h"
#include "objectmodel/native/IPreflightTextRangeInfo.h"
#include "objectmodel/native/ObjectTypes.h"
#include "plugin/IPreflightUtils.h"

namespace preflight::merging {

namespace {

using RecordPtr = InterfacePtr<IPreflightResultRecord>;
using TablePtr = InterfacePtr<IPreflightResultRecordTable>;

// The object node of the process database (IPreflightProcess::GetNodeKind).
constexpr uint32 kObjectNodeKind = 2;

// One merged record and the input positions it stands for.
struct Replacement {
  RecordPtr record;
  std::vector<int32> positions;
};

RecordPtr NewRecord() {
  return RecordPtr(static_cast<IPreflightResultRecord*>(
      CreateObject(kPreflightResultRecordBoss, kPreflightResultRecordIID)));
}
TablePtr NewTable() {
  return TablePtr(static_cast<IPreflightResultRecordTable*>(
      CreateObject(kPreflightResultRecordTableBoss, kPreflightResultRecordTableIID)));
}

IPreflightResultRecordTable* SameTable(const IPreflightResultRecordTable* table) {
  if (!table) return nullptr;
  table->AddRef();
  return const_cast<IPreflightResultRecordTable*>(table);
}

// The merged records first, then every input record that none of them replaces, in input order.
IPreflightResultRecordTable* Replace(const IPreflightResultRecordTable* table,
                                     const std::vector<Replacement>& merged) {
  if (merged.empty()) return SameTable(table);
  TablePtr out = NewTable();
  // Without a table to answer in, nothing can be merged: the input stands.
  if (!out) return SameTable(table);
  std::vector<bool> replaced(size_t(table->GetCount()), false);
  for (const Replacement& r : merged) {
    out->AddRecord(r.record);
    for (int32 p : r.positions) replaced[size_t(p)] = true;
  }
  for (int32 p = 0; p < table->GetCount(); ++p) {
    if (replaced[size_t(p)]) continue;
    RecordPtr record(table->QueryRecord(p));
    out->AddRecord(record);
  }
  return out.forget();
}

InterfacePtr<IPreflightObjectModel> QueryObjectModel() {
  InterfacePtr<IPreflightUtils> utils(UtilsBoss::QueryUtils<IPreflightUtils>());
  return InterfacePtr<IPreflightObjectModel>(utils ? utils->QueryObjectModel() : nullptr);
}

InterfacePtr<IPreflightObjectModelUtils> QueryObjectModelUtils() {
  return InterfacePtr<IPreflightObjectModelUtils>(UtilsBoss::QueryUtils<IPreflightObjectModelUtils>());
}

// A new record on `object` whose subpart and detail are those of the first source and whose values
// are the union of all sources'; nil when no record can be made.
RecordPtr MergedRecord(const PreflightObjectID& object, const std::vector<RecordPtr>& sources) {
  RecordPtr merged = NewRecord();
  if (!merged || sources.empty()) return RecordPtr();
  merged->SetObjectID(object);
  merged->SetSubpart(sources.front()->GetSubpart());
  merged->SetDetail(sources.front()->GetDetail());
  for (const RecordPtr& s : sources) {
    merged->AddIntValuesOf(s);
    merged->AddRealValuesOf(s);
  }
  return merged;
}

// ---- Stage 1 ---------------------------------------------------------------------------------------

bool IsArtworkType(ClassID type) {
  return type == kOTArtworkMark || type == kOTArtworkGroup || type == kOTArtworkContext;
}

// The subpart a mark drawn inside a text run lies on, by the run's adornment class.
ClassID SubpartOfAdornment(ClassID adornment) {
  if (adornment == kUnderlineAdornmentClass) return kSubpartTextUnderline;
  if (adornment == kStrikethroughAdornmentClass) return kSubpartTextStrikethrough;
  if (adornment == kParagraphRuleAboveAdornmentClass) return kSubpartRuleAbove;
  if (adornment == kParagraphRuleBelowAdornmentClass) return kSubpartRuleBelow;
  return kSubpartTextArtwork;
}

bool IsOwnAdornment(ClassID adornment) {
  return adornment == kBulletsAndNumberingAdornmentClass || adornment == kKentenAdornmentClass ||
         adornment == kRubyAdornmentClass;
}

class OwnerSearch {
 public:
  OwnerSearch(IPreflightProcess* source, IPreflightObjectModel* model, IPreflightObjectModelUtils* utils)
      : fSource(source), fModel(model), fUtils(utils) {}

  // The owner of the object at `node`, climbing the incoming links depth first; `found` is updated
  // only when an owner is found.
  bool Search(uint32 node, ClassID& found, PreflightObjectID& owner) {
    // Each node is tried once, so a database with a cycle of links cannot make the search loop.
    if (!fVisited.insert(node).second) return false;
    if (fSource->GetNodeKind(node) == kObjectNodeKind) {
      PreflightObjectID object;
      fSource->GetNodeObjectID(node, &object);
      if (MapObject(object, found, owner)) return true;
    }
    ZorpVector<uint32> sources;
    fSource->GetLinkSources(node, &sources);
    for (uint32 s : sources) {
      if (fSource->GetNodeKind(s) != kObjectNodeKind) continue;
      if (Search(s, found, owner)) return true;
    }
    return false;
  }

  void Reset() { fVisited.clear(); }

 private:
  bool MapObject(const PreflightObjectID& object, ClassID& found, PreflightObjectID& owner) {
    const ClassID type = object.GetClassID();
    if (type == kOTWaxRun) {
      owner = object;
      return true;
    }
    if (!fModel) return false;
    InterfacePtr<IPreflightObject> preflightObject(fModel->CreatePreflightObject(object));
    if (!preflightObject) return false;
    if (type != kOTArtworkContext) {
      // Drawn marks and groups name no page item; the search then climbs to what drew them.
      const UIDRef ref = preflightObject->GetUIDRef();
      if (!ref.GetDataBase()) return false;
      InterfacePtr<IPageItem> item(static_cast<IPageItem*>(ref.Instantiate(kPageItemIID)));
      if (!item) return false;
      owner = object;
      return true;
    }
    return MapContext(preflightObject, found, owner);
  }

  bool MapContext(IPreflightObject* context, ClassID& found, PreflightObjectID& owner) {
    if (!fUtils) return false;
    if (InterfacePtr<IPreflightArtworkShapeContext> shape(context, kPreflightArtworkShapeContextIID);
        shape && shape->IsShapeContext()) {
      UIDRef ref;
      shape->GetPageItemRef(&ref);
      InterfacePtr<IPageItem> item(static_cast<IPageItem*>(ref.Instantiate(kPageItemIID)));
      if (!item) return false;
      ClassID subpart;
      shape->GetSubpart(&subpart);
      PreflightObjectID itemID;
      fUtils->MakePageItemObjectID(itemID, item);
      if (itemID.IsNil()) return false;
      // A context of the whole item keeps the more precise subpart found so far.
      if (!(found.IsValid() && subpart == kSubpartNone)) found = subpart;
      owner = itemID;
      return true;
    }
    if (InterfacePtr<IPreflightArtworkTextContext> text(context, kPreflightArtworkTextContextIID);
        text && text->IsTextRunContext()) {
      ClassID adornment;
      text->GetAdornmentClass(&adornment);
      UIDRef story;
      text->GetStoryRef(&story);
      const int32 index = int32(text->GetTextIndex());
      PreflightObjectID runID;
      if (IsOwnAdornment(adornment)) {
        fUtils->MakeWaxRunAdornmentObjectID(runID, story, index, adornment);
        if (runID.IsNil()) return false;
      } else {
        fUtils->MakeWaxRunObjectID(runID, story, index);
        if (runID.IsNil()) return false;
        found = SubpartOfAdornment(adornment);
      }
      owner = runID;
      return true;
    }
    if (InterfacePtr<IPreflightArtworkTableContext> table(context, kPreflightArtworkTableContextIID);
        table && table->IsTableContext()) {
      UIDRef model;
      UIDRef frame;
      GridArea area;
      table->GetTableModelRef(&model);
      table->GetTableFrameRef(&frame);
      table->GetCellArea(&area);
      PreflightObjectID cellID;
      fUtils->MakeTableCellObjectID(cellID, model, frame, area);
      if (cellID.IsNil()) return false;
      owner = cellID;
      return true;
    }
    return false;
  }

  IPreflightProcess* fSource;
  IPreflightObjectModel* fModel;
  IPreflightObjectModelUtils* fUtils;
  std::set<uint32> fVisited;
};

// ---- Keys of stages 2 and 3 ------------------------------------------------------------------------

// The part of a grouping key that comes from the record itself: subpart, single integer value, the
// detail and the single real value (the last two may be left out by the flags).
struct RecordKey {
  uint32 subpart = 0;
  uint32 singleInt = 0;
  bool hasSingleInt = false;
  QRString detail;
  double singleReal = 0.0;
  bool hasSingleReal = false;

  static RecordKey Of(const IPreflightResultRecord* record, bool ignoreReal) {
    RecordKey k;
    k.subpart = record->GetSubpart().Get();
    k.hasSingleInt = record->GetSingleIntValue(&k.singleInt);
    k.detail = record->GetDetail();
    if (!ignoreReal) k.hasSingleReal = record->GetSingleRealValue(&k.singleReal);
    return k;
  }
};

// -1, 0, 1 in the order subpart, integer, has-integer, detail, real (within the tolerance), has-real.
int CompareRecordKeys(const RecordKey& a, const RecordKey& b) {
  if (a.subpart != b.subpart) return a.subpart < b.subpart ? -1 : 1;
  if (a.singleInt != b.singleInt) return a.singleInt < b.singleInt ? -1 : 1;
  if (a.hasSingleInt != b.hasSingleInt) return a.hasSingleInt < b.hasSingleInt ? -1 : 1;
  if (a.detail < b.detail) return -1;
  if (b.detail < a.detail) return 1;
  if (a.singleReal < b.singleReal - IPreflightResultRecord::kRealTolerance) return -1;
  if (b.singleReal < a.singleReal - IPreflightResultRecord::kRealTolerance) return 1;
  if (a.hasSingleReal != b.hasSingleReal) return a.hasSingleReal < b.hasSingleReal ? -1 : 1;
  return 0;
}

struct TextKey {
  uint32 story, threadOwner, threadKey, parcelKey;
  RecordKey record;
  friend bool operator<(const TextKey& a, const TextKey& b) {
    const auto ta = std::tie(a.story, a.threadOwner, a.threadKey, a.parcelKey);
    const auto tb = std::tie(b.story, b.threadOwner, b.threadKey, b.parcelKey);
    if (ta != tb) return ta < tb;
    return CompareRecordKeys(a.record, b.record) < 0;
  }
};

struct TextEntry {
  int32 start;
  int32 length;
  int32 position;
  UIDRef story;
};

struct CellKey {
  uint32 table, frame;
  int32 c1, c2, c3, c4;
  RecordKey record;
  friend bool operator<(const CellKey& a, const CellKey& b) {
    const auto ta = std::tie(a.table, a.frame, a.c1, a.c2, a.c3, a.c4);
    const auto tb = std::tie(b.table, b.frame, b.c1, b.c2, b.c3, b.c4);
    if (ta != tb) return ta < tb;
    return CompareRecordKeys(a.record, b.record) < 0;
  }
};

struct CellEntry {
  GridArea area;
  int32 position;
  UIDRef table;
  UIDRef frame;
};

// The smallest area that holds both.
GridArea Join(const GridArea& a, const GridArea& b) {
  return GridArea{std::min(a.topRow, b.topRow), std::min(a.leftCol, b.leftCol),
                  std::max(a.bottomRow, b.bottomRow), std::max(a.rightCol, b.rightCol)};
}

std::vector<RecordPtr> RecordsAt(const IPreflightResultRecordTable* table,
                                 const std::vector<int32>& positions) {
  std::vector<RecordPtr> records;
  for (int32 p : positions) records.emplace_back(table->QueryRecord(p));
  return records;
}

bool IsTextType(ClassID type) { return type == kOTWaxRun || type == kOTTextRange; }
bool IsCellType(ClassID type) {
  return type == kOTTableFrameCell || type == kOTTableCell || type == kOTTableFrameArea ||
         type == kOTTableArea;
}

}  // namespace

IPreflightResultRecordTable* GroupArtworkRecords(IPreflightProcess* source,
                                                 const IPreflightResultRecordTable* table, uint32 flags) {
  if (!table) return nullptr;
  if (!source) return SameTable(table);
  auto model = QueryObjectModel();
  auto utils = QueryObjectModelUtils();
  OwnerSearch search(source, model, utils);

  struct Filed {
    int32 position;
    ClassID found;
  };
  std::map<PreflightObjectID, std::vector<Filed>> byOwner;
  for (int32 p = 0; p < table->GetCount(); ++p) {
    RecordPtr record(table->QueryRecord(p));
    if (!record || !IsArtworkType(record->GetObjectID().GetClassID())) continue;
    ClassID found = kSubpartContentMark;
    PreflightObjectID owner;
    search.Reset();
    if (search.Search(record->GetObjectNode(), found, owner)) byOwner[owner].push_back(Filed{p, found});
  }

  std::vector<Replacement> merged;
  const bool ignoreFound = (flags & AggregationFlags::kIgnoreFoundSubpart) != 0;
  for (const auto& [owner, entries] : byOwner) {
    using GroupKey = std::tuple<uint32, uint32, QRString>;
    std::map<GroupKey, std::vector<Filed>> groups;
    for (const Filed& f : entries) {
      RecordPtr record(table->QueryRecord(f.position));
      groups[GroupKey{record->GetSubpart().Get(), ignoreFound ? 0u : f.found.Get(), record->GetDetail()}]
          .push_back(f);
    }
    for (const auto& [key, group] : groups) {
      RecordPtr record = NewRecord();
      if (!record) continue;
      record->SetObjectID(owner);
      record->SetSubpart(ClassID(std::get<0>(key)));
      record->SetDetail(std::get<2>(key));
      Replacement r{record, {}};
      for (const Filed& f : group) {
        RecordPtr sourceRecord(table->QueryRecord(f.position));
        record->AddRealValuesOf(sourceRecord);
        record->AddIntValue(f.found.Get());
        r.positions.push_back(f.position);
      }
      merged.push_back(std::move(r));
    }
  }
  return Replace(table, merged);
}

IPreflightResultRecordTable* GroupTextRangeRecords(const IPreflightResultRecordTable* table, uint32 flags) {
  if (!table) return nullptr;
  auto model = QueryObjectModel();
  if (!model) return SameTable(table);
  const bool ignoreReal = (flags & AggregationFlags::kTextIgnoresRealValue) != 0;

  std::map<TextKey, std::vector<TextEntry>> byKey;
  for (int32 p = 0; p < table->GetCount(); ++p) {
    RecordPtr record(table->QueryRecord(p));
    if (!record || !IsTextType(record->GetObjectID().GetClassID())) continue;
    InterfacePtr<IPreflightObject> object(model->CreatePreflightObject(record->GetObjectID()));
    InterfacePtr<IPreflightTextRangeInfo> info(object, kPreflightTextRangeInfoIID);
    if (!info) continue;
    const UIDRef story = info->GetStoryRef();
    TextKey key{story.GetUID().Get(), info->GetThreadOwnerUID().Get(), info->GetThreadKey(),
                info->GetParcelKey(), RecordKey::Of(record, ignoreReal)};
    byKey[key].push_back(TextEntry{info->GetStartIndex(), int32(info->GetLength()), p, story});
  }

  auto utils = QueryObjectModelUtils();
  std::vector<Replacement> merged;
  for (auto& [key, entries] : byKey) {
    if (entries.size() < 2 || !utils) continue;
    std::sort(entries.begin(), entries.end(), [](const TextEntry& a, const TextEntry& b) {
      return std::tie(a.start, a.length, a.position) < std::tie(b.start, b.length, b.position);
    });
    // A run reaches as far as the furthest end of its ranges, so a range inside an earlier, longer
    // one never cuts the run short.
    std::vector<int32> run{entries.front().position};
    int32 runStart = entries.front().start;
    int64 runEnd = int64(entries.front().start) + entries.front().length;
    const UIDRef* runStory = &entries.front().story;
    auto emit = [&] {
      if (run.size() < 2) return;
      PreflightObjectID range;
      utils->MakeTextRangeObjectID(range, *runStory, runStart, int32(runEnd - runStart));
      if (range.IsNil()) return;
      if (RecordPtr record = MergedRecord(range, RecordsAt(table, run)))
        merged.push_back(Replacement{record, run});
    };
    for (size_t i = 1; i < entries.size(); ++i) {
      const TextEntry& next = entries[i];
      if (next.start > runEnd) {
        emit();
        run = {next.position};
        runStart = next.start;
        runEnd = int64(next.start) + next.length;
        runStory = &next.story;
        continue;
      }
      run.push_back(next.position);
      runEnd = std::max(runEnd, int64(next.start) + next.length);
    }
    emit();
  }
  return Replace(table, merged);
}

IPreflightResultRecordTable* GroupTableCellRecords(const IPreflightResultRecordTable* table, bool byRows,
                                                   uint32 flags) {
  if (!table) return nullptr;
  auto model = QueryObjectModel();
  if (!model) return SameTable(table);
  const bool ignoreReal = (flags & AggregationFlags::kCellsIgnoreRealValue) != 0;

  std::map<CellKey, std::vector<CellEntry>> byKey;
  for (int32 p = 0; p < table->GetCount(); ++p) {
    RecordPtr record(table->QueryRecord(p));
    if (!record || !IsCellType(record->GetObjectID().GetClassID())) continue;
    InterfacePtr<IPreflightObject> object(model->CreatePreflightObject(record->GetObjectID()));
    InterfacePtr<IPreflightTableCellInfo> info(object, kPreflightTableCellInfoIID);
    if (!info) continue;
    const GridArea area = info->GetCellArea();
    const UIDRef tableRef = info->GetTableRef();
    const UIDRef frameRef = info->GetFrameRef();
    // The coordinates that vary along a run take no part in the key.
    CellKey key{
        tableRef.GetUID().Get(), frameRef.GetUID().Get(),          area.topRow, area.leftCol, area.bottomRow,
        area.rightCol,           RecordKey::Of(record, ignoreReal)};
    if (byRows) {
      key.c2 = 0;
      key.c4 = 0;
    } else {
      key.c1 = 0;
      key.c3 = 0;
    }
    byKey[key].push_back(CellEntry{area, p, tableRef, frameRef});
  }

  auto utils = QueryObjectModelUtils();
  std::vector<Replacement> merged;
  for (auto& [key, entries] : byKey) {
    if (entries.size() < 2 || !utils) continue;
    std::sort(entries.begin(), entries.end(), [](const CellEntry& a, const CellEntry& b) {
      return std::tie(a.area.topRow, a.area.leftCol, a.area.bottomRow, a.area.rightCol, a.position) <
             std::tie(b.area.topRow, b.area.leftCol, b.area.bottomRow, b.area.rightCol, b.position);
    });
    auto firstVarying = [byRows](const GridArea& a) { return byRows ? a.leftCol : a.topRow; };
    auto lastVarying = [byRows](const GridArea& a) { return byRows ? a.rightCol : a.bottomRow; };
    std::vector<int32> run{entries.front().position};
    GridArea joined = entries.front().area;
    const CellEntry* first = &entries.front();
    auto emit = [&] {
      if (run.size() < 2) return;
      PreflightObjectID cells;
      utils->MakeTableCellObjectID(cells, first->table, first->frame, joined);
      if (cells.IsNil()) return;
      if (RecordPtr record = MergedRecord(cells, RecordsAt(table, run)))
        merged.push_back(Replacement{record, run});
    };
    for (size_t i = 1; i < entries.size(); ++i) {
      const CellEntry& next = entries[i];
      // Adjacency is judged against the whole area joined so far, not only the last cell.
      if (firstVarying(next.area) > lastVarying(joined)) {
        emit();
        run = {next.position};
        joined = next.area;
        first = &next;
        continue;
      }
      run.push_back(next.position);
      joined = Join(joined, next.area);
    }
    emit();
  }
  return Replace(table, merged);
}

IPreflightResultRecordTable* FinishRecords(const IPreflightResultRecordTable* table, uint32) {
  return SameTable(table);
}

IPreflightResultRecordTable* BuildAggregatedResults(IPreflightProcess* source,
                                                    const IPreflightResultRecordTable* table, uint32 flags) {
  if (!table) return nullptr;
  TablePtr result(GroupArtworkRecords(source, table, flags));
  result.reset(GroupTextRangeRecords(result, flags));
  result.reset(GroupTableCellRecords(result, true, flags));
  result.reset(GroupTableCellRecords(result, false, flags));
  if (!(flags & AggregationFlags::kSkipStage4)) result.reset(FinishRecords(result, flags));
  return result.forget();
}

}  // namespace preflight::merging
