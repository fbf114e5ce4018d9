// The host's exporter, provider of kQLMLExportService: a PDF of a document's pages and its QLML form,
// each as a background task. What the task needs of the document is taken on the caller's thread
// (the pages' drawings, the document's description), so the task never touches the document.
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>
#include <system_error>

#include "document/DocumentData.h"
#include "document/DocumentFile.h"
#include "document/DocumentModel.h"
#include "export/ExportIDs.h"
#include "export/ExportPreset.h"
#include "export/PageRange.h"
#include "export/PdfWriter.h"
#include "export/QlmlWriter.h"
#include "graphics/CapturePort.h"
#include "host/HostIDs.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/IDocumentList.h"
#include "host/IDrawMgr.h"
#include "host/IDrawSetup.h"
#include "host/IDrawTargetPort.h"
#include "host/IOffscreenPort.h"
#include "host/IPDFExportPrefs.h"
#include "host/IPDFPresetList.h"
#include "host/IPageItem.h"
#include "host/IQLMLExportService.h"
#include "host/IServiceRegistry.h"
#include "host/ISessionPrefCmdData.h"
#include "host/ISessionPrefValue.h"
#include "host/IViewPort.h"
#include "host/PreferenceUtils.h"
#include "host/Session.h"
#include "host/ShellGraphicsContext.h"
#include "kernel/Kernel.h"
#include "script/ScriptFiles.h"
#include "task/Tasks.h"

