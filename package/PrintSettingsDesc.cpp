// The print-settings descriptor: one translated report line per print setting of a document.
#include <array>
#include <string_view>

#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/IDocumentPrefs.h"
#include "host/IInk.h"
#include "host/IInkList.h"
#include "host/IIntData.h"
#include "host/IMeasurementUnits.h"
#include "host/IPageSizeList.h"
#include "host/IPrintData.h"
#include "host/IServiceRegistry.h"
#include "host/IUIDData.h"
#include "host/IUnitPrefs.h"
#include "host/IValueFormat.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "package/IPrintSettingsDesc.h"
#include "package/PackageStrings.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"

namespace {

using package::Translated;

// Decimals of the bleed distances in the document's unit.
constexpr int32 kBleedDecimals = 3;
// What the host's printer-name and PPD queries answer for their special cases.
constexpr const char* kPrepressFilePrinter = "kPrepress File";
// GetPPD compares the host's PPD answer with this text and also passes it to Translated as a key,
// so the leading "k" and the space have to stay exactly as the host spells them.
constexpr const char* kDeviceIndependent = "kDevice Independent";
constexpr const char* kGenericPPD = "kGeneric";
constexpr const char* kNoPPDApplicable = "kN/A";

// Works on its own copy, so the caller's string keeps its flag. Names, numbers and ranges pass
// through here so that a printer or page range that happens to equal a translation key is shown as
// it is.
QRString Plain(const QRString& s) {
  QRString p = s;
  p.SetTranslatable(false);
  return p;
}

// A value from a table of keys by code; the empty value outside it.
template <size_t N>
QRString KeyOf(int32 code, const std::array<const char*, N>& keys) {
  // Both ends are tested, so a code the table does not know gives the null string instead of
  // reading outside it. With three keys, codes 0 to 2 give a translation, while 3 and -1 give
  // null. A caller then either tests IsNull and puts in its own fallback or lets Line show
  // "unknown".
  return code >= 0 && size_t(code) < N ? Translated(keys[size_t(code)]) : QRString();
}

// Each format boss turns a raw number into text with the unit or style it stands for. The result
// is marked untranslatable, because it goes into a sentence that is already translated.
QRString Formatted(ClassID formatter, QRReal value) {
  InterfacePtr<IValueFormat> f(static_cast<IValueFormat*>(CreateObject(formatter, kValueFormatIID)));
  // When the formatter can't be created the bare number is shown, with 3 passed to AsNumber, so
  // the report line still carries a value.
  return f ? Plain(f->FormatValue(value)) : Plain(QRString::AsNumber(value, 3));
}

QRString YesNo(bool16 on) { return Translated(on ? package::kVuYes : package::kVuNo); }

// Turns the print settings of one document, or a named settings object, into report lines. Init
// picks the source and keeps a reference to it; after that each getter reads one setting, maps its
// code or number to text and hands that to Line, which puts it into the translated label. Apart
// from IsPPDApplicable the getters that read fSettings use it without a test, so they may be
// called only after Init has answered kTrue. The document is needed as well for the bleed unit,
// the ink count and the page size.
class PrintSettingsDesc : public PackageUnknown<IPrintSettingsDesc> {
 public:
  using PackageUnknown::PackageUnknown;

  // May be called again for another document: everything kept from the previous call is dropped
  // first, so a failed Init leaves no old settings behind. The answer tells whether print settings
  // were found.
  bool16 Init(IDocument* document) override {
    fDocument = InterfacePtr<IDocument>::Share(document);
    fSettings.reset();
    fSettingsDataBase = nullptr;
    fSettingsUID = kInvalidUID;
    InterfacePtr<IIntData> flag(this, kCommandIntDataIID);
    // A non-zero flag on this boss selects the settings object named by the boss's own UID data,
    // and the document's workspace is then not tried, even when the named object yields nothing.
    // Without the flag the settings come from the document's workspace.
    if (flag && flag->Get() != 0) {
      InterfacePtr<IUIDData> named(this, kCommandItemListIID);
      if (named) {
        fSettingsDataBase = named->GetDataBase();
        fSettingsUID = named->GetUID();
        fSettings.reset(static_cast<IPrintData*>(named->GetRef().Instantiate(kPrintDataIID)));
      }
    } else if (document) {
      fSettings.reset(static_cast<IPrintData*>(document->GetDocWorkSpace().Instantiate(kPrintDataIID)));
    }
    return fSettings ? kTrue : kFalse;
  }

