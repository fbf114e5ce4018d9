// Process scripting: the session's preflight processes as elements of the application, their texts,
// target, profile and results as properties, and the methods that create, delete and run them and
// save a document's or a book's report. A document's live process is its "PDAp" property.
#include "engine/IPreflightAggregatedResults.h"
#include "engine/IPreflightBookData.h"
#include "engine/IPreflightBookOptions.h"
#include "engine/IPreflightBookUtils.h"
#include "engine/IPreflightOptions.h"
#include "host/IBookContent.h"
#include "host/IBookContentMgr.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/IScriptProvider.h"
#include "host/IScriptUtils.h"
#include "host/ScriptReentry.h"
#include "host/Session.h"
#include "plugin/CountdownTimer.h"
#include "plugin/IPreflightFacade.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"
#include "rules/IPreflightProfile.h"
#include "scripting/IPreflightAggregatedResultsExport.h"
#include "scripting/PreflightScriptCodes.h"
#include "scripting/PreflightScriptSupport.h"

namespace {

namespace codes = PreflightScriptCodes;
using namespace preflightscript;

constexpr ErrorCode kPreflightResultsNotReadyError = 80399;
constexpr ErrorCode kPreflightDocumentOffError = 80400;
// GetObjectByID of an ID no process has: the engine's answer for it is a plain failure.
constexpr ErrorCode kNoProcessOfThatIDError = kFailure;
// The file read of the report parameters takes a string as a path too.
constexpr int32 kFileReadFlag = ScriptData::kFileFromPath;
constexpr const char* kBookDocProfileEmbeddedSuffixKey = "kPreflightBookDocProfileEmbeddedSuffix";

// The report's parameters: the file (required) and whether to open it afterwards (default false).
struct ReportParameters {
  QLFile file;
  bool16 openAfterCreate = kFalse;
};

ErrorCode ReadReportParameters(IScriptRequestData* data, ReportParameters* out) {
  ScriptData given;
  if (data->ExtractRequestData(ScriptCodes::kFileParameter, &given) != kSuccess)
    return MissingParameter(data, ScriptCodes::kFileParameter);
  if (ErrorCode e = given.GetFile(&out->file, kFileReadFlag); e != kSuccess)
    return BadParameter(data, ScriptCodes::kFileParameter, e);
  ScriptData open;
  if (data->ExtractRequestData(codes::kOpenAfterCreate, &open) == kSuccess) {
    bool16 flag = kFalse;
    if (ErrorCode e = open.GetBoolean(&flag); e != kSuccess)
      return BadParameter(data, codes::kOpenAfterCreate, e);
    out->openAfterCreate = flag;
  }
  return kSuccess;
}

// The document a process checks; nil when it is no longer open.
InterfacePtr<IDocument> DocumentOf(IPreflightProcess* process) {
  InterfacePtr<IPreflightManager> manager = Manager();
  return InterfacePtr<IDocument>(manager ? manager->QueryDocument(process->GetDocumentID(), kFalse)
                                         : nullptr);
}

QRString DocumentName(IDocument* document) {
  QRString name;
  document->GetName(&name);
  name.SetTranslatable(false);
  return name;
}

QRString ProfileNameOf(IPreflightProcess* process) {
  InterfacePtr<IPreflightProfile> profile(process->GetProfile());
  return profile ? ShownProfileName(profile->GetName()) : QRString("");
}

class PreflightProcessScriptProvider final : public RepresentScriptProvider {
 public:
  using RepresentScriptProvider::RepresentScriptProvider;

  // ---- elements of the application ------------------------------------------------------------------