namespace hostexport {

// A cursor passes through the text once, taking a number, an optional "-" with a second number,
// and then the end or a comma. Chosen pages are first marked in a table, so order and repeats in
// the text don't matter: with 5 pages, "4, 1-2, 2" marks pages 1, 2 and 4 and gives indexes 0, 1,
// 3. An empty text, a trailing comma, "3-1" or page 6 of 5 gives false, and `out` then keeps what
// it held, since it is cleared after the last check.
bool ParsePageRange(const std::string& pageSpec, size_t count, std::vector<size_t>* out) {
  std::vector<bool> chosen(count, false);
  size_t at = 0;
  auto skipSpaces = [&] {
    while (at < pageSpec.size() && pageSpec[at] == ' ') ++at;
  };
  auto number = [&](size_t* n) {
    skipSpaces();
    const size_t start = at;
    size_t v = 0;
    // At most nine digits are taken, so `v` can't pass 999999999 and fits even a 32-bit size_t. A
    // tenth digit stays unread and makes the text malformed.
    while (at < pageSpec.size() && pageSpec[at] >= '0' && pageSpec[at] <= '9' && at - start < 9)
      v = v * 10 + size_t(pageSpec[at++] - '0');
    skipSpaces();
    *n = v;
    return at > start && v >= 1 && v <= count;
  };
  bool any = false;
  while (true) {
    size_t first = 0, last = 0;
    if (!number(&first)) return false;
    last = first;
    if (at < pageSpec.size() && pageSpec[at] == '-') {
      ++at;
      if (!number(&last) || last < first) return false;
    }
    // Both ends have been held to 1..count by `number`, so p - 1 stays inside the table.
    for (size_t p = first; p <= last; ++p) chosen[p - 1] = true;
    any = true;
    if (at == pageSpec.size()) break;
    if (pageSpec[at] != ',') return false;
    ++at;
  }
  out->clear();
  for (size_t i = 0; i < count; ++i) {
    if (chosen[i]) out->push_back(i);
  }
  return any;
}

namespace {

// A file beside the target that the task writes and then renames over it; made exclusively, so
// nothing already there is written through.
std::filesystem::path PartFileFor(const std::filesystem::path& target) {
  // Tasks may name their part files at the same time, so the counter is atomic; together with the
  // process ID it keeps the names of running tasks apart.
  static std::atomic<unsigned> counter{0};
  std::filesystem::path part = target;
  // The suffix extends the file name and adds no path element, so the part lies in the target's
  // own directory and the rename stays on one file system. For out.pdf in process 4711 the first
  // name is out.pdf.part-4711-1.
  part += ".part-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
  return part;
}

// Renames the written part over the target; false with the reason (the part is removed).
bool Publish(const std::filesystem::path& part, const std::filesystem::path& target, std::string* why) {
  std::error_code ec;
  // On POSIX a rename replaces an existing target in one step, so a reader finds the former file
  // or the finished one, not a half-written one.
  std::filesystem::rename(part, target, ec);
  if (!ec) return true;
  std::filesystem::remove(part, ec);
  *why = target.string() + ": cannot be written: " + ec.message();
  return false;
}

// Runs before a task is started, so a bad target comes back as the export method's own error code
// and not as a later alert.
ErrorCode CheckTarget(const QLFile& target) {
  if (target.IsEmpty() || target.GetPath().filename().empty()) return kInvalidParameterError;
  std::error_code ec;
  // A bare file name has an empty parent path, which is no directory, so it is refused here too.
  if (!std::filesystem::is_directory(target.GetPath().parent_path(), ec)) return kFileNotFoundError;
  // symlink_status doesn't follow links, so a symbolic link at the target counts as no regular
  // file and is refused. A target that doesn't exist yet passes, and so does a regular file, which
  // Publish later replaces.
  const auto st = std::filesystem::symlink_status(target.GetPath(), ec);
  if (!ec && std::filesystem::exists(st) && !std::filesystem::is_regular_file(st))
    return kInvalidParameterError;
  return kSuccess;
}

}  // namespace

// Draws into a capture port instead of onto a surface, which leaves a graphic tree that WritePdf
// can replay later. `out` is filled after the drawing has succeeded, so a false answer leaves it
// as it was.
bool RecordPage(IDataBase* db, UID pageUID, RecordedPage* out) {
  auto* page = hostdoc::PeekData<hostdoc::PageData>(db, pageUID, hostdoc::kPageDataIID);
  if (!page) return false;
  const QRRect area = page->Read().bounds;
  const QRMatrix toSpread = page->Read().toSpread;
  const std::optional<QRMatrix> spreadToPage = toSpread.Inverse();
  // Without an inverse there is no way back from the spread to the page, and an empty area gives
  // no PDF page size.
  if (!spreadToPage || area.Width() <= 0 || area.Height() <= 0) return false;
  qgm::Ref<qgm::Graphic> recording = qgm::Graphic::MakeGroup();
  qgm::Ref<qgm::CapturePort> capture = qgm::CapturePort::Make(recording);
  InterfacePtr<IOffscreenPort> helper(
      static_cast<IOffscreenPort*>(CreateObject(kOffscreenPortBoss, kOffscreenPortIID)));
  InterfacePtr<IDrawMgr> drawer(helper.get(), kDrawManagerIID);
  InterfacePtr<IDrawSetup> setup(helper.get(), kDrawSetupIID);
  InterfacePtr<IDrawTargetPort> target(helper.get(), kDrawTargetPortIID);
  InterfacePtr<IQRUnknown> view(helper.get(), kViewPortIID);
  if (!helper || !drawer || !setup || !target) return false;
  setup->SetSettings(0, 1, 1);
  target->SetTarget(qgm::ToHandle(capture.get()));
  const QRMatrix none(0, 0, 0, 0, 0, 0);
  helper->SetPageArea(&area, &toSpread, &none);
  ShellGraphicsContext context(nullptr, nullptr, view.get(), QRMatrix(), nullptr);
  // Draw is given the page's spread, not the page, which is why `toPage` has to start from spread
  // coordinates.
  if (!drawer->Draw(UIDRef(db, page->Read().spread), &context, DrawFlags::kDrawForOutput)) return false;
  out->drawing = recording;
  out->width = area.Width();
  out->height = area.Height();
  // Spread coordinates go back to the page's own, then the area's top left corner moves to the
  // origin. With bounds from (-306, -396) to (306, 396) and a toSpread that shifts x by 306, the
  // spread point (306, 0) becomes (0, 0) on the page and (306, 396) in the PDF, the middle of the
  // sheet.
  out->toPage = spreadToPage->Then(QRMatrix::MakeTranslate(-area.Left(), -area.Top()));
  return true;
}

namespace {

// A reference into a database whose root is not a document gives null, which ExportQLML answers
// with kInvalidParameterError. The reference's own UID plays no part; the root object is the one
// taken.
InterfacePtr<IDocument> DocumentOf(const UIDRef& ref) {
  IDataBase* db = ref.GetDataBase();
  if (!db || db->GetRootClass() != kDocBoss) return InterfacePtr<IDocument>();
  return InterfacePtr<IDocument>(static_cast<IDocument*>(db->Instantiate(db->GetRootUID(), kDocumentIID)));
}

// Drops the last extension alone: "Report.v2.doc" gives "Report.v2".
std::string BaseNameOf(IDocument* document) {
  QRString name;
  document->GetName(&name);
  return std::filesystem::path(name.GetUTF8String()).stem().string();
}

// An export task's failure: the error alert every failure posts, the code the task ends with.
void Fail(hosttask::TaskContext& task, ErrorCode code, const std::string& why) {
  task.PostAlert(TaskAlertType::kError, QRString(why));
  ErrorUtils::QRSetGlobalErrorCode(code);
}

class ExportService final : public CQRUnknown<IQLMLExportService> {
 public:
  using CQRUnknown::CQRUnknown;

