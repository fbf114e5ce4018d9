// The book sections of the printing-instructions file and of the package report. The book facade's
// lists hold borrowed records and descriptors: only the vectors are freed here.
#include "reports/BookSections.h"

#include <memory>
#include <set>

#include "host/IBookContent.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/IPrintData.h"
#include "host/IQRFont.h"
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

constexpr const char* kNoFullName = "na";

template <class List>
std::unique_ptr<List> Owned(List* list) {
  return std::unique_ptr<List>(list);
}

bool IsCopied(const PackageFontRecord* record, const IPackageData::FileList& copied) {
  for (const QLFile& f : record->GetFiles())
    if (WasCopied(f, copied)) return true;
  return false;
}

void WriteNames(IVeluBookPreflight* facade, ReportLineWriter& w) {
  ZorpVector<QRString> names;
  facade->GetPluginList(&names);
  Line count;
  count.Key(kVuPlugins).Lit(" ").Num(names.size());
  w.WriteLine(&count.Get());
  if (names.empty()) return;
  w.WriteBlank();
  for (const QRString& name : names) w.WriteReportLine(name);
}

QRString FullNameText(const PackageFontRecord* record) {
  QRString text = record->GetFullName();
  if (!(text.IsNull() || text.Compare(false, QRString(std::string_view(kNoFullName))) == 0 ||
        record->GetStyleName().IsNull()))
    return text;
  text = record->GetName();
  // Only a record without a usable full name asks the font: a TrueType font gives its own.
  InterfacePtr<IQRFont> font(package::QueryFontByName(record->GetName()));
  if (font && font->GetTechnology() == IQRFont::kTechTrueType && !record->GetFullName().IsNull())
    text = record->GetFullName();
  return text.IsNull() ? record->GetName() : text;
}

}  // namespace

void WritePluginsSection(IVeluBookPreflight* facade, ReportLineWriter& w) { WriteNames(facade, w); }

void WriteTransparencySection(IVeluBookPreflight* facade, ReportLineWriter& w) {
  QRString summary("");
  facade->GetTransparencySummary(&summary);
  w.WriteReportLine(summary);
  w.WriteBlank();
}