  // Kept as the engine answers it: an ID that no process has gives 1, not "object not found".
  ErrorCode GetObjectByID(IScriptRequestData* data, IScript* parent) override {
    ScriptData id;
    if (ErrorCode e = data->GetRequestedID(&id); e != kSuccess) return e;
    int32 wanted = 0;
    if (ErrorCode e = id.GetInt32(&wanted); e != kSuccess) return e;
    InterfacePtr<IPreflightProcessManager> processes = ProcessManager();
    InterfacePtr<IPreflightProcess> process(processes ? processes->QueryProcess(uint32(wanted)) : nullptr);
    if (!process) return kNoProcessOfThatIDError;
    InterfacePtr<IScript> object = ProcessObject(data->GetRequestContext(), process);
    data->AppendReturnData(parent, data->GetDesiredType(), ScriptData::Object(object.get()));
    return kSuccess;
  }

  int32 GetNumObjects(const IScriptRequestData*, IScript*) override {
    InterfacePtr<IPreflightProcessManager> processes = ProcessManager();
    return processes ? processes->GetProcessCount() : 0;
  }

  ErrorCode AppendNthObject(const IScriptRequestData* data, IScript*, int32 n,
                            ScriptObjectList* objects) override {
    InterfacePtr<IPreflightProcessManager> processes = ProcessManager();
    InterfacePtr<IPreflightProcess> process(processes ? processes->QueryNthProcess(n) : nullptr);
    if (!process) return kInvalidScriptObjectError;
    objects->push_back(ProcessObject(data->GetRequestContext(), process));
    return kSuccess;
  }

  ErrorCode AppendAllObjects(const IScriptRequestData* data, IScript*, ScriptObjectList* objects) override {
    InterfacePtr<IPreflightProcessManager> processes = ProcessManager();
    for (int32 i = 0; processes && i < processes->GetProcessCount(); ++i) {
      InterfacePtr<IPreflightProcess> process(processes->QueryNthProcess(i));
      if (process) objects->push_back(ProcessObject(data->GetRequestContext(), process));
    }
    return kSuccess;
  }

  int32 GetObjectIndex(const IScriptRequestData*, IScript* object) override {
    InterfacePtr<IPreflightProcessManager> processes = ProcessManager();
    return processes ? processes->FindProcessIndexByID(ProcessIDOf(object)) : -1;
  }

  // ---- properties ------------------------------------------------------------------------------------

  ErrorCode AccessProperty(ScriptID code, IScriptRequestData* data, IScript* target) override {
    const bool served = code == codes::kDiagnosticText || code == codes::kResultsStatusText ||
                        code == codes::kTreeText || code == codes::kTarget || code == codes::kProfile ||
                        code == codes::kAggregatedResults || code == codes::kDocumentProcess;
    if (!served) return RepresentScriptProvider::AccessProperty(code, data, target);
    if (data->IsPropertySet()) return ReadOnly(data, code);
    if (code == codes::kDocumentProcess) return GetDocumentProcess(data, target);
    InterfacePtr<IPreflightProcess> process = ProcessOf(target);
    if (!process) return kInvalidScriptObjectError;
    QRString text;
    if (code == codes::kDiagnosticText) {
      process->GetDiagnosticText(&text);
    } else if (code == codes::kResultsStatusText) {
      process->GetStatusText(&text);
    } else if (code == codes::kTreeText) {
      process->GetTreeText(&text);
    } else if (code == codes::kTarget) {
      InterfacePtr<IDocument> document = DocumentOf(process);
      if (!document) return kInvalidScriptObjectError;
      data->AppendReturnData(target, code, ScriptData::Object(ScriptObjectOf(document).get()));
      return kSuccess;
    } else if (code == codes::kProfile) {
      InterfacePtr<IPreflightProfile> profile(process->GetProfile());
      data->AppendReturnData(target, code, ScriptData::Object(ScriptObjectOf(profile).get()));
      return kSuccess;
    } else {
      return GetResults(data, target, process);
    }
    data->AppendReturnData(target, code, ScriptData::String(text));
    return kSuccess;
  }

  // ---- methods ---------------------------------------------------------------------------------------

