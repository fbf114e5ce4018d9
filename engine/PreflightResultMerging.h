// The merging pipeline of result records: records on drawn artwork move to the page item, text run or
// table cell that drew them; records on touching text ranges of one story become one record on the
// whole range; records on adjacent table cells become one record on the joined area.
#pragma once

#include "host/Types.h"

class IPreflightProcess;
class IPreflightResultRecordTable;

namespace preflight::merging {

// Each stage answers a table with a reference for the caller, nil for a nil table. A stage that
// merges nothing answers its input table itself (a new reference); otherwise a new table with the
// merged records first, in the order they were made, then the untouched input records in input
// order. The input table is never changed; untouched records are shared by input and answer.

// Stage 1: every record on an artwork mark, group or context moves to its owner, found by climbing
// the source's database from the record's object node. The records of one owner with equal
// (subpart, found subpart, detail) become one record whose integer values are the found subparts.
IPreflightResultRecordTable* GroupArtworkRecords(IPreflightProcess* source,
                                                 const IPreflightResultRecordTable* table, uint32 flags);
// Stage 2: records with equal keys on touching or overlapping text ranges (runs and ranges) of one
// story and parcel become one record on an OTTextRange from the run's start to its furthest end.
IPreflightResultRecordTable* GroupTextRangeRecords(const IPreflightResultRecordTable* table, uint32 flags);
// Stage 3: records with equal keys on table areas that lie in the same rows (byRows) or columns and
// touch the area joined so far become one record on the joined area.
IPreflightResultRecordTable* GroupTableCellRecords(const IPreflightResultRecordTable* table, bool byRows,
                                                   uint32 flags);
// Stage 4: the input table itself.
IPreflightResultRecordTable* FinishRecords(const IPreflightResultRecordTable* table, uint32 flags);
// Stages 1, 2, 3 by rows, 3 by columns and, unless AggregationFlags::kSkipStage4, 4.
IPreflightResultRecordTable* BuildAggregatedResults(IPreflightProcess* source,
                                                    const IPreflightResultRecordTable* table, uint32 flags);

}  // namespace preflight::merging
