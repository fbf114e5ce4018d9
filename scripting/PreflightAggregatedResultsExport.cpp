// The export of an aggregated-results tree: its entries, a flat list in depth-first pre-order, for
// scripts and the report script; and the report itself, written by the report script
// "ExportPreflightReport.qjs" found in the application's or the user's script folders.
#include <array>

#include "engine/IPreflightAggregatedResults.h"
#include "engine/IPreflightResultNodeInfo.h"
#include "host/IDocFontUsage.h"
#include "host/IFolderLocator.h"
#include "host/IQRFont.h"
#include "host/IScriptUtils.h"
#include "host/InterfacePtr.h"
#include "host/Locale.h"
#include "host/ScriptCodes.h"
#include "host/Session.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"
#include "scripting/IPreflightAggregatedResultsExport.h"
#include "scripting/PreflightScriptCodes.h"

namespace {

// The keys of the thirteen strings, in the order the export holds them.
enum KeyIndex : size_t {
  kAction,
  kActionExport,
  kActionGetPrefs,
  kDocName,
  kIsBook,
  kProfileName,
  kOutputFile,
  kScriptFolder,
  kOpenAfterCreate,
  kEntries,
  kFontName,
  kDefaultFile,
  kFileTypes,
  kKeyCount
};
constexpr std::array<const char*, kKeyCount> kKeys = {
    "kPreflight_Key_Action",     "kPreflight_Value_ActionExport", "kPreflight_Value_ActionGetPrefs",
    "kPreflight_Key_DocName",    "kPreflight_Key_IsBook",         "kPreflight_Key_ProfileName",
    "kPreflight_Key_OutputFile", "kPreflight_Key_ScriptFolder",   "kPreflight_Key_OpenAfterCreate",
    "kPreflight_Key_Entries",    "kPreflight_Key_FontName",       "kPreflight_Key_DefaultFile",
    "kPreflight_Key_FileTypes"};

constexpr const char* kReportScriptFolderNameKey = "kPreflight_ReportScriptFolderName";
constexpr const char* kReportScriptFileName = "ExportPreflightReport.qjs";
// The report font's look-up, as the font interface takes it.
constexpr uint32 kReportFontFlags = 0x40000000;
constexpr QRReal kReportFontFuzz = 0.7;
// The second numbers of the two-int16 ScriptData form: 0 makes a boolean, 1 a short integer.
constexpr int16 kBooleanForm = 0;
constexpr int16 kShortIntForm = 1;
// The file-if-file read of a reply's default file.
constexpr int32 kFileReadFlag = 1;

QRString Shown(QRString text) {
  text.Translate();
  return text;
}

QRString Translated(const char* key) { return QRString(key, QRString::TranslateDuringCall::kYes); }

// A folder name from a string table, as one name below a folder: nothing that could climb out of it
// or name another folder (a separator, "." or "..").
bool IsPlainFolderName(const QRString& name) {
  const std::u16string& units = name.Units();
  if (units.empty() || units == u"." || units.find(u"..") != std::u16string::npos) return false;
  return units.find_first_of(std::u16string(u"/\\\0", 3)) == std::u16string::npos;
}

ScriptData Pair(const QRString& key, ScriptData value) {
  return ScriptData::ListOf({ScriptData::String(key), std::move(value)});
}

class PreflightAggregatedResultsExport final : public CQRUnknown<IPreflightAggregatedResultsExport> {
 public:
  explicit PreflightAggregatedResultsExport(IQRBoss* boss) : CQRUnknown(boss) {
    for (size_t i = 0; i < kKeyCount; ++i) fKeys[i] = Translated(kKeys[i]);
  }

  ErrorCode GetExportPrefs(const QRString& documentName, bool16 isBook, const QRString& profileName,
                           QLFile& defaultFile, ZorpVector<QRStringPair>& fileTypes) override {
    QLFile script;
    QLFile folder;
    if (ErrorCode e = FindReportScript(&script, &folder); e != kSuccess) return e;
    ScriptData::List arguments;
    arguments.push_back(Pair(fKeys[kAction], ScriptData::String(fKeys[kActionGetPrefs])));
    arguments.push_back(Pair(fKeys[kDocName], ScriptData::String(documentName)));
    arguments.push_back(Pair(fKeys[kIsBook], ScriptData(isBook, kBooleanForm)));
    arguments.push_back(Pair(fKeys[kProfileName], ScriptData::String(profileName)));
    arguments.push_back(Pair(fKeys[kScriptFolder], ScriptData::File(folder)));
    ScriptData reply;
    if (ErrorCode e = RunReportScript(script, std::move(arguments), &reply); e != kSuccess) return e;
    if (reply.GetType() != ScriptData::kList) return kFailure;
    for (const ScriptData& element : reply.GetList()) {
      const ScriptData::List& pair = element.GetList();
      if (element.GetType() != ScriptData::kList || pair.size() != 2 ||
          pair[0].GetType() != ScriptData::kString)
        continue;
      const QRString key = pair[0].GetQRString();
      if (key == fKeys[kFileTypes]) {
        for (const ScriptData& type : pair[1].GetList()) {
          const ScriptData::List& names = type.GetList();
          if (type.GetType() != ScriptData::kList || names.size() < 2) continue;
          fileTypes.push_back(QRStringPair(names[0].GetQRString(), names[1].GetQRString()));
        }
      } else if (key == fKeys[kDefaultFile] && pair[1].GetType() == ScriptData::kFile) {
        QLFile file;
        if (pair[1].GetFile(&file, kFileReadFlag) == kSuccess) defaultFile = file;
      }
    }
    return kSuccess;
  }

