// The report sections' shared pieces.
#include "reports/SectionHelpers.h"

#include <array>
#include <optional>

#include "host/FileReader.h"
#include "host/GlobalTime.h"
#include "host/IDocument.h"
#include "host/IInkUtils.h"
#include "host/IIntData.h"
#include "host/IPlugInDataList.h"
#include "host/IQRFont.h"
#include "host/IUIDData.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "package/IInkDesc.h"
#include "package/ILinkDesc.h"
#include "package/IPrintSettingsDesc.h"
#include "package/IVeluBookPreflight.h"
#include "package/IVeluPreflight.h"
#include "package/PackageFileUtils.h"
#include "package/PackageFontRecord.h"
#include "reports/ReportKeys.h"

namespace reports {
namespace {

using namespace keys;

// Indexed by the record's font type, so the order is fixed by those numbers. Types 4 and 9 print
// the same text.
constexpr std::array<const char*, 10> kFontTypeKeys = {
    kVeluTrueType,         kVeluType1,       kVeluOpenType,          kVeluCID, kVeluOCF, kVeluOpenTypeType1,
    kVeluOpenTypeTrueType, kVeluOpenTypeCID, kVeluTarvoTypeComposer, kVeluOCF};
// Indexed by font status. Positions 2 and 4 share the embedded text, although the first-use line
// tells a font supplied in a graphic from one embedded in a PDF.
constexpr std::array<const char*, 6> kFontStatusKeys = {kVuOK,         kVuMissing,  kVuEmbedded,
                                                        kVuIncomplete, kVuEmbedded, kVuSubscribed};
// By link status 0 to 4; 3 is the descriptor's "not available".
constexpr std::array<const char*, 5> kLinkStatusKeys = {kVuLinked, kVuOutOfDate, kVuMissing, kVuNotAvail,
                                                        kVuInaccessible};
// Indexed by a link's profile status from 0 to 3.
constexpr std::array<const char*, 4> kProfileStatusKeys = {kVuNone, kVuEmbedded, kVuMissing, kVuPresent};

// The process inks by their exact names, in printing order, with the keys they are printed under.
struct ProcessInk {
  // Compared with the ink's own name and never translated; the printed text comes from the key
  // beside it.
  const char* name;
  const char* key;
};
constexpr std::array<ProcessInk, 4> kProcessInks = {{{"Process Cyan", kKeyProcessCyan},
                                                     {"Process Magenta", kKeyProcessMagenta},
                                                     {"Process Yellow", kKeyProcessYellow},
                                                     {"Process Black", kKeyProcessBlack}}};

// The index found here selects both the key in the table and the slot in WriteInkLines. No value
// means the ink is treated as a spot ink.
std::optional<size_t> ProcessIndex(const QRString& name) {
  for (size_t i = 0; i < kProcessInks.size(); ++i)
    if (name == QRString(std::string_view(kProcessInks[i].name))) return i;
  return std::nullopt;
}

// The full name a record without a usable one stands for.
constexpr const char* kNoFullName = "na";

// Three decimals at most: the precision the ink figures are printed with.
constexpr int32 kInkFigureDecimals = 3;

}  // namespace

// The bound check keeps a type the table does not know from reading past its end: 9 is the last
// entry, and 10 gives the unknown-type key.
const char* FontTypeKey(uint32 type) {
  return type < kFontTypeKeys.size() ? kFontTypeKeys[type] : kVeluUnknownType;
}
const char* FontStatusKey(uint32 status) {
  return status < kFontStatusKeys.size() ? kFontStatusKeys[status] : kVuUnknownStatus;
}
// The kind wins over the status: an embedded link prints as embedded whatever its status says. For
// other kinds, 1 gives out of date, while 5 and above give the same key as 3.
const char* LinkStatusKey(uint32 kind, uint32 status) {
  if (kind == ILinkDesc::kEmbeddedOther) return kVuEmbedded;
  return status < kLinkStatusKeys.size() ? kLinkStatusKeys[status] : kVuNotAvail;
}
const char* ProfileStatusKey(uint32 profileStatus) {
  return profileStatus < kProfileStatusKeys.size() ? kProfileStatusKeys[profileStatus] : kVuNotAvail;
}

namespace {

template <class Facade>
FontCounts FontCountsOf(Facade* facade) {
  // A null facade returns the structure as constructed, so callers can print it without a check of
  // their own. The link and ink versions below work the same way.
  FontCounts c;
  bool16 ok = kFalse;
  uint32 flagged = 0;
  if (facade)
    facade->GetFontCounts(&ok, &c.total, &c.missing, &c.embedded, &c.incomplete, &c.protectedFonts, &flagged);
  return c;
}
template <class Facade>
LinkCounts LinkCountsOf(Facade* facade) {
  LinkCounts c;
  bool16 ok = kFalse;
  if (facade)
    facade->GetLinkCounts(&ok, &c.linked, &c.missing, &c.outOfDate, &c.inaccessible, &c.embedded, &c.usingRgb,
                          &c.ospMissing, &c.layerOverrides);
  return c;
}
template <class Facade>
InkCounts InkCountsOf(Facade* facade) {
  InkCounts c;
  bool16 ok = kFalse;
  if (facade) facade->GetInkCounts(&ok, &c.processInks, &c.spotInks, &c.duplicateSpots, &c.colourState);
  return c;
}

}  // namespace

// These overloads hide the template from the other files and let document and book sections share
// the code that prints the counts.
FontCounts TakeFontCounts(IVeluPreflight* facade) { return FontCountsOf(facade); }
LinkCounts TakeLinkCounts(IVeluPreflight* facade) { return LinkCountsOf(facade); }
InkCounts TakeInkCounts(IVeluPreflight* facade) { return InkCountsOf(facade); }
FontCounts TakeFontCounts(IVeluBookPreflight* facade) { return FontCountsOf(facade); }
LinkCounts TakeLinkCounts(IVeluBookPreflight* facade) { return LinkCountsOf(facade); }
InkCounts TakeInkCounts(IVeluBookPreflight* facade) { return InkCountsOf(facade); }

// Appends to a line the caller has begun, so the summary can put its label in front while the
// fonts section starts with the number. Five counts follow: total, then a semicolon, then missing,
// embedded, incomplete and protected.
void AppendFontCounts(Line* line, const FontCounts& c) {
  line->Num(c.total).Lit(" ").Key(kVuFontsUsed).Lit("; ");
  line->Num(c.missing).Lit(" ").Key(kVuMissing).Lit(", ");
  line->Num(c.embedded).Lit(" ").Key(kVuEmbedded).Lit(", ");
  line->Num(c.incomplete).Lit(" ").Key(kVuIncomplete).Lit(", ");
  line->Num(c.protectedFonts).Lit(" ").Key(kVuProtected);
}

// The separator before the inaccessible count is the caller's choice; the other separators are
// fixed here. The block ends with its own blank line, so callers add none.
void WriteLinkCountsBlock(ReportLineWriter& w, const LinkCounts& c, std::string_view beforeInaccessible) {
  w.BeginBlock();
  Line links;
  links.Key(kVuLinksAndImages).Num(c.linked).Lit(" ").Key(kVuLinksFound).Lit("; ");
  links.Num(c.outOfDate).Lit(" ").Key(kVuOutOfDate).Lit(", ");
  links.Num(c.missing).Lit(" ").Key(kVuMissing).Lit(beforeInaccessible);
  links.Num(c.inaccessible).Lit(" ").Key(kVuInaccessible);
  w.WriteLine(&links.Get());
  Line images;
  images.Key(kVuImages)
      .Num(c.embedded)
      .Lit(" ")
      .Key(kVuEmbedded)
      .Lit(", ")
      .Num(c.usingRgb)
      .Lit(" ")
      .Key(kVuUseRGB);
  w.WriteLine(&images.Get());
  // Layer overrides and missing profiles get a line only when there are some, so the block has two
  // to four lines before the blank one.
  if (c.layerOverrides > 0) {
    Line overrides;
    overrides.Key(kVuLinkImageLayerOverrides).Lit(" ").Num(c.layerOverrides);
    w.WriteLine(&overrides.Get());
  }
  if (c.ospMissing != 0) {
    Line profiles;
    profiles.Num(c.ospMissing).Lit(" ").Key(kVuOSPMissing);
    w.WriteLine(&profiles.Get());
  }
  w.WriteBlank();
  w.EndBlock();
}

void AppendInkCounts(Line* line, const InkCounts& c) {
  line->Num(c.processInks).Lit(" ").Key(kVuProcessInks).Lit("; ").Num(c.spotInks).Lit(" ").Key(kVuSpotInks);
  // With 4 process, 3 spot and 0 duplicate inks the line stops after the spot inks; one duplicate
  // adds a comma and its count.
  if (c.duplicateSpots > 0) line->Lit(", ").Num(c.duplicateSpots).Lit(" ").Key(kVuDuplicateSpots);
}

// The first match decides: colour management switched off hides a missing profile, and a missing
// profile hides the caller's fallback. A null fallback lets the caller leave the line out.
const char* ColourManagementKey(uint32 colourState, const char* otherwise) {
  InterfacePtr<IInkUtils> inkUtils(UtilsBoss::QueryUtils<IInkUtils>());
  if (inkUtils && inkUtils->IsColorManagementOff()) return kVeluCMSOFF;
  if (colourState > 0) return kVuPSPMissing;
  return otherwise;
}

// Asks for the date with kFalse where DateText passes kTrue, so link times and the dates in the
// report head use different date forms.
QRString DateAndTimeText(const QLTime& t) {
  QRString date, time;
  t.DateToString(&date, kFalse);
  t.TimeToString(&time);
  date.Append(" ");
  date.Append(time);
  return date;
}

// Tells whether a source file is among the copied ones, either under its own name or under a
// numbered one. An equal name is enough by itself; a numbered name must also have equal contents,
// because another font could have taken the same stem.
bool WasCopied(const QLFile& source, const ZorpVector<QLFile>& copied) {
  const std::filesystem::path name = source.GetPath().filename();
  const std::string stem = name.stem().string(), extension = name.extension().string();
  std::vector<uint8> sourceBytes;
  bool sourceRead = false;
  for (const QLFile& c : copied) {
    const std::filesystem::path copyName = c.GetPath().filename();
    if (copyName == name) return true;
    // "stem N.ext": a copy made under the next free name.
    const std::string n = copyName.string();
    // The length test comes first, since the positions below are computed by subtraction. For
    // Font.otf a match needs more than 4 + 1 + 4 characters: Font 2.otf has 10 and passes, while
    // "Font .otf" has 9 and is skipped.
    if (n.size() <= stem.size() + 1 + extension.size() || n.compare(0, stem.size() + 1, stem + " ") != 0 ||
        n.compare(n.size() - extension.size(), extension.size(), extension) != 0)
      continue;
    // What remains between the space and the extension must be digits alone: Font 2.otf leaves 2,
    // while Font Bold.otf leaves Bold and is passed over.
    const std::string counter = n.substr(stem.size() + 1, n.size() - stem.size() - 1 - extension.size());
    if (counter.empty() || counter.find_first_not_of("0123456789") != std::string::npos) continue;
    // The source is read at the first numbered candidate and kept for the later ones, so a list
    // without such names causes no file reading.
    if (!sourceRead) {
      sourceRead = true;
      if (FileReader::ReadWhole(source.GetPath(), sourceBytes, FileReader::kMaxFontBytes)) return false;
    }
    std::vector<uint8> copyBytes;
    // ReadWhole answers nonzero on failure, so a copy that cannot be read is no match and the
    // search goes on.
    if (!FileReader::ReadWhole(c.GetPath(), copyBytes, FileReader::kMaxFontBytes) && copyBytes == sourceBytes)
      return true;
  }
  return false;
}

// The number is formatted with a plain decimal point first and then adapted, so angles and line
// counts follow the local form.
QRString InkFigure(QRReal value) {
  QRString text = QRString::AsNumber(value, kInkFigureDecimals, kFalse, kFalse);
  package::LocalizeDecimalPoint(&text);
  return text;
}

// Goes over the list twice so that the process inks come first in their fixed order, whatever the
// list's order. A list of Process Black, Spot A and Process Cyan prints as Cyan, Black, Spot A;
// spot inks keep their order among themselves.
void WriteInkLines(ReportLineWriter& w, const ZorpVector<IInkDesc*>& inks) {
  struct Kept {
    bool present = false;
    QRReal angle = 0, lpi = 0;
  };
  std::array<Kept, kProcessInks.size()> process{};
  for (IInkDesc* ink : inks) {
    if (!ink) continue;
    QRString name;
    ink->GetName(&name);
    // One slot per process ink: a second entry of the same name overwrites the first and still
    // prints one line.
    if (auto i = ProcessIndex(name)) {
      process[*i].present = true;
      ink->GetAngle(&process[*i].angle);
      ink->GetLinesPerInch(&process[*i].lpi);
    }
  }
  // The name is added by a callback because process inks print a translated key and the others
  // their own name unchanged.
  auto write = [&w](auto appendName, QRReal angle, QRReal lpi) {
    Line line;
    line.Lit("- ").Key(kVuNameAndType);
    appendName(line);
    line.Lit("; ").Key(kVuAngle).Text(InkFigure(angle)).Lit("; ").Key(kVuLinesPerInch).Text(InkFigure(lpi));
    w.WriteLine(&line.Get());
  };
  for (size_t i = 0; i < kProcessInks.size(); ++i) {
    if (!process[i].present) continue;
    write([i](Line& l) { l.Key(kProcessInks[i].key); }, process[i].angle, process[i].lpi);
  }
  for (IInkDesc* ink : inks) {
    if (!ink) continue;
    QRString name;
    ink->GetName(&name);
    if (ProcessIndex(name)) continue;
    // Reset for each ink, so one that sets no figure prints zeros and not the values of the ink
    // before.
    QRReal angle = 0, lpi = 0;
    ink->GetAngle(&angle);
    ink->GetLinesPerInch(&lpi);
    write([&name](Line& l) { l.Text(name); }, angle, lpi);
  }
}

// Takes finished counts instead of a facade, so it does not depend on whether they came from a
// document or a book.
void WriteReportSummaryLines(ReportLineWriter& w, bool includeHidden, const FontCounts& fonts,
                             const LinkCounts& links, const InkCounts& inks) {
  if (includeHidden) {
    w.WriteReportLine(Tr(kVuHiddenLayers));
    w.WriteBlank();
  }
  Line fontsLine;
  fontsLine.Key(kVuFonts);
  AppendFontCounts(&fontsLine, fonts);
  w.WriteLine(&fontsLine.Get());
  w.WriteBlank();
  WriteLinkCountsBlock(w, links, ", ");
  Line inksLine;
  inksLine.Key(kVuColorsAndInks);
  AppendInkCounts(&inksLine, inks);
  w.WriteLine(&inksLine.Get());
  // The summary names the colour management state in every case, with kVeluCMSON as the fallback;
  // the inks section passes null and drops the line instead.
  w.WriteReportLine(Tr(ColourManagementKey(inks.colourState, kVeluCMSON)));
}

void WriteInkCountsBlock(ReportLineWriter& w, const InkCounts& c) {
  w.BeginBlock();
  Line countsLine;
  AppendInkCounts(&countsLine, c);
  w.WriteLine(&countsLine.Get());
  if (const char* key = ColourManagementKey(c.colourState, nullptr)) w.WriteReportLine(Tr(key));
  w.WriteBlank();
  w.EndBlock();
}

// The summary text is printed as it comes from the facade, without translation here.
void WriteTransparencyLines(ReportLineWriter& w, const QRString& summary) {
  w.WriteReportLine(summary);
  w.WriteBlank();
}

// The answer tells whether names were listed, so that the caller can add its closing blank lines
// only then. An empty list gives just the count line with 0.
bool WritePluginLines(ReportLineWriter& w, const ZorpVector<QRString>& names) {
  Line count;
  count.Key(kVuPlugins).Lit(" ").Num(names.size());
  w.WriteLine(&count.Get());
  if (names.empty()) return false;
  w.WriteBlank();
  for (const QRString& name : names) w.WriteReportLine(name);
  return true;
}

void WriteFontHeadLine(ReportLineWriter& w, const QRString& name, uint32 type, uint32 status) {
  Line line;
  line.Lit("- ").Key(kVuName).Text(name).Lit("; ").Key(kVuType).Key(FontTypeKey(type));
  line.Lit(", ").Key(kVuStatus).Key(FontStatusKey(status));
  w.WriteLine(&line.Get());
}

// The missing status is tested before the flag, because nothing is known about the protection of a
// font that is not there. For the rest the sense is turned round: an embeddable font prints No.
void WriteFontProtectionLine(ReportLineWriter& w, uint32 status, bool embeddable) {
  Line protection;
  protection.Key(kVuProtect)
      .Key(status == package::kFontMissing ? kVuUnknownStatus
           : embeddable                    ? kVuNo
                                           : kVuYes);
  w.WriteLine(&protection.Get());
}

// The record's full name is taken at once when it is not null, does not match the "na" mark, and
// the record also has a style name. Otherwise the text starts from the record's plain name.
QRString FontFullNameText(const package::PackageFontRecord* record) {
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

// Lists the links that need the reader's attention, either missing or embedded; a link that is
// present and not embedded gives no line.
void WriteMissingOrEmbeddedLinks(ReportLineWriter& w, const ZorpVector<ILinkDesc*>& links,
                                 bool16 copyLinkedGraphics, LinkTypeText typeText) {
  for (ILinkDesc* link : links) {
    if (!link) continue;
    const uint32 kind = link->GetKind();
    // Placed text passes even when graphics are not copied, so with the option off a missing text
    // file is still listed but a missing image is not.
    if (kind != ILinkDesc::kPlacedText && !copyLinkedGraphics) continue;
    const bool embedded = kind == ILinkDesc::kEmbeddedOther;
    // Embedded links skip the status test, which matches how LinkStatusKey treats them.
    if (!embedded && link->GetStatus() != ILinkDesc::kMissing) continue;
    QRString name(""), type("");
    link->GetLinkName(&name);
    (link->*typeText)(&type);
    Line line;
    line.Lit("- ").Key(kVuName).Text(name).Lit("; ").Key(kVuType).Text(type).Lit("; ").Key(kVuStatus);
    line.Key(embedded ? kVuEmbedded : kVuMissing);
    w.WriteLine(&line.Get());
  }
}

// Writes eight lines for one link and no blank line or page. The caller adds those and opens the
// block, so that the whole entry goes out in one write.
void WriteReportLinkLines(ReportLineWriter& w, ILinkDesc* link, LinkTypeText typeText) {
  QRString name(""), type(""), actual(""), effective(""), overrides(""), complete("");
  link->GetLinkName(&name);
  (link->*typeText)(&type);
  link->GetActualPPI(&actual);
  link->GetEffectivePPI(&effective);
  link->GetLayerOverridesText(&overrides);
  link->GetCompleteName(&complete);
  QLTime updated, modified;
  link->GetLinkUpdatedTime(&updated);
  link->GetFileModifiedTime(&modified);
  Line head;
  head.Lit("- ").Key(kVuName).Text(name).Lit("; ").Key(kVuType).Text(type).Lit("; ").Key(kVuStatus);
  head.Key(LinkStatusKey(link->GetKind(), link->GetStatus()));
  w.WriteLine(&head.Get());
  Line file;
  // This line repeats the link's name; the full location is the complete name further down.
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
}

PlugInNames::PlugInNames(IDocument* document) {
  InterfacePtr<IPlugInDataList> list(document, kPlugInDataListIID);
  fInfo = list ? list->GetPlugInInfo() : nullptr;
  // The plug-in data is refreshed once here, before NameOf looks up any record.
  if (fInfo) fInfo->Refresh();
}

QRString PlugInNames::NameOf(uint32 plugin) const {
  PlugInRecord record;
  // No plug-in data, an unknown number and an empty name all end in the same not-available text.
  if (!fInfo || !fInfo->GetRecord(PluginID(plugin), &record) || record.name.IsEmpty()) return Tr(kVuNotAvail);
  return record.name;
}

ZorpVector<QRString> PluginNamesOf(IVeluPreflight* facade) {
  PlugInNames names(facade->GetDocument());
  ZorpVector<uint32> ids;
  facade->GetPluginList(&ids);
  ZorpVector<QRString> out;
  out.reserve(ids.size());
  // Unnamed plug-ins are kept as not available, so the printed count equals the number of ids and
  // the lines follow the facade's order.
  for (uint32 id : ids) out.push_back(names.NameOf(id));
  return out;
}

// Serves both reports: a null bookSettings reads the document's settings, otherwise those the
// reference names. A false answer means that no line was written, because the checks all come
// before the first one.
bool WritePrintSettingsLines(ReportLineWriter& w, IDocument* document, const UIDRef* bookSettings) {
  InterfacePtr<IPrintSettingsDesc> settings(
      static_cast<IPrintSettingsDesc*>(CreateObject(kPrintSettingsDescBoss, kPrintSettingsDescIID)));
  if (!settings) return false;
  if (bookSettings) {
    InterfacePtr<IIntData> flag(settings, kCommandIntDataIID);
    InterfacePtr<IUIDData> named(settings, kCommandItemListIID);
    if (!flag || !named) return false;
    // The flag and the reference have to be set before Init, which is where the description is
    // prepared from them.
    flag->Set(1);
    named->Set(*bookSettings);
  }
  if (!settings->Init(document)) return false;
  // The table holds member function pointers, and its order is the order of the printed lines.
  for (PrintSettingsLine line : kPrintedSettingsLines) w.WriteReportLine(((*settings).*line)());
  return true;
}

}  // namespace reports
