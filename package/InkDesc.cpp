// The ink descriptor: one ink of a document as the inventory's ink list gives it.
#include "host/IDocument.h"
#include "host/IInk.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "package/IInkDesc.h"
#include "package/IPrintSettingsDesc.h"
#include "package/PackageFileUtils.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"

namespace {

// A descriptor never filled reads this state.
constexpr uint32 kNoState = 2;
constexpr uint32 kVisibleState = 1;
constexpr uint32 kSpotKind = 2;

// Holds a snapshot of one ink: Init reads the values once and the getters answer from the members,
// so later changes to the ink do not show until Init runs again.
class InkDesc : public PackageUnknown<IInkDesc> {
 public:
  using PackageUnknown::PackageUnknown;

  // Returns kFalse before any member is written when the reference yields no ink, so a new
  // descriptor then keeps its defaults.
  bool16 Init(const UIDRef& inkRef, IDocument* document, uint32 state, bool16 markSpots) override {
    InterfacePtr<IInk> ink(static_cast<IInk*>(inkRef.Instantiate(kInkIID)));
    if (!ink) return kFalse;
    ink->GetName(&fName);
    // The name has to be read first, because the kind on the next line is worked out from it.
    fKind = uint32(package::ProcessInkKind(fName, document));
    fFlagD = ink->IsConvertedToProcess();
    fValueE = ink->GetTrapSequence();
    fLinesPerInch = ink->GetScreenFrequency();
    fAngle = ink->GetScreenAngle();
    // Screens are the PPD's business: without one the ink prints at the device's own.
    InterfacePtr<IPrintSettingsDesc> print(
        static_cast<IPrintSettingsDesc*>(CreateObject(kPrintSettingsDescBoss, kPrintSettingsDescIID)));
    // Both screen values are zeroed together, and only when the settings object was made, accepted
    // the document and says no PPD applies. If either of the first two steps fails, the ink's own
    // frequency and angle stay.
    if (print && print->Init(document) && !print->IsPPDApplicable()) fLinesPerInch = 0, fAngle = 0;
    fValueC = ink->GetNeutralDensity();
    fInkRef = inkRef;
    fState = state;
    // Needs both conditions: kind 2 with markSpots on gives kTrue, while kind 1 gives kFalse
    // whatever markSpots says.
    fSpotFlag = fKind == kSpotKind && markSpots ? kTrue : kFalse;
    return kTrue;
  }
  void GetName(QRString* out) const override { *out = fName; }
  void GetAngle(QRReal* out) const override { *out = fAngle; }
  void GetLinesPerInch(QRReal* out) const override { *out = fLinesPerInch; }
  void GetValueC(QRReal* out) const override { *out = fValueC; }
  uint32 GetKind() const override { return fKind; }
  bool16 GetFlagD() const override { return fFlagD; }
  void GetValueE(QRReal* out) const override { *out = fValueE; }
  bool16 IsStateOne() const override { return fState == kVisibleState ? kTrue : kFalse; }
  bool16 GetSpotFlag() const override { return fSpotFlag; }
  void GetInkRef(UIDRef* out) const override { *out = fInkRef; }
  bool16 IsValid() const override {
    // Either half of the reference is enough, so a descriptor with a valid UID still answers kTrue
    // after Detach.
    return fInkRef.GetUID().IsValid() || fInkRef.GetDataBase() ? kTrue : kFalse;
  }
  // Drops only the database pointer. The UID and the copied values stay readable, but GetInkRef
  // then hands out a reference with a null database.
  void Detach() override { fInkRef = UIDRef(nullptr, fInkRef.GetUID()); }

 private:
  QRString fName;
  QRReal fAngle = 0, fLinesPerInch = 0, fValueC = 0;
  bool16 fFlagD = kFalse;
  QRReal fValueE = 0;
  uint32 fState = kNoState;
  bool16 fSpotFlag = kFalse;
  uint32 fKind = 0;
  UIDRef fInkRef;
};

const preflight::FactoryRecord<InkDesc> gInkDescRecord{kInkDescImpl};

}  // namespace
