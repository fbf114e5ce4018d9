// The package method "PAVu" of documents and books: checks the package-time inventory, sets the
// session's package options from the parameters, runs the packaging engine and has the
// printing-instructions file written. It answers true only when the run succeeded.
#include <memory>

#include "host/CmdUtils.h"
#include "host/ErrorCode.h"
#include "host/IBookContent.h"
#include "host/IDocument.h"
#include "host/IPDFExportPrefs.h"
#include "host/IPDFPresetList.h"
#include "host/ISaveUtils.h"
#include "host/IScript.h"
#include "host/IScriptProvider.h"
#include "host/IScriptRequestUtils.h"
#include "host/InterfacePtr.h"
#include "host/PreferenceUtils.h"
#include "host/ScriptCodes.h"
#include "host/ScriptData.h"
#include "host/Session.h"
#include "package/IPreflightSrcData.h"
#include "package/IVeluBookPreflight.h"
#include "package/IVeluPackage.h"
#include "package/IVeluPackageBook.h"
#include "package/IVeluPreflight.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"
#include "reports/IPackageReport.h"

namespace {

using ScriptCodes::Code;

constexpr ScriptID kPackageMethod = Code("PAVu");
constexpr ScriptID kFolderParam = Code("rLOC");
constexpr ScriptID kIgnoreProblemsParam = Code("rIPE");
constexpr ScriptID kVersionCommentParam = Code("vcmt");
constexpr ScriptID kVersionSwitchParam = Code("vclb");
constexpr ScriptID kCopyFontsParam = Code("rFON");
constexpr ScriptID kCopyLinksParam = Code("rLIN");
constexpr ScriptID kUpdateLinksParam = Code("rUGR");
constexpr ScriptID kHiddenParam = Code("rHIL");
constexpr ScriptID kQLMLParam = Code("rQLM");
constexpr ScriptID kPDFParam = Code("rPDF");
constexpr ScriptID kPresetParam = Code("rSty");
constexpr ScriptID kReportParam = Code("rREP");

constexpr int32 kFileFromPath = ScriptData::kFileFromPath;
// The file-version mode for an engine that says yes to its test, and for any other.
constexpr int32 kEngineVersionMode = 2;
constexpr int32 kPlainVersionMode = 0;
// The "vclb" switch: 0 true, 1 false; 2 (not given) is never handed on.
constexpr int32 kSwitchOn = 0, kSwitchOff = 1, kSwitchNotGiven = 2;
// The preflight source data's value while it names a book.
constexpr uint64 kBookSourceValue = 1;

// The run's result codes that mean a package was made: a document's success and its PDF warnings
// only; a book's success alone (its other codes are failures, its PDF's among them).
bool IsSuccessfulRun(int32 code) {
  return code == package::kPackageSuccess || code == package::kPackagePDFWarnings;
}
bool IsSuccessfulBookRun(int32 code) { return code == package::kBookPackageSuccess; }

// Makes the preset "rSty" names the session's current PDF preset; an unknown name changes nothing.
void ApplyPDFPresetName(IScriptRequestData* data) {
  ScriptData value;
  QRString name;
  if (data->ExtractRequestData(kPresetParam, &value) != kSuccess || value.GetQRString(&name) != kSuccess)
    name = QRString(std::string_view(""));
  ISession* session = GetExecutionContextSession();
  InterfacePtr<IQRUnknown> workspace(session ? session->QueryWorkspace() : nullptr);
  InterfacePtr<IPDFPresetList> presets(workspace.get(), kPDFPresetListIID);
  InterfacePtr<IPDFExportPrefs> prefs(
      static_cast<IPDFExportPrefs*>(QuerySessionPreferences(kPDFExportPrefsIID)));
  if (!presets || !prefs || presets->FindPreset(name) < 0 || prefs->GetPresetName() == name) return;
  CmdUtils::AutoUndoSequencePtr sequence(session->GetWorkspaceDataBase());
  prefs->SetPresetName(name);
}

// A boolean parameter; `fallback` when it is missing or not a boolean.
bool16 Flag(IScriptRequestData* data, ScriptID code, bool16 fallback) {
  ScriptData value;
  bool16 flag = fallback;
  if (data->ExtractRequestData(code, &value) != kSuccess || value.GetBoolean(&flag) != kSuccess)
    return fallback;
  return flag;
}

// Finishes the file-version utility's check-in of the folder however the method ends.
class VersionCheckIn {
 public:
  explicit VersionCheckIn(const QLFile& folder)
      : fFolder(folder), fUtils(UtilsBoss::QueryUtils<ISaveUtils>()) {}
  ~VersionCheckIn() {
    if (!fUtils) return;
    fUtils->VersionFolderDone(fFolder);
    fUtils->VersionFolderNote(fFolder, QRString(""));
    fUtils->VersionDone();
  }
  ISaveUtils* Utils() const { return fUtils.get(); }
  VersionCheckIn(const VersionCheckIn&) = delete;
  VersionCheckIn& operator=(const VersionCheckIn&) = delete;

