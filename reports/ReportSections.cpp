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

// The full name a record without a usable one stands for.
constexpr const char* kNoFullName = "na";

template <class Desc>
struct OwnedDescList {
  ZorpVector<Desc*>* list;
  ~OwnedDescList() {
    if (!list) return;
    for (Desc* d : *list)
      if (d) d->Release();
    delete list;
  }
};

QRString PageText(IDocument* document, UID page) {
  if (page == kInvalidUID) return Tr(kVuNotAvail);
  InterfacePtr<IDocItemList> pages(document, kDocItemListIID);
  QRString name;
  if (!pages || !pages->GetPageName(page, &name, kFalse, kTrue, IDocItemList::kDocumentNaming, kTrue))
    return Tr(kVuNotAvail);
  return name;
}

QRString FontFileText(IVeluPreflight* facade, PackageFontRecord* record, uint32 status) {
  if (status == package::kFontSubscribed) return Tr(kVuSubscribedGlyphraFont);
  QLFile* files = nullptr;
  int32 count = 0;
  facade->GetRecordPackageFiles(record, &files, &count);
  std::unique_ptr<QLFile[]> owned(files);
  if (files && count > 0) return QRString(files[0].GetTString());
  return Tr(status == package::kFontMissing ? kVuNotInstalled : kVuNotAvail);
}

QRString FullNameText(PackageFontRecord* record) {
  QRString text = record->GetFullName();
  if (text.IsNull() || text.Compare(false, QRString(std::string_view(kNoFullName))) == 0 ||
      record->GetStyleName().IsNull())
    text = record->GetName();
  // A TrueType font's own full name is the one to show, whatever the record's.
  InterfacePtr<IQRFont> font(package::QueryFontByName(record->GetName()));
  if (font && font->GetTechnology() == IQRFont::kTechTrueType && !record->GetFullName().IsNull())
    text = record->GetFullName();
  if (text.IsNull()) text = record->GetName();
  return text;
}

// The document's composite fonts by name; nothing when its workspace keeps no list.
class CompositeFonts {
 public:
  explicit CompositeFonts(IDocument* document) {
    if (!document) return;
    UIDRef ws = document->GetDocWorkSpace();
    fList.reset(static_cast<ICompositeFontList*>(ws.Instantiate(kCompositeFontListIID)));
    fDataBase = ws.GetDataBase();
  }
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

void WriteReportPlugins(IVeluPreflight* facade, ReportLineWriter& w) {
  PlugInNames names(facade->GetDocument());
  ZorpVector<uint32> ids;
  facade->GetPluginList(&ids);
  Line count;
  count.Key(kVuPlugins).Lit(" ").Num(ids.size());
  w.WriteLine(&count.Get());
  if (ids.empty()) return;
  w.WriteBlank();
  for (uint32 id : ids) w.WriteReportLine(names.NameOf(id));
  w.WriteBlank(2);
}

void WriteReportTransparency(IVeluPreflight* facade, ReportLineWriter& w) {
  QRString summary("");
  facade->GetTransparencySummary(&summary);
  w.WriteReportLine(summary);
  w.WriteBlank();
}

void WriteReportFonts(IVeluPreflight* facade, ReportLineWriter& w) {
  if (facade->GetFontsProblemsOnly() == 1) w.WriteReportLine(Tr(kVuProblemsOnly));
  Line counts;
  AppendFontCounts(&counts, TakeFontCounts(facade));
  w.WriteLine(&counts.Get());
  w.WriteBlank();
  std::unique_ptr<IVeluPreflight::FontList> list(facade->GetFontList());
  if (!list) return;
  IDocument* document = facade->GetDocument();
  const CompositeFonts composites(document);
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
    file.Key(kVuFileName).Text(FontFileText(facade, record, status));
    w.WriteLine(&file.Get());
    Line fullName;
    fullName.Key(kVuFullName).Text(FullNameText(record));
    w.WriteLine(&fullName.Get());
    if (composites.Holds(record->GetFullName())) {
      Line components;
      components.Key(kComponentsOfCompositeFonts).Text(record->GetComponentNames());
      w.WriteLine(&components.Get());
    }
    Line firstUse;
    firstUse.Key(kVuFirstUsed).Text(PageText(document, record->GetFirstUsePage()));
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

void WriteReportLinks(IVeluPreflight* facade, ReportLineWriter& w) {
  if (facade->GetLinksProblemsOnly() == 1) w.WriteReportLine(Tr(kVuProblemsOnly));
  WriteLinkCountsBlock(w, TakeLinkCounts(facade), ", ");
  OwnedDescList<ILinkDesc> links{facade->GetSortedLinkList()};
  if (!links.list) return;
  IDocument* document = facade->GetDocument();
  for (ILinkDesc* link : *links.list) {
    if (!link) continue;
    QRString name(""), type(""), actual(""), effective(""), overrides(""), complete("");
    link->GetLinkName(&name);
    link->GetInkModeName(&type);
    link->GetActualPPI(&actual);
    link->GetEffectivePPI(&effective);
    link->GetLayerOverridesText(&overrides);
    link->GetCompleteName(&complete);
    QLTime updated, modified;
    link->GetLinkUpdatedTime(&updated);
    link->GetFileModifiedTime(&modified);
    UID page = kInvalidUID;
    link->GetPageUID(&page);
    w.BeginBlock();
    Line head;
    head.Lit("- ").Key(kVuName).Text(name).Lit("; ").Key(kVuType).Text(type).Lit("; ").Key(kVuStatus);
    head.Key(LinkStatusKey(link->GetKind(), link->GetStatus()));
    w.WriteLine(&head.Get());
    Line file;
    file.Key(kVuFileName).Text(name);
    w.WriteLine(&file.Get());
    // A time the descriptor could not read (0 ticks) is not a date.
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
    Line onPage;
    onPage.Key(kVuOnpage).Lit(" ").Text(PageText(document, page));
    w.WriteLine(&onPage.Get());
    w.WriteBlank();
    w.EndBlock();
  }
}

void WriteReportInks(IVeluPreflight* facade, ReportLineWriter& w) {
  const InkCounts counts = TakeInkCounts(facade);
  w.BeginBlock();
  Line countsLine;
  AppendInkCounts(&countsLine, counts);
  w.WriteLine(&countsLine.Get());
  if (const char* key = ColourManagementKey(counts.colourState, nullptr)) w.WriteReportLine(Tr(key));
  w.WriteBlank();
  w.EndBlock();
  OwnedDescList<IInkDesc> inks{facade->GetSortedInkList()};
  if (inks.list) WriteInkLines(w, *inks.list);
}

void WriteReportPrintSettings(IVeluPreflight* facade, ReportLineWriter& w) {
  WritePrintSettingsLines(w, facade->GetDocument(), nullptr);
}

}  // namespace reports::report
