// The sections of a document's package report.
#include "reports/ReportSections.h"

#include <memory>

#include "host/GlobalTime.h"
#include "host/ICompositeFontList.h"
#include "host/IDataBase.h"
#include "host/IDocItemList.h"
#include "host/IDocument.h"
#include "host/IQRFont.h"
#include "host/InterfacePtr.h"
#include "package/IInkDesc.h"
#include "package/ILinkDesc.h"
#include "package/IVeluPreflight.h"
#include "package/PackageFontRecord.h"
#include "reports/ReportKeys.h"
#include "reports/SectionHelpers.h"

namespace reports::report {
namespace {

using namespace keys;
using package::PackageFontRecord;

// An invalid page, a document without an item list and a failed name lookup all give the
// not-available text, so callers can print the result unchecked.
QRString PageText(IDocument* document, UID page) {
  if (page == kInvalidUID) return Tr(kVuNotAvail);
  InterfacePtr<IDocItemList> pages(document, kDocItemListIID);
  QRString name;
  if (!pages || !pages->GetPageName(page, &name, kFalse, kTrue, IDocItemList::kDocumentNaming, kTrue))
    return Tr(kVuNotAvail);
  return name;
}

// The status is tested in two places: a subscribed font gets its fixed text before its files are
// asked for, while a missing font is called not installed only if no file was found for it.
QRString FontFileText(IVeluPreflight* facade, PackageFontRecord* record, uint32 status) {
  if (status == package::kFontSubscribed) return Tr(kVuSubscribedGlyphraFont);
  QLFile* files = nullptr;
  int32 count = 0;
  facade->GetRecordPackageFiles(record, &files, &count);
  // The facade hands over an array that is freed here with delete[]; taking ownership at once
  // covers every return below.
  std::unique_ptr<QLFile[]> owned(files);
  // A font may come with several files; the line names the first.
  if (files && count > 0) return QRString(files[0].GetTString());
  return Tr(status == package::kFontMissing ? kVuNotInstalled : kVuNotAvail);
}

// The document's composite fonts by name; nothing when its workspace keeps no list.
class CompositeFonts {
 public:
  explicit CompositeFonts(IDocument* document) {
    if (!document) return;
    // The fonts are kept in the document's workspace, so both the list and the database used to
    // open its entries come from there.
    UIDRef ws = document->GetDocWorkSpace();
    fList.reset(static_cast<ICompositeFontList*>(ws.Instantiate(kCompositeFontListIID)));
    fDataBase = ws.GetDataBase();
  }
  // Compares by name over the whole list, opening one font object per entry. The list's default
  // font is passed over, so a record with only that name does not count as composite.
  bool Holds(const QRString& name) const {
    if (!fList || !fDataBase) return false;
    const UID skip = fList->GetDefaultCompositeFontUID();
    for (int32 i = 0, n = fList->GetCompositeFontCount(); i < n; ++i) {
      const UID uid = fList->GetNthCompositeFontUID(i);
      if (uid == kInvalidUID || uid == skip) continue;
      InterfacePtr<ICompositeFont> font(
          static_cast<ICompositeFont*>(fDataBase->Instantiate(uid, kCompositeFontIID)));
      if (font && font->GetName() == name) return true;
    }
    return false;
  }