 private:
  QLFile fFolder;
  InterfacePtr<ISaveUtils> fUtils;
};

class DocAddOnScriptProvider : public CScriptProvider {
 public:
  using CScriptProvider::CScriptProvider;

  ErrorCode HandleMethod(ScriptID methodID, IScriptRequestData* data, IScript* target) override {
    if (methodID != kPackageMethod || !data || !target)
      return CScriptProvider::HandleMethod(methodID, data, target);
    return Package(data, target);
  }

 private:
  static ErrorCode Missing(IScriptRequestData* data, ScriptID code) {
    InterfacePtr<IScriptRequestUtils> utils(UtilsBoss::QueryUtils<IScriptRequestUtils>());
    return utils ? utils->ReportMissingParameter(data, code) : kMissingScriptParameterError;
  }
  static ErrorCode Bad(IScriptRequestData* data, ScriptID code, ErrorCode error) {
    InterfacePtr<IScriptRequestUtils> utils(UtilsBoss::QueryUtils<IScriptRequestUtils>());
    return utils ? utils->ReportBadParameter(data, code, error) : error;
  }
  static void Answer(IScriptRequestData* data, IScript* target, bool ok) {
    data->AppendReturnData(target, kPackageMethod, ScriptData::Boolean(ok));
  }

  // True when the document's inventory is clean: nothing missing, modified or in need of care.
  static bool IsDocumentClean(IDocument* document) {
    InterfacePtr<IVeluPreflight> facade(
        static_cast<IVeluPreflight*>(CreateObject(kVeluPreflightBoss, kVeluPreflightIID)));
    if (!facade || !document) return false;
    facade->Init(document);
    facade->Preflight();
    return facade->IsAllClean() && ErrorUtils::QRGetGlobalErrorCode() == kSuccess;
  }

  // Names the book as the source of the book inventory while it lives, and no book afterwards.
  class BookSource {
   public:
    explicit BookSource(IQRUnknown* book) {
      ISession* session = GetExecutionContextSession();
      InterfacePtr<IQRUnknown> application(session ? session->QueryApplication() : nullptr);
      fSource.reset(static_cast<IPreflightSrcData*>(
          application ? application->QueryInterface(kPreflightSrcDataIID) : nullptr));
      if (fSource) fSource->Set(book, kBookSourceValue);
    }
    ~BookSource() {
      // No book and no value: a later report of a document is a document report again.
      if (fSource) fSource->Set(nullptr, 0);
    }
    BookSource(const BookSource&) = delete;
    BookSource& operator=(const BookSource&) = delete;

   private:
    InterfacePtr<IPreflightSrcData> fSource;
  };

  // Scripts of the host's current version (or later) have the book list its own documents.
  static bool IsCurrentScript(const ScriptInfo& context) { return !(context.GetVersion() < kScriptFormatID); }

  static bool IsBookClean(IQRUnknown* book, const ScriptInfo& context) {
    if (!book) return false;
    InterfacePtr<IVeluBookPreflight> facade(
        static_cast<IVeluBookPreflight*>(CreateObject(kVeluBookPreflightBoss, kVeluBookPreflightIID)));
    if (!facade) return false;
    const BookSource source(book);
    if (IsCurrentScript(context)) facade->SetOwnContentListMode(kTrue);
    facade->SetBook(book);
    facade->Preflight();
    return facade->IsAllClean() && ErrorUtils::QRGetGlobalErrorCode() == kSuccess;
  }

  static bool PackageBook(IScriptRequestData* data, IQRUnknown* book, const QLFile& folder,
                          const ScriptInfo& context) {
    InterfacePtr<IVeluPackageBook> engine(
        static_cast<IVeluPackageBook*>(CreateObject(kVeluPackageBookBoss, kVeluPackageBookIID)));
    if (!engine) return false;
    const BookSource source(book);
    if (IsCurrentScript(context)) engine->SetOwnContentListMode(kTrue);
    engine->SetBook(book);
    engine->SetBookCopyFonts(Flag(data, kCopyFontsParam, kTrue));
    engine->SetBookCopyLinkedGraphics(Flag(data, kCopyLinksParam, kTrue));
    engine->SetBookUpdateGraphicLinks(Flag(data, kUpdateLinksParam, kTrue));
    engine->SetBookIncludeHiddenContent(Flag(data, kHiddenParam, kTrue));
    engine->SetIncludeQLML(Flag(data, kQLMLParam, kFalse));
    const bool16 pdf = Flag(data, kPDFParam, kFalse);
    engine->SetIncludePDF(pdf);
    if (pdf) ApplyPDFPresetName(data);
    engine->SetPackageFolder(folder);
    // A failed run removed what it made, or kept a package without a document's copy: either way
    // there is no whole package to describe.
    if (!IsSuccessfulBookRun(engine->Package())) return false;
    if (!Flag(data, kReportParam, kTrue)) return true;
    InterfacePtr<IPackageReport> writer(
        static_cast<IPackageReport*>(CreateObject(kPackageReportBoss, kPackageReportIID)));
    return writer && writer->WriteBookInstructions(engine, &folder, kFalse);
  }