  ErrorCode ExportResults(const QRString& documentName, bool16 isBook, const QRString& profileName,
                          const QLFile& outputFile, bool16 openAfterCreate) override {
    QLFile script;
    QLFile folder;
    if (ErrorCode e = FindReportScript(&script, &folder); e != kSuccess) return e;
    ScriptData::List built;
    BuildEntries(documentName, profileName, built);
    ScriptData::List arguments;
    arguments.push_back(Pair(fKeys[kAction], ScriptData::String(fKeys[kActionExport])));
    arguments.push_back(Pair(fKeys[kDocName], ScriptData::String(documentName)));
    arguments.push_back(Pair(fKeys[kIsBook], ScriptData(isBook, kBooleanForm)));
    arguments.push_back(Pair(fKeys[kProfileName], ScriptData::String(profileName)));
    arguments.push_back(Pair(fKeys[kOutputFile], ScriptData::File(outputFile)));
    arguments.push_back(Pair(fKeys[kScriptFolder], ScriptData::File(folder)));
    arguments.push_back(Pair(fKeys[kOpenAfterCreate], ScriptData(openAfterCreate, kShortIntForm)));
    arguments.push_back(Pair(fKeys[kEntries], built.size() == 3 ? built[2] : ScriptData::ListOf({})));
    arguments.push_back(Pair(fKeys[kFontName], ScriptData::String(ReportFont())));
    ScriptData ignored;
    return RunReportScript(script, std::move(arguments), &ignored);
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
  // The report script in the application's script folder, else in the user's: the folder in which
  // it was found and the script itself. 260 when neither has it.
  ErrorCode FindReportScript(QLFile* script, QLFile* folder) const {
    InterfacePtr<IFolderLocator> locator(GetExecutionContextSession(), kFolderLocatorIID);
    const QRString subfolder = Translated(kReportScriptFolderNameKey);
    if (!locator || !IsPlainFolderName(subfolder)) return kPreflightReportScriptMissingError;
    for (const char* key : {FolderKeys::kApplicationScripts, FolderKeys::kUserScripts}) {
      QLFile scripts;
      if (locator->GetFolder(&scripts, Translated(key), 1) != kSuccess || scripts.IsEmpty()) continue;
      QLFile found = scripts;
      found.AppendName(subfolder.Units());
      QLFile file = found;
      file.AppendName(Utf8ToUtf16(kReportScriptFileName));
      if (!file.Exists()) continue;
      *script = file;
      *folder = found;
      return kSuccess;
    }
    return kPreflightReportScriptMissingError;
  }

  static ErrorCode RunReportScript(const QLFile& script, ScriptData::List arguments, ScriptData* result) {
    InterfacePtr<IScriptUtils> utils(UtilsBoss::QueryUtils<IScriptUtils>());
    if (!utils) return kFailure;
    const ScriptData record =
        ScriptData::RecordOf({{ScriptCodes::kArgumentsProperty, ScriptData::ListOf(std::move(arguments))}});
    QRString errorText;
    void* reserved = nullptr;
    return utils->RunScript(nullptr, ScriptData::File(script), record, result, &errorText, 0, 0,
                            PreflightScriptCodes::kReportScriptUndoMode, QRString(""), &reserved);
  }

  // The user interface's font for its script system: "family<tab>style". A script system without a
  // font, or a name the font interface finds nothing for, gives an empty family: the report then
  // uses its own default.
  static QRString ReportFont() {
    const int32 script = WLocaleSetting::GetLocale().GetUIScript();
    InterfacePtr<IDocFontUsage> fonts(GetExecutionContextSession(), kDocFontUsageIID);
    if (!fonts) return QRString("");
    const QRReal fuzz = kReportFontFuzz;
    InterfacePtr<IQRFont> font(
        fonts->QueryFont(QRString(fonts->GetUIFontName(script)), nullptr, kReportFontFlags, &fuzz, 0));
    if (!font) return QRString("");
    QRString name(font->GetFamilyName().Units());
    name.AppendW(u'\t');
    name.AppendW(font->GetStyleName().Units());
    return name;
  }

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

  std::array<QRString, kKeyCount> fKeys;
};

const preflight::FactoryRecord<PreflightAggregatedResultsExport> gPreflightAggregatedResultsExportRecord{
    kPreflightAggregatedResultsExportImpl};

}  // namespace