  ErrorCode HandleMethod(ScriptID code, IScriptRequestData* data, IScript* target) override {
    if (code == ScriptCodes::kCreateMethod) return Create(data, target);
    if (code == ScriptCodes::kDeleteMethod) return Delete(target);
    if (code == codes::kWaitForProcess) return Wait(data, target);
    if (code == codes::kSaveReport) return SaveReport(data, target);
    if (code == codes::kSaveBookReport) return SaveBookReport(data, target);
    return RepresentScriptProvider::HandleMethod(code, data, target);
  }

 private:
  // "PAgR": [document name, profile name, entries] of a finished process, or of one with nothing to
  // do (no entries).
  static ErrorCode GetResults(IScriptRequestData* data, IScript* target, IPreflightProcess* process) {
    // The document may have closed while the process stayed (for a book); its name is then gone.
    InterfacePtr<IDocument> document = DocumentOf(process);
    if (!document) return kInvalidScriptObjectError;
    const QRString documentName = DocumentName(document);
    const QRString profileName = ProfileNameOf(process);
    const auto state = PreflightProcessState(process->GetState());
    ScriptData::List value;
    if (state == PreflightProcessState::kResultsComplete) {
      InterfacePtr<IPreflightAggregatedResults> tree(process->CreateAggregatedResults());
      InterfacePtr<IPreflightAggregatedResultsExport> exported(tree.get(), kPreflightProcessResultsIID);
      if (!exported) return kInvalidScriptObjectError;
      exported->BuildEntries(documentName, profileName, value);
    } else if (state == PreflightProcessState::kNothingToDo) {
      value = {ScriptData::String(documentName), ScriptData::String(profileName), ScriptData::ListOf({})};
    } else {
      return kPreflightResultsNotReadyError;
    }
    data->AppendReturnData(target, codes::kAggregatedResults, ScriptData::ListOf(std::move(value)));
    return kSuccess;
  }

  // "PDAp" of a document: its live process; nothing when it has none.
  static ErrorCode GetDocumentProcess(IScriptRequestData* data, IScript* target) {
    if (target->GetObjectType(data->GetRequestContext()) != ScriptCodes::kDocumentType)
      return kInvalidScriptObjectError;
    InterfacePtr<IDocument> document(target, kDocumentIID);
    InterfacePtr<Facade::IPreflightFacade> facade = FacadeOf();
    InterfacePtr<IPreflightManager> manager = Manager();
    InterfacePtr<IPreflightProcessManager> processes = ProcessManager();
    if (!document || !facade || !manager || !processes) return kInvalidScriptObjectError;
    if (!facade->IsDocPreflightOn(::GetDataBase(document.get()))) return kPreflightDocumentOffError;
    const int32 index =
        processes->FindProcessIndexByTarget(kLiveDocPreflightBoss, manager->GetDocumentIDOf(document));
    if (index < 0) return kSuccess;
    InterfacePtr<IPreflightProcess> process(processes->QueryNthProcess(index));
    InterfacePtr<IScript> object = ProcessObject(data->GetRequestContext(), process);
    data->AppendReturnData(target, codes::kDocumentProcess, ScriptData::Object(object.get()));
    return kSuccess;
  }

  // A parameter's object as interface I; its read error when missing or unreadable, 30614 when it
  // has not got the interface.
  template <class I>
  static ErrorCode ObjectParameter(IScriptRequestData* data, ScriptID code, IID iid, InterfacePtr<I>* out) {
    ScriptData given;
    if (data->ExtractRequestData(code, &given) != kSuccess) return MissingParameter(data, code);
    if (given.GetType() != ScriptData::kObject) return BadParameter(data, code, kInvalidScriptValueError);
    out->reset(static_cast<I*>(given.QueryObject(iid)));
    return *out ? kSuccess : kInvalidScriptObjectError;
  }