 private:
  InterfacePtr<ICompositeFontList> fList;
  IDataBase* fDataBase = nullptr;
};

}  // namespace

void WriteReportSummary(IVeluPreflight* facade, ReportLineWriter& w) {
  // The hidden-layer note depends on the facade's current option, which this function reads and
  // does not change.
  const bool includeHidden = facade->GetIncludeHidden() == 1;
  const FontCounts fonts = TakeFontCounts(facade);
  const LinkCounts links = TakeLinkCounts(facade);
  WriteReportSummaryLines(w, includeHidden, fonts, links, TakeInkCounts(facade));
}

void WriteReportPlugins(IVeluPreflight* facade, ReportLineWriter& w) {
  // The two extra blank lines follow a list of names only. With the three from the section gap,
  // five blank lines then separate the last name from the transparency summary.
  if (WritePluginLines(w, PluginNamesOf(facade))) w.WriteBlank(2);
}

void WriteReportTransparency(IVeluPreflight* facade, ReportLineWriter& w) {
  QRString summary("");
  facade->GetTransparencySummary(&summary);
  WriteTransparencyLines(w, summary);
}

void WriteReportFonts(IVeluPreflight* facade, ReportLineWriter& w) {
  // Says that the list below may be shortened; the option is whatever the caller left set on the
  // facade.
  if (facade->GetFontsProblemsOnly() == 1) w.WriteReportLine(Tr(kVuProblemsOnly));
  Line counts;
  AppendFontCounts(&counts, TakeFontCounts(facade));
  w.WriteLine(&counts.Get());
  w.WriteBlank();
  // The list object is deleted here, but the records it points to are not. Without a list the
  // section ends after its counts.
  std::unique_ptr<IVeluPreflight::FontList> list(facade->GetFontList());
  if (!list) return;
  IDocument* document = facade->GetDocument();
  const CompositeFonts composites(document);
  for (PackageFontRecord* record : *list) {
    if (!record) continue;
    const uint32 status = record->GetStatus();
    // The lines of one font go out in a single write at EndBlock. If a name in it cannot be
    // converted, none of that font's lines reach the stream.
    w.BeginBlock();
    WriteFontHeadLine(w, record->GetName(), record->GetType(), status);
    Line file;
    file.Key(kVuFileName).Text(FontFileText(facade, record, status));
    w.WriteLine(&file.Get());
    Line fullName;
    fullName.Key(kVuFullName).Text(FontFullNameText(record));
    w.WriteLine(&fullName.Get());
    // Decided by the record's own full name, not by the text printed above, which may have fallen
    // back to the font's name.
    if (composites.Holds(record->GetFullName())) {
      Line components;
      components.Key(kComponentsOfCompositeFonts).Text(record->GetComponentNames());
      w.WriteLine(&components.Get());
    }
    Line firstUse;
    firstUse.Key(kVuFirstUsed).Text(PageText(document, record->GetFirstUsePage()));
    // For fonts that come from inside a placed file, the page alone would not show the source, so
    // the link's name is added. With page 5 and link logo.eps the value reads 5, the EPS label in
    // brackets, then logo.eps.
    const bool inGraphic = status == package::kFontSuppliedInGraphic || status == package::kFontEmbeddedInPDF;
    if (inGraphic && record->GetFirstUseItem() != kInvalidUID) {
      QRString linkName("");
      record->GetFirstUseLinkName(&linkName);
      firstUse.Lit(" (")
          .Key(status == package::kFontEmbeddedInPDF ? kVuPDF : kVuEPS)
          .Lit(") ")
          .Text(linkName);
    }
    w.WriteLine(&firstUse.Get());
    // Uses the raw status again, because a missing font has no protection that could be reported.
    WriteFontProtectionLine(w, status, record->IsEmbeddable());
    w.WriteBlank();
    w.EndBlock();
  }
}

void WriteReportLinks(IVeluPreflight* facade, ReportLineWriter& w) {
  if (facade->GetLinksProblemsOnly() == 1) w.WriteReportLine(Tr(kVuProblemsOnly));
  WriteLinkCountsBlock(w, TakeLinkCounts(facade), ", ");
  OwnedDescList<ILinkDesc> links{facade->GetSortedLinkList()};
  if (!links.list) return;
  IDocument* document = facade->GetDocument();
  for (ILinkDesc* link : *links.list) {
    if (!link) continue;
    // Starts as invalid, so a link that sets no page prints the not-available text instead of the
    // page of the link before it.
    UID page = kInvalidUID;
    link->GetPageUID(&page);
    w.BeginBlock();
    // The member pointer chooses which descriptor method supplies the type text; this report
    // passes the ink mode name.
    WriteReportLinkLines(w, link, &ILinkDesc::GetInkModeName);
    Line onPage;
    onPage.Key(kVuOnpage).Lit(" ").Text(PageText(document, page));
    w.WriteLine(&onPage.Get());
    w.WriteBlank();
    w.EndBlock();
  }
}

void WriteReportInks(IVeluPreflight* facade, ReportLineWriter& w) {
  // Counts come from the facade's totals and not from the list below, so they are printed even
  // when there is no list.
  WriteInkCountsBlock(w, TakeInkCounts(facade));
  OwnedDescList<IInkDesc> inks{facade->GetSortedInkList()};
  if (inks.list) WriteInkLines(w, *inks.list);
}

void WriteReportPrintSettings(IVeluPreflight* facade, ReportLineWriter& w) {
  // A null third argument means the settings come from the document; the helper's answer is
  // ignored, and on failure the section keeps its heading with nothing under it.
  WritePrintSettingsLines(w, facade->GetDocument(), nullptr);
}

}  // namespace reports::report
