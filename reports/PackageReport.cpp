// The printing-instructions writer: the head lines from the form, the sections of the inventory and
// the numbered list of the package's files, written into the package folder after a run.
#include <exception>
#include <vector>

#include "host/IBookContent.h"
#include "host/IBookPaginationOptions.h"
#include "host/IDocument.h"
#include "host/ISaveUtils.h"
#include "host/ISignalMgr.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "host/WFileUtility.h"
#include "package/IJobTicket.h"
#include "package/IPackageData.h"
#include "package/IVeluBookPreflight.h"
#include "package/IVeluPackage.h"
#include "package/IVeluPackageBook.h"
#include "package/IVeluPreflight.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"
#include "reports/BookSections.h"
#include "reports/IPackageReport.h"
#include "reports/InstructionsFileName.h"
#include "reports/InstructionsSections.h"
#include "reports/ReportFrame.h"
#include "reports/ReportKeys.h"

namespace {

using namespace reports;
using namespace reports::keys;

// The comment and the check-in kind the instructions file is versioned with; not translated.
constexpr const char* kVersionComment = "Package version.";
constexpr int32 kVersionKind = 2;
// The package's folders, by their literal names.
constexpr const char16_t* kFontsFolderName = u"Document fonts";
constexpr const char16_t* kLinksFolderName = u"Links";
constexpr const char16_t* kProfilesFolderName = u"Output Profiles";

// Sends the end signal when the writing ends, however it ends.
class EndSignal {
 public:
  // The signal manager is borrowed, not held: the interface pointer it comes from must be declared
  // before this object, so that it is destroyed after it.
  EndSignal(ISignalMgr* signals, ServiceID signal) : fSignals(signals), fSignal(signal) {}
  // Does nothing without a signal manager. The result is dropped because the writing is already
  // over and a refusal has nothing left to stop.
  ~EndSignal() {
    if (fSignals) (void)fSignals->SendSignal(fSignal, ISignalMgr::kStopOnRefusal);
  }
  // A copy would send the end signal a second time from its own destructor.
  EndSignal(const EndSignal&) = delete;
  EndSignal& operator=(const EndSignal&) = delete;