  // The options a "pfOp" parameter names: an object with preflight options, or a preflight-options
  // object of a script (which stands for the options of its database).
  static ErrorCode OptionsParameter(IScriptRequestData* data, InterfacePtr<IPreflightOptions>* out) {
    ScriptData given;
    if (data->ExtractRequestData(codes::kOptions, &given) != kSuccess) return kSuccess;
    if (given.GetType() != ScriptData::kObject)
      return BadParameter(data, codes::kOptions, kInvalidScriptValueError);
    out->reset(static_cast<IPreflightOptions*>(given.QueryObject(kPreflightOptionsIID)));
    if (*out) return kSuccess;
    InterfacePtr<IScript> script(static_cast<IScript*>(given.QueryObject(kScriptIID)));
    InterfacePtr<IPreflightUtils> hub = Hub();
    const ScriptInfo& context = data->GetRequestContext();
    if (script && hub && script->GetObjectType(context) == codes::kOptionsType)
      out->reset(hub->QueryPreflightOptions(script->GetDataBase(context)));
    return *out ? kSuccess : kInvalidScriptObjectError;
  }

  // "crel": a process for a document with a profile (and options); nothing is made until all three
  // parameters have been read.
  static ErrorCode Create(IScriptRequestData* data, IScript* target) {
    InterfacePtr<IDocument> document;
    if (ErrorCode e = ObjectParameter(data, codes::kTarget, kDocumentIID, &document); e != kSuccess) return e;
    InterfacePtr<IPreflightProfile> profile;
    if (ErrorCode e = ObjectParameter(data, codes::kProfile, kPreflightProfileIID, &profile); e != kSuccess)
      return e;
    InterfacePtr<IPreflightOptions> options;
    if (ErrorCode e = OptionsParameter(data, &options); e != kSuccess) return e;
    InterfacePtr<IPreflightManager> manager = Manager();
    InterfacePtr<IPreflightProcessManager> processes = ProcessManager();
    InterfacePtr<IPreflightProcess> process(processes ? processes->CreateProcess() : nullptr);
    if (!manager || !process) return kFailure;
    process->SetDocumentID(manager->GetDocumentIDOf(document));
    if (options) process->SetOptions(options);
    process->SetProfile(profile);
    InterfacePtr<IScript> object = ProcessObject(data->GetRequestContext(), process);
    data->AppendReturnData(target, ScriptCodes::kCreateMethod, ScriptData::Object(object.get()));
    return kSuccess;
  }

  static ErrorCode Delete(IScript* target) {
    InterfacePtr<IPreflightProcessManager> processes = ProcessManager();
    const int32 index = processes ? processes->FindProcessIndexByID(ProcessIDOf(target)) : -1;
    if (index < 0) return kInvalidScriptObjectError;
    processes->RemoveProcess(index);
    return kSuccess;
  }

  // "PrWP": runs the process in this call, for at most "PfWT" seconds when given. The session's and
  // the documents' preflight switches are left as they are: switching the session off and on would
  // remove every document's live process and switch on documents the user switched off. The run is
  // synchronous, so the idle task cannot run a slice of any process meanwhile.
  static ErrorCode Wait(IScriptRequestData* data, IScript* target) {
    InterfacePtr<IPreflightProcess> process = ProcessOf(target);
    if (!process) return kInvalidScriptObjectError;
    if (RuleVisitScope::IsVisitRunning()) return kScriptReentryError;
    ScriptData given;
    const bool timed = data->ExtractRequestData(codes::kWaitTime, &given) == kSuccess;
    QRReal seconds = 0;
    if (timed) {
      if (ErrorCode e = given.GetReal(&seconds); e != kSuccess)
        return BadParameter(data, codes::kWaitTime, e);
    }
    if (timed) {
      CountdownTimer timer(seconds);
      process->Process(&timer, kTrue);
    } else {
      process->Process(nullptr, kTrue);
    }
    data->AppendReturnData(target, codes::kWaitForProcess, ScriptData(int16(process->IsActive() ? 1 : 0), 1));
    return kSuccess;
  }

