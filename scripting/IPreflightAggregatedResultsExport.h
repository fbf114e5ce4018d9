// The export of an aggregated-results tree: to a report through the report script, and to scripts as a
// plain list of entries. On the aggregated-results boss, beside the tree it exports.
#pragma once

#include "host/ErrorCode.h"
#include "host/IQRUnknown.h"
#include "host/KeyValuePair.h"
#include "host/QLFile.h"
#include "host/QRString.h"
#include "host/ScriptData.h"
#include "host/ZorpVector.h"

// The report script cannot be found.
constexpr ErrorCode kPreflightReportScriptMissingError = 260;

// An entry is the list [depth, name, detail, info text, info pairs]: depth 1 for a child of the root,
// each level one more; the name translated, with " (n)" for the n problem nodes below it when that is
// more than 0; the detail as stored; the info text translated; the info pairs as two-string lists of
// translated label and text. Entries come in depth-first pre-order; the root has none.
class IPreflightAggregatedResultsExport : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{80454};

  // Asks the report script for its export preferences: the default file (replaced only when the
  // script names one) and the file types (appended).
  virtual ErrorCode GetExportPrefs(const QRString& documentName, bool16 isBook, const QRString& profileName,
                                   QLFile& defaultFile, ZorpVector<QRStringPair>& fileTypes) = 0;
  // Writes a report of the whole tree through the report script.
  virtual ErrorCode ExportResults(const QRString& documentName, bool16 isBook, const QRString& profileName,
                                  const QLFile& outputFile, bool16 openAfterCreate) = 0;
  // Appends three values to `out`: the document (or book) name, the profile name, and the entries of
  // the whole tree as one list. Cannot fail; a tree of only its root gives an empty entries list.
  virtual void BuildEntries(const QRString& documentName, const QRString& profileName,
                            ScriptData::List& out) = 0;
};
constexpr IID kPreflightProcessResultsIID = IPreflightAggregatedResultsExport::kDefaultIID;