 private:
  ISignalMgr* fSignals;
  ServiceID fSignal;
};

// Reads one field through a pointer to its getter. Without a form it gives an empty text, so
// callers can write their rows without testing for the form.
QRString FormField(IJobTicket* form, QRString (IJobTicket::*get)() const) {
  return form ? (form->*get)() : QRString("");
}

// Rows 12 to 32 of the head: the form's contact data and instructions.
void WriteFormLines(ReportLineWriter& w, IJobTicket* form) {
  // The calls run in a fixed order and none is skipped for an empty field, which keeps each item
  // on its row: the address heading is row 16, the four address lines are 17 to 20, the phone is
  // 22. Adding or leaving out a call shifts the rows after it.
  w.WriteReportLine(Tr(kVuContactInfo));
  w.WriteBlank();
  WriteLabelled(w, kVuCompanyName, FormField(form, &IJobTicket::GetCompanyName));
  WriteLabelled(w, kVuContact, FormField(form, &IJobTicket::GetContact));
  w.WriteReportLine(Tr(kVuAddress));
  for (auto get : {&IJobTicket::GetAddressLine1, &IJobTicket::GetAddressLine2, &IJobTicket::GetAddressLine3,
                   &IJobTicket::GetAddressLine4})
    w.WriteReportLine(FormField(form, get));
  w.WriteBlank();
  WriteLabelled(w, kVuPhone, FormField(form, &IJobTicket::GetPhone));
  WriteLabelled(w, kVuFax, FormField(form, &IJobTicket::GetFax));
  WriteLabelled(w, kVuEmail, FormField(form, &IJobTicket::GetEmail));
  w.WriteBlank();
  w.WriteReportLine(Tr(kVuPackageInstructions));
  w.WriteBlank();
  for (auto get : {&IJobTicket::GetInstructions1, &IJobTicket::GetInstructions2,
                   &IJobTicket::GetInstructions3, &IJobTicket::GetInstructions4})
    w.WriteReportLine(FormField(form, get));
  w.WriteBlank();
}

QRString FileNameText(const QLFile& file) { return QRString(file.GetFileNameT()); }

// One numbered line of the file list: "3. name; File Type: kind; Size: 12K".
void WriteFileLine(ReportLineWriter& w, uint32 number, const QRString& name, const char* kindKey,
                   const QLFile& sized) {
  Line line;
  line.Num(number).Lit(". ").Text(name).Lit("; ").Key(kVuFileType).Key(kindKey).Lit("; ").Key(kVuFileSize);
  // The size comes from `sized`, which need not be the file whose name is shown: the book's line
  // shows the name of the book file but measures the copy in the package folder.
  line.Text(SizeText(sized));
  w.WriteLine(&line.Get());
}

// Both extensions carry their dot, since they are appended straight to a name whose own extension
// has been cut.
constexpr const char16_t* kQLMLExtension = u".qlml";
constexpr const char16_t* kPDFExtension = u".pdf";

// The exports of one kind under the names the run recorded. A run that recorded none of an export it
// was asked for is listed under the export's plain name when a file of that name is in the folder.
void WriteExportLines(ReportLineWriter& w, uint32* number, const IPackageData::FileList* recorded,
                      bool16 asked, const QLFile& packageFolder, const QRString& publicationFileName,
                      const char16_t* extension, const char* kindKey) {
  // Recorded exports win: they are listed as they are and `asked` is not looked at. The counter
  // comes by pointer because the number of lines written here varies and the caller's list goes on
  // from it.
  if (recorded && !recorded->empty()) {
    for (const QLFile& f : *recorded) WriteFileLine(w, (*number)++, FileNameText(f), kindKey, f);
    return;
  }
  if (!asked) return;
  std::u16string base = publicationFileName.Units();
  // Only the last extension is cut, so "Atlas.v2.abc" gives "Atlas.v2.pdf" for the PDF export. A
  // dot in first place is no extension: ".abc" stays whole and becomes ".abc.pdf".
  if (size_t point = base.rfind(u'.'); point != std::u16string::npos && point > 0) base.erase(point);
  QLFile plain = packageFolder;
  plain.AppendName(base + extension);
  // A missing file writes no line and uses up no number, so the list has no gaps.
  if (plain.Exists()) WriteFileLine(w, (*number)++, FileNameText(plain), kindKey, plain);
}

// A book engine's packaged-file list; an empty one when the engine has no book.
const IPackageBookData::FileList& BookList(const IPackageBookData::FileList* list) {
  // Static, because a reference to it is returned and must outlive the call.
  static const IPackageBookData::FileList kNone;
  return list ? *list : kNone;
}

// What the document's run recorded (IPackageData); empty lists when it recorded nothing.
const IPackageData* RunRecord(IDocument* document) {
  // This interface pointer gives up its reference on return, so the caller gets a borrowed
  // pointer, possibly null. Both callers test it before use.
  InterfacePtr<IPackageData> data(document, kPackageDataIID);
  // The data lives as long as the document's boss, which the engine's caller holds.
  return data.get();
}

// Both writers take the same course: signal the start, settle a name that clashes with nothing,
// open the stream, then write the head, the form's lines, the inventory sections and the numbered
// file list. The class has no fields; what it writes comes from the engine, the publication and
// the form on each call.
class PackageReport : public PackageUnknown<IPackageReport> {
 public:
  using PackageUnknown::PackageUnknown;

  bool16 WriteBookInstructions(IVeluPackageBook* engine, const QLFile* folder, bool16 showAlert) override;
  bool16 WriteDocumentInstructions(IVeluPackage* engine, const QLFile* folder, bool16 showAlert) override;

