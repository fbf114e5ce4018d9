// A document's print settings on its workspace (IPrintData over a persistent data implementation),
// the print utilities, the value formatters and the host's page-size service.
#include "document/PrintSettings.h"

#include <array>

#include "document/DocumentData.h"
#include "document/DocumentModel.h"
#include "host/BookIDs.h"
#include "host/HostIDs.h"
#include "host/IMeasurementUnits.h"
#include "host/IPageSizeList.h"
#include "host/IPrintData.h"
#include "host/IServiceRegistry.h"
#include "host/IValueFormat.h"
#include "host/Session.h"
#include "kernel/Kernel.h"

namespace hostdoc {
namespace {

// Stores the print settings of a document or a book and answers questions about them through the
// print interfaces. The values live in one persistent data implementation; PrintDataImpl sits
// beside it on the same boss, holds nothing itself and reads through S(). The functions at the end
// fill that data, copy it out, and work out the output of a single ink. The print utilities, value
// formatters and page-size list keep no state, and DefinePrintSettings registers them with the
// rest.
constexpr IID kPrintSettingsDataIID{70556};
constexpr ImplementationID kPrintSettingsDataImpl{70557};
constexpr ImplementationID kPrintDataImpl{70558};
constexpr ImplementationID kPrintUtilsImpl{70559};
constexpr ImplementationID kScaleFormatImpl{70560};
constexpr ImplementationID kLengthFormatImpl{70561};
constexpr ImplementationID kPageSizeServiceImpl{70562};
constexpr ImplementationID kPageSizeListImpl{70563};
constexpr ClassID kPageSizeServiceBoss{70564};

// Decimals the formatters write.
constexpr int32 kFormatDecimals = 3;

// The number is streamed even when there is no value, with 0 as filler, so the record has the same
// layout either way. On reading, the flag alone decides: false with 0 gives nullopt, true with 0
// gives a real zero.
void XferOptional(IQRStream* s, std::optional<double>& v) {
  bool has = v.has_value();
  s->XferBool(has);
  double x = v.value_or(0);
  s->XferReal(x);
  v = has ? std::optional<double>(x) : std::nullopt;
}

struct PrintSettingsFields {
  qdoc::PrintSettings s;
  // The same statements read and write, so their order is the stored format. Moving a field, or
  // adding one in the middle, would make existing data read into the wrong members. The comma
  // operator guarantees left to right within a line.
  void ReadWrite(IQRStream* st) {
    Xfer(st, s.printer), Xfer(st, s.ppd), Xfer(st, s.noPPD), Xfer(st, s.destination), Xfer(st, s.copies);
    Xfer(st, s.readerSpreads), Xfer(st, s.pageSet), Xfer(st, s.pageRange);
    Xfer(st, s.tiling), Xfer(st, s.tilingMode), Xfer(st, s.tileOverlap);
    Xfer(st, s.scaleToFit), Xfer(st, s.scaleX), Xfer(st, s.scaleY), Xfer(st, s.pagePosition), Xfer(st, s.layers);
    Xfer(st, s.cropMarks), Xfer(st, s.bleedMarks), Xfer(st, s.pageInformation), Xfer(st, s.registrationMarks);
    Xfer(st, s.colorBars), Xfer(st, s.useDocumentBleed);
    for (double& b : s.bleed) Xfer(st, b);
    Xfer(st, s.colorOutput), Xfer(st, s.trapping), Xfer(st, s.imageData), Xfer(st, s.opiReplacement);
    XferOptional(st, s.paperWidth), XferOptional(st, s.paperHeight), Xfer(st, s.orientation), Xfer(st, s.negative);
    Xfer(st, s.flip);
    int32 count = int32(s.inks.size());
    // On failure the ink list is left alone, before a bad count can size it.
    if (!st->XferCount(count, 8, "print settings inks")) return;
    // Reading replaces the inks with blank ones for the loop to fill; writing streams those
    // already there.
    if (st->IsReading()) s.inks.assign(size_t(count), {});
    for (qdoc::InkOutput& ink : s.inks) {
      Xfer(st, ink.name), Xfer(st, ink.print), Xfer(st, ink.angle), Xfer(st, ink.frequency);
      Xfer(st, ink.neutralDensity), Xfer(st, ink.toProcess), Xfer(st, ink.trapSequence);
    }
  }
};
using PrintSettingsData = DataImpl<PrintSettingsFields>;

QRString Plain(const std::string& s) { return QRString(std::string_view(s)); }

class PrintDataImpl : public hostkernel::CompactUnknown<IPrintData> {
 public:
  using CompactUnknown::CompactUnknown;
  int32 GetPageSet() const override { return S().pageSet; }
  // The mode is not stored but follows from the text: an empty range means all pages, and "1-3"
  // gives kPageRange.
  int32 GetPageRangeMode() const override { return S().pageRange.empty() ? kAllPages : kPageRange; }
  QRString GetPageRange() const override { return Plain(S().pageRange); }
  int32 GetTiling() const override { return S().tiling; }
  int32 GetTilingMode() const override { return S().tilingMode; }
  QRReal GetTileOverlap() const override { return S().tileOverlap; }
  // Derived from the flag in the same way. The X and Y scales are returned as stored even when
  // scaling to fit.
  int32 GetScaleMode() const override { return S().scaleToFit ? kScaleToFit : kScaleBy; }
  QRReal GetXScale() const override { return S().scaleX; }
  QRReal GetYScale() const override { return S().scaleY; }
  bool16 GetCropMarks() const override { return S().cropMarks; }
  bool16 GetBleedMarks() const override { return S().bleedMarks; }
  bool16 GetPageInformation() const override { return S().pageInformation; }
  bool16 GetRegistrationMarks() const override { return S().registrationMarks; }
  bool16 GetColorBars() const override { return S().colorBars; }
  bool16 GetUseDocumentBleed() const override { return S().useDocumentBleed; }
  // The bleed array runs top, bottom, inside, outside, an order GetBleedDistances shares. These
  // four give the settings' own values even when the document's bleed is to be used;
  // GetBleedDistances makes that choice.
  QRReal GetBleedTop() const override { return S().bleed[0]; }
  QRReal GetBleedBottom() const override { return S().bleed[1]; }
  QRReal GetBleedInside() const override { return S().bleed[2]; }
  QRReal GetBleedOutside() const override { return S().bleed[3]; }
  int32 GetColorOutput() const override { return S().colorOutput; }
  QRRect GetPaperRect() const override {
    const qdoc::PrintSettings& s = S();
    // Both sides must be set. A width of 612 without a height is ignored, and the document's page
    // size is used.
    if (s.paperWidth && s.paperHeight) return QRRect(0, 0, *s.paperWidth, *s.paperHeight);
    auto* ws = PeekData<WorkspaceData>(this, kWorkspaceDataIID);
    // Without workspace data on the boss there is no page size to fall back on, and the rectangle
    // is a default one.
    return ws ? QRRect(0, 0, ws->Read().pageWidth, ws->Read().pageHeight) : QRRect();
  }
  int32 GetOrientation() const override { return S().orientation; }
  bool16 GetReaderSpreads() const override { return S().readerSpreads; }
  int32 GetImageData() const override { return S().imageData; }
  int32 GetPagePosition() const override { return S().pagePosition; }
  int32 GetLayers() const override { return S().layers; }
  int32 GetTrapping() const override { return S().trapping; }
  bool16 GetOPIImageReplacement() const override { return S().opiReplacement; }
  QRString GetPrinterName() const override { return Plain(S().printer); }
  QRString GetPPDName() const override { return Plain(S().ppd); }
  int32 GetDestination() const override { return S().destination; }
  int32 GetNoPPD() const override { return S().noPPD ? 1 : 0; }
  int32 GetCopies() const override { return S().copies; }
  bool16 GetNegative() const override { return S().negative; }
  int32 GetFlip() const override { return S().flip; }

