// The fonts of one placed PDF, called back by the host's placed-PDF utility, recorded as font
// records of the document inventory: embedded fonts as embedded, the others looked up on the system.
#include "package/PDFFontRecorder.h"

#include "host/IDocFontList.h"
#include "host/IDocFontUsage.h"
#include "host/IDocument.h"
#include "host/IPlacedPDFUtils.h"
#include "host/IQRFont.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "package/PreflightData.h"

namespace package {
namespace {

// Passed unchanged, together with the tolerance below, to the family and style lookup in OnFont.
constexpr uint32 kLookupScriptFlags = 0x40000000;
constexpr QRReal kLookupFuzz = 0.7;
// The font types whose fonts may be found again by their family and style.
constexpr std::string_view kTrueTypeText = "TrueType";
constexpr std::string_view kType1Text = "Type1";

// One font of the PDF while it is recorded; gives its handle back when it goes.
class PDFFontDesc {
 public:
  PDFFontDesc(const QRString& name, const QRString& typeText, PDFFontHandle handle, const IPlacedPDFUtils* utils)
      : fName(name), fTypeText(typeText), fHandle(handle), fUtils(utils) {}
  // Releasing here covers each return of OnFont once the description is built, whichever record
  // was made.
  virtual ~PDFFontDesc() {
    if (fUtils) fUtils->ReleaseFont(fHandle);
  }
  // A copy would hold the same handle and release it a second time.
  PDFFontDesc(const PDFFontDesc&) = delete;
  PDFFontDesc& operator=(const PDFFontDesc&) = delete;
  const QRString& Name() const { return fName; }
  const QRString& TypeText() const { return fTypeText; }
  PDFFontHandle Handle() const { return fHandle; }

 private:
  QRString fName, fTypeText;
  uint32 fTypeCode = kFontTypeUnknown;
  PDFFontHandle fHandle;
  const IPlacedPDFUtils* fUtils;
};

class PreflightFontCallback final : public PDFFontCallback {
 public:
  PreflightFontCallback(const UIDRef& item, PreflightData* data, const IPlacedPDFUtils* utils)
      : fItem(item), fData(data), fUtils(utils) {}

  // Tries the outcomes in order: embedded, not installed, installed with a family in the document,
  // installed without one. The result is 1 on each path, even when nothing could be read or
  // recorded.
  int32 OnFont(PDFFontHandle font) override {
    QRString rawName, typeText, style;
    PDFFontHandle kept = nullptr;
    if (!fUtils->GetFontInfo(font, &rawName, &typeText, &style, &kept)) return 1;
    // The description must live to the end of the method, because it owns the kept handle and
    // `name` refers into it.
    const PDFFontDesc desc(CleanPDFFontName(rawName, style), typeText, kept, fUtils);
    const QRString& name = desc.Name();
    if (fUtils->IsFontEmbedded(font)) {
      fData->RecordPDFEmbedded(name, typeText, fItem.GetUID());
      return 1;
    }
    InterfacePtr<IQRFont> found(QueryFontByName(name));
    const std::string type = typeText.GetUTF8String();
    // The second search runs only when the cleaned name gave no installed font; a font of another
    // type goes on with the first result.
    if ((!found || found->GetStatus() != IQRFont::kFontInstalled) && (type == kTrueTypeText || type == kType1Text)) {
      QRString family, familyStyle;
      InterfacePtr<IDocFontUsage> fonts(GetExecutionContextSession(), kDocFontUsageIID);
      if (fonts && fUtils->GetSecondReference(font, &family, &familyStyle))
        found.reset(fonts->QueryFont(family, &familyStyle, kLookupScriptFlags, &kLookupFuzz, 0));
    }
    // Checked again because the second search may have been skipped, or may have replaced the
    // first result with nothing or with a font that is not installed.
    if (!found || found->GetStatus() != IQRFont::kFontInstalled) {
      fData->RecordPDFName(name, typeText, fItem.GetUID(), true);
      return 1;
    }
    IDocument* doc = fData->GetDocument();
    InterfacePtr<IDocFontList> families(doc ? static_cast<IDocFontList*>(doc->GetDocWorkSpace().Instantiate(kDocFontListIID))
                                            : nullptr);
    // Without a document or its font list the family stays invalid, so the font is recorded by
    // name, with false because it is installed.
    const UID family = families ? families->GetFontFamilyUID(found) : kInvalidUID;
    if (family.IsValid())
      fData->AddFontRecord(family, found->GetStyleName(), found, fItem.GetUID());
    else
      fData->RecordPDFName(name, typeText, fItem.GetUID(), false);
    return 1;
  }

 private:
  UIDRef fItem;
  PreflightData* fData;
  const IPlacedPDFUtils* fUtils;
};

}  // namespace

// For example, "ABCDEF+Arial-Bold" with style "Bold" loses its first 7 characters, then "Bold" at
// index 6, then the "-" at index 5, leaving "Arial".
QRString CleanPDFFontName(const QRString& name, const QRString& style) {
  QRString clean = name;
  const int32 plus = clean.IndexOf(u'+');
  if (plus > 0) {
    clean.Remove(0, plus + 1);
    const int32 further = clean.IndexOf(u'+');
    if (further > 0) clean.Remove(further);
  }
  if (!style.IsEmpty()) {
    const int32 at = clean.IndexOf(style);
    // Above 0 keeps a name that is only its style from becoming empty, and makes at - 1 a valid
    // index below.
    if (at > 0) {
      clean.Remove(at, style.CharCount());
      if (clean.GetChar(at - 1) == u'-') clean.Remove(at - 1, 1);
    }
  }
  return clean;
}

void PreflightData::PreflightPDFFonts(const UIDRef& item) {
  InterfacePtr<IPlacedPDFUtils> utils(UtilsBoss::QueryUtils<IPlacedPDFUtils>());
  if (!utils) return;
  // The callback only borrows this object and the utility, so `utils` is declared first and
  // outlives it.
  PreflightFontCallback callback(item, this, utils);
  utils->ForEachFont(item, &callback);
}

}  // namespace package
