// Font references of text positions: two family-and-style pairs and the kind that says which set
// the text.
#include "font/FontReference.h"

#include "font/FontIDs.h"
#include "host/FontNumbers.h"
#include "host/Session.h"
#include "kernel/Kernel.h"

namespace hostfont {

namespace {

// Holds a kind and two family-and-style pairs for one text position. MakeFontReference creates the
// boss object, which starts as a reference to no font, and fills it through Init before handing it
// out; after that the getters only read. AddFontReferenceDefinitions supplies the class and
// implementation that this creation relies on.
class FontReference final : public CQRUnknown<IFontReference> {
 public:
  explicit FontReference(IQRBoss* boss) : CQRUnknown(boss) {}

  int32 GetKind() const override { return fKind; }
  UID GetFontUID() const override { return fFirst.family; }
  QRString GetStyleName() const override { return QRString(fFirst.style); }
  UID GetSecondFontUID() const override { return fSecond.family; }
  QRString GetSecondStyleName() const override { return QRString(fSecond.style); }

  void Init(int32 kind, FontReferencePair first, FontReferencePair second) {
    // A kind the host does not define names no font.
    const bool known = kind == fontnum::kFontReferenceWithFallback || kind == fontnum::kFontReferenceReplaced;
    fKind = known ? kind : fontnum::kFontReferenceNone;
    // Both pairs are kept even when the kind was turned into none, so a filled pair is no proof of
    // a known kind; readers have to look at GetKind first.
    fFirst = std::move(first);
    fSecond = std::move(second);
  }

 private:
  int32 fKind = fontnum::kFontReferenceNone;
  FontReferencePair fFirst, fSecond;
};

}  // namespace

IFontReference* MakeFontReference(int32 kind, FontReferencePair first, FontReferencePair second) {
  auto* ref = static_cast<IFontReference*>(CreateObject(kFontReferenceBoss, IFontReference::kDefaultIID));
  // The cast holds only while kFontReferenceBoss gets its IFontReference from FontReference, as
  // AddFontReferenceDefinitions sets it up. Binding another implementation there would make Init
  // write through a wrong type.
  if (ref) static_cast<FontReference*>(ref)->Init(kind, std::move(first), std::move(second));
  return ref;
}

void AddFontReferenceDefinitions(hostkernel::DefinitionSet& set) {
  set.implementations.push_back(
      hostkernel::MakeHostImplementation<FontReference>(kFontReferenceImpl, "kFontReferenceImpl"));
  set.classes.push_back(
      {kFontReferenceBoss, "kFontReferenceBoss", {}, {{IFontReference::kDefaultIID, kFontReferenceImpl}}});
}

}  // namespace hostfont