void WriteFontsSection(IVeluBookPreflight* facade, ReportLineWriter& w,
                       const IPackageData::FileList& packagedFonts) {
  const FontCounts counts = TakeFontCounts(facade);
  w.WriteReportLine(Tr(kVuFontsHeading));
  Line countsLine;
  AppendFontCounts(&countsLine, counts);
  w.WriteLine(&countsLine.Get());
  w.WriteBlank();
  auto list = Owned(facade->GetSortedFontList());
  if (!list) return;
  bool previous = false;
  for (size_t i = 0; i < list->size(); ++i) {
    PackageFontRecord* record = (*list)[i];
    if (!record) continue;
    const bool packaged = IsCopied(record, packagedFonts);
    if (i == 0 || packaged != previous)
      w.WriteReportLine(Tr(packaged ? kVuPackagedFonts : kVuFontsNotPackaged));
    previous = packaged;
    w.BeginBlock();
    Line line;
    line.Lit("- ")
        .Key(kVuName)
        .Text(record->GetName())
        .Lit("; ")
        .Key(kVuType)
        .Key(FontTypeKey(record->GetType()));
    line.Lit(", ").Key(kVuStatus).Key(FontStatusKey(record->GetStatus()));
    w.WriteLine(&line.Get());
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
  w.BeginBlock();
  Line countsLine;
  AppendInkCounts(&countsLine, counts);
  w.WriteLine(&countsLine.Get());
  if (const char* key = ColourManagementKey(counts.colourState, nullptr)) w.WriteReportLine(Tr(key));
  w.WriteBlank();
  w.EndBlock();
  auto inks = Owned(facade->GetSortedInkList());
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
  for (ILinkDesc* link : *links) {
    if (!link) continue;
    const uint32 kind = link->GetKind();
    if (kind != ILinkDesc::kPlacedText && !copyLinkedGraphics) continue;
    const bool embedded = kind == ILinkDesc::kEmbeddedOther;
    if (!embedded && link->GetStatus() != ILinkDesc::kMissing) continue;
    QRString name(""), type("");
    link->GetLinkName(&name);
    link->GetColorSpaceName(&type);
    Line line;
    line.Lit("- ").Key(kVuName).Text(name).Lit("; ").Key(kVuType).Text(type).Lit("; ").Key(kVuStatus);
    line.Key(embedded ? kVuEmbedded : kVuMissing);
    w.WriteLine(&line.Get());
  }
  w.WriteBlank();
}

void WritePrintSettingsSection(IBookContent* book, ReportLineWriter& w) {
  {
    const BookEntryDocument document(book);
    if (document.Get()) {
      w.WriteReportLine(Tr(kVuPrintSettingsHeading));
      WritePrintSettingsLines(w, document.Get(), nullptr);
    }
  }
  w.WriteBlank(2);
}

void WriteReportSummary(IVeluBookPreflight* facade, ReportLineWriter& w) {
  if (facade->GetIncludeHidden() == 1) {
    w.WriteReportLine(Tr(kVuHiddenLayers));
    w.WriteBlank();
  }
  Line fonts;
  fonts.Key(kVuFonts);
  AppendFontCounts(&fonts, TakeFontCounts(facade));
  w.WriteLine(&fonts.Get());
  w.WriteBlank();
  WriteLinkCountsBlock(w, TakeLinkCounts(facade), ", ");
  const InkCounts inks = TakeInkCounts(facade);
  Line inksLine;
  inksLine.Key(kVuColorsAndInks);
  AppendInkCounts(&inksLine, inks);
  w.WriteLine(&inksLine.Get());
  w.WriteReportLine(Tr(ColourManagementKey(inks.colourState, kVeluCMSON)));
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
    Line head;
    head.Lit("- ")
        .Key(kVuName)
        .Text(record->GetName())
        .Lit("; ")
        .Key(kVuType)
        .Key(FontTypeKey(record->GetType()));
    head.Lit(", ").Key(kVuStatus).Key(FontStatusKey(status));
    w.WriteLine(&head.Get());
    Line file;
    file.Key(kVuFileName);
    if (status == package::kFontSubscribed) {
      file.Key(kVuSubscribedGlyphraFont);
    } else if (!record->GetFiles().empty()) {
      file.Text(QRString(record->GetFiles().front().GetTString()));
    } else {
      file.Key(status == package::kFontMissing ? kVuNotInstalled : kVuNotAvail);
    }
    w.WriteLine(&file.Get());
    Line fullName;
    fullName.Key(kVuFullName).Text(FullNameText(record));
    w.WriteLine(&fullName.Get());
    if (!record->GetComponentNames().IsNull()) {
      Line components;
      components.Key(kComponentsOfCompositeFonts).Text(record->GetComponentNames());
      w.WriteLine(&components.Get());
    }
    Line firstUse;
    firstUse.Key(kVuFirstUsedDoc).Text(record->GetFirstUseDocName());
    w.WriteLine(&firstUse.Get());
    Line protection;
    protection.Key(kVuProtect)
        .Key(status == package::kFontMissing ? kVuUnknownStatus
             : record->IsEmbeddable()        ? kVuNo
                                             : kVuYes);
    w.WriteLine(&protection.Get());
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
    QRString name(""), type(""), actual(""), effective(""), overrides(""), complete("");
    link->GetLinkName(&name);
    link->GetColorSpaceName(&type);
    link->GetActualPPI(&actual);
    link->GetEffectivePPI(&effective);
    link->GetLayerOverridesText(&overrides);
    link->GetCompleteName(&complete);
    QLTime updated, modified;
    link->GetLinkUpdatedTime(&updated);
    link->GetFileModifiedTime(&modified);
    w.BeginBlock();
    Line head;
    head.Lit("- ").Key(kVuName).Text(name).Lit("; ").Key(kVuType).Text(type).Lit("; ").Key(kVuStatus);
    head.Key(LinkStatusKey(link->GetKind(), link->GetStatus()));
    w.WriteLine(&head.Get());
    Line file;
    file.Key(kVuFileName).Text(name);
    w.WriteLine(&file.Get());
    Line linkUpdated;
    linkUpdated.Key(kVuLinkUpdated).Text(updated.GetTime() == 0 ? Tr(kVuNotAvail) : DateAndTimeText(updated));
    w.WriteLine(&linkUpdated.Get());
    Line fileModified;
    fileModified.Key(kVuFileLastModified)
        .Text(modified.GetTime() == 0 ? Tr(kVuNotAvail) : DateAndTimeText(modified));
    w.WriteLine(&fileModified.Get());
    Line ppi;
    ppi.Key(kVuImageActualPPI)
        .Lit(" ")
        .Text(actual)
        .Lit("   ")
        .Key(kVuImageEffectivePPI)
        .Lit(" ")
        .Text(effective);
    w.WriteLine(&ppi.Get());
    Line layers;
    layers.Key(kVuLayerOverrides).Lit(" ").Text(overrides);
    w.WriteLine(&layers.Get());
    Line completeName;
    completeName.Key(kVuCompleteName).Text(complete);
    w.WriteLine(&completeName.Get());
    Line profile;
    profile.Key(kVuProfile).Lit("   ").Key(ProfileStatusKey(link->GetProfileStatus()));
    w.WriteLine(&profile.Get());
    w.WriteBlank();
    w.EndBlock();
  }
}

void WriteReportInks(IVeluBookPreflight* facade, ReportLineWriter& w) {
  const InkCounts counts = TakeInkCounts(facade);
  w.BeginBlock();
  Line countsLine;
  AppendInkCounts(&countsLine, counts);
  w.WriteLine(&countsLine.Get());
  if (const char* key = ColourManagementKey(counts.colourState, nullptr)) w.WriteReportLine(Tr(key));
  w.WriteBlank();
  w.EndBlock();
  auto inks = Owned(facade->GetSortedInkList());
  if (inks) WriteInkLines(w, *inks);
}

void WriteReportPrintSettings(IBookContent* book, ReportLineWriter& w) {
  const BookEntryDocument document(book);
  if (!document.Get() || !book) return;
  // Only a book that carries print settings of its own has lines here.
  InterfacePtr<IPrintData> settings(book, kPrintDataIID);
  if (!settings) return;
  IDataBase* db = ::GetDataBase(book);
  const UIDRef bookRef(db, db ? db->GetRootUID() : kInvalidUID);
  WritePrintSettingsLines(w, document.Get(), &bookRef);
}

}  // namespace reports::book