  // Codes 0, 1 and 2 give both, even and odd pages. Any other code is reported as not available
  // instead of falling through to the "unknown" of Line.
  QRString GetEvenOdd() override {
    constexpr std::array<const char*, 3> keys = {package::kVuBoth, "VuEven", "VuOdd"};
    QRString v = KeyOf(fSettings->GetPageSet(), keys);
    return Line("VuEvenOdd", v.IsNull() ? Translated(package::kVuNotAvail) : v);
  }
  // The range text is what the user typed, such as "1-4, 9", so it goes in untranslated. It is
  // read only when the mode is not all pages.
  QRString GetPages() override {
    if (fSettings->GetPageRangeMode() == IPrintData::kAllPages) return Line("VuPages", Translated("VuAllPages"));
    return Line("VuPages", Plain(fSettings->GetPageRange()));
  }
  // The tiling code decides first, and the mode matters only for code 1; codes 0 and 2 both read
  // as no tiling. A code or mode not listed leaves the value empty, which Line shows as "unknown".
  QRString GetTiling() override {
    QRString v;
    switch (fSettings->GetTiling()) {
      case 0:
      case 2:
        v = Translated("VuNoTiling");
        break;
      case 1:
        switch (fSettings->GetTilingMode()) {
          case IPrintData::kAutoTiling:
            v = Translated("VuAutoTiling");
            break;
          case IPrintData::kAutoJustifiedTiling:
            v = Translated("VuAutoJustTiling");
            break;
          case IPrintData::kManualTiling:
            v = Translated("VuManualTiling");
            // Manual tiling is the one mode whose text has a parameter, filled here with the
            // overlap before the whole value goes into the label.
            StringUtils::ReplaceStringParameters(&v, Formatted(kTileOverlapFormatBoss, fSettings->GetTileOverlap()));
            break;
          default:
            break;
        }
        break;
      default:
        break;
    }
    return Line("VuTiling", v);
  }
  QRString GetScale() override {
    if (fSettings->GetScaleMode() == IPrintData::kScaleToFit) return Line("VuScale", Translated("VuScaleToFit"));
    // The pattern is only a carrier for the two scales, horizontal first. It is filled before Line
    // is called, so the label's own ^1 receives the finished pair.
    QRString v = Plain(QRString(std::string_view("^1, ^2")));
    StringUtils::ReplaceStringParameters(&v, Formatted(kScaleFormatBoss, fSettings->GetXScale()),
                                         Formatted(kScaleFormatBoss, fSettings->GetYScale()));
    return Line("VuScale", v);
  }
  // Joins the names of the marks that are switched on, in the order of the table. With crop marks
  // and page information on and the rest off, the value is those two names with ", " between them.
  QRString GetPageMarks() override {
    const std::pair<bool16, const char*> marks[] = {{fSettings->GetCropMarks(), "VuCrops"},
                                                     {fSettings->GetBleedMarks(), "VuBleeds"},
                                                     {fSettings->GetPageInformation(), "VuPageInfo"},
                                                     {fSettings->GetRegistrationMarks(), "VuRegistration"},
                                                     {fSettings->GetColorBars(), "VuColorBars"}};
    QRString v;
    for (const auto& [on, key] : marks) {
      if (!on) continue;
      // The separator goes in front of each name but the first, so no comma is left at either end.
      if (!v.IsEmpty()) v.Append(std::string_view(", "));
      v.Append(Translated(key));
      // The joined text is no key any more, so it is marked untranslatable after each append.
      v.SetTranslatable(false);
    }
    // No mark at all is a proper answer with its own text; without this test Line would call it
    // "unknown".
    return Line("VuPageMarks", v.IsEmpty() ? Translated("VuNoPageMarks") : v);
  }
  // Gives the four distances in the order GetBleedDistances fills them, each in the document's
  // horizontal unit. Points are used when there is no document or it has no unit preferences.
  QRString GetBleed() override {
    IUnitPrefs::Unit unit = IUnitPrefs::kPoints;
    if (fDocument) {
      InterfacePtr<IUnitPrefs> prefs(static_cast<IUnitPrefs*>(fDocument->GetDocWorkSpace().Instantiate(kUnitPrefsIID)));
      if (prefs) unit = prefs->GetHorizontalUnit();
    }
    InterfacePtr<IMeasurementUnits> units(UtilsBoss::QueryUtils<IMeasurementUnits>());
    InterfacePtr<IPrintUtils> print(UtilsBoss::QueryUtils<IPrintUtils>());
    QRReal d[4] = {0, 0, 0, 0};
    QRString v;
    // If a helper is absent or the distances can't be had, the value stays empty and the line
    // reads "unknown", not four zeros.
    if (units && print && print->GetBleedDistances(fSettings, &d[0], &d[1], &d[2], &d[3])) {
      v = Plain(QRString(std::string_view("")));
      for (int i = 0; i < 4; ++i) {
        QRString one;
        units->FormatLength(d[i], unit, kBleedDecimals, &one);
        if (i) v.Append(std::string_view(", "));
        v.Append(Plain(one));
      }
    }
    return Line("VuBleed", v);
  }
  QRString GetColorState() override {
    constexpr std::array<const char*, 6> keys = {"VuCompositeGray",  "VuCompositeRGB",     "VuCompositeCMYK",
                                                 "VuSeparations",    "VuSeparationsOnRIP", "VuCompositeLeaveUnchanged"};
    const int32 output = fSettings->GetColorOutput();
    QRString v = KeyOf(output, keys);
    // Only the two separation texts take a parameter, the number of plates. The ink list is
    // therefore not walked for composite output.
    if (output == IPrintData::kSeparations || output == IPrintData::kInRIPSeparations)
      StringUtils::ReplaceStringParameters(&v, QRString::AsNumber(int64(PrintingInkCount())));
    return Line("VuColorState", v);
  }
  // Looks for a named page size that matches the document's page and falls back to a text with
  // width and height. Without document preferences the line reads "unknown".
  QRString GetPageSize() override {
    InterfacePtr<IDocumentPrefs> prefs(
        fDocument ? static_cast<IDocumentPrefs*>(fDocument->GetDocWorkSpace().Instantiate(kDocumentPrefsIID)) : nullptr);
    if (!prefs) return Line("VuPageSize", QRString());
    const QRPageSize size = prefs->GetPageSize();
    QRString found;
    InterfacePtr<IServiceRegistry> registry(GetExecutionContextSession(), kServiceRegistryIID);
    const int32 services = registry ? registry->GetServiceProviderCount(kPageSizeService) : 0;
    for (int32 s = 0; s < services; ++s) {
      InterfacePtr<IPageSizeList> list(
          static_cast<IPageSizeList*>(registry->QueryNthServiceProvider(kPageSizeService, s, kPageSizeListIID)));
      for (int32 i = 0; list && i < list->GetPageSizeCount(); ++i) {
        QRString name;
        QRPageSize entry;
        if (!list->GetNthPageSize(i, &name, &entry)) continue;
        // A page lying on its side still matches its named size: an entry of 612 by 792 is found
        // for a page of 792 by 612 too.
        const QRPageSize turned(entry.OutputHeight(), entry.OutputWidth());
        if (!(entry == size) && !(turned == size)) continue;
        // The first match of a service; a later service's match wins over an earlier one's.
        found = name;
        // Leaves only this service's list; the outer loop goes on to the next service.
        break;
      }
    }
    if (!found.IsNull()) {
      // The name came from the service as a key or plain text, so it is translated only now, once
      // the search has settled on it.
      found.Translate();
      return Line("VuPageSize", found);
    }
    QRString custom = Translated("VeluCustom");
    StringUtils::ReplaceStringParameters(&custom, Formatted(kWidthFormatBoss, size.OutputWidth()),
                                         Formatted(kHeightFormatBoss, size.OutputHeight()));
    return Line("VuPageSize", custom);
  }
  QRString GetPaperDimensions() override {
    // The size comes from the paper rectangle of the print settings, unlike GetPageSize, which
    // reads the document's own page.
    const QRRect paper = fSettings->GetPaperRect();
    QRString v = Translated("VuDimension");
    StringUtils::ReplaceStringParameters(&v, Formatted(kWidthFormatBoss, paper.Width()),
                                         Formatted(kHeightFormatBoss, paper.Height()));
    return Line("VuPaperDimensions", v);
  }
  QRString GetOrientation() override {
    // Portrait is the starting value, so it also stands for any orientation code the switch does
    // not list.
    const char* key = "VuPortrait";
    switch (fSettings->GetOrientation()) {
      case IPrintData::kLandscape:
        key = "VuLandscape";
        break;
      case IPrintData::kRotatedLandscape:
        key = "VuRotatedLandscape";
        break;
      case IPrintData::kReversePortrait:
        key = "VuReversePotrait";
        break;
      default:
        break;
    }
    return Line("VuOrientation", Translated(key));
  }
  QRString GetReaderSpreads() override { return Line("VuReaderSpreads", YesNo(fSettings->GetReaderSpreads())); }
  QRString GetProof() override {
    return Line("VuProof", YesNo(fSettings->GetImageData() == IPrintData::kProofImages));
  }
  // The table holds codes 0 to 2; every other code reads as centred.
  QRString GetPagePosition() override {
    constexpr std::array<const char*, 3> keys = {"VuUpperLeft", "VuCenterHoriz", "VuCenterVert"};
    QRString v = KeyOf(fSettings->GetPagePosition(), keys);
    return Line("VuPagePosition", v.IsNull() ? Translated("VuCenter") : v);
  }
  // Unlike the page position there is no fallback of its own here: a code outside 0 to 2 gives a
  // null value, and Line shows "unknown".
  QRString GetPrintLayers() override {
    constexpr std::array<const char*, 3> keys = {"VuAllLayers", "VuVisibleLayers", "VuVisiblePrintableLayers"};
    return Line("VuPrintLayers", KeyOf(fSettings->GetLayers(), keys));
  }
  QRString GetTrapping() override {
    // Starts from "none" and is replaced only by the two modes tested below, so any other trapping
    // code also reads as none.
    const char* key = package::kVuNone;
    if (fSettings->GetTrapping() == IPrintData::kInRIPTrapping) key = "VuInRipTrapping";
    if (fSettings->GetTrapping() == IPrintData::kBuiltInTrapping) key = "VuBuiltInTrapping";
    return Line("VuGetTrapping", Translated(key));
  }
  QRString GetOPIDSCImageReplacement() override {
    return Line("VuOPIDSCImageReplacement", YesNo(fSettings->GetOPIImageReplacement()));
  }
  // Fills one translated pattern with two values, the PPD as ^1 and the printer as ^2. Special
  // answers of the host are replaced by their translations first; a real printer or PPD name stays
  // as it is.
  QRString GetPPD() override {
    QRString format = Translated("VuPrinterDriverPPD");
    QRString printer = fSettings->GetPrinterName();
    if (printer.GetUTF8String() == kPrepressFilePrinter)
      printer = Translated(kPrepressFilePrinter);
    else if (printer.IsEmpty())
      printer = Translated(package::kVuUnknown);
    // By now the text is either a translation or a real name, and neither may be looked up as a
    // key again.
    printer = Plain(printer);
    QRString ppd = fSettings->GetPPDName();
    if (ppd.IsEmpty()) {
      // An empty PPD name has three meanings. Output to a prepress file is device independent;
      // otherwise a GetNoPPD of 0 means the generic PPD, and any other value means that no PPD
      // applies.
      const char* key = fSettings->GetDestination() == IPrintData::kPrepressFile ? kDeviceIndependent
                             : fSettings->GetNoPPD() == 0                            ? kGenericPPD
                                                                                     : kNoPPDApplicable;
      ppd = Translated(key);
    } else if (ppd.GetUTF8String() == kDeviceIndependent) {
      ppd = Translated(kDeviceIndependent);
    }
    ppd = Plain(ppd);
    StringUtils::ReplaceStringParameters(&format, ppd, printer);
    return Line("VuPPD", format);
  }
  QRString GetNumCopies() override { return Line("VuNumCopies", QRString::AsNumber(int64(fSettings->GetCopies()))); }
  // Reads the same image-data code as GetProof. Codes 0 to 2 name a sampling, and a code outside
  // them is shown as a proof print.
  QRString GetSendImageData() override {
    constexpr std::array<const char*, 3> keys = {"VuBMSampleNormal", "VuBMSampleOptimized", "VuBMSampleLowRes"};
    QRString v = KeyOf(fSettings->GetImageData(), keys);
    return Line("VuSendImageData", v.IsNull() ? Translated("VuProofPrint") : v);
  }
  QRString GetInvert() override { return Line("VuInvert", Translated(package::kVuUnknown)); }
  QRString GetNegative() override { return Line("VuNegative", YesNo(fSettings->GetNegative())); }
  QRString GetMirror() override { return Line("VuMirror", Translated(package::kVuUnknown)); }
  // One code covers both directions, 0 for off up to 3 for both; an unlisted code reads as off.
  QRString GetFlipMode() override {
    constexpr std::array<const char*, 4> keys = {"VuOff", "VuHorizontal", "VuVertical", package::kVuBoth};
    QRString v = KeyOf(fSettings->GetFlip(), keys);
    return Line("VuFlipMode", v.IsNull() ? Translated("VuOff") : v);
  }
  QRString GetFlipVertical() override { return Line("VuFlipVertical", Translated(package::kVuUnknown)); }
  // Tests fSettings itself, so it can be asked before Init or after a failed one and then answers
  // kFalse.
  bool16 IsPPDApplicable() override { return fSettings && fSettings->GetNoPPD() == 0 ? kTrue : kFalse; }
  // Codes 0 to 2 are the printer, the virtual printer and the prepress file; any other destination
  // is reported as an EPS file.
  QRString GetPrintingTo() override {
    constexpr std::array<const char*, 3> keys = {"VuPrinter", "VuVirtualPrinter", "VuPrepressFile"};
    QRString v = KeyOf(fSettings->GetDestination(), keys);
    return Line("VuPrintingTo", v.IsNull() ? Translated("VuEPSFile") : v);
  }

