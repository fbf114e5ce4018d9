// The book sections of the printing-instructions file and of the package report. The book facade's
// lists hold borrowed records and descriptors: only the vectors are freed here.
#include "reports/BookSections.h"

#include <memory>
#include <set>

#include "host/IBookContent.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/IPrintData.h"
#include "package/IInkDesc.h"
#include "package/ILinkDesc.h"
#include "package/IVeluBookPreflight.h"
#include "package/PackageFontRecord.h"
#include "reports/BookEntryDocument.h"
#include "reports/ReportKeys.h"
#include "reports/SectionHelpers.h"

namespace reports::book {
namespace {

using namespace keys;
using package::PackageFontRecord;

// Writes the plug-in, transparency, font, ink, link and print-settings parts of two texts about a
// book: the Write...Section functions serve one, the WriteReport... functions the other. Most take
// counts and sorted lists from the facade, write the counts first, then go through the list,
// leaving the line layouts they share to helpers. A missing list ends a part early, after its
// counts are already written. The print-settings parts take the book instead and work on the
// document of its named entry, which must stay alive while its lines are written.
template <class List>
std::unique_ptr<List> Owned(List* list) {
  return std::unique_ptr<List>(list);
}

// One copied file is enough: a font with files A and B counts as packaged when only B was copied.
// A record without files is never packaged.
bool IsCopied(const PackageFontRecord* record, const IPackageData::FileList& copied) {
  for (const QLFile& f : record->GetFiles())
    if (WasCopied(f, copied)) return true;
  return false;
}

void WriteNames(IVeluBookPreflight* facade, ReportLineWriter& w) {
  ZorpVector<QRString> names;
  facade->GetPluginList(&names);
  WritePluginLines(w, names);
}

}  // namespace

void WritePluginsSection(IVeluBookPreflight* facade, ReportLineWriter& w) { WriteNames(facade, w); }

void WriteTransparencySection(IVeluBookPreflight* facade, ReportLineWriter& w) {
  QRString summary("");
  facade->GetTransparencySummary(&summary);
  WriteTransparencyLines(w, summary);
}

void WriteFontsSection(IVeluBookPreflight* facade, ReportLineWriter& w,
                       const IPackageData::FileList& packagedFonts) {
  const FontCounts counts = TakeFontCounts(facade);
  w.WriteReportLine(Tr(kVuFontsHeading));
  Line countsLine;
  AppendFontCounts(&countsLine, counts);
  w.WriteLine(&countsLine.Get());
  w.WriteBlank();
  // Deleting the vector at the end of the function leaves the records it points to alone, as they
  // belong to the facade.
  auto list = Owned(facade->GetSortedFontList());
  if (!list) return;
  bool previous = false;
  for (size_t i = 0; i < list->size(); ++i) {
    PackageFontRecord* record = (*list)[i];
    if (!record) continue;
    const bool packaged = IsCopied(record, packagedFonts);
    // A subheading is written when the packaged state differs from that of the record before.
    // Nothing is regrouped here, so states yes, yes, no, yes give three subheadings. The index
    // test is there because `previous` starts as false: without it, a list opening with an
    // unpackaged font would get no subheading for it.
    if (i == 0 || packaged != previous)
      w.WriteReportLine(Tr(packaged ? kVuPackagedFonts : kVuFontsNotPackaged));
    previous = packaged;
    w.BeginBlock();
    WriteFontHeadLine(w, record->GetName(), record->GetType(), record->GetStatus());
    // Component names are written for composite fonts only, whereas WriteReportFonts writes them
    // for any record that has them.
    if (record->GetType() == package::kFontTypeComposite && !record->GetComponentNames().IsNull()) {
      Line components;
      components.Key(kComponentsOfCompositeFonts).Text(record->GetComponentNames());
      w.WriteLine(&components.Get());
    }
    w.EndBlock();
  }
  w.WriteBlank(2);
}

void WriteInksSection(IVeluBookPreflight* facade, ReportLineWriter& w) {
  const InkCounts counts = TakeInkCounts(facade);
  w.WriteReportLine(Tr(kVuColorsAndInksHeading));
  WriteInkCountsBlock(w, counts);
  auto inks = Owned(facade->GetSortedInkList());
  // Returning here also leaves out the two closing blank lines, so the section then ends with its
  // counts.
  if (!inks) return;
  WriteInkLines(w, *inks);
  w.WriteBlank(2);
}

void WriteLinksSection(IVeluBookPreflight* facade, ReportLineWriter& w, bool16 copyLinkedGraphics) {
  const LinkCounts counts = TakeLinkCounts(facade);
  w.WriteReportLine(Tr(kVuLinksAndImagesHeading));
  w.WriteReportLine(Tr(kVuMissingEmbeddedLinks));
  WriteLinkCountsBlock(w, counts, " ");
  auto links = Owned(facade->GetSortedLinkList());
  if (!links) return;
  // The getter is passed as a member pointer, so the shared helper reads each link's color space
  // through the function chosen here.
  WriteMissingOrEmbeddedLinks(w, *links, copyLinkedGraphics, &ILinkDesc::GetColorSpaceName);
  w.WriteBlank();
}

void WritePrintSettingsSection(IBookContent* book, ReportLineWriter& w) {
  {
    // The inner scope ends the document's life before the blank lines are written, so one that was
    // opened for this section is closed by then. The blank lines are written even when there is no
    // document and hence no heading.
    const BookEntryDocument document(book);
    if (document.Get()) {
      w.WriteReportLine(Tr(kVuPrintSettingsHeading));
      WritePrintSettingsLines(w, document.Get(), nullptr);
    }
  }
  w.WriteBlank(2);
}

void WriteReportSummary(IVeluBookPreflight* facade, ReportLineWriter& w) {
  // Exactly 1 counts as on, as with the problems-only settings tested in the other report
  // functions.
  const bool includeHidden = facade->GetIncludeHidden() == 1;
  const FontCounts fonts = TakeFontCounts(facade);
  const LinkCounts links = TakeLinkCounts(facade);
  WriteReportSummaryLines(w, includeHidden, fonts, links, TakeInkCounts(facade));
}

void WriteReportPlugins(IVeluBookPreflight* facade, ReportLineWriter& w) { WriteNames(facade, w); }

void WriteReportFonts(IVeluBookPreflight* facade, ReportLineWriter& w) {
  if (facade->GetFontsProblemsOnly() == 1) w.WriteReportLine(Tr(kVuProblemsOnly));
  Line counts;
  AppendFontCounts(&counts, TakeFontCounts(facade));
  w.WriteLine(&counts.Get());
  w.WriteBlank();
  auto list = Owned(facade->GetSortedFontList());
  if (!list) return;
  for (PackageFontRecord* record : *list) {
    if (!record) continue;
    const uint32 status = record->GetStatus();
    w.BeginBlock();
    WriteFontHeadLine(w, record->GetName(), record->GetType(), status);
    Line file;
    file.Key(kVuFileName);
    // The order of the tests matters. A subscribed font gets the fixed label even if it has files;
    // otherwise the first file's path is written and further files are not mentioned. With no
    // files, a missing font reads as not installed and any other status as not available.
    if (status == package::kFontSubscribed) {
      file.Key(kVuSubscribedGlyphraFont);
    } else if (!record->GetFiles().empty()) {
      file.Text(QRString(record->GetFiles().front().GetTString()));
    } else {
      file.Key(status == package::kFontMissing ? kVuNotInstalled : kVuNotAvail);
    }
    w.WriteLine(&file.Get());
    Line fullName;
    fullName.Key(kVuFullName).Text(FontFullNameText(record));
    w.WriteLine(&fullName.Get());
    if (!record->GetComponentNames().IsNull()) {
      Line components;
      components.Key(kComponentsOfCompositeFonts).Text(record->GetComponentNames());
      w.WriteLine(&components.Get());
    }
    Line firstUse;
    firstUse.Key(kVuFirstUsedDoc).Text(record->GetFirstUseDocName());
    w.WriteLine(&firstUse.Get());
    WriteFontProtectionLine(w, status, record->IsEmbeddable());
    w.WriteBlank();
    w.EndBlock();
  }
}

void WriteReportLinks(IVeluBookPreflight* facade, ReportLineWriter& w) {
  if (facade->GetLinksProblemsOnly() == 1) w.WriteReportLine(Tr(kVuProblemsOnly));
  WriteLinkCountsBlock(w, TakeLinkCounts(facade), ", ");
  auto links = Owned(facade->GetSortedLinkList());
  if (!links) return;
  for (ILinkDesc* link : *links) {
    if (!link) continue;
    w.BeginBlock();
    WriteReportLinkLines(w, link, &ILinkDesc::GetColorSpaceName);
    // The blank line is written inside the block, so it belongs to the link's entry, as it does
    // for each font above.
    w.WriteBlank();
    w.EndBlock();
  }
}

void WriteReportInks(IVeluBookPreflight* facade, ReportLineWriter& w) {
  WriteInkCountsBlock(w, TakeInkCounts(facade));
  auto inks = Owned(facade->GetSortedInkList());
  if (inks) WriteInkLines(w, *inks);
}

void WriteReportPrintSettings(IBookContent* book, ReportLineWriter& w) {
  // Declared at function level so that the document outlives WritePrintSettingsLines, which is
  // given a plain pointer to it. If it was opened here, it is closed on whichever return is taken.
  const BookEntryDocument document(book);
  if (!document.Get() || !book) return;
  // Only a book that carries print settings of its own has lines here.
  InterfacePtr<IPrintData> settings(book, kPrintDataIID);
  // The interface is only tested for presence; the lines are written from the document and the
  // reference to the book's root below.
  if (!settings) return;
  IDataBase* db = ::GetDataBase(book);
  const UIDRef bookRef(db, db ? db->GetRootUID() : kInvalidUID);
  // Passing the book's reference is what sets this call apart from WritePrintSettingsSection,
  // which passes null.
  WritePrintSettingsLines(w, document.Get(), &bookRef);
}

}  // namespace reports::book
