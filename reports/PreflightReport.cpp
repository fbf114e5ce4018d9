// The package report writer: the head lines, the summary and the detailed sections of a
// publication's package-time inventory, written into the file the caller names.
#include <exception>

#include "host/IBookContent.h"
#include "host/IBookPaginationOptions.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/ITargetFileUtils.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "package/IPreflightSrcData.h"
#include "package/IVeluBookPreflight.h"
#include "package/IVeluPreflight.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"
#include "reports/BookSections.h"
#include "reports/IPreflightReport.h"
#include "reports/ReportFrame.h"
#include "reports/ReportKeys.h"
#include "reports/ReportSections.h"

namespace {

using namespace reports;
using namespace reports::keys;

// Three blank lines, and the heading with a blank line when there is one, before a section.
void SectionGap(ReportLineWriter& w, const char* heading) {
  w.WriteBlank(3);
  // A null heading leaves just the gap, for sections whose first line comes from their own writer:
  // the plug-in count and the transparency summary.
  if (!heading) return;
  w.WriteReportLine(Tr(heading));
  w.WriteBlank();
}

// Finds what to report on through the session's application, not through the caller's arguments.
// The answer can be nil, so WriteReport tests it before asking for a value.
InterfacePtr<IPreflightSrcData> QuerySourceData() {
  ISession* session = GetExecutionContextSession();
  InterfacePtr<IQRUnknown> application(session ? session->QueryApplication() : nullptr);
  return InterfacePtr<IPreflightSrcData>(application.get(), kPreflightSrcDataIID);
}

// Both public methods meet in WriteReport, which chooses between the book and the document report.
// Either path prepares its inventory before it creates the stream, so a failed inventory never
// touches the target file, and both turn a std::exception into kFalse.
class PreflightReport : public PackageUnknown<IPreflightReport> {
 public:
  using PackageUnknown::PackageUnknown;

  // The book serves here to find its style source document, which is handed on to WriteReport.
  // Whether a book report is written still depends on the source data there, and the book reported
  // is the one named by that data.
  bool16 WriteReportFor(const QLFile* file, IBookContent* book, bool16 showAlert) override {
    if (!book) return kFalse;
    IDataBase* bookDB = ::GetDataBase(book);
    InterfacePtr<ITargetFileUtils> targets(UtilsBoss::QueryUtils<ITargetFileUtils>());
    if (!bookDB || !targets) return kFalse;
    QLFile entryFile;
    bool16 skip = kFalse;
    // The style source must open even when WriteReport then takes the book path; without a
    // document the call ends here with kFalse.
    InterfacePtr<IDocument> document(
        targets->QueryOpenDocument(bookDB, book->GetStyleSourceUID(), &entryFile, &skip, 0));
    if (!document) return kFalse;
    return WriteReport(file, document, showAlert);
  }

  bool16 WriteReport(const QLFile* file, IDocument* document, bool16 showAlert) override {
    if (!file || file->IsEmpty()) return kFalse;
    InterfacePtr<IPreflightSrcData> source = QuerySourceData();
    // A nonzero value selects the book report, and this test comes before the document check, so a
    // book can be reported with a null document.
    if (source && source->GetValue() != 0) return WriteBookReport(*file, source->GetObject(), showAlert);
    if (!document) return kFalse;
    InterfacePtr<IVeluPreflight> facade(
        static_cast<IVeluPreflight*>(CreateObject(kVeluPreflightBoss, kVeluPreflightIID)));
    // Init has to succeed before any section runs, since they all read their counts and lists from
    // this facade.
    if (!facade || !facade->Init(document)) return kFalse;
    InterfacePtr<IQRStream> stream(CreateReportStream(*file, showAlert));
    if (!stream) return kFalse;
    // Text conversion throws on a broken surrogate pair, for example in a font or link name, and
    // that must not leave through the interface method.
    try {
      ReportLineWriter w(stream.get());
      QRString name;
      document->GetName(&name);
      WriteReportHead(w, kVuPreflightTitle, name, document->GetFile());
      w.WriteReportLine(Tr(kVuSummaryHeading));
      w.WriteBlank();
      report::WriteReportSummary(facade, w);
      // The order of these calls is the order of the printed report; the sections share no state
      // but the writer and the facade.
      SectionGap(w, nullptr);
      report::WriteReportPlugins(facade, w);
      SectionGap(w, nullptr);
      report::WriteReportTransparency(facade, w);
      SectionGap(w, kVuFontsHeading);
      report::WriteReportFonts(facade, w);
      SectionGap(w, kVuLinksAndImagesHeading);
      report::WriteReportLinks(facade, w);
      SectionGap(w, kVuColorsAndInksHeading);
      report::WriteReportInks(facade, w);
      SectionGap(w, kVuPrintSettingsHeading);
      report::WriteReportPrintSettings(facade, w);
      // Finish flushes and closes the stream, and it also reports a write that failed many
      // sections earlier, so its answer covers the whole report.
      return w.Finish() ? kTrue : kFalse;
    } catch (const std::exception&) {
      // The stream is released unclosed: no part of the report is left.
      return kFalse;
    }
  }