  // "svPR": the report of a finished document process through the report script. A report that was
  // not written is never answered as written: the export's failure is the method's.
  static ErrorCode SaveReport(IScriptRequestData* data, IScript* target) {
    InterfacePtr<IPreflightProcess> process = ProcessOf(target);
    if (!process || process->GetOptionA()) return kInvalidScriptObjectError;
    // The report names the process's document: one that has closed has no name any more.
    InterfacePtr<IDocument> document = DocumentOf(process);
    if (!document) return kInvalidScriptObjectError;
    if (PreflightProcessState(process->GetState()) != PreflightProcessState::kResultsComplete)
      return kSuccess;
    ReportParameters report;
    if (ErrorCode e = ReadReportParameters(data, &report); e != kSuccess) return e;
    InterfacePtr<IPreflightAggregatedResults> tree(process->CreateAggregatedResults());
    InterfacePtr<IPreflightAggregatedResultsExport> exported(tree.get(), kPreflightProcessResultsIID);
    if (!exported) return kInvalidScriptObjectError;
    QRString profileName = ProfileNameOf(process);
    InterfacePtr<IPreflightOptions> options(process->QueryOptions());
    if (options && options->GetTransientFlag()) {
      profileName.Append(QRString(kBookDocProfileEmbeddedSuffixKey, QRString::TranslateDuringCall::kYes));
    }
    return exported->ExportResults(DocumentName(document), kFalse, profileName, report.file,
                                   report.openAfterCreate);
  }

  // "PRVu": preflights the book's documents (or the one document of the book that is the target) in
  // this call and writes the book's report. The file is read before the book runs, so that a request
  // without one runs nothing; the export's failure is the method's.
  static ErrorCode SaveBookReport(IScriptRequestData* data, IScript* target) {
    const ScriptInfo& context = data->GetRequestContext();
    InterfacePtr<IBookContent> book(target, kBookContentIID);
    UIDList contents(::GetDataBase(target));
    if (!book) {
      book.reset(static_cast<IBookContent*>(target->QueryParent(kBookContentIID, context)));
      if (!book) return kInvalidScriptObjectError;
      contents = UIDList(::GetDataBase(book.get()));
      contents.Append(::GetUID(target));
    }
    if (RuleVisitScope::IsVisitRunning()) return kScriptReentryError;
    ReportParameters report;
    if (ErrorCode e = ReadReportParameters(data, &report); e != kSuccess) return e;
    InterfacePtr<IPreflightUtils> hub = Hub();
    InterfacePtr<IPreflightBookUtils> books(UtilsBoss::QueryUtils<IPreflightBookUtils>());
    if (!hub || !books) return kInvalidScriptObjectError;
    IDataBase* bookDB = ::GetDataBase(book.get());
    InterfacePtr<IPreflightBookOptions> options(hub->QueryBookOptions(bookDB));
    if (contents.IsEmpty()) {
      contents = UIDList(bookDB);
      InterfacePtr<IBookContentMgr> entries(book.get(), kBookContentMgrIID);
      for (int32 i = 0; entries && i < entries->GetEntryCount(); ++i)
        contents.Append(entries->GetEntryUID(i));
    }
    InterfacePtr<IPreflightBookData> preflighted(books->RunBookPreflight(book, contents, options, nullptr));
    if (!preflighted) return kInvalidScriptObjectError;
    QRString profileName("");
    if (options && options->GetModeB() == int32(PreflightBookProfileMode::kBookProfile)) {
      profileName = options->GetProfileName();
      profileName.Translate();
      profileName.SetTranslatable(false);
    }
    InterfacePtr<IPreflightAggregatedResults> tree(preflighted->BuildResultNodes(&contents));
    InterfacePtr<IPreflightAggregatedResultsExport> exported(tree.get(), kPreflightProcessResultsIID);
    if (!exported) return kInvalidScriptObjectError;
    QRString bookName = book->GetBookName();
    bookName.SetTranslatable(false);
    return exported->ExportResults(bookName, kTrue, profileName, report.file, report.openAfterCreate);
  }
};

const preflight::FactoryRecord<PreflightProcessScriptProvider> gPreflightProcessScriptProviderRecord{
    kPreflightProcessScriptProviderImpl};

}  // namespace