  ErrorCode ExportPDF(int32, const UIDRef& presetRef, int32, const QLFile& target, TaskInfo* out,
                      IDocument* given) override {
    // Cleared first, so a caller that gets an early error doesn't go on with an old task's data.
    if (out) *out = TaskInfo();
    InterfacePtr<IDocument> document = given ? InterfacePtr<IDocument>::Share(given) : ActiveDocument();
    if (!document) return kInvalidParameterError;
    if (const ErrorCode e = CheckTarget(target)) return e;
    IDataBase* db = document->GetDocDataBase();
    std::vector<UID> pages = hostdoc::AllPages(db);
    // The session's page range; a range that names no page of this document exports every page.
    InterfacePtr<ISessionPrefValue> range(
        static_cast<ISessionPrefValue*>(QuerySessionPreferences(kSessionPrefValueIID)));
    std::vector<size_t> chosen;
    // The indexes come back ascending, so the PDF keeps document order even for a range typed as
    // "5, 1-3".
    if (range && range->GetValue() == ISessionPrefValue::kPageRange &&
        ParsePageRange(range->GetString().GetUTF8String(), pages.size(), &chosen)) {
      std::vector<UID> picked;
      for (size_t i : chosen) picked.push_back(pages[i]);
      pages = std::move(picked);
    }
    // Shared ownership lets the task's function be copied without copying the recordings, and
    // keeps them alive after this method has returned.
    auto recorded = std::make_shared<std::vector<RecordedPage>>();
    for (UID page : pages) {
      RecordedPage r;
      // A page that can't be recorded is left out and the others are still exported. The task
      // fails for lack of pages when none is left.
      if (RecordPage(db, page, &r)) recorded->push_back(std::move(r));
    }
    PdfSettings settings;
    settings.version = PresetVersion(presetRef);
    settings.title = BaseNameOf(document.get());
    settings.creator = "Quillane";
    InterfacePtr<ISessionPrefCmdData> view(
        static_cast<ISessionPrefCmdData*>(QuerySessionPreferences(kSessionPrefCmdDataIID)));
    const bool openAfter = view && view->GetFlag();
    const std::filesystem::path file = target.GetPath();
    // The function captures values and the shared recordings, not `document` or `db`. Errors from
    // here on reach the user through Fail.
    TaskInfo task = hosttask::StartTask(
        QRString("Export PDF"), [recorded, settings, file, openAfter](hosttask::TaskContext& t) {
          if (t.WasCancelled()) return;
          if (recorded->empty())
            return Fail(t, kFailure, file.filename().string() + ": the document has no page to export");
          const std::filesystem::path part = PartFileFor(file);
          std::string why;
          const size_t total = recorded->size();
          const bool written = WritePdf(
              *recorded, settings, part,
              [&](size_t done) {
                // The extra share in the divisor is kept for renaming the part: with 4 pages the
                // steps are 0.2, 0.4, 0.6 and 0.8.
                t.SetCompletion(double(done) / double(total + 1));
                return !t.WasCancelled();
              },
              &why);
          if (!written) {
            std::error_code ec;
            std::filesystem::remove(part, ec);
            // A stop through the progress callback also makes WritePdf answer false, with an empty
            // reason, so cancellation is tested before Fail to avoid a blank alert.
            if (t.WasCancelled()) return;
            return Fail(t, kFileWriteError, why);
          }
          // Catches a cancellation that came after the last progress call. Beyond this point the
          // target is replaced.
          if (t.WasCancelled()) {
            std::error_code ec;
            std::filesystem::remove(part, ec);
            return;
          }
          if (!Publish(part, file, &why)) return Fail(t, kFileWriteError, why);
          // The export already counts as done here, so a failure to open the file is dropped.
          if (openAfter) {
            std::string ignored;
            (void)hostscript::OpenWithDefaultApplication(file, &ignored);
          }
        });
    if (out) *out = task;
    // Success means that the task was started, not that the file has been written.
    return task.IsValid() ? kSuccess : kFailure;
  }