 private:
  bool16 WriteBookReport(const QLFile& file, IQRUnknown* book, bool16 showAlert);
};

// Follows the same frame as the document report, but adds the pagination and the number of
// documents between transparency and fonts.
bool16 PreflightReport::WriteBookReport(const QLFile& file, IQRUnknown* object, bool16 showAlert) {
  // A source that names no book has nothing to report on.
  InterfacePtr<IBookContent> book(object, kBookContentIID);
  if (!book) return kFalse;
  InterfacePtr<IVeluBookPreflight> facade(
      static_cast<IVeluBookPreflight*>(CreateObject(kVeluBookPreflightBoss, kVeluBookPreflightIID)));
  // SetBook answers an error code, unlike the document facade's Init, hence the comparison with
  // kSuccess.
  if (!facade || facade->SetBook(book) != kSuccess) return kFalse;
  InterfacePtr<IQRStream> stream(CreateReportStream(file, showAlert));
  if (!stream) return kFalse;
  try {
    ReportLineWriter w(stream.get());
    WriteReportHead(w, kVuPreflightTitle, book->GetBookName(), book->GetBookFile());
    w.WriteReportLine(Tr(kVuSummaryHeading));
    w.WriteBlank();
    book::WriteReportSummary(facade, w);
    SectionGap(w, nullptr);
    book::WriteReportPlugins(facade, w);
    SectionGap(w, nullptr);
    book::WriteTransparencySection(facade, w);
    w.WriteBlank();
    Line pagination;
    pagination.Key(kVuPaginationOptions);
    InterfacePtr<IBookPaginationOptions> options(book, kBookPaginationOptionsIID);
    // Missing options or a pagination value without a key add nothing, and the line goes out with
    // its label alone.
    if (const char* key = options ? PaginationKey(options->GetPagination()) : nullptr) pagination.Key(key);
    w.WriteLine(&pagination.Get());
    w.WriteBlank();
    // The count comes from a second facade set to the same book, apart from the one the sections
    // read. If it cannot be made or set, the report goes on with 0.
    InterfacePtr<IVeluBookPreflight> counter(
        static_cast<IVeluBookPreflight*>(CreateObject(kVeluBookPreflightBoss, kVeluBookPreflightIID)));
    const int32 count = counter && counter->SetBook(book) == kSuccess ? counter->GetDocumentCount() : 0;
    Line documents;
    // Num takes an unsigned value, so a negative count is first raised to 0; -1 would otherwise
    // print as 18446744073709551615.
    documents.Key(kVuNumberOfDocuments).Num(uint64(count > 0 ? count : 0));
    w.WriteLine(&documents.Get());
    SectionGap(w, kVuFontsHeading);
    book::WriteReportFonts(facade, w);
    SectionGap(w, kVuLinksAndImagesHeading);
    book::WriteReportLinks(facade, w);
    SectionGap(w, kVuColorsAndInksHeading);
    book::WriteReportInks(facade, w);
    SectionGap(w, kVuPrintSettingsHeading);
    // Print settings are read from the book itself, not from the facade as in the other sections.
    book::WriteReportPrintSettings(book, w);
    return w.Finish() ? kTrue : kFalse;
  } catch (const std::exception&) {
    return kFalse;
  }
}

// The class lives in an unnamed namespace and cannot be named from elsewhere; this record pairs it
// with its implementation number.
const preflight::FactoryRecord<PreflightReport> gPreflightReportRecord{kPreflightReportImpl};

}  // namespace