  ErrorCode Package(IScriptRequestData* data, IScript* target) {
    ScriptData location;
    if (data->ExtractRequestData(kFolderParam, &location) != kSuccess) return Missing(data, kFolderParam);
    QLFile folder;
    if (ErrorCode e = location.GetFile(&folder, kFileFromPath); e != kSuccess)
      return Bad(data, kFolderParam, e);

    const ScriptInfo& context = data->GetRequestContext();
    const ScriptID type = target->GetObjectType(context);
    InterfacePtr<IDocument> document(target, kDocumentIID);
    InterfacePtr<IQRUnknown> book(target, kBookContentIID);
    const bool clean = (type == ScriptCodes::kDocumentType && IsDocumentClean(document)) ||
                       (type == ScriptCodes::kBookType && IsBookClean(book, context));
    if (!Flag(data, kIgnoreProblemsParam, kTrue) && !clean) {
      Answer(data, target, false);
      return kSuccess;
    }

    VersionCheckIn versions(folder);
    if (ISaveUtils* utils = versions.Utils()) {
      ScriptData comment;
      QRString note;
      const bool hasComment = data->ExtractRequestData(kVersionCommentParam, &comment) == kSuccess &&
                              comment.GetQRString(&note) == kSuccess;
      ScriptData given;
      bool16 on = kFalse;
      int32 state = kSwitchNotGiven;
      if (data->ExtractRequestData(kVersionSwitchParam, &given) == kSuccess &&
          given.GetBoolean(&on) == kSuccess)
        state = on ? kSwitchOn : kSwitchOff;
      IScriptEngine* engine = context.engineContext.QueryScriptEngine();
      const int32 mode = engine && engine->EngineTest() ? kEngineVersionMode : kPlainVersionMode;
      utils->SetVersionMode(&mode);
      if (hasComment) utils->VersionNote(note, folder);
      if (state != kSwitchNotGiven) utils->SetVersionSwitch(folder, &state);
    }

    bool ok = false;
    if (type == ScriptCodes::kDocumentType && document) ok = PackageDocument(data, document, folder);
    if (type == ScriptCodes::kBookType && book) ok = PackageBook(data, book, folder, context);
    Answer(data, target, ok);
    return kSuccess;
  }

  static bool PackageDocument(IScriptRequestData* data, IDocument* document, const QLFile& folder) {
    InterfacePtr<IVeluPackage> engine(
        static_cast<IVeluPackage*>(CreateObject(kVeluPackageBoss, kVeluPackageIID)));
    if (!engine) return false;
    engine->SetDocument(document);
    engine->SetCopyFonts(Flag(data, kCopyFontsParam, kTrue));
    engine->SetCopyLinkedGraphics(Flag(data, kCopyLinksParam, kTrue));
    engine->SetUpdateGraphicLinks(Flag(data, kUpdateLinksParam, kTrue));
    engine->SetIncludeHiddenContent(Flag(data, kHiddenParam, kTrue));
    engine->SetIncludeQLML(Flag(data, kQLMLParam, kFalse));
    const bool16 pdf = Flag(data, kPDFParam, kFalse);
    engine->SetIncludePDF(pdf);
    if (pdf) ApplyPDFPresetName(data);
    engine->SetPackageFolder(folder);
    // A refused, failed or cancelled run made no package (or removed what it made): there is
    // nothing to describe, so no instructions are written and the answer is false.
    if (!IsSuccessfulRun(engine->Package())) return false;
    if (!Flag(data, kReportParam, kTrue)) return true;
    InterfacePtr<IPackageReport> writer(
        static_cast<IPackageReport*>(CreateObject(kPackageReportBoss, kPackageReportIID)));
    return writer && writer->WriteDocumentInstructions(engine, &folder, kFalse);
  }
};

const preflight::FactoryRecord<DocAddOnScriptProvider> gDocAddOnScriptProviderRecord{
    kDocAddOnScriptProviderImpl};

}  // namespace
