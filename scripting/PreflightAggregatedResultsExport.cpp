// The export of an aggregated-results tree: its entries, a flat list in depth-first pre-order, for
// scripts and the report script.
#include "engine/IPreflightAggregatedResults.h"
#include "engine/IPreflightResultNodeInfo.h"
#include "host/InterfacePtr.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"
#include "scripting/IPreflightAggregatedResultsExport.h"

namespace {

QRString Shown(QRString text) {
  text.Translate();
  return text;
}

class PreflightAggregatedResultsExport final : public CQRUnknown<IPreflightAggregatedResultsExport> {
 public:
  using CQRUnknown::CQRUnknown;

  // The host has no scripts folders in which the report script could be found yet: the export answers
  // as it does for a script that is missing, and runs nothing.
  ErrorCode GetExportPrefs(const QRString&, bool16, const QRString&, QLFile&,
                           ZorpVector<QRStringPair>&) override {
    return kPreflightReportScriptMissingError;
  }
  ErrorCode ExportResults(const QRString&, bool16, const QRString&, const QLFile&, bool16) override {
    return kPreflightReportScriptMissingError;
  }

  void BuildEntries(const QRString& documentName, const QRString& profileName,
                    ScriptData::List& out) override {
    out.push_back(ScriptData::String(documentName));
    out.push_back(ScriptData::String(profileName));
    ScriptData::List entries;
    InterfacePtr<IPreflightAggregatedResults> tree(this, kPreflightAggregatedResultsIID);
    if (tree) {
      const uint32 root = tree->GetRootNode();
      for (uint32 child = tree->GetFirstChild(root); child != 0; child = tree->GetNextSibling(child))
        Emit(tree, child, 1, entries);
    }
    out.push_back(ScriptData::ListOf(std::move(entries)));
  }

 private:
  // The node's entry (when it has a result node), then its children's, one level deeper; answers the
  // number of problem nodes (kind 4) below the node.
  static uint32 Emit(IPreflightAggregatedResults* tree, uint32 node, int32 depth, ScriptData::List& entries) {
    InterfacePtr<IPreflightResultNodeInfo> info(tree->QueryNodeObject(node));
    // The entry goes in before its children's; its name waits for their count.
    const size_t at = entries.size();
    if (info) entries.emplace_back();
    uint32 problems = 0;
    for (uint32 child = tree->GetFirstChild(node); child != 0; child = tree->GetNextSibling(child)) {
      InterfacePtr<IPreflightResultNodeInfo> childInfo(tree->QueryNodeObject(child));
      if (childInfo && childInfo->GetKind() == uint32(PreflightResultNodeKind::kObject)) ++problems;
      problems += Emit(tree, child, depth + 1, entries);
    }
    if (info) entries[at] = Entry(info, depth, problems);
    return problems;
  }

  static ScriptData Entry(IPreflightResultNodeInfo* info, int32 depth, uint32 problems) {
    QRString name = Shown(info->GetName());
    if (info->GetKind() != uint32(PreflightResultNodeKind::kObject) && problems > 0) {
      name.Append(" (");
      name.AppendNumber(int64(problems));
      name.Append(")");
    }
    name.SetTranslatable(false);
    ZorpVector<QRStringPair> lines;
    info->GetInfoList(lines);
    ScriptData::List pairs;
    for (const QRStringPair& line : lines)
      pairs.push_back(ScriptData::ListOf(
          {ScriptData::String(Shown(line.Key())), ScriptData::String(Shown(line.Value()))}));
    return ScriptData::ListOf(
        {ScriptData::Int32(depth), ScriptData::String(name), ScriptData::String(info->GetDetail()),
         ScriptData::String(Shown(info->GetInfoText())), ScriptData::ListOf(std::move(pairs))});
  }
};

const preflight::FactoryRecord<PreflightAggregatedResultsExport> gPreflightAggregatedResultsExportRecord{
    kPreflightAggregatedResultsExportImpl};

}  // namespace