 private:
  // The label's translation with ^1 filled by the value; an empty value shows as "unknown".
  static QRString Line(const char* labelKey, const QRString& value) {
    // The label is built without translating and then translated explicitly, so its ^1 is filled
    // in the user's language and not in the key.
    QRString label(labelKey, QRString::TranslateDuringCall::kNo);
    label.Translate();
    StringUtils::ReplaceStringParameters(&label, value.IsEmpty() ? Translated(package::kVuUnknown) : value);
    return label;
  }

  // The inks of the document that print on a plate of their own.
  int32 PrintingInkCount() const {
    // Without a document the separation line shows 0 plates.
    if (!fDocument) return 0;
    const UIDRef ws = fDocument->GetDocWorkSpace();
    InterfacePtr<IInkList> inks(static_cast<IInkList*>(ws.Instantiate(kInkListIID)));
    int32 count = 0;
    for (int32 i = 0; inks && i < inks->GetInkCount(); ++i) {
      const UID uid = inks->GetNthInkUID(i);
      // A slot of the ink list may hold an invalid UID; it is passed over before anything is
      // instantiated from it.
      if (!uid.IsValid()) continue;
      InterfacePtr<IInk> ink(static_cast<IInk*>(UIDRef(ws.GetDataBase(), uid).Instantiate(kInkIID)));
      if (ink && ink->IsPrinting()) ++count;
    }
    return count;
  }

  InterfacePtr<IPrintData> fSettings;
  InterfacePtr<IDocument> fDocument;
  IDataBase* fSettingsDataBase = nullptr;
  UID fSettingsUID = kInvalidUID;
};

// The class sits in an unnamed namespace, so this record is what ties it to its implementation ID;
// without it no boss could be given this descriptor.
const preflight::FactoryRecord<PrintSettingsDesc> gPrintSettingsDescRecord{kPrintSettingsDescImpl};

}  // namespace