 private:
  // Kept apart from the naming and signalling so that the stream, a local of this method, is
  // released before the caller versions the file. `form` may be null; `file` is the full path with
  // the final name.
  bool WriteDocumentFile(IVeluPackage* engine, IDocument* document, IJobTicket* form, const QLFile& file,
                         bool16 showAlert);
};

bool16 PackageReport::WriteBookInstructions(IVeluPackageBook* engine, const QLFile* folder,
                                            bool16 showAlert) {
  // Without an engine or a book the method returns before either signal is sent, so receivers see
  // both signals or neither.
  InterfacePtr<IBookContent> book(engine ? engine->GetBook() : nullptr, kBookContentIID);
  if (!book) return kFalse;
  InterfacePtr<IJobTicket> form = QueryJobTicket();
  InterfacePtr<ISignalMgr> signals(this, kSignalMgrIID);
  // The result is ignored: a refusal does not keep the file from being written.
  if (signals) (void)signals->SendSignal(kBeforeWriteBookInstructionsSignal, ISignalMgr::kStopOnRefusal);
  // From here on every way out sends the end signal, including the failures below. It stands after
  // `signals`, whose pointer it borrows.
  EndSignal end(signals.get(), kAfterWriteBookInstructionsSignal);

  // `folder` moves only the instructions file. The book copy listed further down is still measured
  // in the engine's package folder, so the two paths must not be merged.
  const QLFile packageFolder = engine->GetPackageFolder();
  const QLFile target = folder ? *folder : packageFolder;
  if (target.IsEmpty()) return kFalse;
  // A name never set becomes the form's default; an empty one stands for no name as well, so the
  // file never takes the folder's own name.
  QRString formName = form ? form->GetFileName() : QRString();
  if (form && formName.IsNull()) {
    form->EnsureDefaultFileName();
    formName = form->GetFileName();
  }
  const QRString bookName = book->GetBookName();
  // The three folder names are reserved whether or not the run made the folders.
  std::vector<std::u16string> taken = {bookName.Units(), book->GetBookFile().GetFileNameT(), kFontsFolderName,
                                       kLinksFolderName, kProfilesFolderName};
  // A list may be null here, so each is tested. All names go into one set of reserved names,
  // whichever folder the files lie in.
  for (const IPackageBookData::FileList* list : {engine->GetPackagedDocuments(), engine->GetPackagedFonts(),
                                                 engine->GetPackagedLinks(), engine->GetPackagedProfiles()})
    if (list)
      for (const QLFile& f : *list) taken.push_back(f.GetFileNameT());
  QLFile file = target;
  // A form name equal to the book's, say "Atlas", becomes "Atlas.txt". If "Atlas.txt" is reserved
  // too, the counter goes after the whole name and the extension is repeated: "Atlas.txt1.txt".
  file.AppendName(MakeInstructionsFileName(formName, bookName, taken));

  // Declared after `end`, so it is destroyed first: the stream is released before the end signal
  // goes out, and receivers do not meet a file that is still being written.
  InterfacePtr<IQRStream> stream(CreateReportStream(file, showAlert));
  if (!stream) return kFalse;
  try {
    ReportLineWriter w(stream.get());
    w.WriteReportLine(Tr(kVuPackageTitle));
    w.WriteBlank();
    WriteLabelled(w, kVuPubName, bookName);
    Line pagination;
    pagination.Key(kVuPaginationOptions);
    InterfacePtr<IBookPaginationOptions> options(book, kBookPaginationOptionsIID);
    // With no options interface, or no key for the value, the line is still written, with its
    // label alone.
    if (const char* key = options ? PaginationKey(options->GetPagination()) : nullptr) pagination.Key(key);
    w.WriteLine(&pagination.Get());
    w.WriteBlank();
    // Serves only the document count. The sections below bind a facade of their own, under the
    // engine's view options.
    InterfacePtr<IVeluBookPreflight> counter(
        static_cast<IVeluBookPreflight*>(CreateObject(kVeluBookPreflightBoss, kVeluBookPreflightIID)));
    Line documents;
    documents.Key(kVuNumberOfDocuments);
    const int32 count = counter && counter->SetBook(book) == kSuccess ? counter->GetDocumentCount() : 0;
    // Clamped before the cast: a count of -1 would otherwise turn into 18446744073709551615.
    documents.Num(uint64(count > 0 ? count : 0));
    w.WriteLine(&documents.Get());
    w.WriteBlank();
    WriteLabelled(w, kVuPackageDate, NowText());
    w.WriteReportLine(Tr(kVuCreationDate));
    WriteLabelled(w, kVuModDate, FileModificationDateText(book->GetBookFile()).value_or(Tr(kVuNotAvail)));
    w.WriteBlank();
    WriteFormLines(w, form.get());

    InterfacePtr<IVeluBookPreflight> facade(
        static_cast<IVeluBookPreflight*>(CreateObject(kVeluBookPreflightBoss, kVeluBookPreflightIID)));
    // When the book cannot be bound, the sections are left out and the file goes on with the file
    // list; this alone does not make the call fail.
    if (facade && facade->SetBook(book) == kSuccess) {
      // Must stay alive across all the sections, as it applies the engine's choice on hidden
      // content to this facade. Declared after the facade, it also ends before it.
      ViewOptionsScope<IVeluBookPreflight> scope(facade.get(), engine->GetBookIncludeHiddenContent());
      // In front of `::` the compiler looks only for namespaces, types and templates, so `book::`
      // means reports::book although a local variable has the same name.
      book::WritePluginsSection(facade, w);
      book::WriteTransparencySection(facade, w);
      book::WriteFontsSection(facade, w, BookList(engine->GetPackagedFonts()));
      book::WriteInksSection(facade, w);
      book::WriteLinksSection(facade, w, engine->GetBookCopyLinkedGraphics());
      book::WritePrintSettingsSection(book, w);
    }

    w.WriteReportLine(Tr(kVuPackageFileList));
    w.WriteBlank();
    // One counter runs through the whole list: the book, its documents, then fonts, links and
    // profiles.
    uint32 number = 1;
    // The book's line shows the name of the original file, but its size is that of the copy under
    // the same name in the package folder.
    QLFile bookCopy = packageFolder;
    bookCopy.AppendName(book->GetBookFile().GetFileNameT());
    WriteFileLine(w, number++, FileNameText(book->GetBookFile()), kVuIsZorpPub, bookCopy);
    const IPackageBookData::FileList& published = BookList(engine->GetPackagedDocuments());
    // Matched to the documents by index, so the two lists must keep the same order. It may be the
    // shorter one, hence the bound check below.
    const IVeluPackageBook::FileSizes& recorded = engine->GetPackagedFileSizes();
    for (size_t i = 0; i < published.size(); ++i) {
      // The file's own size where it can be read (a recorded size stops at 4 GiB).
      Line line;
      line.Num(number++).Lit(". ").Text(FileNameText(published[i])).Lit("; ");
      uint64 bytes = 0;
      if (WFileUtility::GetFileSize(published[i], &bytes)) {
        line.Text(SizeText(published[i]));
      } else if (i < recorded.size()) {
        // Whole kilobytes, rounded down: 12800 bytes give "12K", and anything under 1024 gives
        // "0K".
        line.Num(recorded[i] / 1024).Lit("K");
      } else {
        line.Key(kVuNotAvail);
      }
      w.WriteLine(&line.Get());
    }
    for (const QLFile& f : BookList(engine->GetPackagedFonts()))
      WriteFileLine(w, number++, FileNameText(f), kVuIsFont, f);
    for (const QLFile& f : BookList(engine->GetPackagedLinks()))
      WriteFileLine(w, number++, FileNameText(f), kVuIsLink, f);
    for (const QLFile& f : BookList(engine->GetPackagedProfiles()))
      WriteFileLine(w, number++, FileNameText(f), kVuIsProfile, f);
    // Getting this far is not yet success; the result of Finish decides.
    return w.Finish() ? kTrue : kFalse;
  } catch (const std::exception&) {
    // Finish has not succeeded, so the stream is released unclosed on the way out and the partial
    // file goes with it. The exception does not reach the caller.
    return kFalse;
  }
}

bool16 PackageReport::WriteDocumentInstructions(IVeluPackage* engine, const QLFile* folder,
                                                bool16 showAlert) {
  // Borrowed from the engine, which the caller must keep alive throughout. Without a document
  // neither signal is sent.
  IDocument* document = engine ? engine->GetDocument() : nullptr;
  if (!document) return kFalse;
  InterfacePtr<IJobTicket> form = QueryJobTicket();
  InterfacePtr<ISignalMgr> signals(this, kSignalMgrIID);
  if (signals) (void)signals->SendSignal(kBeforeWriteDocumentInstructionsSignal, ISignalMgr::kStopOnRefusal);
  // Covers the versioning as well: the end signal goes out only after VersionFile has returned.
  EndSignal end(signals.get(), kAfterWriteDocumentInstructionsSignal);

  const QLFile packageFolder = engine->GetPackageFolder();
  const QLFile target = folder ? *folder : packageFolder;
  if (target.IsEmpty()) return kFalse;
  QRString publicationName;
  document->GetName(&publicationName);
  // The name is the document's own text, not a key, and must be taken as it stands when compared
  // with the form's name.
  publicationName.SetTranslatable(false);
  // Everything the package holds under a name of its own: the instructions must not replace any.
  std::vector<std::u16string> taken = {publicationName.Units(), document->GetFile().GetFileNameT(),
                                       kFontsFolderName, kLinksFolderName, kProfilesFolderName};
  // The record adds the exports and the packaged files. Without one, only the five names above are
  // reserved.
  if (const IPackageData* run = RunRecord(document)) {
    for (const IPackageData::FileList* list :
         {&run->GetPublication(), &run->GetQLMLFiles(), &run->GetPDFFiles(), &run->GetFonts(),
          &run->GetLinks(), &run->GetProfiles()})
      for (const QLFile& f : *list) taken.push_back(f.GetFileNameT());
  }
  QLFile file = target;
  // An empty form name is not a plain file name, so with no form the file gets the translated
  // default name.
  file.AppendName(MakeInstructionsFileName(form ? form->GetFileName() : QRString(), publicationName, taken));

  // Only a file that was written whole is versioned, and by now its stream has been released.
  if (!WriteDocumentFile(engine, document, form.get(), file, showAlert)) return kFalse;
  InterfacePtr<ISaveUtils> versions(UtilsBoss::QueryUtils<ISaveUtils>());
  const int32 kind = kVersionKind;
  // The result is dropped: the instructions count as written even when they could not be
  // versioned.
  if (versions) (void)versions->VersionFile(file, QRString(std::string_view(kVersionComment)), &kind);
  return kTrue;
}

bool PackageReport::WriteDocumentFile(IVeluPackage* engine, IDocument* document, IJobTicket* form,
                                      const QLFile& file, bool16 showAlert) {
  InterfacePtr<IQRStream> stream(CreateReportStream(file, showAlert));
  if (!stream) return false;
  try {
    ReportLineWriter w(stream.get());
    QRString name;
    document->GetName(&name);
    const QLFile documentFile = document->GetFile();
    WriteReportHead(w, kVuPackageTitle, name, documentFile);
    w.WriteBlank();
    WriteFormLines(w, form);

    InterfacePtr<IVeluPreflight> facade(
        static_cast<IVeluPreflight*>(CreateObject(kVeluPreflightBoss, kVeluPreflightIID)));
    // As for a book, a facade that cannot be set up costs the sections but not the head or the
    // file list.
    if (facade && facade->Init(document)) {
      ViewOptionsScope<IVeluPreflight> options(facade.get(), engine->GetIncludeHiddenContent());
      instructions::WritePluginsSection(facade, w);
      instructions::WriteTransparencySection(facade, w);
      instructions::WriteFontsSection(facade, w, engine->GetPackagedFonts());
      instructions::WriteInksSection(facade, w);
      instructions::WriteLinksSection(facade, w, engine->GetCopyLinkedGraphics());
      instructions::WritePrintSettingsSection(facade, w);
    }

    w.WriteReportLine(Tr(kVuPackageFileList));
    w.WriteBlank();
    // Taken from the engine rather than from `file`, which may lie in another folder the caller
    // chose.
    const QLFile packageFolder = engine->GetPackageFolder();
    const IPackageData* run = RunRecord(document);
    uint32 number = 1;
    // The publication as the run saved it; before any run (or when it saved none) as it would be.
    if (run && !run->GetPublication().empty()) {
      for (const QLFile& f : run->GetPublication())
        WriteFileLine(w, number++, FileNameText(f), kVuIsZorpPub, f);
    } else {
      // A document without a file of its own is listed under its name. The size is asked for at
      // the place in the package folder where the copy would lie.
      const QRString shown = documentFile.IsEmpty() ? name : FileNameText(documentFile);
      QLFile copy = packageFolder;
      copy.AppendName(shown.Units());
      WriteFileLine(w, number++, shown, kVuIsZorpPub, copy);
    }
    // With no run record the recorded list is null, which leads to the search for an export under
    // its plain name, provided the engine was asked for one.
    WriteExportLines(w, &number, run ? &run->GetQLMLFiles() : nullptr, engine->GetIncludeQLML(),
                     packageFolder, documentFile.IsEmpty() ? name : FileNameText(documentFile),
                     kQLMLExtension, kVuIsQLML);
    WriteExportLines(w, &number, run ? &run->GetPDFFiles() : nullptr, engine->GetIncludePDF(), packageFolder,
                     documentFile.IsEmpty() ? name : FileNameText(documentFile), kPDFExtension, kVuIsPDF);
    for (const QLFile& f : engine->GetPackagedFonts())
      WriteFileLine(w, number++, FileNameText(f), kVuIsFont, f);
    for (const QLFile& f : engine->GetPackagedLinks())
      WriteFileLine(w, number++, FileNameText(f), kVuIsLink, f);
    for (const QLFile& f : engine->GetPackagedProfiles())
      WriteFileLine(w, number++, FileNameText(f), kVuIsProfile, f);
    // As for a book, Finish has the last word; on false the caller skips the versioning.
    return w.Finish();
  } catch (const std::exception&) {
    // A text that cannot be converted (or memory that runs out) ends the file: the stream is
    // released unclosed, so no part of it is left in the folder.
    return false;
  }
}

// Nothing refers to this object by name; it is there to tie the class to its implementation ID, so
// it must not be removed as unused.
const preflight::FactoryRecord<PackageReport> gPackageReportRecord{kPackageReportImpl};

}  // namespace
