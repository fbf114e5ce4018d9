// The sections of a document's printing-instructions file.
#include "reports/InstructionsSections.h"

#include <memory>
#include <set>

#include "host/IDocument.h"
#include "package/IInkDesc.h"
#include "package/ILinkDesc.h"
#include "package/IVeluPreflight.h"
#include "package/PackageFontRecord.h"
#include "reports/ReportKeys.h"
#include "reports/SectionHelpers.h"

namespace reports::instructions {
namespace {

using namespace keys;
using package::PackageFontRecord;

// Goes through the files the facade names for the record and stops at the first one found in the
// copied list. A record for which no files are handed out counts as not copied.
bool IsCopied(IVeluPreflight* facade, PackageFontRecord* record, const IPackageData::FileList& copied) {
  QLFile* files = nullptr;
  int32 count = 0;
  facade->GetRecordPackageFiles(record, &files, &count);
  // The array passes into our ownership here, before the loop, so that the early return frees it
  // as well.
  std::unique_ptr<QLFile[]> owned(files);
  for (int32 i = 0; files && i < count; ++i)
    if (WasCopied(files[i], copied)) return true;
  return false;
}

}  // namespace

void WritePluginsSection(IVeluPreflight* facade, ReportLineWriter& w) {
  // The closing blank lines depend on the helper's result: when it returns false, the section adds
  // no gap.
  if (WritePluginLines(w, PluginNamesOf(facade))) w.WriteBlank(2);
}

void WriteTransparencySection(IVeluPreflight* facade, ReportLineWriter& w) {
  QRString summary("");
  facade->GetTransparencySummary(&summary);
  WriteTransparencyLines(w, summary);
}

void WriteFontsSection(IVeluPreflight* facade, ReportLineWriter& w,
                       const IPackageData::FileList& packagedFonts) {
  const FontCounts counts = TakeFontCounts(facade);
  w.WriteReportLine(Tr(kVuFontsHeading));
  Line countsLine;
  AppendFontCounts(&countsLine, counts);
  w.WriteLine(&countsLine.Get());
  w.WriteBlank();
  // The heading and the counts are already written at this point, so a null list ends the section
  // after them, without the two closing blank lines.
  std::unique_ptr<IVeluPreflight::FontList> list(facade->GetFontList());
  if (!list) return;
  bool previousPackaged = false;
  for (size_t i = 0; i < list->size(); ++i) {
    PackageFontRecord* record = (*list)[i];
    if (!record) continue;
    const bool packaged = IsCopied(facade, record, packagedFonts);
    // The list is not regrouped: a subheading is written whenever the state changes from one
    // record to the next. Records that are packaged, packaged, not packaged, packaged give three
    // subheadings, "VuPackagedFonts" appearing twice.
    if (i == 0 || packaged != previousPackaged)
      w.WriteReportLine(Tr(packaged ? kVuPackagedFonts : kVuFontsNotPackaged));
    previousPackaged = packaged;
    QRString name;
    facade->GetRecordName(record, &name);
    w.BeginBlock();
    WriteFontHeadLine(w, name, facade->GetRecordFontType(record), facade->GetRecordStatus(record));
    // Only a composite font whose component names are set gets this second line, written before
    // the record's block is closed.
    if (facade->GetRecordFontType(record) == package::kFontTypeComposite &&
        !record->GetComponentNames().IsNull()) {
      Line components;
      components.Key(kComponentsOfCompositeFonts).Text(record->GetComponentNames());
      w.WriteLine(&components.Get());
    }
    w.EndBlock();
  }
  w.WriteBlank(2);
}

void WriteInksSection(IVeluPreflight* facade, ReportLineWriter& w) {
  const InkCounts counts = TakeInkCounts(facade);
  w.WriteReportLine(Tr(kVuColorsAndInksHeading));
  WriteInkCountsBlock(w, counts);
  OwnedDescList<IInkDesc> inks{facade->GetSortedInkList()};
  // Without a list the section consists of its heading and the counts block.
  if (!inks.list) return;
  WriteInkLines(w, *inks.list);
  w.WriteBlank(2);
}

void WriteLinksSection(IVeluPreflight* facade, ReportLineWriter& w, bool16 copyLinkedGraphics) {
  const LinkCounts counts = TakeLinkCounts(facade);
  w.WriteReportLine(Tr(kVuLinksAndImagesHeading));
  w.WriteReportLine(Tr(kVuMissingEmbeddedLinks));
  WriteLinkCountsBlock(w, counts, " ");
  OwnedDescList<ILinkDesc> links{facade->GetSortedLinkList()};
  // As with the inks, a null list leaves the headings and counts standing and drops the rest, the
  // closing blank line included.
  if (!links.list) return;
  WriteMissingOrEmbeddedLinks(w, *links.list, copyLinkedGraphics, &ILinkDesc::GetInkModeName);
  w.WriteBlank();
}

void WritePrintSettingsSection(IVeluPreflight* facade, ReportLineWriter& w) {
  w.WriteReportLine(Tr(kVuPrintSettingsHeading));
  WritePrintSettingsLines(w, facade->GetDocument(), nullptr);
  w.WriteBlank(2);
}

}  // namespace reports::instructions