  ErrorCode ExportQLML(const UIDRef& ref, const QLFile& target, bool16, TaskInfo* out) override {
    if (out) *out = TaskInfo();
    InterfacePtr<IDocument> document = DocumentOf(ref);
    if (!document) return kInvalidParameterError;
    if (const ErrorCode e = CheckTarget(target)) return e;
    // The description is taken as finished text during the call, so later edits to the document
    // don't reach the file.
    auto text = std::make_shared<std::string>(
        qdoc::WriteDocumentFile(hostdoc::DescribeDocument(document->GetDocDataBase(), &target.GetPath())));
    const std::filesystem::path file = target.GetPath();
    TaskInfo task = hosttask::StartTask(QRString("Export QLML"), [text, file](hosttask::TaskContext& t) {
      if (t.WasCancelled()) return;
      const std::filesystem::path part = PartFileFor(file);
      std::string why;
      const bool written = WriteQlml(
          *text, part,
          [&](double f) {
            // The last hundredth is left for saving and renaming, which follow the final progress
            // call.
            t.SetCompletion(f * 0.99);
            return !t.WasCancelled();
          },
          &why);
      // WriteQlml doesn't ask about cancellation while it saves, so a finished part may still have
      // to be thrown away here.
      if (!written || t.WasCancelled()) {
        std::error_code ec;
        std::filesystem::remove(part, ec);
        if (t.WasCancelled()) return;
        return Fail(t, kFileWriteError, why);
      }
      if (!Publish(part, file, &why)) return Fail(t, kFileWriteError, why);
    });
    if (out) *out = task;
    return task.IsValid() ? kSuccess : kFailure;
  }

 private:
  // With no session or no document list the result is null, and ExportPDF then answers
  // kInvalidParameterError.
  static InterfacePtr<IDocument> ActiveDocument() {
    ISession* session = GetExecutionContextSession();
    InterfacePtr<IQRUnknown> app(session ? session->QueryApplication() : nullptr);
    InterfacePtr<IDocumentList> list(app.get(), kDocumentListIID);
    return InterfacePtr<IDocument>(list ? list->QueryActiveDoc() : nullptr);
  }
  // The preset's PDF version; the session's preset when the reference names none.
  static int32 PresetVersion(const UIDRef& ref) {
    UIDRef chosen = ref;
    if (chosen.IsNull()) {
      InterfacePtr<IPDFExportPrefs> prefs(
          static_cast<IPDFExportPrefs*>(QuerySessionPreferences(kPDFExportPrefsIID)));
      InterfacePtr<IPDFPresetList> list(
          static_cast<IPDFPresetList*>(QuerySessionPreferences(kPDFPresetListIID)));
      if (prefs && list) chosen = list->GetPresetRef(list->FindPreset(prefs->GetPresetName()));
    }
    InterfacePtr<IPDFExportPreset> preset(
        chosen.IsNull() ? nullptr : static_cast<IPDFExportPreset*>(chosen.Instantiate(kPDFExportPresetIID)));
    // When no preset can be found the export still goes ahead, as PDF 1.4.
    return preset ? preset->GetVersion() : IPDFExportPreset::kPDF14;
  }
};

class ExportServiceProvider final : public CServiceProvider {
 public:
  using CServiceProvider::CServiceProvider;
  void GetName(QRString* name) override {
    if (name) *name = QRString("ExportService");
  }
  ServiceID GetServiceID(ServiceID* out) override {
    if (out) *out = kQLMLExportService;
    return kQLMLExportService;
  }
  // Both export methods read the document during the call itself, before their task starts.
  ThreadingPolicy GetThreadingPolicy() const override { return ThreadingPolicy::kMainThreadOnly; }
};

// The class ties the two implementations together by ID: the provider answers for the service's
// name and ID, and ExportService does the work. The IDs in the class entry have to match those of
// the implementations pushed above it.
void DefineExporter(hostkernel::DefinitionSet& set) {
  using hostkernel::MakeHostImplementation;
  set.implementations.push_back(
      MakeHostImplementation<ExportService>(kExportServiceImpl, "kExportServiceImpl"));
  set.implementations.push_back(MakeHostImplementation<ExportServiceProvider>(kExportServiceProviderImpl,
                                                                              "kExportServiceProviderImpl"));
  set.classes.push_back({kExportServiceBoss,
                         "kExportServiceBoss",
                         {},
                         {{IZorpServiceProvider::kDefaultIID, kExportServiceProviderImpl},
                          {kQLMLExportServiceIID, kExportServiceImpl}}});
}

const hostkernel::HostDefinitions gExporterDefinitions{"export", &DefineExporter};

}  // namespace
}  // namespace hostexport