 private:
  // Falls back to one shared set of defaults, so the getters need no null checks and still answer
  // on a boss without the data. It returns a reference, so nothing is copied per getter.
  const qdoc::PrintSettings& S() const {
    static const qdoc::PrintSettings kDefaults;
    auto* d = PeekData<PrintSettingsData>(this, kPrintSettingsDataIID);
    return d ? d->Read().s : kDefaults;
  }
};

class PrintUtils : public hostkernel::CompactUnknown<IPrintUtils> {
 public:
  using CompactUnknown::CompactUnknown;
  bool16 GetBleedDistances(const IPrintData* settings, QRReal* top, QRReal* bottom, QRReal* inside,
                           QRReal* outside) const override {
    // The outputs are untouched in this case. Otherwise each of them may be null if the caller has
    // no use for it.
    if (!settings) return kFalse;
    QRReal v[4] = {settings->GetBleedTop(), settings->GetBleedBottom(), settings->GetBleedInside(),
                   settings->GetBleedOutside()};
    // The document's bleed replaces all four values, not just missing ones: with 9 in the settings
    // and 18 in the document, the result is 18.
    if (settings->GetUseDocumentBleed()) {
      // Looked up on the boss of the settings passed in, not on this utility's own. If that boss
      // has no workspace data, the bleed is 0.
      auto* ws = PeekData<WorkspaceData>(settings, kWorkspaceDataIID);
      for (int i = 0; i < 4; ++i) v[i] = ws ? ws->Read().bleed[i] : 0;
    }
    QRReal* out[4] = {top, bottom, inside, outside};
    for (int i = 0; i < 4; ++i)
      if (out[i]) *out[i] = v[i];
    return kTrue;
  }
};

QRString Number(QRReal value) { return QRString::AsNumber(value, kFormatDecimals); }

class ScaleFormat : public hostkernel::CompactUnknown<IValueFormat> {
 public:
  using CompactUnknown::CompactUnknown;
  // The value is a percentage already and is not multiplied: 50 means fifty percent.
  QRString FormatValue(QRReal value) const override {
    QRString s = Number(value);
    s.Append(std::string_view("%"));
    return s;
  }
};

class LengthFormat : public hostkernel::CompactUnknown<IValueFormat> {
 public:
  using CompactUnknown::CompactUnknown;
  QRString FormatValue(QRReal value) const override {
    // The value is in points. With the units service, it is written as that service formats
    // lengths; without it, as a bare number.
    InterfacePtr<IMeasurementUnits> units(UtilsBoss::QueryUtils<IMeasurementUnits>());
    QRString s;
    if (units)
      units->FormatLength(value, IUnitPrefs::kPoints, kFormatDecimals, &s);
    else
      s = Number(value);
    // Set last, so it covers both branches: the text is a finished value, not a key to be
    // translated.
    s.SetTranslatable(false);
    return s;
  }
};

// The host's page sizes: the usual papers, in points.
struct NamedSize {
  const char* name;
  QRReal width, height;
};
// The position here is the index GetNthPageSize takes, so inserting a size shifts those after it.
// The array length has to grow with the list; a length larger than the list would leave entries
// with a null name. Metric sizes are millimetres times 72 / 25.4, so the 210 mm width of A4
// becomes 595.276.
constexpr std::array<NamedSize, 10> kPageSizes = {{{"Letter", 612, 792},
                                                   {"Legal", 612, 1008},
                                                   {"Tabloid", 792, 1224},
                                                   {"Letter - Half", 396, 612},
                                                   {"A3", 841.89, 1190.551},
                                                   {"A4", 595.276, 841.89},
                                                   {"A5", 419.528, 595.276},
                                                   {"B5", 498.898, 708.661},
                                                   {"US Business Card", 252, 144},
                                                   {"Compact Disc", 340.157, 340.157}}};

class PageSizeService final : public CServiceProvider {
 public:
  using CServiceProvider::CServiceProvider;
  void GetName(QRString* name) override {
    if (name) *name = QRString("PageSizeService");
  }
  // The ID is both returned and stored, and out may be null.
  ServiceID GetServiceID(ServiceID* out) override {
    if (out) *out = kPageSizeService;
    return kPageSizeService;
  }
};

class PageSizeList : public hostkernel::CompactUnknown<IPageSizeList> {
 public:
  using CompactUnknown::CompactUnknown;
  int32 GetPageSizeCount() const override { return int32(kPageSizes.size()); }
  bool16 GetNthPageSize(int32 index, QRString* name, QRPageSize* size) const override {
    // The negative test comes first because the cast would turn -1 into a huge index. Valid
    // indexes run from 0 to 9.
    if (index < 0 || size_t(index) >= kPageSizes.size()) return kFalse;
    const NamedSize& n = kPageSizes[size_t(index)];
    if (name) *name = QRString(std::string_view(n.name));
    if (size) *size = QRPageSize(n.width, n.height);
    return kTrue;
  }
};

// Screen angles and neutral densities of the four process inks, as the usual presses print them.
struct ProcessInkDefaults {
  const char* name;
  double angle, density;
};
// The order matters: InkOutputOf takes the trap sequence from the position, so cyan is 1 and black
// is 4, and spot inks follow at 5. The names have to match an ink's name exactly.
constexpr std::array<ProcessInkDefaults, 4> kProcessInks = {{{"Process Cyan", 15, 0.61},
                                                             {"Process Magenta", 75, 0.76},
                                                             {"Process Yellow", 0, 0.16},
                                                             {"Process Black", 45, 1.7}}};
// Spot inks print after the process inks, in trapping order.
constexpr double kSpotTrapSequence = 5;

void DefinePrintSettings(hostkernel::DefinitionSet& set) {
  auto add = [&](hostkernel::ImplementationRecord r) { set.implementations.push_back(std::move(r)); };
  add(hostkernel::MakeHostImplementation<PrintSettingsData>(kPrintSettingsDataImpl, "kPrintSettingsDataImpl"));
  add(hostkernel::MakeHostImplementation<PrintDataImpl>(kPrintDataImpl, "kPrintDataImpl"));
  add(hostkernel::MakeHostImplementation<PrintUtils>(kPrintUtilsImpl, "kPrintUtilsImpl"));
  add(hostkernel::MakeHostImplementation<ScaleFormat>(kScaleFormatImpl, "kScaleFormatImpl"));
  add(hostkernel::MakeHostImplementation<LengthFormat>(kLengthFormatImpl, "kLengthFormatImpl"));
  add(hostkernel::MakeHostImplementation<PageSizeService>(kPageSizeServiceImpl, "kPageSizeServiceImpl"));
  add(hostkernel::MakeHostImplementation<PageSizeList>(kPageSizeListImpl, "kPageSizeListImpl"));
  // The data and IPrintData are added as a pair, because PrintDataImpl looks for the data on its
  // own boss and would otherwise report defaults.
  set.addIns.push_back({hostkernel::ClassRef(kDocWorkspaceBoss),
                        {{kPrintSettingsDataIID, kPrintSettingsDataImpl}, {kPrintDataIID, kPrintDataImpl}}});
  set.addIns.push_back({hostkernel::ClassRef(kUtilsBoss), {{kPrintUtilsIID, kPrintUtilsImpl}}});
  // A book's own print settings, on its root.
  set.addIns.push_back(
      {hostkernel::ClassRef(kBookBoss), {{kPrintSettingsDataIID, kPrintSettingsDataImpl}, {kPrintDataIID, kPrintDataImpl}}});
  set.classes.push_back({kScaleFormatBoss, "kScaleFormatBoss", {}, {{kValueFormatIID, kScaleFormatImpl}}});
  // Three classes share one length formatter. The first element is spelled as std::pair to fix the
  // type of the list, which lets the others be plain braces.
  for (auto [cls, name] : {std::pair{kWidthFormatBoss, "kWidthFormatBoss"},
                           {kHeightFormatBoss, "kHeightFormatBoss"},
                           {kTileOverlapFormatBoss, "kTileOverlapFormatBoss"}})
    set.classes.push_back({cls, name, {}, {{kValueFormatIID, kLengthFormatImpl}}});
  // The service provider and the size list share a boss, so whoever finds the service can query
  // the list from it.
  set.classes.push_back({kPageSizeServiceBoss,
                         "kPageSizeServiceBoss",
                         {},
                         {{IZorpServiceProvider::kDefaultIID, kPageSizeServiceImpl},
                          {kPageSizeListIID, kPageSizeListImpl}}});
}

const hostkernel::HostDefinitions gPrintSettingsDefinitions{"document-print", &DefinePrintSettings};

}  // namespace

// Replaces the settings as a whole. Does nothing when the workspace carries no print settings
// data.
void InitPrintSettings(IDataBase* db, UID workspace, const qdoc::PrintSettings& print) {
  if (auto* d = PeekData<PrintSettingsData>(db, workspace, kPrintSettingsDataIID)) d->Init().s = print;
}

// Copies the settings out. *print keeps what it held when the workspace has no such data, so the
// caller's initial values then stand.
void DescribePrintSettings(IDataBase* db, UID workspace, qdoc::PrintSettings* print) {
  if (auto* d = PeekData<PrintSettingsData>(db, workspace, kPrintSettingsDataIID)) *print = d->Read().s;
}

// The ID is private to this file, so other code has to ask here to recognise the stored settings.
bool IsPrintSettingsDataImpl(ImplementationID impl) { return impl == kPrintSettingsDataImpl; }

// Builds a default for the ink first, then lets the document's own entry override it. "Process
// Yellow" without an entry gets angle 0, density 0.16 and trap sequence 3; a spot ink keeps the
// InkOutput defaults apart from its name and trap sequence 5.
qdoc::InkOutput InkOutputOf(IDataBase* db, const std::string& name) {
  qdoc::InkOutput out;
  out.name = name;
  out.trapSequence = kSpotTrapSequence;
  for (size_t i = 0; i < kProcessInks.size(); ++i) {
    if (name != kProcessInks[i].name) continue;
    out.angle = kProcessInks[i].angle;
    out.neutralDensity = kProcessInks[i].density;
    out.trapSequence = double(i + 1);
  }
  InterfacePtr<IPrintData> settings(QueryDocWorkspaceInterface<IPrintData>(db));
  // Goes by way of IPrintData to reach the boss that also holds the data. If either is missing,
  // the defaults stand.
  auto* d = settings ? PeekData<PrintSettingsData>(settings.get(), kPrintSettingsDataIID) : nullptr;
  // A stored entry is returned whole, not merged with the defaults above, and the first one with
  // the name wins.
  if (d)
    for (const qdoc::InkOutput& ink : d->Read().s.inks)
      if (ink.name == name) return ink;
  return out;
}

}  // namespace hostdoc
